/*
 * Translates the model's tracks into what the engine plays. The model addresses a track by id and
 * the engine by row, so each push walks the rows and looks up the id at each one. Gains go out
 * strip by strip under the mute and solo rule, while the plugins go out as one flat table covering
 * every strip and the master channel. The layout pushes return shared references to the mounted
 * instances, because the table itself holds only raw pointers.
 */
#include "session/TrackStateToEngine.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "halvory/log.h"
#include "session/ClipWalk.h"

namespace vorrand::vexal {

namespace {

// Rows the engine can play; the model itself has no track limit.
std::uint64_t playable_rows(KeltoController& controller) {
  const std::uint64_t tracks = kelto_controller_get_number_of_tracks(&controller);
  const std::uint64_t strips = orvo_get_output_channel_strip_count_max();
  // Logs one line for each track beyond the strips. If the engine had 16 strips, 18 tracks would
  // log rows 16 and 17 as tracks 17 and 18 and return 16.
  for (std::uint64_t row = strips; row < tracks; ++row) {
    halvory::log_line("[WARN] track " + std::to_string(row + 1) +
                      " is not playable: the engine has " + std::to_string(strips) +
                      " track strips");
  }
  return std::min(tracks, strips);
}

void push_gain(KeltoController& controller, OrvoAudioEngine& engine, std::uint64_t row,
               bool solo_somewhere) {
  const std::uint64_t id = track_id_at(controller, row);
  // A silenced track is sent a gain of 0 and keeps its own gain in the model, so unmuting needs
  // only another push.
  const double gain = is_track_heard(controller, id, solo_somewhere)
                          ? kelto_track_output_gain(&controller, id)
                          : 0.0;
  orvo_audio_engine_set_output_gain_at_index(&engine, row, static_cast<float>(gain));
}

void push_gains(KeltoController& controller, OrvoAudioEngine& engine, std::uint64_t rows) {
  // Worked out once for the whole push and over all tracks, so a solo on a row past the strips
  // also silences the playable ones.
  const bool solo_somewhere = any_track_solo(controller);
  for (std::uint64_t row = 0; row < rows; ++row) {
    push_gain(controller, engine, row, solo_somewhere);
    const std::uint64_t id = track_id_at(controller, row);
    // The input gain has no row: the engine takes a single one. With no track armed, nothing is
    // sent and the earlier value stays.
    if (kelto_track_is_armed_for_recording(&controller, id)) {
      orvo_audio_engine_set_input_gain(&engine,
                                       static_cast<float>(kelto_track_input_gain(&controller, id)));
    }
  }
}

// Fills one channel's part of the table. The owner is a track id, or -1 for the master channel.
void fill_slots(KeltoController& controller, const AudioPluginLoader& loader, std::int64_t owner,
                std::uint64_t channel, std::vector<OrvoPluginSlotLayoutEntry>& layout,
                MountedInstances& mounted) {
  const std::uint64_t slots = orvo_get_plugin_slot_count_max_per_output_channel();
  for (std::uint64_t slot = 0; slot < slots; ++slot) {
    const std::int64_t slot_id = kelto_controller_get_plugin_slot_id(&controller, owner, slot);
    if (slot_id < 0) {
      continue;
    }
    const auto id = static_cast<std::uint64_t>(slot_id);
    if (auto instance = loader.GetLoadedPlugin(id)) {
      // The table is flat, channel after channel: with 8 slots per channel, slot 3 of channel 2
      // lands at 2 * 8 + 3 = 19. A slot without a loaded instance keeps its null entry.
      layout[channel * slots + slot] = {
          instance.get(),
          kelto_controller_get_is_plugin_bypassed(&controller, id) ? uint8_t{1} : uint8_t{0}};
      // The move empties the local pointer, so it has to follow the get() above.
      mounted.push_back(std::move(instance));
    }
  }
}

MountedInstances push_layout(KeltoController& controller, OrvoAudioEngine& engine,
                             const AudioPluginLoader& loader, std::uint64_t rows) {
  MountedInstances mounted;
  const std::uint64_t strips = orvo_get_output_channel_strip_count_max();
  const std::uint64_t slots = orvo_get_plugin_slot_count_max_per_output_channel();
  // One channel more than there are strips: the last one, at index strips, is the master's. Every
  // entry starts out null, so strips without a track are sent as empty.
  std::vector<OrvoPluginSlotLayoutEntry> layout((strips + 1) * slots,
                                                OrvoPluginSlotLayoutEntry{nullptr, 0});
  for (std::uint64_t row = 0; row < rows; ++row) {
    fill_slots(controller, loader, static_cast<std::int64_t>(track_id_at(controller, row)), row,
               layout, mounted);
  }
  fill_slots(controller, loader, -1, strips, layout, mounted);
  orvo_audio_engine_update_plugin_slot_layout(&engine, layout.data(), layout.size());
  return mounted;
}

}  // namespace

bool any_track_solo(KeltoController& controller) {
  const std::uint64_t tracks = kelto_controller_get_number_of_tracks(&controller);
  for (std::uint64_t row = 0; row < tracks; ++row) {
    if (kelto_track_is_solo(&controller, track_id_at(controller, row))) {
      return true;
    }
  }
  return false;
}

bool is_track_heard(KeltoController& controller, std::uint64_t track, bool solo_somewhere) {
  return !kelto_track_is_mute(&controller, track) &&
         (!solo_somewhere || kelto_track_is_solo(&controller, track));
}

MountedInstances push_track_state_to_engine(KeltoController& controller, OrvoAudioEngine& engine,
                                            const AudioPluginLoader& loader) {
  const std::uint64_t rows = playable_rows(controller);
  push_gains(controller, engine, rows);
  return push_layout(controller, engine, loader, rows);
}

// Takes the row limit directly instead of through playable_rows, so that a change of gain does not
// log the unplayable tracks again.
void push_track_gains(KeltoController& controller, OrvoAudioEngine& engine) {
  push_gains(controller, engine,
             std::min(kelto_controller_get_number_of_tracks(&controller),
                      orvo_get_output_channel_strip_count_max()));
}

MountedInstances push_plugin_slot_layout(KeltoController& controller, OrvoAudioEngine& engine,
                                         const AudioPluginLoader& loader) {
  return push_layout(controller, engine, loader,
                     std::min(kelto_controller_get_number_of_tracks(&controller),
                              orvo_get_output_channel_strip_count_max()));
}

}  // namespace vorrand::vexal
