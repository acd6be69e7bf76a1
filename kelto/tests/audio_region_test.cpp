/*
 * Pins the arithmetic of time regions in seconds: overlap, containment, edge offsets, splitting
 * around a cut, and validation. Overlap is strict while containment includes the edges, so
 * touching regions do not intersect yet a region encloses itself. NaN edges are tried as well,
 * because the answer depends on whether a comparison is written directly or negated.
 */
#include "kelto/models/audio_region.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelto::models {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct RegionPair {
  AudioRegion a;
  AudioRegion b;
  bool expected;
};

TEST(AudioRegion, IntersectsOnlyOnStrictOverlapAndTreatsNanComparisonsAsFalse) {
  const RegionPair cases[] = {
      {{0, 5}, {5, 10}, false},     // touching
      {{5, 10}, {0, 5}, false},     // touching, other side
      {{0, 5}, {4.999, 10}, true},  // overlap by a hair
      {{0, 10}, {2, 3}, true},      // enclosing
      {{0, 5}, {6, 10}, false},     // apart
      {{3, 3}, {0, 10}, true},      // empty region inside another
      {{nan, nan}, {0, 1}, true},   // both negated tests are false, so it intersects
      {{0, 1}, {nan, 0.5}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.intersects(c.b), c.expected)
        << "(" << c.a.from_sec << ", " << c.a.to_sec << ") vs (" << c.b.from_sec << ", "
        << c.b.to_sec << ")";
  }
}

TEST(AudioRegion, EnclosesTimeAndRegionIncludeTheEdges) {
  const AudioRegion r{2, 8};
  EXPECT_TRUE(r.encloses_time(2));
  EXPECT_TRUE(r.encloses_time(8));
  EXPECT_FALSE(r.encloses_time(8.0001));
  // The opposite of intersects, which answers true for NaN: here a NaN time or edge has to fail
  // the test.
  EXPECT_FALSE(r.encloses_time(nan));
  EXPECT_TRUE(r.encloses_region({2, 8}));
  EXPECT_TRUE(r.encloses_region({3, 4}));
  EXPECT_FALSE(r.encloses_region({1, 4}));
  EXPECT_FALSE(r.encloses_region({3, 9}));
  EXPECT_FALSE(r.encloses_region({3, nan}));
}

TEST(AudioRegion, ArithmeticMovesEachEdge) {
  const AudioRegion r{2, 8};
  EXPECT_DOUBLE_EQ(r.duration(), 6);
  // The offset is this region minus the argument, edge by edge: 2 - 1 = 1 and 8 - 10 = -2.
  EXPECT_EQ(r.offset_to({1, 10}), std::make_pair(1.0, -2.0));
  EXPECT_EQ(r.plus_offset(1, 2), (AudioRegion{3, 10}));
  EXPECT_EQ(r.minus_offset(1, 2), (AudioRegion{1, 6}));
  EXPECT_EQ(r.shift_by(-2), (AudioRegion{0, 6}));
}

TEST(AudioRegion, SplitByKeepsOnlyNonEmptyNonNegativeParts) {
  struct Case {
    AudioRegion region;
    AudioRegion cut;
    std::optional<AudioRegion> before;
    std::optional<AudioRegion> after;
  };
  // The part before runs from the region's start to the cut's start, the part after from the cut's
  // end to the region's end. A cut of -2..-1 gives 0..-2, which is reversed, and -1..10, which
  // starts below zero, so neither is kept.
  const Case cases[] = {
      {{0, 10}, {4, 6}, AudioRegion{0, 4}, AudioRegion{6, 10}},
      {{0, 10}, {5, 5}, AudioRegion{0, 5}, AudioRegion{5, 10}},  // a point splits in two
      {{0, 10}, {0, 6}, std::nullopt, AudioRegion{6, 10}},       // cut at the start
      {{0, 10}, {4, 10}, AudioRegion{0, 4}, std::nullopt},       // cut at the end
      {{2, 8}, {0, 10}, std::nullopt, std::nullopt},             // cut covers it all
      {{-1, 10}, {4, 6}, std::nullopt, AudioRegion{6, 10}},      // negative start: no before
      {{0, 10}, {-2, -1}, std::nullopt, std::nullopt},           // negative cut
      {{0, 10}, {nan, nan}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parts = c.region.split_by(c.cut);
    EXPECT_EQ(parts.before, c.before) << "cut " << c.cut.from_sec << ".." << c.cut.to_sec;
    EXPECT_EQ(parts.after, c.after) << "cut " << c.cut.from_sec << ".." << c.cut.to_sec;
  }
}

TEST(AudioRegion, ValidateRejectsNegativeReversedAndNan) {
  // Zero length is valid, even at time zero; only a reversed region fails on its length.
  EXPECT_TRUE((AudioRegion{0, 0}).validate());
  EXPECT_TRUE((AudioRegion{1, 2}).validate());
  EXPECT_FALSE((AudioRegion{-1, 2}).validate());
  EXPECT_FALSE((AudioRegion{2, 1}).validate());
  EXPECT_FALSE((AudioRegion{nan, 1}).validate());
}

}  // namespace
}  // namespace kelto::models
