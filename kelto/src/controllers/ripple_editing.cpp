// Edits that take time out of the whole conversation or put time into it: every track and the
// chapters move together, so the voices never drift apart.

#include <algorithm>
#include <cmath>

#include "kelto/controllers/project_controller.h"

namespace kelto::controllers {

using namespace models;

namespace {

// The fade a pause's cut gets: long enough that no click is heard, short enough to stay inside
// the silence kept on either side (half of what is kept), and never shorter than the floor, so
// that even a pause shortened to nothing joins its sides without a click.
constexpr double pause_cut_fade = 0.010;
constexpr double pause_cut_fade_floor = 0.001;

// Where a time outside the cuts lands once they are closed. A time at a cut's end lands exactly
// where that cut's start does, so that the parts meeting there meet to the last bit, on every
// track alike; `cuts` is sorted and its spans are separate.
class ClosedTime {
 public:
  explicit ClosedTime(const std::vector<AudioRegion>& cuts) {
    double removed = 0;
    for (const AudioRegion& cut : cuts) {
      closed_.push_back({cut, cut.from_sec - removed, removed + cut.duration()});
      removed = closed_.back().removed_after;
    }
  }
  double operator()(double time) const {
    double placed = time;
    for (const Closed& c : closed_) {
      if (time < c.cut.to_sec) {
        break;
      }
      placed = time == c.cut.to_sec ? c.placed_start : time - c.removed_after;
    }
    return placed;
  }

 private:
  struct Closed {
    AudioRegion cut;
    double placed_start;   // where the cut's start lands
    double removed_after;  // how much is removed up to its end
  };
  std::vector<Closed> closed_;
};

// The parts of `region` outside every cut, in time order.
std::vector<AudioRegion> parts_outside(const AudioRegion& region,
                                       const std::vector<AudioRegion>& cuts) {
  std::vector<AudioRegion> parts;
  double from = region.from_sec;
  for (const AudioRegion& cut : cuts) {
    if (cut.to_sec <= from || cut.from_sec >= region.to_sec) {
      continue;
    }
    if (cut.from_sec > from) {
      parts.push_back({from, cut.from_sec});
    }
    from = std::max(from, cut.to_sec);
  }
  if (from < region.to_sec) {
    parts.push_back({from, region.to_sec});
  }
  return parts;
}

bool on_a_track(const DataSource& data, const Clip& clip) {
  return data.track_id_index().contains(clip.track_id);
}

struct Fades {
  double in, out;
};

// The fades of the piece of `clip` over `part` (on the timeline, before it moves). Each fade
// stays where it was in time: an edge a cut made keeps what is left there of the clip's own
// fade, and fades for `edge_fade` at least.
Fades fades_of_piece(const Clip& clip, const AudioRegion& part, double edge_fade) {
  const AudioRegion& region = clip.track_region;
  Fades fades{clip.fade_in_duration, clip.fade_out_duration};
  if (part.from_sec != region.from_sec) {
    fades.in = std::max(edge_fade, clip.fade_in_duration - (part.from_sec - region.from_sec));
  }
  if (part.to_sec != region.to_sec) {
    fades.out = std::max(edge_fade, clip.fade_out_duration - (region.to_sec - part.to_sec));
  }
  return fades;
}

// The chapter operations of closing `cuts` (sorted, separate). Those inside a cut go, except
// that the last of them, whose part plays on after the cut, starts at the cut when no other
// chapter would. One at a cut's end starts where the cut closed, and one at its start, whose
// content the cut took, goes. The rest move with the time around them.
void closing_chapters(const DataSource& data, const std::vector<AudioRegion>& cuts,
                      const ClosedTime& closed, std::vector<Operation>& operations) {
  std::vector<ChapterId> gone;
  for (const AudioRegion& cut : cuts) {
    const Chapter* at_start = nullptr;
    const Chapter* at_end = nullptr;
    std::vector<const Chapter*> inside;
    for (const ChapterId chapter_id : data.chapter_order()) {
      const Chapter& chapter = *data.get_chapter(chapter_id);
      if (chapter.from_sec == cut.from_sec) {
        at_start = &chapter;
      } else if (chapter.from_sec == cut.to_sec) {
        at_end = &chapter;
      } else if (cut.from_sec < chapter.from_sec && chapter.from_sec < cut.to_sec) {
        inside.push_back(&chapter);
      }
    }
    if (at_start != nullptr && at_end != nullptr) {
      gone.push_back(at_start->id);
    }
    if (!inside.empty() && at_start == nullptr && at_end == nullptr) {
      operations.emplace_back(
          ChapterUpdate{inside.back()->id, {chapter_state::FromSec{closed(cut.from_sec)}}});
      inside.pop_back();
    }
    for (const Chapter* chapter : inside) {
      gone.push_back(chapter->id);
    }
  }
  for (const ChapterId chapter_id : gone) {
    operations.emplace_back(ChapterDelete{chapter_id});
  }
  for (const ChapterId chapter_id : data.chapter_order()) {
    const Chapter& chapter = *data.get_chapter(chapter_id);
    const bool inside = std::any_of(cuts.begin(), cuts.end(), [&](const AudioRegion& cut) {
      return cut.from_sec < chapter.from_sec && chapter.from_sec < cut.to_sec;
    });
    const bool deleted = std::find(gone.begin(), gone.end(), chapter_id) != gone.end();
    const double moved = closed(chapter.from_sec);
    if (!inside && !deleted && moved != chapter.from_sec) {
      operations.emplace_back(ChapterUpdate{chapter_id, {chapter_state::FromSec{moved}}});
    }
  }
}

}  // namespace

std::vector<Operation> ProjectController::closing_cuts(const std::vector<AudioRegion>& cuts,
                                                       double edge_fade) {
  using namespace clip_state;
  const ClosedTime closed(cuts);
  std::vector<Operation> operations;
  std::vector<ClipAdd> added;
  for (const auto& [id, clip] : data().clips()) {
    if (!on_a_track(data(), clip)) {
      continue;
    }
    const AudioRegion region = clip.track_region;
    const std::vector<AudioRegion> parts = parts_outside(region, cuts);
    if (parts.empty()) {
      operations.emplace_back(ClipDelete{id});
      continue;
    }
    if (parts.size() == 1 && parts.front() == region) {
      const AudioRegion placed{closed(region.from_sec), closed(region.to_sec)};
      if (placed != region) {
        operations.emplace_back(ClipUpdate{id, {TrackRegion{placed}}});
      }
      continue;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const AudioRegion part = parts[i];
      const AudioRegion placed{closed(part.from_sec), closed(part.to_sec)};
      const AudioRegion source{clip.source_region.from_sec + (part.from_sec - region.from_sec),
                               clip.source_region.to_sec - (region.to_sec - part.to_sec)};
      const Fades fades = fades_of_piece(clip, part, edge_fade);
      if (i == 0) {
        operations.emplace_back(ClipUpdate{id,
                                           {TrackRegion{placed}, SourceRegion{source},
                                            FadeInDuration{fades.in}, FadeOutDuration{fades.out}}});
      } else {
        Clip piece = clip;
        piece.id = data().next_id<ClipId>();
        piece.track_region = placed;
        piece.source_region = source;
        piece.fade_in_duration = fades.in;
        piece.fade_out_duration = fades.out;
        piece.reset_status();
        added.push_back(ClipAdd{std::move(piece)});
      }
    }
  }
  for (ClipAdd& add : added) {
    operations.emplace_back(std::move(add));
  }

  closing_chapters(data(), cuts, closed, operations);
  return operations;
}

bool ProjectController::delete_and_close_gap(double from, double to) {
  if (!(from >= 0 && to > from && std::isfinite(to))) {
    return false;
  }
  std::vector<Operation> operations = closing_cuts({{from, to}}, default_fade_duration);
  if (operations.empty()) {
    return false;
  }
  operations_.execute(Batch{std::move(operations)});
  return true;
}

bool ProjectController::insert_silence(double at, double length) {
  using namespace clip_state;
  if (!(at >= 0 && length > 0 && std::isfinite(at + length))) {
    return false;
  }
  Batch batch;
  std::vector<ClipAdd> added;
  for (const auto& [id, clip] : data().clips()) {
    if (!on_a_track(data(), clip)) {
      continue;
    }
    const AudioRegion region = clip.track_region;
    if (region.from_sec >= at) {
      batch.operations.emplace_back(ClipUpdate{id, {TrackRegion{region.shift_by(length)}}});
    } else if (at < region.to_sec) {
      const double split_source = clip.source_region.from_sec + (at - region.from_sec);
      batch.operations.emplace_back(ClipUpdate{
          id,
          {TrackRegion{{region.from_sec, at}},
           SourceRegion{{clip.source_region.from_sec, split_source}},
           FadeOutDuration{
               fades_of_piece(clip, {region.from_sec, at}, default_fade_duration).out}}});
      Clip after = clip;
      after.id = data().next_id<ClipId>();
      after.track_region = {at + length, region.to_sec + length};
      after.source_region = {split_source, clip.source_region.to_sec};
      after.fade_in_duration = fades_of_piece(clip, {at, region.to_sec}, default_fade_duration).in;
      after.reset_status();
      added.push_back(ClipAdd{std::move(after)});
    }
  }
  for (ClipAdd& add : added) {
    batch.operations.emplace_back(std::move(add));
  }
  // A chapter at `at` opens the inserted time, so a first chapter at 0 stays at 0.
  for (const auto& [id, chapter] : data().chapters()) {
    if (chapter.from_sec > at) {
      batch.operations.emplace_back(
          ChapterUpdate{id, {chapter_state::FromSec{chapter.from_sec + length}}});
    }
  }
  if (batch.operations.empty()) {
    return false;
  }
  operations_.execute(std::move(batch));
  return true;
}

std::size_t ProjectController::shorten_pauses(const std::vector<Pause>& pauses, double keep) {
  if (!(keep >= 0) || !std::isfinite(keep)) {
    return 0;
  }
  std::vector<AudioRegion> cuts;
  for (const Pause& pause : pauses) {
    if (pause.start >= 0 && std::isfinite(pause.start + pause.length) && pause.length > keep) {
      const double half = keep / 2;
      cuts.push_back({pause.start + half, pause.start + pause.length - half});
    }
  }
  std::sort(cuts.begin(), cuts.end(),
            [](const AudioRegion& a, const AudioRegion& b) { return a.from_sec < b.from_sec; });
  // Overlapping pauses are one stretch of silence: their cuts join.
  std::vector<AudioRegion> joined;
  for (const AudioRegion& cut : cuts) {
    if (!joined.empty() && cut.from_sec <= joined.back().to_sec) {
      joined.back().to_sec = std::max(joined.back().to_sec, cut.to_sec);
    } else {
      joined.push_back(cut);
    }
  }
  if (joined.empty()) {
    return 0;
  }
  std::vector<Operation> operations =
      closing_cuts(joined, std::min(pause_cut_fade, std::max(pause_cut_fade_floor, keep / 2)));
  if (operations.empty()) {
    return 0;
  }
  operations_.execute(Batch{std::move(operations)});
  return cuts.size();
}

}  // namespace kelto::controllers
