/*
 * Checks how a project's clips become a time-ordered list of start and stop commands per channel,
 * and how that list decides what an output voice plays in one block. The tests fill a
 * ProjectSequence, move it into PlaybackSequence::from, then either read the commands or hand the
 * sequence to update_voice_states with a playhead. The voice tests run several updates over one
 * voice array, so they also show that state left by an earlier update is replaced.
 */
#include "orvo/playback/playback_sequence.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "allocation_counter.h"

namespace orvo {
namespace {

using playback_command::Start;
using playback_command::StopPrevious;

class PlaybackSequenceTest : public ::testing::Test {
 protected:
  // The first collector goes to the shared handle, the second to the buffer's own constructor. A
  // call builds a separate buffer even for a path used before.
  DeferredShared<ChunkedLpcmBuffer> buffer(const char* path) {
    return DeferredShared<ChunkedLpcmBuffer>::make(collector, collector, AudioBufferId(path), 2,
                                                   48000, 48000 * 60);
  }
  PlaybackClip clip(double start, double end, double buffer_position = 0.0,
                    const char* path = "/a.wav") {
    return PlaybackClip{buffer(path), buffer_position, start, end, 0.01, 0.02};
  }
  std::vector<double> positions(const ChannelSequence& channel) {
    std::vector<double> result;
    for (const auto& command : channel.commands()) {
      result.push_back(position_of(command));
    }
    return result;
  }

  // Clips and sequences local to a test body are destroyed before this fixture member, so the
  // collector still exists when they drop their buffers.
  DeferredCollector collector;
};

TEST_F(PlaybackSequenceTest, ConversionSortsSeparatesAndDropsEmptyClips) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> clips;
    std::vector<double> positions;
  };
  // Positions alternate start, stop. A stop less than 1 ms before the next start, or after it,
  // moves to 1 ms before that start: 1 becomes 0.9995 ahead of 1.0005, and 10 becomes 2.999 ahead
  // of 3, with no resuming after 4. In the last row the stop would land at 2.999, before its own
  // clip's start at 3, so that clip disappears.
  const Case cases[] = {
      {"sorted by start", {{5, 6}, {1, 2}}, {1, 2, 5, 6}},
      {"gap under a millisecond", {{0, 1}, {1.0005, 2}}, {0, 1.0005 - 0.001, 1.0005, 2}},
      {"overlapped by a later clip", {{0, 10}, {3, 4}}, {0, 3 - 0.001, 3, 4}},
      {"zero length", {{2, 2}, {4, 5}}, {4, 5}},
      {"shortened to nothing", {{3, 3.0005}, {3, 4}}, {3, 4}},
  };
  for (const auto& c : cases) {
    ProjectSequence project(1);
    for (auto [start, end] : c.clips) {
      project.track(0).add_clip(clip(start, end));
    }
    const auto sequence = PlaybackSequence::from(std::move(project));
    const auto actual = positions(sequence.sequence_for_channel(0));
    // A length mismatch ends the test here, since the loop below would otherwise index past the
    // expected list.
    ASSERT_EQ(actual.size(), c.positions.size()) << c.name;
    for (std::size_t i = 0; i < actual.size(); ++i) {
      EXPECT_DOUBLE_EQ(actual[i], c.positions[i]) << c.name << " #" << i;
    }
  }
}

TEST_F(PlaybackSequenceTest, CommandsAlternateAndPrintThemselves) {
  ProjectSequence project(2);
  project.track(1).add_clip(clip(1, 3, 0.5, "/b.wav"));
  const auto sequence = PlaybackSequence::from(std::move(project));
  EXPECT_EQ(sequence.number_of_channels(), 2u);
  EXPECT_EQ(sequence.length(), 3.0);
  EXPECT_EQ(sequence.sequence_for_channel(0).length(), 0.0);
  const auto& commands = sequence.sequence_for_channel(1).commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(to_string(commands[0]),
            "Start(position: 1, buffer: /b.wav, buffer_position: 0.5, fade_in: 0.01, fade_out: "
            "0.02)");
  EXPECT_EQ(to_string(commands[1]), "StopPrevious(position: 3)");
  // This buffer is a different object from the clip's but has the same path, so the comparison
  // cannot rest on object identity.
  EXPECT_TRUE(same_command(commands[0], Start{1, buffer("/b.wav"), 0.5, 0.01, 0.02}));
  EXPECT_FALSE(same_command(commands[0], Start{1, buffer("/c.wav"), 0.5, 0.01, 0.02}));
  EXPECT_FALSE(same_command(commands[1], StopPrevious{3.5}));
}

// The previous command is strictly earlier than the time, so at 2.0 the pair is 1 and 2, not 2 and
// 3. Before the first command or after the last, the missing side is empty.
TEST_F(PlaybackSequenceTest, AdjacentCommandsCountACommandAtTheTimeAsNext) {
  ChannelSequence channel({StopPrevious{1}, StopPrevious{2}, StopPrevious{3}});
  struct Case {
    double t;
    std::optional<double> previous, next;
  };
  for (const Case c : {Case{0.5, std::nullopt, 1.0}, Case{2.0, 1.0, 2.0}, Case{2.5, 2.0, 3.0},
                       Case{3.5, 3.0, std::nullopt}}) {
    const auto [previous, next] = channel.get_adjacent_commands(c.t);
    EXPECT_EQ(previous ? std::optional(position_of(*previous)) : std::nullopt, c.previous) << c.t;
    EXPECT_EQ(next ? std::optional(position_of(*next)) : std::nullopt, c.next) << c.t;
  }
}

class VoiceUpdate : public PlaybackSequenceTest {
 protected:
  // `playhead` in seconds, on the frame grid.
  void update(const PlaybackSequence& sequence, double playhead,
              std::optional<std::size_t> recording = std::nullopt) {
    // Rounding matters because a product such as 2.9995 * 48000 may fall just below the whole
    // frame, and truncation would then start the block one frame early.
    const auto first_frame = static_cast<PositionInSamples>(std::llround(playhead * rate));
    EXPECT_NO_ALLOCATION(
        update_voice_states(sequence, recording, frames, first_frame, rate, voices));
  }

  // A block lasts 32 / 48000 s, about 0.67 ms. A start 0.5 ms ahead (24 frames) therefore falls
  // inside it, while one 10 ms ahead (480 frames) does not.
  static constexpr std::uint32_t frames = 32;
  static constexpr std::uint32_t rate = 48000;
  std::array<VoiceState, max_output_channels> voices;
};

TEST_F(VoiceUpdate, FollowsClipsGapsAndStarts) {
  ProjectSequence project(1);
  project.track(0).add_clip(clip(1.0, 2.0, 10.0));
  project.track(0).add_clip(clip(3.0, 4.0, 20.0));
  const auto sequence = PlaybackSequence::from(std::move(project));

  update(sequence, 0.5);  // before the first clip
  EXPECT_FALSE(voices[0].buffer);

  update(sequence, 1.0 - 0.0005);  // the first clip starts inside this block
  ASSERT_TRUE(voices[0].buffer);
  EXPECT_NEAR(voices[0].start_offset, 0.0005, 1e-12);
  EXPECT_DOUBLE_EQ(voices[0].buffer_position, 10.0);

  update(sequence, 1.0);  // exactly on the first clip's start
  ASSERT_TRUE(voices[0].buffer);
  EXPECT_EQ(voices[0].start_offset, 0.0);
  EXPECT_EQ(voices[0].buffer_position, 10.0);
  // The envelope's first frame counts from the start of the timeline, not of the clip: a playhead
  // at 1.0 s gives 48000.
  EXPECT_EQ(voices[0].envelope.first_frame, rate);

  update(sequence, 1.5);  // inside
  ASSERT_TRUE(voices[0].buffer);
  EXPECT_EQ(voices[0].start_offset, 0.0);
  EXPECT_DOUBLE_EQ(voices[0].buffer_position, 10.5);
  // Mid-clip, the envelope still carries the clip's full range, while the buffer position advances
  // by the time played: 10.0 + (1.5 - 1.0) = 10.5.
  EXPECT_EQ(voices[0].envelope.playback_start, 1.0);
  EXPECT_EQ(voices[0].envelope.playback_stop, 2.0);
  EXPECT_EQ(voices[0].envelope.fade_out_duration, 0.02);

  update(sequence, 3.0 - 0.010);  // 10 ms before a start: beyond a 32-frame block
  EXPECT_FALSE(voices[0].buffer);

  update(sequence, 3.0 - 0.0005);  // 0.5 ms before: starts inside this block
  ASSERT_TRUE(voices[0].buffer);
  EXPECT_NEAR(voices[0].start_offset, 0.0005, 1e-12);
  EXPECT_DOUBLE_EQ(voices[0].buffer_position, 20.0);
  EXPECT_EQ(voices[0].envelope.playback_stop, 4.0);

  // Here the previous command is the stop at 2 and the start at 3 counts as next, so the voice
  // must come from the next command with a zero offset.
  update(sequence, 3.0);  // exactly on the start, after an earlier clip
  ASSERT_TRUE(voices[0].buffer);
  EXPECT_EQ(voices[0].start_offset, 0.0);
  EXPECT_EQ(voices[0].buffer_position, 20.0);

  update(sequence, 4.5);  // after the last clip
  EXPECT_FALSE(voices[0].buffer);
}

// Voice index equals track index: silencing track 2 leaves a hole at voice 2 and does not shift
// later tracks down.
TEST_F(VoiceUpdate, RecordingTrackIsSilentAndOnlySixteenTracksPlay) {
  ProjectSequence project(20);
  for (std::size_t track = 0; track < 20; ++track) {
    project.track(track).add_clip(clip(0.0, 5.0));
  }
  const auto sequence = PlaybackSequence::from(std::move(project));
  update(sequence, 1.0, 2);
  for (std::size_t i = 0; i < max_output_channels; ++i) {
    EXPECT_EQ(static_cast<bool>(voices[i].buffer), i != 2) << i;
  }

  // The voices still hold buffers from the update above, so the checks below fail if any slot
  // without a clip is skipped instead of cleared.
  ProjectSequence smaller(3);
  smaller.track(0).add_clip(clip(0.0, 5.0));
  update(PlaybackSequence::from(std::move(smaller)), 1.0);
  EXPECT_TRUE(voices[0].buffer);
  for (std::size_t i = 1; i < max_output_channels; ++i) {
    EXPECT_FALSE(voices[i].buffer) << i;  // beyond the sequence: cleared too
  }
}

}  // namespace
}  // namespace orvo
