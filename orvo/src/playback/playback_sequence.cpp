/*
 * Turns a project's clips into time-ordered start and stop commands per channel, and from these
 * tells each voice what to play in a block. PlaybackSequence::from() consumes the project;
 * update_voice_states() then searches the commands by time for every block, so no playhead is kept
 * here. The search and its case split rest on two properties set up by the conversion: positions
 * ascend, and each Start is followed directly by its StopPrevious.
 */
#include "orvo/playback/playback_sequence.h"

#include <algorithm>
#include <sstream>

namespace orvo {

using playback_command::Start;
using playback_command::StopPrevious;

namespace {

// Clips closer than this are pulled apart so that one ends before the next starts.
constexpr PositionInSeconds minimum_separation = 0.001;
// How far past a clip's start its stop is looked up, so that the Start itself is passed over.
constexpr PositionInSeconds stop_lookup_offset = 0.0001;

ChannelSequence commands_for(TrackSequence& track) {
  auto& clips = track.clips();
  // Stable, so among clips with equal starts the last one in the track wins.
  std::stable_sort(clips.begin(), clips.end(),
                   [](const PlaybackClip& a, const PlaybackClip& b) { return a.start < b.start; });
  for (std::size_t j = 1; j < clips.size(); ++j) {
    // Clips 0–5 and 3–8 become 0–2.999 and 3–8. A clip that starts together with the next one ends
    // up ending before its own start and is skipped below.
    if (clips[j].start - clips[j - 1].end < minimum_separation) {
      clips[j - 1].end = clips[j].start - minimum_separation;
    }
  }
  std::vector<PlaybackCommand> commands;
  commands.reserve(clips.size() * 2);
  for (PlaybackClip& clip : clips) {
    // The negated test also skips a clip with a NaN position.
    if (!(clip.start < clip.end)) {
      continue;  // the clip's buffer reference goes with the project sequence
    }
    commands.emplace_back(Start{clip.start, std::move(clip.buffer), clip.buffer_position,
                                clip.fade_in, clip.fade_out});
    commands.emplace_back(StopPrevious{clip.end});
  }
  return ChannelSequence(std::move(commands));
}

}  // namespace

PositionInSeconds position_of(const PlaybackCommand& command) {
  return std::visit([](const auto& c) { return c.position; }, command);
}

std::string to_string(const PlaybackCommand& command) {
  std::ostringstream text;
  if (const auto* start = std::get_if<Start>(&command)) {
    text << "Start(position: " << start->position
         << ", buffer: " << (start->buffer ? start->buffer->id().get() : std::string())
         << ", buffer_position: " << start->buffer_position << ", fade_in: " << start->fade_in
         << ", fade_out: " << start->fade_out << ")";
  } else {
    text << "StopPrevious(position: " << position_of(command) << ")";
  }
  return text.str();
}

// Buffers count as the same by ID, so two separate objects with one ID match; two Starts without a
// buffer match as well. Times are compared exactly, with no tolerance.
bool same_command(const PlaybackCommand& a, const PlaybackCommand& b) {
  if (a.index() != b.index()) {
    return false;
  }
  if (const auto* start_a = std::get_if<Start>(&a)) {
    const auto& start_b = std::get<Start>(b);
    const bool same_buffer = start_a->buffer && start_b.buffer
                                 ? start_a->buffer->id() == start_b.buffer->id()
                                 : !start_a->buffer && !start_b.buffer;
    return start_a->position == start_b.position && same_buffer &&
           start_a->buffer_position == start_b.buffer_position &&
           start_a->fade_in == start_b.fade_in && start_a->fade_out == start_b.fade_out;
  }
  return position_of(a) == position_of(b);
}

// Finds by binary search the last command before t and the first at or after it. With a Start at 2
// and a stop at 5, t = 2 gives no previous and the Start as next, while t = 3 gives both. The
// pointers lead into commands_ and last only as long as its elements do.
ChannelSequence::Adjacent ChannelSequence::get_adjacent_commands(PositionInSeconds t) const {
  const auto next = std::lower_bound(commands_.begin(), commands_.end(), t,
                                     [](const PlaybackCommand& command, PositionInSeconds time) {
                                       return position_of(command) < time;
                                     });
  Adjacent adjacent;
  if (next != commands_.end()) {
    adjacent.next = &*next;
  }
  if (next != commands_.begin()) {
    adjacent.previous = &*(next - 1);
  }
  return adjacent;
}

// The last command is the last clip's stop, so its position is the end of the channel.
PositionInSeconds ChannelSequence::length() const {
  return commands_.empty() ? 0.0 : position_of(commands_.back());
}

PlaybackSequence PlaybackSequence::from(ProjectSequence project) {
  std::vector<ChannelSequence> channels;
  channels.reserve(project.track_count());
  // A track without clips still gets a channel, so channel and track indexes agree.
  for (TrackSequence& track : project.tracks()) {
    channels.push_back(commands_for(track));
  }
  return PlaybackSequence(std::move(channels));
}

PositionInSeconds PlaybackSequence::length() const {
  PositionInSeconds longest = 0.0;
  for (const ChannelSequence& channel : channel_sequences_) {
    longest = std::max(longest, channel.length());
  }
  return longest;
}

namespace {

// Points `voice` at what its channel plays in the block of `frames` frames from timeline frame
// `first_frame`, or leaves it alone for command patterns the conversion never produces.
void update_voice(const ChannelSequence& channel, std::uint32_t frames,
                  PositionInSamples first_frame, std::uint32_t sample_rate, VoiceState& voice) {
  const double t = static_cast<double>(first_frame) / sample_rate;
  const auto [previous, next] = channel.get_adjacent_commands(t);
  const auto* previous_start = previous ? std::get_if<Start>(previous) : nullptr;
  const auto* next_start = next ? std::get_if<Start>(next) : nullptr;
  const bool previous_stop = previous && !previous_start;
  const bool next_stop = next && !next_start;

  if (previous_start && next_stop) {  // inside a clip
    voice.buffer = previous_start->buffer;
    voice.start_offset = 0.0;
    // A clip placed at 2 s with buffer_position 1 has reached 2 s in its buffer when t is 3.
    voice.buffer_position = (t - previous_start->position) + previous_start->buffer_position;
    voice.envelope = {first_frame, previous_start->position, position_of(*next),
                      previous_start->fade_in, previous_start->fade_out};
  } else if ((previous_stop || !previous) && next_start) {  // before a clip, the first one too
    // A clip starting exactly at the block's end belongs to the next block.
    if (static_cast<double>(first_frame + frames) / sample_rate <= next_start->position) {
      voice.clear();  // the next clip does not begin in this block
      return;
    }
    const auto stop = channel.get_adjacent_commands(next_start->position + stop_lookup_offset).next;
    voice.buffer = next_start->buffer;
    // The clip starts inside this block: at 48000 Hz, a block from frame 47990 and a start at 1 s
    // give an offset of 10 frames, in seconds. The buffer begins at the clip's buffer_position,
    // since t is not past the start.
    voice.start_offset = next_start->position - t;
    voice.buffer_position = std::max(t - next_start->position, 0.0) + next_start->buffer_position;
    voice.envelope = {first_frame, next_start->position,
                      stop ? position_of(*stop) : next_start->position, next_start->fade_in,
                      next_start->fade_out};
  } else if ((!previous && !next) || (previous_stop && !next)) {
    // Either the channel is empty or its last clip has ended.
    voice.clear();
  }
}

}  // namespace

void update_voice_states(const PlaybackSequence& sequence,
                         std::optional<std::size_t> recording_channel, std::uint32_t frames,
                         PositionInSamples first_frame, std::uint32_t sample_rate,
                         std::span<VoiceState, max_output_channels> voices) {
  const std::size_t playing = std::min(sequence.number_of_channels(), max_output_channels);
  for (std::size_t i = 0; i < playing; ++i) {
    if (recording_channel == i) {
      voices[i].clear();  // the track being recorded does not play back
    } else {
      update_voice(sequence.sequence_for_channel(i), frames, first_frame, sample_rate, voices[i]);
    }
  }
  for (std::size_t i = playing; i < max_output_channels; ++i) {
    // Voices without a channel are cleared, so nothing left from a sequence with more channels
    // keeps playing.
    voices[i].clear();
  }
}

}  // namespace orvo
