#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "orvo/buffer/buffer_registry.h"
#include "orvo/engine/audio_engine_update.h"
#include "orvo/engine/audio_renderer.h"
#include "orvo/engine/master_output_cache.h"
#include "orvo/export/audio_exporter.h"
#include "orvo/import/audio_importer.h"
#include "orvo/plugin/plugin_mounting_coordinator.h"
#include "orvo/recording/recording_controller.h"

namespace orvo {

// The engine's control side. It owns the buffers, the collector that frees what the audio thread
// released, the decoding worker and, once the device was prepared, the audio I/O state: the shared
// renderer, the sequence sender and the master output cache. It never calls out: events are
// collected as updates that the host fetches with update(). Control thread only.
class AudioEngine {
 public:
  // Throws std::system_error when a worker thread cannot start.
  AudioEngine();
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  static std::string version() { return "0.2.0"; }

  // Forgets pending updates, every buffer and the last loudness report, stops playback and
  // recording and empties the master output cache.
  void reset();
  // The housekeeping pass: frees released objects for up to a millisecond, forwards a pending
  // sequence, runs the master output cache, drains the decoding worker, and answers the updates
  // collected since the last call.
  std::vector<AudioEngineUpdate> update();
  DeferredCollector& collector() { return collector_; }

  // ---- Device ----
  // Builds a new audio I/O state for the device, taking over the previous renderer's parameters.
  std::unique_ptr<AudioThreadContext> create_audio_io_context(
      std::uint32_t sample_rate, std::uint32_t buffer_size, std::uint16_t input_channels,
      std::uint16_t output_channels, PluginProcessFunction plugin_function);
  bool has_audio_io_state() const { return io_ != nullptr; }
  // None before the device was first prepared.
  AudioRenderer* renderer() { return io_ ? io_->renderer.get() : nullptr; }
  const AudioRenderer* renderer() const { return io_ ? io_->renderer.get() : nullptr; }

  // ---- Transport (inert without an audio I/O state) ----
  void start_playback();
  void stop_playback();
  bool is_playing() const;
  bool is_recording() const;
  double playhead_position() const;
  void set_playhead_position(double seconds);

  // ---- Recording ----
  // Records the input into a WAV file at `path`, muting track `track_index` in playback. False
  // without an audio I/O state, without inputs, or when the file cannot be created. A write
  // failure later stops the take and is reported as RecordingFailed.
  bool start_recording(std::size_t track_index, const std::filesystem::path& path);
  // Ends the recording and loads the file back as a buffer under its path.
  void stop_recording();

  // ---- Plugins (a channel of none is the master) ----
  // The engine keeps the layout these commands ask for and sends it whole to every new audio I/O
  // state; commands that do not fit into the ring wait for a later update. A handle comes back
  // as PluginReturned once no slot holds it, also when it never reached the audio thread.
  void mount_plugin_for_channel(std::optional<std::size_t> channel, std::size_t slot, void* handle);
  void unmount_plugin_for_channel(std::optional<std::size_t> channel, std::size_t slot);
  // Sets the flag on the live slot at once; indices out of range do nothing.
  void bypass_plugin_for_channel(std::optional<std::size_t> channel, std::size_t slot,
                                 bool bypassed);
  void unmount_all_plugins();
  void update_plugin_slot_layout(const std::array<PluginLayoutEntry, plugin_layout_size>& entries);
  // Whether a slot holds `handle` as the commands sent so far leave it. A PluginReturned for a
  // handle that is mounted again is stale: the handle comes back once more when it leaves.
  bool is_plugin_mounted(void* handle) const { return layout_holds(handle); }

  // ---- Export ----
  // Renders the current sequence offline on the export thread into an MP3 (with the chapters in
  // its tag) or a 16-bit WAV file. Plugins run as the copies `substitutions` names for the live
  // instances; a live instance without a copy is left out.
  void export_to_file(const std::filesystem::path& path, bool is_mp3, std::uint16_t channels,
                      std::uint32_t sample_rate, std::uint32_t block_size,
                      std::optional<ChapterSequence> chapters,
                      const std::unordered_map<void*, void*>& substitutions);
  // As export_to_file, normalised to `target`: renders the mix once with the plugin copies of
  // `measuring` to measure it, then again with those of `writing` (a second set, fresh) into the
  // file, through the gain and, where the true peak needs it, the limiter. The file appears under
  // `path` only once complete; cancelled, it leaves nothing there.
  void export_to_file_at_loudness(const std::filesystem::path& path, bool is_mp3,
                                  std::uint16_t channels, std::uint32_t sample_rate,
                                  std::uint32_t block_size, std::optional<ChapterSequence> chapters,
                                  LoudnessTarget target,
                                  const std::unordered_map<void*, void*>& measuring,
                                  const std::unordered_map<void*, void*>& writing);
  // Renders the current sequence offline into `request.path`, the plugins running as the copies
  // in `substitutions`; with a loudness target as export_to_file_at_loudness, the second
  // rendering with those in `writing`. Ends with ExportFinished; the warnings are in place then.
  void export_episode(ExportRequest request, const std::unordered_map<void*, void*>& substitutions,
                      const std::unordered_map<void*, void*>& writing = {});
  // What the last export that completed left out or could not honour, one text each.
  const std::vector<std::string>& last_export_warnings() const { return export_warnings_; }
  // Renders the current sequence offline and measures it, writing nothing; ends with
  // LoudnessMeasured. Progress arrives as ExportProgress. cancel_export() stops it.
  void measure_loudness(std::uint16_t channels, std::uint32_t sample_rate, std::uint32_t block_size,
                        const std::unordered_map<void*, void*>& substitutions);
  void cancel_export();
  // The report of the last measurement or normalised export that finished.
  const std::optional<LoudnessReport>& last_loudness_report() const { return loudness_report_; }
  // The momentary and short-term loudness of the master output during playback, measured here
  // from the master output cache; minus infinity when silent or not playing.
  struct LiveLoudness {
    double momentary_lufs = LoudnessSummary::none;
    double short_term_lufs = LoudnessSummary::none;
  };
  LiveLoudness master_loudness() const;

  // ---- Sequence and buffers ----
  // Hands a new sequence to the audio thread; discarded without an audio I/O state.
  void reset_playback_sequence(PlaybackSequence sequence);
  void create_buffer_from_file(const std::filesystem::path& path);
  DeferredShared<ChunkedLpcmBuffer> get_lpcm_data(const AudioBufferId& id) const;
  std::optional<std::vector<DecimatedSample>> get_decimated_data(const AudioBufferId& id,
                                                                 double start, double end,
                                                                 double pixels_per_second) const;

 private:
  // The control end of the sequence ring, with a sequence that did not fit yet.
  struct SequenceSender {
    std::shared_ptr<SequenceRing> ring;
    std::optional<DeferredShared<PlaybackSequence>> pending;
    std::optional<DeferredShared<PlaybackSequence>> current;
    void send(DeferredShared<PlaybackSequence> sequence);
  };
  struct AudioIoState {
    std::shared_ptr<AudioRenderer> renderer;
    SequenceSender sequences;
    MasterOutputCache master_cache;
    PluginMountingCoordinator plugins;
    std::unique_ptr<RecordingController> recording;
  };

  void send_plugin_command(const MountingCommand& command);
  // Records a command in plugin_layout_; answers the handles it took out of the layout.
  std::vector<void*> record_in_layout(const MountingCommand& command);
  bool layout_holds(void* handle) const;
  void hand_back(void* handle);
  // Control thread, while no audio thread renders: moves what the old state still holds into
  // `discarded` (handles of commands it never applied) and the updates.
  void retire_plugin_commands(std::vector<void*>& discarded);

  void send_import(ImportCommand command);
  void handle(import_result::FileInformation& result);
  void handle(import_result::Chunk& result);
  void handle(import_result::Failure& result);
  void handle(import_result::Completed& result);
  void drain_export_results();
  // An offline renderer of the newest sequence with the live strips' gains and `substitutions`
  // in place of the live plugins, playing from the start.
  std::shared_ptr<AudioRenderer> make_offline_renderer(
      std::uint16_t channels, std::uint32_t sample_rate, std::uint32_t block_size,
      const std::unordered_map<void*, void*>& substitutions);
  DeferredShared<PlaybackSequence> newest_sequence();

  // Declared first so that it is destroyed last: everything below releases into it.
  DeferredCollector collector_;
  std::vector<AudioEngineUpdate> updates_;
  BufferRegistry registry_;
  std::unique_ptr<AudioIoState> io_;
  std::array<PluginLayoutEntry, plugin_layout_size> plugin_layout_{};
  std::deque<MountingCommand> unsent_plugin_commands_;  // in order, behind the ring's
  AudioImporter importer_;
  AudioExporter exporter_;
  std::optional<LoudnessReport> loudness_report_;
  std::vector<std::string> export_warnings_;
};

}  // namespace orvo
