#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "orvo/playback/playback_sequence.h"
#include "orvo/realtime/spsc_ring.h"
#include "orvo/signals/channel_strips/output_strip.h"

namespace orvo {

class AudioRenderer;

// The strips whose slots a layout covers: the 16 track strips, then the master.
inline constexpr std::size_t plugin_layout_size =
    (max_output_channels + 1) * plugin_slots_per_strip;

// One slot's content in a layout command.
struct PluginLayoutEntry {
  void* handle = nullptr;
  bool bypassed = false;
};

namespace mounting_command {
// `channel` none addresses the master. Mounting null empties the slot.
struct Mount {
  std::optional<std::size_t> channel;
  std::size_t slot = 0;
  void* handle = nullptr;
};
struct Unmount {
  std::optional<std::size_t> channel;
  std::size_t slot = 0;
};
// Every slot at once, strip-major: tracks 0 … 15 with slots 0 … 3 each, then the master.
struct UpdateSlotLayout {
  std::array<PluginLayoutEntry, plugin_layout_size> entries;
};
}  // namespace mounting_command

using MountingCommand = std::variant<mounting_command::Mount, mounting_command::Unmount,
                                     mounting_command::UpdateSlotLayout>;

// Moves plugin handles between the control thread and the audio thread without locks: commands go
// to the audio thread, which applies them at the start of a quantum. A handle taken out of a slot
// is handed back exactly once, when no slot holds it any more, so that the host destroys an
// instance only once the audio thread can no longer call it.
class PluginMountingCoordinator {
 public:
  static constexpr std::size_t ring_capacity = 256;
  using CommandRing = SpscRing<MountingCommand>;
  using HandleRing = SpscRing<void*>;

  // The audio thread's end, kept in the renderer context.
  class AudioThreadPeer {
   public:
    AudioThreadPeer(std::shared_ptr<CommandRing> commands, std::shared_ptr<HandleRing> returned);
    // Audio thread; applies every queued command. Allocation-free: the bookkeeping table is sized
    // for a full layout up front.
    void process(AudioRenderer& renderer);

   private:
    void apply(AudioRenderer& renderer, const mounting_command::Mount& command);
    void apply(AudioRenderer& renderer, const mounting_command::Unmount& command);
    void apply(AudioRenderer& renderer, const mounting_command::UpdateSlotLayout& command);
    void give_back(void* handle);
    // Notes a handle that a command took out of a slot.
    void note_taken_out(void* handle);
    // Hands back each noted handle that no slot holds any more, and forgets them all.
    void give_back_unmounted(const AudioRenderer& renderer);

    std::shared_ptr<CommandRing> commands_;
    std::shared_ptr<HandleRing> returned_;
    // The distinct handles one command took out. A fixed table, so the audio thread never
    // allocates: a command empties at most every slot once.
    std::array<void*, plugin_layout_size> taken_out_{};
    std::size_t taken_out_count_ = 0;
  };

  PluginMountingCoordinator();

  AudioThreadPeer audio_thread_peer() const { return AudioThreadPeer(commands_, returned_); }
  // Control thread. False when the ring is full and the command was not queued.
  bool send(const MountingCommand& command) { return commands_->push(command); }
  // Control thread, only once no audio thread uses this coordinator any more: the next command
  // the audio thread did not apply, if any.
  std::optional<MountingCommand> take_unapplied_command();
  // Control thread. The next handle the audio thread gave back, if any.
  std::optional<void*> take_returned_handle();

 private:
  std::shared_ptr<CommandRing> commands_;
  std::shared_ptr<HandleRing> returned_;
};

}  // namespace orvo
