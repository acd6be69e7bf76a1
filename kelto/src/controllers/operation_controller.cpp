/*
 * Applies edits to the project data and keeps the undo and redo histories. The apply_one overloads
 * change data_source_ and return the operation that reverses the change, or Nop when there is
 * nothing to reverse or record. execute pushes that inverse on the undo history; undo and redo
 * take an entry from one history, apply it like any other edit and push its inverse on the other.
 * Compound edits such as cuts and batches go back through apply and come out as a single inverse.
 */
#include "kelto/controllers/operation_controller.h"

#include <algorithm>
#include <utility>

namespace kelto::controllers {

using models::AudioRegion;
using models::Clip;
using models::ClipId;
using models::DataSource;

namespace {

// A list of inverses as one operation: members newest first, or Nop when there are none.
Operation reversed_batch(std::vector<Operation> inverses) {
  if (inverses.empty()) {
    return Nop{};
  }
  std::reverse(inverses.begin(), inverses.end());
  return Batch{std::move(inverses)};
}

// The previous values come back in the order the states were set. Undo sets them newest first,
// so that a field named twice in one update ends at its value from before the update.
template <typename State>
std::vector<State> newest_first(std::vector<State> previous) {
  // If one update sets a field from 1 to 2 and then to 3, the previous values are 1, 2. Reversed,
  // undo sets 2 and then 1.
  std::reverse(previous.begin(), previous.end());
  return previous;
}

template <typename Update, typename Id, typename State>
Operation update_or_nop(Id id, std::vector<State> previous) {
  // With no previous values there is nothing to put back, and Nop keeps an empty step out of the
  // history.
  if (previous.empty()) {
    return Nop{};
  }
  return Update{id, newest_first(std::move(previous))};
}

// The operation that removes `cut` from the clip's track region, keeping the source region in
// step. When a part remains on both sides, the clip keeps the first and a new clip, whose id is
// drawn from the counter here, takes the second.
Operation build_clip_cut(DataSource& data, const Clip& clip, const AudioRegion& cut) {
  using namespace models::clip_state;
  const auto [from, to] = clip.track_region;
  const auto [sf, st] = clip.source_region;
  const models::RegionSplit parts = clip.track_region.split_by(cut);

  // For a clip at track 10 to 20 and source 0 to 10, a cut from 13 to 15 leaves the first part at
  // track 10 to 13 with source 0 to 3, and the second at track 15 to 20 with source 5 to 10. The
  // two edges made by the cut get the default fade, while the second part inherits the old
  // fade-out.
  if (parts.before && parts.after) {
    Clip second{
        .id = data.next_id<ClipId>(),
        .track_id = clip.track_id,
        .source_audio_id = clip.source_audio_id,
        .source_audio_duration = clip.source_audio_duration,
        .source_region = {sf + (cut.to_sec - from), st},
        .track_region = {cut.to_sec, to},
        .fade_in_duration = models::default_fade_duration,
        .fade_out_duration = clip.fade_out_duration,
    };
    ClipUpdate first{
        clip.id,
        {TrackRegion{{from, cut.from_sec}}, SourceRegion{{sf, st - (to - cut.from_sec)}},
         FadeOutDuration{models::default_fade_duration}}};
    return Batch{{std::move(first), ClipAdd{std::move(second)}}};
  }
  // Only the end is cut off: with the same clip, a cut from 15 to 25 moves the source end to 10 +
  // (15 - 20) = 5.
  if (parts.before) {
    return ClipUpdate{
        clip.id, {TrackRegion{{from, cut.from_sec}}, SourceRegion{{sf, st + (cut.from_sec - to)}}}};
  }
  // Only the start is cut off: a cut from 5 to 12 moves the source start to 0 + (12 - 10) = 2.
  if (parts.after) {
    return ClipUpdate{
        clip.id, {TrackRegion{{cut.to_sec, to}}, SourceRegion{{sf + (cut.to_sec - from), st}}}};
  }
  return ClipDelete{clip.id};
}

}  // namespace

OperationController::OperationController(DataSource data_source)
    : data_source_(std::move(data_source)) {}

void OperationController::reset(DataSource data_source) {
  // Stored inverses and unfinished continuations name clips and tracks of the old data by id or
  // index, so none may survive into the new data.
  undo_history_.clear();
  redo_history_.clear();
  continuations_.clear();
  raise_track_sequence_flag();
  data_source_ = std::move(data_source);
}

void OperationController::execute(Operation operation) {
  Operation inverse = apply(std::move(operation));
  // Nop means there is no step to record, so both histories stay as they are. Any other inverse
  // starts a new line of edits, and what could be redone no longer applies.
  if (inverse.is_nop()) {
    return;
  }
  undo_history_.push_back(std::move(inverse));
  redo_history_.clear();
}

void OperationController::undo() {
  if (undo_history_.empty()) {
    return;
  }
  Operation entry = std::move(undo_history_.back());
  undo_history_.pop_back();
  // The inverse of an inverse is the redo step. Unlike execute, this leaves the rest of the redo
  // history in place, so several undos can be redone one after another.
  Operation inverse = apply(std::move(entry));
  if (!inverse.is_nop()) {
    redo_history_.push_back(std::move(inverse));
  }
}

void OperationController::redo() {
  if (redo_history_.empty()) {
    return;
  }
  Operation entry = std::move(redo_history_.back());
  redo_history_.pop_back();
  Operation inverse = apply(std::move(entry));
  if (!inverse.is_nop()) {
    undo_history_.push_back(std::move(inverse));
  }
}

// Reading the flag also clears it, so a change is reported to one caller once.
bool OperationController::has_track_sequence_updated() {
  return std::exchange(track_sequence_updated_, false);
}

Operation OperationController::apply(Operation operation) {
  // The cast passes the variant part of the operation as an rvalue, so the chosen overload
  // receives its alternative by move.
  return std::visit([this](auto&& op) { return apply_one(std::move(op)); },
                    static_cast<OperationVariant&&>(operation));
}

Operation OperationController::apply_one(ClipAdd op) {
  raise_track_sequence_flag();
  // The id is copied first because the clip is moved away on the next line, and the inverse still
  // needs it.
  const ClipId id = op.clip.id;
  data_source_.add_clip(std::move(op.clip));
  return ClipDelete{id};
}

Operation OperationController::apply_one(ClipUpdate op) {
  raise_track_sequence_flag();
  return update_or_nop<ClipUpdate>(op.id, data_source_.update_clip(op.id, op.states));
}

Operation OperationController::apply_one(ClipDelete op) {
  // Raised before the lookup, so the flag goes up even when the clip does not exist and the result
  // is Nop.
  raise_track_sequence_flag();
  std::optional<Clip> removed = data_source_.delete_clip(op.id);
  if (!removed) {
    return Nop{};
  }
  // The inverse carries the whole removed clip, so undo brings it back under the same id and later
  // history entries that name it still match.
  return ClipAdd{std::move(*removed)};
}

Operation OperationController::apply_one(ClipConsolidate op) {
  raise_track_sequence_flag();
  const Clip* clip = data_source_.get_clip(op.id);
  if (clip == nullptr) {
    return Nop{};
  }
  // Region and cuts are collected before anything is applied, because the cuts change, add and
  // delete clips while this loop holds pointers to them.
  const AudioRegion region = clip->track_region;
  Batch cuts;
  for (const Clip* other : data_source_.filter_clips_by_region(clip->track_id, region)) {
    if (other->id != op.id) {
      cuts.operations.emplace_back(ClipCut{other->id, region});
    }
  }
  if (cuts.operations.empty()) {
    return Nop{};
  }
  // Applying the cuts as a batch gives one inverse that restores the trimmed, split and deleted
  // clips together.
  return apply(std::move(cuts));
}

Operation OperationController::apply_one(ClipCut op) {
  raise_track_sequence_flag();
  const Clip* clip = data_source_.get_clip(op.id);
  if (clip == nullptr) {
    return Nop{};
  }
  // A cut is translated into plain updates, adds and deletes, and the inverse is built from those.
  // A redo therefore adds a split-off clip with its first id and draws no new one from the
  // counter.
  return apply(build_clip_cut(data_source_, *clip, op.region));
}

Operation OperationController::apply_one(ClipMove op) {
  raise_track_sequence_flag();
  std::optional<models::TrackId> previous = data_source_.move_clip(op.id, op.track_id);
  if (!previous) {
    return Nop{};
  }
  return ClipMove{op.id, *previous};
}

Operation OperationController::apply_one(ChapterAdd op) {
  const models::ChapterId id = op.chapter.id;
  data_source_.add_chapter(std::move(op.chapter));
  return ChapterDelete{id};
}

Operation OperationController::apply_one(ChapterUpdate op) {
  return update_or_nop<ChapterUpdate>(op.id, data_source_.update_chapter(op.id, op.states));
}

Operation OperationController::apply_one(ChapterDelete op) {
  std::optional<models::Chapter> removed = data_source_.delete_chapter(op.id);
  if (!removed) {
    return Nop{};
  }
  return ChapterAdd{std::move(*removed)};
}

Operation OperationController::apply_one(TrackAdd op) {
  raise_track_sequence_flag();
  // An index past the end appends: 9 with three tracks becomes 3. The inverse must use the clamped
  // index, or it would not find the track.
  const std::size_t index = std::min(op.index, data_source_.track_order().size());
  data_source_.add_track_at_index(std::move(op.track), index);
  return TrackDelete{index};
}

// Changing a track's states does not raise the sequence flag, unlike adding, deleting or swapping
// tracks.
Operation OperationController::apply_one(TrackUpdate op) {
  return update_or_nop<TrackUpdate>(op.id, data_source_.update_track(op.id, op.states));
}

Operation OperationController::apply_one(TrackDelete op) {
  raise_track_sequence_flag();
  std::optional<models::Track> removed = data_source_.delete_track_at_index(op.index);
  if (!removed) {
    return Nop{};
  }
  return TrackAdd{std::move(*removed), op.index};
}

Operation OperationController::apply_one(TrackOrderSwap op) {
  raise_track_sequence_flag();
  data_source_.swap_tracks(op.first, op.second);
  // Swapping the same pair again restores the order, so the operation is its own inverse.
  return op;
}

Operation OperationController::apply_one(ProjectUpdate op) {
  std::vector<models::ProjectState> previous = data_source_.update_project(op.states);
  if (previous.empty()) {
    return Nop{};
  }
  return ProjectUpdate{newest_first(std::move(previous))};
}

Operation OperationController::apply_one(Batch op) {
  std::vector<Operation> inverses;
  inverses.reserve(op.operations.size());
  // Members run in order, each seeing the changes of those before it, so their inverses have to
  // run in the opposite order.
  for (Operation& member : op.operations) {
    Operation inverse = apply(std::move(member));
    if (!inverse.is_nop()) {
      inverses.push_back(std::move(inverse));
    }
  }
  return reversed_batch(std::move(inverses));
}

Operation OperationController::apply_one(NonRecord op) {
  // The inverse is dropped on purpose: returning Nop makes execute leave the change out of the
  // undo history.
  apply(std::move(*op.operation));
  return Nop{};
}

// Joins steps that share a key into one undo entry. The first step's inverse is held in
// continuations_ and the final one is added to it; steps in between are applied but their inverses
// are dropped. Until the final step the result is Nop, so nothing reaches the history.
Operation OperationController::apply_one(Continue op) {
  if (op.is_final) {
    raise_track_sequence_flag();
  }
  Operation inverse = apply(std::move(*op.operation));
  auto entry = continuations_.find(op.key);
  if (entry != continuations_.end()) {
    if (!op.is_final) {
      return Nop{};
    }
    std::vector<Operation> inverses = std::move(entry->second);
    continuations_.erase(entry);
    inverses.push_back(std::move(inverse));
    return reversed_batch(std::move(inverses));
  }
  // A final step with no earlier one under its key acts like an ordinary operation.
  if (op.is_final) {
    return inverse;
  }
  continuations_.emplace(std::move(op.key), std::vector<Operation>{std::move(inverse)});
  return Nop{};
}

Operation OperationController::apply_one(Nop) {
  return Nop{};
}

}  // namespace kelto::controllers
