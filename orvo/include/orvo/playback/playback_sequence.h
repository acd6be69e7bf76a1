#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "orvo/playback/clip.h"
#include "orvo/signals/region_envelope.h"

namespace orvo {

namespace playback_command {
// Begin playing `buffer` from `buffer_position` seconds at timeline time `position`.
struct Start {
  PositionInSeconds position = 0.0;
  DeferredShared<ChunkedLpcmBuffer> buffer;
  PositionInSeconds buffer_position = 0.0;
  PositionInSeconds fade_in = 0.0;
  PositionInSeconds fade_out = 0.0;
};
// End the clip started by the previous command at `position`.
struct StopPrevious {
  PositionInSeconds position = 0.0;
};
}  // namespace playback_command

using PlaybackCommand = std::variant<playback_command::Start, playback_command::StopPrevious>;

PositionInSeconds position_of(const PlaybackCommand& command);
std::string to_string(const PlaybackCommand& command);
// Same variant and fields, buffers compared by their ids.
bool same_command(const PlaybackCommand& a, const PlaybackCommand& b);

// The commands of one track, ascending by position: Start, StopPrevious, Start, …
class ChannelSequence {
 public:
  struct Adjacent {
    const PlaybackCommand* previous = nullptr;  // the last command before t
    const PlaybackCommand* next = nullptr;      // the first command at or after t
  };

  explicit ChannelSequence(std::vector<PlaybackCommand> commands = {})
      : commands_(std::move(commands)) {}

  // Audio thread; a binary search.
  Adjacent get_adjacent_commands(PositionInSeconds t) const;
  // Position of the last command, 0 when empty.
  PositionInSeconds length() const;
  const std::vector<PlaybackCommand>& commands() const { return commands_; }

 private:
  std::vector<PlaybackCommand> commands_;
};

// What the audio thread plays: one channel sequence per track, in track order. Immutable once
// built.
class PlaybackSequence {
 public:
  PlaybackSequence() = default;
  explicit PlaybackSequence(std::vector<ChannelSequence> channels)
      : channel_sequences_(std::move(channels)) {}
  // Sorts each track's clips, separates them by 1 ms, drops empty ones and turns them into
  // commands. Control thread.
  static PlaybackSequence from(ProjectSequence project);

  PositionInSeconds length() const;
  std::size_t number_of_channels() const { return channel_sequences_.size(); }
  const ChannelSequence& sequence_for_channel(std::size_t index) const {
    return channel_sequences_[index];
  }

 private:
  std::vector<ChannelSequence> channel_sequences_;
};

inline constexpr std::size_t max_output_channels = 16;

// What one track's voice plays in the current render block.
struct VoiceState {
  PositionInSeconds start_offset = 0.0;      // from the block's first frame to the clip start
  DeferredShared<ChunkedLpcmBuffer> buffer;  // none: the channel is silent
  PositionInSeconds buffer_position = 0.0;   // source time at the first sounding frame
  RegionEnvelopeInput envelope;

  // Audio thread; drops the buffer reference (deferred) and silences the voice.
  void clear() { *this = VoiceState(); }
};

// Audio thread, allocation-free. Points each of the 16 voices at what its track plays in a block
// of `frames` frames starting at timeline frame `first_frame` (time first_frame / sample_rate).
// The recording channel stays silent.
void update_voice_states(const PlaybackSequence& sequence,
                         std::optional<std::size_t> recording_channel, std::uint32_t frames,
                         PositionInSamples first_frame, std::uint32_t sample_rate,
                         std::span<VoiceState, max_output_channels> voices);

}  // namespace orvo
