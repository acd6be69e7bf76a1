// Random edits, undos and redos must always bring the project back to a state it had before.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

#include "kelto/controllers/operation_controller.h"

namespace kelto::controllers {
namespace {

using namespace models;

// What undo must restore. Left out on purpose: the id counter (ids are never handed back), the
// tracks' selection and arming (not part of the history), and the order of clips within a
// track's list (an undone deletion appends the clip again).
struct Snapshot {
  StoredProject stored;
  std::map<TrackId, std::vector<ClipId>> clips_by_track;
  std::vector<ChapterId> chapter_order;
  std::map<TrackId, std::size_t> track_id_index;

  // Copies the state first and then strips the copy of what may differ legitimately, so the
  // defaulted comparison can check every member in full. Whatever else undo is allowed to leave
  // changed has to be normalised here as well.
  explicit Snapshot(const DataSource& data)
      : stored(data.stored()),
        clips_by_track(data.track_clip_map()),
        chapter_order(data.chapter_order()),
        track_id_index(data.track_id_index()) {
    stored.increasing_number = 0;
    for (auto& [id, track] : stored.tracks) {
      track.reset_status();
    }
    for (auto& [track, ids] : clips_by_track) {
      std::sort(ids.begin(), ids.end());
    }
  }
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// All choices come from one seeded generator, so a failing step comes back when the test runs
// again with the same seed and standard library. Adding, removing or reordering a draw changes
// every edit after it. The controller is held by reference and must outlive the editor.
class RandomEditor {
 public:
  RandomEditor(OperationController& controller, std::uint64_t seed)
      : controller_(controller), rng_(seed) {}

  // Performs one user action: a single operation, or a whole recording.
  void edit() {
    // The second draw happens only when the first fails: 5% of edits are recordings, 0.95 × 0.15 ≈
    // 14% are batches and the rest are single operations.
    if (chance(0.05)) {
      record();
    } else if (chance(0.15)) {
      Batch batch;
      // Every operation of the batch is drawn before any of them runs, so targets and positions
      // reflect the project before the batch. A later operation may name a clip or track that an
      // earlier one removes.
      for (int n = uniform(2, 4); n > 0; --n) {
        batch.operations.push_back(random_operation());
      }
      controller_.execute(std::move(batch));
    } else {
      controller_.execute(random_operation());
    }
  }

  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

 private:
  DataSource& data() { return controller_.data_source(); }

  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // Times on a quarter-second grid so that edits often meet and touch exactly.
  double time() { return uniform(0, 200) * 0.25; }
  AudioRegion region() {
    // Starts lie between 0 and 50 s and lengths between 0 and 10 s, so empty regions occur.
    // Multiples of 0.25 are exact in a double, which is what makes touching edges compare equal.
    const double from = time();
    return {from, from + uniform(0, 40) * 0.25};
  }

  template <typename Map, typename IdType = typename Map::key_type>
  IdType pick(const Map& map) {
    if (map.empty() || chance(0.05)) {
      return IdType{999'999};  // a target that does not exist
    }
    auto it = map.begin();
    // Both bounds of the draw are inclusive, hence the size minus one; the empty map has already
    // returned above.
    std::advance(it, uniform(0, static_cast<int>(map.size()) - 1));
    return it->first;
  }
  TrackId pick_track() { return pick(data().tracks()); }
  std::size_t track_count() { return data().track_order().size(); }
  std::size_t pick_position() {
    // Needs at least one track, since with none the range would be 0 to -1, which the distribution
    // does not accept. Callers check the track count first.
    return static_cast<std::size_t>(uniform(0, int(track_count()) - 1));
  }

  Clip new_clip(TrackId track) {
    const AudioRegion where = region();
    const double offset = uniform(0, 8) * 0.5;
    // Taking the id advances the project's counter even if the clip is never added. The source
    // outlasts the used part by one second: a 2.5 s region with offset 1.5 uses 1.5 to 4.0 of a
    // 5.0 s source.
    return Clip{.id = data().next_id<ClipId>(),
                .track_id = track,
                .source_audio_id = "take" + std::to_string(uniform(1, 3)) + ".wav",
                .source_audio_duration = where.duration() + offset + 1,
                .source_region = {offset, offset + where.duration()},
                .track_region = where};
  }

  // Values are not fitted to the clip: a fade may last 50 s although a new clip lasts at most 10
  // s.
  ClipState clip_state() {
    switch (uniform(0, 3)) {
      case 0:
        return clip_state::SourceRegion{region()};
      case 1:
        return clip_state::TrackRegion{region()};
      case 2:
        return clip_state::FadeInDuration{time()};
      default:
        return clip_state::FadeOutDuration{time()};
    }
  }

  Operation random_operation() {
    // Seventeen equally likely draws, two of which add a clip. The operations are built with
    // braces, whose initialisers run left to right; ordinary call arguments have no fixed order,
    // and the draws could then differ between compilers.
    switch (uniform(0, 16)) {
      case 0:
      case 1:
        return ClipAdd{new_clip(pick_track())};
      case 2:
        // Both states may be of the same kind, so one update can set the same property twice.
        return ClipUpdate{pick(data().clips()), {clip_state(), clip_state()}};
      case 3:
        return ClipDelete{pick(data().clips())};
      case 4:
        return ClipConsolidate{pick(data().clips())};
      case 5:
        return ClipCut{pick(data().clips()), region()};
      case 6:
        return ClipMove{pick(data().clips()), pick_track()};
      case 7:
        return ChapterAdd{Chapter{.id = data().next_id<ChapterId>(), .from_sec = time()}};
      case 8:
        return ChapterUpdate{pick(data().chapters()),
                             {chapter_state::FromSec{time()}, chapter_state::Title{"t"}}};
      case 9:
        return ChapterDelete{pick(data().chapters())};
      case 10:
        return TrackAdd{Track{.id = data().next_id<TrackId>()},
                        static_cast<std::size_t>(uniform(0, int(track_count())))};
      case 11:
        return TrackUpdate{pick_track(), {track_state::Name{"n" + std::to_string(uniform(0, 9))}}};
      case 12:
        // Keep at least one track most of the time so that clips have somewhere to go.
        if (track_count() > 1 || (track_count() == 1 && chance(0.1))) {
          return TrackDelete{pick_position()};
        }
        return Nop{};
      case 13:
        if (track_count() == 0) {
          return Nop{};
        }
        return TrackOrderSwap{pick_position(), pick_position()};
      case 14:
        return ChapterUpdate{
            pick(data().chapters()),
            {chapter_state::Title{"d"}, chapter_state::Url{text()}, chapter_state::Image{text()}}};
      case 15:
        return ProjectUpdate{{project_state::Episode{episode()}}};
      default:
        return ProjectUpdate{{project_state::MasterGain{uniform(0, 12) * 0.1}}};
    }
  }

  // Often empty, so that optional texts are set and unset again.
  std::string text() { return chance(0.3) ? std::string() : "x" + std::to_string(uniform(0, 3)); }

  std::optional<EpisodeDetails> episode() {
    if (chance(0.2)) {
      return std::nullopt;
    }
    EpisodeDetails details;
    for (const EpisodeField& field : episode_fields) {
      details.*field.text = text();
    }
    return details;
  }

  // Start, grow and stop a recording the way the recording commands do.
  void record() {
    const Clip clip = new_clip(pick_track());
    const std::string key = "recording_" + std::to_string(clip.id.value);
    Clip start = clip;
    start.source_region = {0, 0};
    start.track_region = {clip.track_region.from_sec, clip.track_region.from_sec};
    start.is_recording = true;
    // Both Continue operations carry the same key, and the test expects the whole recording to add
    // exactly one undo entry.
    controller_.execute(Continue{key, false, Operation{ClipAdd{start}}});
    for (int step = 1; step <= 3; ++step) {
      // Growth is written straight into the project, past the controller, so these steps are not
      // operations of their own.
      Clip* growing = data().get_clip(clip.id);
      growing->track_region.to_sec += clip.track_region.duration() / 3;
      growing->source_region.to_sec += clip.track_region.duration() / 3;
    }
    data().get_clip(clip.id)->is_recording = false;
    controller_.execute(Continue{key, true, Operation{ClipConsolidate{clip.id}}});
  }

  OperationController& controller_;
  std::mt19937_64 rng_;
};

TEST(UndoRedoProperty, EveryUndoAndRedoReturnsToARecordedState) {
  OperationController controller;
  RandomEditor editor(controller, 20261214);
  // Entry 0 is the untouched project; entry n is the state after n undoable edits, so the cursor
  // also equals the expected number of undo steps.
  std::vector<Snapshot> states{Snapshot(controller.data_source())};
  std::size_t cursor = 0;  // which of `states` the project is in now

  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    if (editor.chance(0.15) && cursor > 0) {
      controller.undo();
      --cursor;
    } else if (editor.chance(0.1) && cursor + 1 < states.size()) {
      controller.redo();
      ++cursor;
    } else {
      const std::size_t entries = controller.undo_count();
      editor.edit();
      // An unchanged count marks an edit without effect. It must also leave the redo entries
      // alone, so the recorded states are not cut here. A capped history would look the same once
      // full and fail the comparison.
      if (controller.undo_count() == entries) {
        ASSERT_TRUE(Snapshot(controller.data_source()) == states[cursor]) << "a no-op changed";
        continue;
      }
      ASSERT_EQ(controller.undo_count(), entries + 1);
      // A new edit discards the redo branch. With five states and the cursor at 2, it becomes 3,
      // states 3 and 4 go, and the new one is appended at index 3.
      states.erase(states.begin() + static_cast<std::ptrdiff_t>(++cursor), states.end());
      states.emplace_back(controller.data_source());
    }
    ASSERT_TRUE(Snapshot(controller.data_source()) == states[cursor]);
    ASSERT_EQ(controller.can_undo(), cursor > 0);
    ASSERT_EQ(controller.can_redo(), cursor + 1 < states.size());
  }

  // Keeps the full walk below from passing on a trivially short history.
  ASSERT_GT(states.size(), 100u);
  while (cursor > 0) {
    controller.undo();
    // The cursor moves inside the condition, which is evaluated before the message, so a failure
    // names the state that was being restored.
    ASSERT_TRUE(Snapshot(controller.data_source()) == states[--cursor]) << "undo to " << cursor;
  }
  EXPECT_FALSE(controller.can_undo());
  while (cursor + 1 < states.size()) {
    controller.redo();
    ASSERT_TRUE(Snapshot(controller.data_source()) == states[++cursor]) << "redo to " << cursor;
  }
  EXPECT_FALSE(controller.can_redo());
}

}  // namespace
}  // namespace kelto::controllers
