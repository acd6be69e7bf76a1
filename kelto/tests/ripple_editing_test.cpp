#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "kelto/controllers/project_controller.h"

namespace kelto::controllers {
namespace {

using models::AudioRegion;
using models::TrackId;
using ::testing::ElementsAre;

// One clip as placed: where it plays, what it plays and its fades.
struct Placed {
  AudioRegion track, source;
  double fade_in = models::default_fade_duration;
  double fade_out = models::default_fade_duration;
  // Within a nanosecond: what the sums of seconds round to is not the point here.
  friend bool operator==(const Placed& a, const Placed& b) {
    const auto near = [](double x, double y) { return std::abs(x - y) < 1e-9; };
    return near(a.track.from_sec, b.track.from_sec) && near(a.track.to_sec, b.track.to_sec) &&
           near(a.source.from_sec, b.source.from_sec) && near(a.source.to_sec, b.source.to_sec) &&
           near(a.fade_in, b.fade_in) && near(a.fade_out, b.fade_out);
  }
  friend std::ostream& operator<<(std::ostream& out, const Placed& p) {
    return out << "[" << p.track.from_sec << ", " << p.track.to_sec << ") from ["
               << p.source.from_sec << ", " << p.source.to_sec << ") fades " << p.fade_in << "/"
               << p.fade_out;
  }
};

Placed at(double from, double to, double source_from, double in = models::default_fade_duration,
          double out = models::default_fade_duration) {
  return {{from, to}, {source_from, source_from + (to - from)}, in, out};
}

class RippleEditing : public ::testing::Test {
 protected:
  RippleEditing() {
    tracks = {*controller.track_id_at_index(0), controller.add_track(1), controller.add_track(2)};
  }
  // A clip of a 100 s file playing `region` from the same time of the file.
  void add(std::size_t row, AudioRegion region) {
    controller.add_clip(tracks[row], "voice" + std::to_string(row) + ".wav", 100, region, region);
  }
  void chapter(double time, std::string title) {
    controller.set_chapter_title(controller.add_new_chapter(time), std::move(title));
  }
  std::vector<Placed> on(std::size_t row) {
    std::vector<Placed> placed;
    for (const auto& [id, clip] : controller.data_source().clips()) {
      if (clip.track_id == tracks[row]) {
        placed.push_back(
            {clip.track_region, clip.source_region, clip.fade_in_duration, clip.fade_out_duration});
      }
    }
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.track.from_sec < b.track.from_sec; });
    return placed;
  }
  std::vector<std::pair<std::string, double>> chapters() {
    std::vector<std::pair<std::string, double>> list;
    for (std::size_t i = 0; i < controller.number_of_chapters(); ++i) {
      const models::Chapter* c = controller.get_chapter(*controller.chapter_id_at_index(i));
      list.emplace_back(c->title, c->from_sec);
    }
    return list;
  }
  // The project's clips and chapters, member by member, with the tracks' clip lists.
  auto content() {
    const auto& data = controller.data_source();
    return std::make_tuple(data.clips(), data.chapters(), data.track_clip_map(),
                           data.chapter_order(), data.track_order());
  }
  // Undo gives back exactly `before`, and redo exactly what the edit made, each in one step.
  template <typename Content>
  void expect_one_undo_step(const Content& before) {
    const auto after = content();
    controller.undo();
    EXPECT_EQ(content(), before);
    controller.redo();
    EXPECT_EQ(content(), after);
  }

  ProjectController controller;
  std::vector<TrackId> tracks;
};

TEST_F(RippleEditing, DeleteAndCloseGapCutsEveryTrackAndMovesWhatFollowsInOneUndoStep) {
  add(0, {0, 10});
  add(1, {2, 6});
  add(1, {7, 12});
  add(2, {5, 20});
  chapter(0, "Intro");
  chapter(4, "Inside A");
  chapter(5, "Inside B");
  chapter(9, "Later");
  const auto before = content();

  ASSERT_TRUE(controller.delete_and_close_gap(3, 8));

  EXPECT_THAT(on(0), ElementsAre(at(0, 3, 0), at(3, 5, 8)));
  EXPECT_THAT(on(1), ElementsAre(at(2, 3, 2), at(3, 7, 8)));
  EXPECT_THAT(on(2), ElementsAre(at(3, 15, 8)));
  // The last chapter inside goes on where the cut was; the one before it is gone.
  EXPECT_THAT(chapters(), ElementsAre(std::pair{"Intro", 0.0}, std::pair{"Inside B", 3.0},
                                      std::pair{"Later", 4.0}));
  expect_one_undo_step(before);
}

TEST_F(RippleEditing, ChaptersAtTheGapsEdgesLeaveOneWhereItClosed) {
  using Chapters = std::vector<std::pair<std::string, double>>;
  struct Case {
    Chapters edges;  // chapters at the gap's start or end
    Chapters expected;
  };
  for (const Case& c : {Case{{{"Start", 3}}, {{"Start", 3.0}}}, Case{{{"End", 8}}, {{"End", 3.0}}},
                        // The start's content is gone; what follows the end begins there.
                        Case{{{"Start", 3}, {"End", 8}}, {{"End", 3.0}}}}) {
    SCOPED_TRACE(c.edges.size());
    controller.reset_project(models::DataSource::new_project());
    tracks = {*controller.track_id_at_index(0)};
    add(0, {0, 10});
    for (const auto& [title, at] : c.edges) {
      chapter(at, title);
    }
    chapter(5, "Inside");
    ASSERT_TRUE(controller.delete_and_close_gap(3, 8));
    EXPECT_EQ(chapters(), c.expected);
  }
}

TEST_F(RippleEditing, InsertSilenceSplitsTheClipAtThePointAndMovesLaterClipsAndChapters) {
  add(0, {0, 10});
  add(1, {5, 7});
  add(2, {1, 3});
  add(2, {3.5, 8});  // fading in over 1.5 s and out over 5 s: both fades hold the point
  const auto faded = *controller.clip_id_at_index(tracks[2], 1);
  controller.update_clip_fade_in(faded, 1.5);
  controller.update_clip_fade_out(faded, 5);
  chapter(0, "Intro");
  chapter(4, "Here");
  chapter(6, "Later");
  const auto before = content();

  ASSERT_TRUE(controller.insert_silence(4, 2.5));

  EXPECT_THAT(on(0), ElementsAre(at(0, 4, 0), at(6.5, 12.5, 4)));
  EXPECT_THAT(on(1), ElementsAre(at(7.5, 9.5, 5)));
  EXPECT_THAT(
      on(2), ElementsAre(at(1, 3, 1), at(3.5, 4, 3.5, 1.5, 5 - 4), at(6.5, 10.5, 4, 1.5 - 0.5, 5)));
  EXPECT_THAT(chapters(), ElementsAre(std::pair{"Intro", 0.0}, std::pair{"Here", 4.0},
                                      std::pair{"Later", 8.5}));
  expect_one_undo_step(before);
  EXPECT_FALSE(controller.insert_silence(50, 1));  // nothing after it
  EXPECT_FALSE(controller.insert_silence(1, 0));
}

TEST_F(RippleEditing, ShorteningPausesKeepsHalfOfWhatRemainsOnEitherSideWithShortFades) {
  add(0, {0, 30});
  add(1, {0, 30});
  add(2, {13, 16});  // starts inside the second cut
  chapter(0, "Intro");
  chapter(6, "In a pause");
  chapter(20, "Later");
  const auto before = content();
  constexpr double fade = 0.010;

  // Pauses of 3 s and 2 s become 1 s each; one of 0.8 s is left as it is.
  EXPECT_EQ(controller.shorten_pauses({{5, 3}, {12, 2}, {25, 0.8}}, 1), 2u);

  for (std::size_t row : {0u, 1u}) {
    EXPECT_THAT(on(row), ElementsAre(at(0, 5.5, 0, models::default_fade_duration, fade),
                                     at(5.5, 10.5, 7.5, fade, fade), at(10.5, 27, 13.5, fade)));
  }
  EXPECT_THAT(on(2), ElementsAre(at(10.5, 13, 13.5, fade)));
  EXPECT_THAT(chapters(), ElementsAre(std::pair{"Intro", 0.0}, std::pair{"In a pause", 5.5},
                                      std::pair{"Later", 17.0}));
  expect_one_undo_step(before);
}

TEST_F(RippleEditing, ShortKeptPausesGetFadesNoLongerThanHalfOfWhatIsKept) {
  add(0, {0, 30});
  add(1, {0, 30});
  chapter(20, "Later");
  constexpr double keep = 0.01;

  EXPECT_EQ(controller.shorten_pauses({{5, 3}}, keep), 1u);

  const double removed = (5.0 + 3.0 - keep / 2) - (5.0 + keep / 2);
  for (std::size_t row : {0u, 1u}) {
    EXPECT_THAT(on(row), ElementsAre(at(0, 5.005, 0, models::default_fade_duration, keep / 2),
                                     at(5.005, 30 - removed, 7.995, keep / 2)));
  }
  EXPECT_THAT(chapters(), ElementsAre(std::pair{"Later", 20 - removed}));
  EXPECT_EQ(controller.shorten_pauses({{5, 3}}, -1), 0u);

  // Nothing kept: the sides still fade, over the shortest fade that hides a click.
  EXPECT_EQ(controller.shorten_pauses({{10, 2}}, 0), 1u);
  EXPECT_THAT(on(0).back(), at(10, 28 - removed, 12 + removed, 0.001));

  // Two pauses overlapping are one cut, and still two pauses shortened.
  EXPECT_EQ(controller.shorten_pauses({{14, 3}, {15, 3}}, 1), 2u);
  EXPECT_EQ(on(1).size(), 4u);
}

TEST_F(RippleEditing, AFadeACutSplitsStaysWhereItWasInTime) {
  add(0, {0, 6});  // ends inside the pause's middle, fading out over its last 2 s
  controller.update_clip_fade_out(*controller.clip_id_at_index(tracks[0], 0), 2);
  add(1, {7, 20});  // starts inside it, fading in over 2 s
  controller.update_clip_fade_in(*controller.clip_id_at_index(tracks[1], 0), 2);
  add(2, {0, 20});  // fading out over its last 15 s, across both cuts
  controller.update_clip_fade_out(*controller.clip_id_at_index(tracks[2], 0), 15);

  EXPECT_EQ(controller.shorten_pauses({{4, 4}, {10, 2}}, 1), 2u);

  // What is left of each fade ends (or starts) where it did: 6 - 4.5, 9 - 7.5; the piece
  // between the cuts holds its part of the long fade, the last piece all of it, and the first
  // piece, before that fade starts, the short one.
  EXPECT_THAT(on(0), ElementsAre(at(0, 4.5, 0, models::default_fade_duration, 0.5)));
  EXPECT_THAT(on(1), ElementsAre(at(4.5, 7.5, 7.5, 1.5, 0.010), at(7.5, 16, 11.5, 0.010)));
  EXPECT_THAT(
      on(2), ElementsAre(at(0, 4.5, 0, models::default_fade_duration, 0.010),
                         at(4.5, 7.5, 7.5, 0.010, 15 - (20 - 10.5)), at(7.5, 16, 11.5, 0.010, 15)));
}

TEST_F(RippleEditing, RepeatedCutsLeaveTheTracksMeetingExactly) {
  add(0, {0, 600});
  add(1, {0, 300});
  add(1, {300, 600});
  // Pauses at frame positions of 48 kHz, a hundred of them.
  std::vector<ProjectController::Pause> pauses;
  for (int i = 0; i < 100; ++i) {
    pauses.push_back({(5.0 * i * 48000 + 12345) / 48000, 1.2 + i / 48000.0});
  }
  ASSERT_EQ(controller.shorten_pauses(pauses, 0.5), 100u);
  const auto first = on(0);
  const auto second = on(1);
  ASSERT_EQ(first.size(), 101u);
  ASSERT_EQ(second.size(), 102u);
  // Every cut edge of one voice is where the other's is, to the last bit.
  for (std::size_t i = 0; i + 1 < first.size(); ++i) {
    EXPECT_EQ(first[i].track.to_sec, first[i + 1].track.from_sec);
    EXPECT_NEAR(first[i].track.duration(), first[i].source.duration(), 1e-9);
  }
  EXPECT_EQ(first.back().track.to_sec, second.back().track.to_sec);
}

}  // namespace
}  // namespace kelto::controllers
