#include "orvo/pauses/pause_finder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <thread>
#include <vector>

namespace orvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint32_t rate = 48000;

// Sound (a 300 Hz tone at -20 dBFS) in the given spans of seconds, silence elsewhere.
struct Spans {
  std::vector<std::pair<double, double>> sounding;
  bool operator()(double time) const {
    for (auto [from, to] : sounding) {
      if (from <= time && time < to) {
        return true;
      }
    }
    return false;
  }
};

class PauseFinderTest : public ::testing::Test {
 protected:
  // A stereo (or mono) buffer `seconds` long whose samples `sample(frame)` gives.
  DeferredShared<ChunkedLpcmBuffer> buffer(double seconds,
                                           const std::function<float(std::uint64_t)>& sample,
                                           std::uint16_t channels = 2) {
    const auto length = static_cast<std::uint64_t>(seconds * rate);
    auto made = DeferredShared<ChunkedLpcmBuffer>::make(
        collector, collector, AudioBufferId("/audio/" + std::to_string(++count) + ".wav"), channels,
        rate, length);
    for (std::size_t c = 0; c < made->number_of_chunks(); ++c) {
      std::vector<float> samples(chunk_length, 0.0f);
      for (std::uint64_t i = 0; i < chunk_length && c * chunk_length + i < length; ++i) {
        samples[i] = sample(c * chunk_length + i);
      }
      std::vector<std::vector<float>> data(channels, samples);
      made->set(c, LpcmDataChunk(std::move(data)));
    }
    return made;
  }
  DeferredShared<ChunkedLpcmBuffer> voice(double seconds, Spans spans, std::uint16_t channels = 2) {
    return buffer(
        seconds,
        [spans](std::uint64_t frame) {
          const double time = static_cast<double>(frame) / rate;
          return spans(time)
                     ? 0.1f * static_cast<float>(std::sin(2 * std::numbers::pi * 300 * time))
                     : 0.0f;
        },
        channels);
  }
  // A whole buffer as one clip at `start`, without fades.
  static PlaybackClip clip(DeferredShared<ChunkedLpcmBuffer> b, double start = 0) {
    const double length = b->duration_in_seconds();
    return {std::move(b), 0.0, start, start + length, 0.0, 0.0};
  }

  DeferredCollector collector;
  int count = 0;
};

TEST_F(PauseFinderTest, APauseCountsOnlyWhereEveryTrackIsQuiet) {
  // One voice pauses from 2 to 4 s and from 6 to 8 s; the other answers from 2.5 to 3 s, and
  // has no clip at all until 2.5 s and from 3 s on.
  std::vector<PauseTrack> tracks(2);
  tracks[0].clips.push_back(clip(voice(10, {{{0, 2}, {4, 6}, {8, 10}}})));
  tracks[1].clips.push_back(clip(voice(0.5, {{{0, 0.5}}}), 2.5));

  const auto together = PauseFinder::find(tracks, {-45, 1.0, rate});
  EXPECT_THAT(together, ElementsAre(FoundPause{3.0, 1.0}, FoundPause{6.0, 2.0}));
  const auto alone = PauseFinder::find({tracks[0]}, {-45, 1.0, rate});
  EXPECT_THAT(alone, ElementsAre(FoundPause{2.0, 2.0}, FoundPause{6.0, 2.0}));
  // Shorter than the minimum: left alone.
  EXPECT_THAT(PauseFinder::find(tracks, {-45, 1.5, rate}), ElementsAre(FoundPause{6.0, 2.0}));
  // The silence before the first sound and after the last is no pause.
  EXPECT_THAT(PauseFinder::find({tracks[1]}, {-45, 1.0, rate}), IsEmpty());
}

TEST_F(PauseFinderTest, AClickDoesNotEndAPauseButGainAndFadesCount) {
  const Spans spans{{{0, 2}, {4, 6}}};
  auto clicked = buffer(6, [spans](std::uint64_t frame) {
    const double time = static_cast<double>(frame) / rate;
    if (frame >= 3 * rate && frame < 3 * rate + 5) {
      return 0.9f;  // a click straddling two windows, far above the threshold
    }
    return spans(time) ? 0.1f * static_cast<float>(std::sin(2 * std::numbers::pi * 300 * time))
                       : 0.0f;
  });
  std::vector<PauseTrack> tracks(1);
  tracks[0].clips.push_back(clip(clicked));
  EXPECT_THAT(PauseFinder::find(tracks, {-45, 1.0, rate}), ElementsAre(FoundPause{2.0, 2.0}));

  // At -60 dB the tone (-23 dBFS RMS) lies under a -45 dBFS threshold: nothing is loud.
  tracks[0].gain = 0.001;
  EXPECT_THAT(PauseFinder::find(tracks, {-45, 1.0, rate}), IsEmpty());
  tracks[0].gain = 1.0;

  // A one-second fade-out at the end of the first sound lowers it below the threshold: the
  // tone's RMS is 22 dB above it, the fade reaches that 0.08 s before its end.
  std::vector<PauseTrack> faded(1);
  PlaybackClip first = clip(voice(2, {{{0, 2}}}));
  first.fade_out = 1.0;
  faded[0].clips.push_back(first);
  faded[0].clips.push_back(clip(voice(2, {{{0, 2}}}), 4));
  const auto pauses = PauseFinder::find(faded, {-45, 1.0, rate});
  ASSERT_EQ(pauses.size(), 1u);
  EXPECT_NEAR(pauses[0].start, 2.0 - 0.08, 0.02);
  EXPECT_NEAR(pauses[0].start + pauses[0].length, 4.0, 1e-9);
}

TEST_F(PauseFinderTest, RunsOnItsThreadsReportsProgressAndCanBeCancelled) {
  std::vector<PauseTrack> tracks(1);
  Spans spans;
  for (int i = 0; i < 20; ++i) {
    spans.sounding.emplace_back(6.0 * i, 6.0 * i + 4);
  }
  tracks[0].clips.push_back(clip(voice(120, spans, 1)));

  PauseFinder finished(tracks, {-45, 1.0, rate});
  EXPECT_EQ(finished.progress(), 0.0);
  finished.start();
  PauseFinder cancelled(tracks, {-45, 1.0, rate});
  cancelled.start();
  cancelled.cancel();
  // No sleeping: the threads are joined when they are destroyed; meanwhile poll.
  while (!finished.is_finished() || !cancelled.is_finished()) {
    EXPECT_LE(finished.progress(), 1.0);
    std::this_thread::yield();
  }
  EXPECT_EQ(finished.progress(), 1.0);
  ASSERT_EQ(finished.pauses().size(), 19u);
  EXPECT_EQ(finished.pauses()[10], (FoundPause{64.0, 2.0}));
  EXPECT_TRUE(cancelled.was_cancelled());
  EXPECT_THAT(cancelled.pauses(), IsEmpty());
}

}  // namespace
}  // namespace orvo
