// Clip commands of the project controller: import, delete, clipboard, region edits, paste,
// dragging, trimming, fades, splitting and closing gaps.

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "kelto/controllers/project_controller.h"

namespace kelto::controllers {

using namespace models;

namespace {

// Serves as the open end of a region that reaches to the end of the track, and as the starting
// value when looking for the smallest start.
constexpr double largest_time = std::numeric_limits<double>::max();

// The extent of clips whose tracks are in the track order; none when there are no such clips.
template <typename Clips>
std::optional<SelectionExtent> extent_of(const DataSource& data, const Clips& clips) {
  // Stays unset until a clip on an ordered track turns up, so an empty list and a list of clips
  // without a place both answer none. Clips at positions 1 and 3 that span 2–5 and 4–9 give
  // positions 1 to 3 and times 2 to 9.
  std::optional<SelectionExtent> extent;
  for (const Clip& clip : clips) {
    auto position = data.track_id_index().find(clip.track_id);
    if (position == data.track_id_index().end()) {
      continue;
    }
    if (!extent) {
      // The time range starts inverted so that the min and max below take over the first clip's
      // own values.
      extent = SelectionExtent{position->second, position->second, largest_time, 0.0};
    }
    extent->lowest_position = std::min(extent->lowest_position, position->second);
    extent->highest_position = std::max(extent->highest_position, position->second);
    extent->earliest_start = std::min(extent->earliest_start, clip.track_region.from_sec);
    extent->latest_end = std::max(extent->latest_end, clip.track_region.to_sec);
  }
  return extent;
}

// Gives a list of pointers the form extent_of loops over. The wrappers refer to the same clips and
// copy nothing, so the pointers must not be null and the clips must outlive the result.
std::vector<std::reference_wrapper<const Clip>> dereferenced(
    const std::vector<const Clip*>& clips) {
  std::vector<std::reference_wrapper<const Clip>> refs;
  refs.reserve(clips.size());
  for (const Clip* clip : clips) {
    refs.emplace_back(*clip);
  }
  return refs;
}

// Limits a move to the left so that the earliest clip stops at 0 and the others keep their
// distance to it. With an earliest start of 2, an offset of -5 becomes -2; an offset of 3 stays as
// it is.
double clamped_time_offset(const SelectionExtent& extent, double offset) {
  return extent.earliest_start + offset < 0 ? -extent.earliest_start : offset;
}

// Draws the id from the project's counter but does not store the clip: the caller has to put it
// into the document with a ClipAdd.
Clip new_clip(DataSource& data, TrackId track, std::string audio_id, double audio_duration,
              AudioRegion source_region, AudioRegion track_region) {
  return Clip{.id = data.next_id<ClipId>(),
              .track_id = track,
              .source_audio_id = std::move(audio_id),
              .source_audio_duration = audio_duration,
              .source_region = source_region,
              .track_region = track_region};
}

}  // namespace

const Clip* ProjectController::get_clip(ClipId id) const {
  return data().get_clip(id);
}

// A track without an entry in the map counts as having no clips, so an unknown id gives 0 as well.
std::size_t ProjectController::number_of_clips_at(TrackId track) const {
  auto list = data().track_clip_map().find(track);
  return list == data().track_clip_map().end() ? 0 : list->second.size();
}

std::optional<ClipId> ProjectController::clip_id_at_index(TrackId track, std::size_t index) const {
  auto list = data().track_clip_map().find(track);
  if (list == data().track_clip_map().end() || index >= list->second.size()) {
    return std::nullopt;
  }
  return list->second[index];
}

void ProjectController::add_clip(TrackId track, std::string audio_id, double audio_duration,
                                 AudioRegion source_region, AudioRegion track_region) {
  operations_.execute(ClipAdd{
      new_clip(data(), track, std::move(audio_id), audio_duration, source_region, track_region)});
}

std::optional<Clip> ProjectController::import_clip(std::size_t position, std::string audio_id,
                                                   double duration, double start) {
  // Checked before the clip is built, so a position without a track uses up no id and leaves the
  // document alone.
  const std::optional<TrackId> track = track_id_at_index(position);
  if (!track) {
    return std::nullopt;
  }
  // The whole audio is used: a duration of 8 placed at 3 gives the source region 0–8 and the track
  // region 3–11.
  Clip clip = new_clip(data(), *track, std::move(audio_id), duration, {0, duration},
                       {start, start + duration});
  const ClipId id = clip.id;
  // The add has to come first, since ClipConsolidate finds the clip by its id. The caller gets the
  // clip as it was built here, not as it stands after consolidation.
  operations_.execute(Batch{{ClipAdd{clip}, ClipConsolidate{id}}});
  return clip;
}

void ProjectController::delete_clip(ClipId id) {
  operations_.execute(ClipDelete{id});
}

void ProjectController::delete_selected_clips() {
  // The deletions are gathered first and run as one batch after the loop, so the document does not
  // change while its selected clips are being walked. Without a selection nothing is executed.
  Batch deletions;
  for (const Clip* clip : data().get_all_selected_clips()) {
    deletions.operations.emplace_back(ClipDelete{clip->id});
  }
  if (!deletions.operations.empty()) {
    operations_.execute(std::move(deletions));
  }
}

void ProjectController::copy_clips_to_clipboard(bool cut) {
  // The clipboard is emptied even when nothing is selected, unlike in copy_clips_in_region. It
  // holds copies of the clips, not pointers, so the copies outlast the deletion that follows a
  // cut.
  clipboard_.clear();
  for (const Clip* clip : data().get_all_selected_clips()) {
    clipboard_.push_back(*clip);
  }
  if (cut) {
    delete_selected_clips();
  }
}

std::vector<ClipId> ProjectController::clips_in_region(std::size_t first, std::size_t end,
                                                       const AudioRegion& region) const {
  const auto& order = data().track_order();
  // Track positions run from `first` up to but not including `end`. Limiting `end` to the track
  // count also makes the next test catch a `first` beyond the last track, so the iterators below
  // stay inside the order.
  end = std::min(end, order.size());
  if (end <= first) {
    return {};
  }
  const std::unordered_set<TrackId> tracks(order.begin() + static_cast<std::ptrdiff_t>(first),
                                           order.begin() + static_cast<std::ptrdiff_t>(end));
  // Answers ids instead of pointers, so that callers can go on to build operations from them. They
  // come in the order of the clip map, not by track or time.
  std::vector<ClipId> found;
  for (const auto& [id, clip] : data().clips()) {
    if (tracks.contains(clip.track_id) && clip.track_region.intersects(region)) {
      found.push_back(id);
    }
  }
  return found;
}

void ProjectController::copy_clips_in_region(std::size_t first, std::size_t end, double from,
                                             double to) {
  const std::vector<ClipId> ids = clips_in_region(first, end, {from, to});
  // A region without clips leaves the earlier clipboard content in place.
  if (ids.empty()) {
    return;
  }
  clipboard_.clear();
  for (ClipId id : ids) {
    const Clip& clip = *data().get_clip(id);
    // Only the part inside the region is kept: a clip at 2–10 with the region 4–7 gives 4–7, and
    // with the region 0–5 gives 2–5. The distance each edge moved is then applied to the source
    // region too, so the copy still plays the audio heard at that place.
    const AudioRegion trimmed{std::max(from, clip.track_region.from_sec),
                              std::min(to, clip.track_region.to_sec)};
    const auto [start_moved, end_moved] = trimmed.offset_to(clip.track_region);
    // The id 0 is only a filler, as paste_clips_start_at gives each copy a new one. Fields not
    // named here take their defaults.
    clipboard_.push_back(
        Clip{.id = ClipId{0},
             .track_id = clip.track_id,
             .source_audio_id = clip.source_audio_id,
             .source_audio_duration = clip.source_audio_duration,
             .source_region = clip.source_region.plus_offset(start_moved, end_moved),
             .track_region = trimmed});
  }
}

void ProjectController::cut_clips_in_region(std::size_t first, std::size_t end, double from,
                                            double to) {
  // The copy has to come first, because the deletion removes the very parts it reads. Both calls
  // select clips by the same bounds.
  copy_clips_in_region(first, end, from, to);
  delete_clips_in_region(first, end, from, to);
}

void ProjectController::delete_clips_in_region(std::size_t first, std::size_t end, double from,
                                               double to) {
  const AudioRegion region{from, to};
  Batch cuts;
  for (ClipId id : clips_in_region(first, end, region)) {
    // Takes out just the part of the clip that lies in the region, where delete_clip removes the
    // clip whole.
    cuts.operations.emplace_back(ClipCut{id, region});
  }
  if (!cuts.operations.empty()) {
    operations_.execute(std::move(cuts));
  }
}

std::optional<double> ProjectController::paste_clips_start_at(double time) {
  // Clips copied from a track that has since been deleted have nowhere to go and are left out.
  std::vector<std::reference_wrapper<const Clip>> pastable;
  for (const Clip& clip : clipboard_) {
    if (data().track_id_index().contains(clip.track_id)) {
      pastable.emplace_back(clip);
    }
  }
  const std::optional<SelectionExtent> extent = extent_of(data(), pastable);
  // Returning here, before the deselection, keeps the present selection when there is nothing to
  // paste.
  if (!extent) {
    return std::nullopt;
  }
  deselect_all_clips();
  // One offset for all clips keeps their spacing, measured from the earliest clip that can be
  // pasted. Clips at 5–8 and 9–12 pasted at 20 land at 20–23 and 24–27, and the answer is their
  // total span, 7.
  const double offset = time - extent->earliest_start;
  Batch paste;
  std::vector<ClipId> pasted;
  for (const Clip& original : pastable) {
    Clip copy = original;
    // A new id for each paste lets the same clipboard be pasted repeatedly without two clips
    // sharing an id.
    copy.id = data().next_id<ClipId>();
    copy.track_region = original.track_region.shift_by(offset);
    copy.is_selected = true;
    copy.is_recording = false;
    pasted.push_back(copy.id);
    paste.operations.emplace_back(ClipAdd{std::move(copy)});
  }
  // Consolidation waits until all the copies are added, so that each step finds the full pasted
  // group in place.
  for (ClipId id : pasted) {
    paste.operations.emplace_back(ClipConsolidate{id});
  }
  operations_.execute(std::move(paste));
  return extent->latest_end - extent->earliest_start;
}

std::optional<SelectionExtent> ProjectController::selection_extent() {
  // Computed on demand and kept until reset, which spares a drag from measuring the selection at
  // each step. Code that changes which clips are selected, or where they lie, must reset it, or
  // later moves are limited by old bounds.
  if (!selection_extent_) {
    selection_extent_ = extent_of(data(), dereferenced(data().get_all_selected_clips()));
  }
  return selection_extent_;
}

double ProjectController::confirm_shift_clip_offset_in_time(double offset) {
  const auto extent = selection_extent();
  // Uses the same limit as shift_clip, so an offset confirmed here is the one the move will apply.
  // Without a selection it is 0.
  return extent ? clamped_time_offset(*extent, offset) : 0.0;
}

std::int64_t ProjectController::confirm_shift_clip_offset_in_index(std::int64_t offset) {
  const auto extent = selection_extent();
  if (!extent) {
    return 0;
  }
  // Signed values are needed because the offset and the negated lowest position can be below zero.
  // With 5 tracks and a selection on positions 1 to 3, an offset of -4 becomes -1 and an offset of
  // 3 becomes 1.
  const auto lowest = static_cast<std::int64_t>(extent->lowest_position);
  const auto highest = static_cast<std::int64_t>(extent->highest_position);
  const auto count = static_cast<std::int64_t>(number_of_tracks());
  if (offset < 0) {
    return std::max(offset, -lowest);
  }
  return highest + offset < count ? offset : count - 1 - highest;
}

bool ProjectController::shift_clip(std::int64_t position_offset, double time_offset) {
  const auto extent = selection_extent();
  if (!extent) {
    // With nothing selected, only a request that changes no track counts as done.
    return position_offset == 0;
  }
  const auto lowest = static_cast<std::int64_t>(extent->lowest_position);
  const auto highest = static_cast<std::int64_t>(extent->highest_position);
  const auto count = static_cast<std::int64_t>(number_of_tracks());
  // A track offset that would push part of the selection off either end is refused as a whole,
  // whereas the time offset below is shortened to fit. Callers can get a fitting value from
  // confirm_shift_clip_offset_in_index.
  if ((position_offset < 0 && lowest < -position_offset) ||
      (position_offset >= 0 && highest + position_offset >= count)) {
    return false;
  }
  const double offset = clamped_time_offset(*extent, time_offset);

  Batch shift;
  std::vector<ClipId> moved;
  for (const Clip* clip : data().get_all_selected_clips()) {
    Operation update =
        ClipUpdate{clip->id, {clip_state::TrackRegion{clip->track_region.shift_by(offset)}}};
    const std::optional<std::size_t> position = index_of_track(clip->track_id);
    // A clip whose track is not in the order has no position to count from, so it moves in time
    // only.
    if (position_offset != 0 && position) {
      const auto target =
          static_cast<std::size_t>(static_cast<std::int64_t>(*position) + position_offset);
      // The new batch is complete before it is assigned, so `update` can be moved into its own
      // replacement.
      update = Batch{{std::move(update), ClipMove{clip->id, data().track_order()[target]}}};
    }
    shift.operations.push_back(std::move(update));
    moved.push_back(clip->id);
  }
  // Consolidation comes after all the moves. Clips at 0–4 and 4–8 shifted by 2 overlap for a
  // moment, when the first is at 2–6 and the second has not moved yet.
  for (ClipId id : moved) {
    shift.operations.emplace_back(ClipConsolidate{id});
  }
  operations_.execute(std::move(shift));
  // The cached extent still describes the places before the move.
  selection_extent_.reset();
  return true;
}

void ProjectController::update_clip_fade_in(ClipId id, double length) {
  operations_.execute(ClipUpdate{id, {clip_state::FadeInDuration{length}}});
}

void ProjectController::update_clip_fade_out(ClipId id, double length) {
  operations_.execute(ClipUpdate{id, {clip_state::FadeOutDuration{length}}});
}

void ProjectController::adjust_clip_track_region(ClipId id, double start, double end) {
  const Clip* clip = data().get_clip(id);
  // Written as a negated condition so that a NaN in either time is turned away too, along with
  // negative times and an end before the start.
  if (!(start >= 0 && end >= 0 && end - start >= 0) || clip == nullptr) {
    return;
  }
  const auto [from, to] = clip->track_region;
  const auto [sf, st] = clip->source_region;
  const double audio_end = clip->source_audio_duration;
  // Each edge moves by the same amount in the source as on the track, but not beyond the audio. A
  // clip at 10–14 with source 2–6 of audio 7 long, asked to cover 6–16, gets the source 0–7.
  const double new_source_start = std::max(0.0, start - from + sf);
  const double wanted_source_end = end - to + st;
  // Infinity minus infinity gives NaN, which is taken to mean the end of the audio.
  const double new_source_end =
      std::isnan(wanted_source_end) ? audio_end : std::min(audio_end, wanted_source_end);
  // Worked out from the limited source edges instead of the requested times, so both regions
  // change by equal amounts. In the example above the track region becomes 8–15, not 6–16.
  const AudioRegion track_region{from + (new_source_start - sf), to + (new_source_end - st)};
  operations_.execute(Batch{{
      ClipUpdate{id,
                 {clip_state::TrackRegion{track_region},
                  clip_state::SourceRegion{{new_source_start, new_source_end}}}},
      ClipConsolidate{id},
  }});
}

void ProjectController::cut_clip_by_region(ClipId id, double from, double to) {
  const Clip* clip = data().get_clip(id);
  // A region that merely touches an edge is ignored: for a clip at 2–5, a region starting at 5
  // does nothing.
  if (clip != nullptr && from < clip->track_region.to_sec && to > clip->track_region.from_sec) {
    operations_.execute(ClipCut{id, {from, to}});
  }
}

std::size_t ProjectController::split_clips_at(double time, bool selected_only) {
  Batch splits;
  for (const auto& [id, clip] : data().clips()) {
    // A time exactly on an edge does not count as inside, since a split there would leave an empty
    // piece.
    const bool inside = clip.track_region.from_sec < time && time < clip.track_region.to_sec;
    if (inside && (clip.is_selected || !selected_only)) {
      // A region of zero width divides the clip without removing any of it. The cuts run after the
      // loop because executing them here would change the map being walked.
      splits.operations.emplace_back(ClipCut{id, {time, time}});
    }
  }
  const std::size_t count = splits.operations.size();
  if (count != 0) {
    operations_.execute(std::move(splits));
  }
  return count;
}

void ProjectController::set_fade_of_selected_clips(bool fade_in, double length) {
  Batch fades;
  for (const Clip* clip : data().get_all_selected_clips()) {
    fades.operations.emplace_back(
        fade_in ? ClipUpdate{clip->id, {clip_state::FadeInDuration{length}}}
                : ClipUpdate{clip->id, {clip_state::FadeOutDuration{length}}});
  }
  if (!fades.operations.empty()) {
    operations_.execute(std::move(fades));
  }
}

std::size_t ProjectController::relink_audio(const std::vector<AudioLink>& links) {
  Batch relinks;
  for (const auto& [id, clip] : data().clips()) {
    for (const AudioLink& link : links) {
      // Each clip takes the first link that matches and is compared with its present audio only,
      // so links are not chained: with A to B and B to C, a clip on A ends on B.
      if (clip.source_audio_id == link.from) {
        relinks.operations.emplace_back(
            ClipUpdate{id, {clip_state::SourceAudio{link.to, link.duration}}});
        break;
      }
    }
  }
  const std::size_t count = relinks.operations.size();
  if (count > 0) {
    operations_.execute(std::move(relinks));
  }
  return count;
}

std::vector<Operation> ProjectController::gap_shift(TrackId track, double gap_start,
                                                    double gap_end) const {
  // Only works out the updates, so that callers can add them to a batch of their own.
  const auto later = data().filter_clips_by_region(track, {gap_end, largest_time});
  if (later.empty()) {
    return {};
  }
  const auto earlier = data().filter_clips_by_region(track, {0, gap_start});
  // Without earlier clips this stays 0, and the later clips move up to the start of the track.
  double last_end = 0.0;
  for (const Clip* clip : earlier) {
    last_end = std::max(last_end, clip->track_region.to_sec);
  }
  double first_start = largest_time;
  for (const Clip* clip : later) {
    first_start = std::min(first_start, clip->track_region.from_sec);
  }
  // One shift for all later clips closes this gap and keeps the gaps between them. With clips at
  // 0–3, 5–7 and 9–10 and a gap at 4, the shift is -2 and the later two land at 3–5 and 7–8.
  const double shift = last_end - first_start;
  std::vector<Operation> updates;
  for (const Clip* clip : later) {
    AudioRegion moved = clip->track_region.shift_by(shift);
    // Corrects just the first clip in the list and only its start; its end stays where the shift
    // put it.
    if (updates.empty() && !(moved.from_sec >= last_end)) {
      moved.from_sec = last_end;  // rounding must not leave the first clip before the gap
    }
    updates.emplace_back(ClipUpdate{clip->id, {clip_state::TrackRegion{moved}}});
  }
  return updates;
}

void ProjectController::remove_gap(TrackId track, double time) {
  // A single point is enough, as gap_shift finds the real edges of the gap from the clips on both
  // sides.
  std::vector<Operation> updates = gap_shift(track, time, time);
  if (!updates.empty()) {
    operations_.execute(Batch{std::move(updates)});
  }
}

bool ProjectController::delete_clip_and_remove_gap(ClipId id) {
  const Clip* clip = data().get_clip(id);
  if (clip == nullptr) {
    return false;
  }
  // The deletion leads the batch so that the place is free before the later clips move into it.
  // gap_shift still reads the document with the clip present, and the clip pointer must not be
  // used after the batch has run.
  Batch batch{{ClipDelete{id}}};
  for (Operation& update :
       gap_shift(clip->track_id, clip->track_region.from_sec, clip->track_region.to_sec)) {
    batch.operations.push_back(std::move(update));
  }
  operations_.execute(std::move(batch));
  return true;
}

}  // namespace kelto::controllers
