// Track, chapter and selection commands of the project controller.

#include <algorithm>
#include <limits>

#include "kelto/controllers/project_controller.h"

namespace kelto::controllers {

using namespace models;

std::size_t ProjectController::number_of_tracks() const {
  return data().track_order().size();
}

// A position past the last track answers none instead of reading outside the order: with 3 tracks,
// 2 gives an id and 3 does not.
std::optional<TrackId> ProjectController::track_id_at_index(std::size_t position) const {
  const auto& order = data().track_order();
  return position < order.size() ? std::optional(order[position]) : std::nullopt;
}

// The position comes straight from the id index, without a search through the order. An id that
// the index lacks answers none.
std::optional<std::size_t> ProjectController::index_of_track(TrackId id) const {
  auto it = data().track_id_index().find(id);
  return it == data().track_id_index().end() ? std::nullopt : std::optional(it->second);
}

// Tracks are walked in ascending id, not in the order shown to the user, so if a loaded project
// has several armed tracks the one with the lowest id is answered.
std::optional<std::size_t> ProjectController::index_of_armed_track() const {
  for (const auto& [id, track] : data().tracks()) {
    if (track.is_armed_for_recording) {
      return index_of_track(id);
    }
  }
  return std::nullopt;
}

// Works as index_of_armed_track does: the selected track with the lowest id decides, and the
// answer is its place in the track order.
std::optional<std::size_t> ProjectController::index_of_selected_track() const {
  for (const auto& [id, track] : data().tracks()) {
    if (track.is_selected) {
      return index_of_track(id);
    }
  }
  return std::nullopt;
}

const Track* ProjectController::get_track(TrackId id) const {
  return data().get_track(id);
}

const std::map<TrackId, Track>& ProjectController::get_tracks() const {
  return data().tracks();
}

TrackId ProjectController::add_track(std::size_t position) {
  // The id is drawn before the operation runs, so that the caller can be told which track was
  // added.
  const TrackId id = data().next_id<TrackId>();
  operations_.execute(TrackAdd{Track{.id = id}, position});
  return id;
}

void ProjectController::swap_tracks(std::size_t a, std::size_t b) {
  // Swapping a track with itself would run an operation that changes nothing, and a position
  // outside the order names no track. With 3 tracks, swapping 1 and 3 is ignored.
  if (a != b && a < number_of_tracks() && b < number_of_tracks()) {
    operations_.execute(TrackOrderSwap{a, b});
  }
}

void ProjectController::delete_track(std::size_t position) {
  if (position < number_of_tracks()) {
    operations_.execute(TrackDelete{position});
  }
}

void ProjectController::set_track_name(TrackId id, std::string name) {
  operations_.execute(TrackUpdate{id, {track_state::Name{std::move(name)}}});
}

// The flag is set directly on the track, without an operation as a rename has. One pass both sets
// and clears, so at most one track is selected afterwards, and an id that matches no track leaves
// none selected.
void ProjectController::select_track(TrackId id) {
  for (auto& [track_id, track] : data().tracks()) {
    data().get_track(track_id)->is_selected = track_id == id;
  }
}

// Arming one track disarms the others in the same pass, which keeps at most one armed. Like
// selection, this bypasses operations_.
void ProjectController::arm_track(TrackId id) {
  for (auto& [track_id, track] : data().tracks()) {
    data().get_track(track_id)->is_armed_for_recording = track_id == id;
  }
}

void ProjectController::set_track_input_gain(TrackId id, double gain) {
  if (Track* track = data().get_track(id)) {
    track->input_gain = gain;
  }
}

void ProjectController::set_track_output_gain(TrackId id, double gain) {
  if (Track* track = data().get_track(id)) {
    track->output_gain = gain;
  }
}

void ProjectController::toggle_track_mute(TrackId id) {
  if (Track* track = data().get_track(id)) {
    track->is_mute = !track->is_mute;
  }
}

// Other tracks keep their own solo flag, so several can be solo at once.
void ProjectController::toggle_track_solo(TrackId id) {
  if (Track* track = data().get_track(id)) {
    track->is_solo = !track->is_solo;
  }
}

std::size_t ProjectController::number_of_chapters() const {
  return data().chapter_order().size();
}

std::optional<ChapterId> ProjectController::chapter_id_at_index(std::size_t index) const {
  const auto& order = data().chapter_order();
  return index < order.size() ? std::optional(order[index]) : std::nullopt;
}

const Chapter* ProjectController::get_chapter(ChapterId id) const {
  return data().get_chapter(id);
}

ChapterId ProjectController::add_new_chapter(double time) {
  const ChapterId id = data().next_id<ChapterId>();
  operations_.execute(ChapterAdd{Chapter{.id = id, .from_sec = time}});
  return id;
}

void ProjectController::delete_chapter(ChapterId id) {
  operations_.execute(ChapterDelete{id});
}

void ProjectController::shift_chapter(ChapterId id, double time) {
  operations_.execute(ChapterUpdate{id, {chapter_state::FromSec{time}}});
}

void ProjectController::set_chapter_title(ChapterId id, std::string title) {
  operations_.execute(ChapterUpdate{id, {chapter_state::Title{std::move(title)}}});
}

void ProjectController::set_chapter_details(ChapterId id, std::string title, std::string url,
                                            std::string image) {
  const Chapter* chapter = data().get_chapter(id);
  // An unknown id, or details equal to the stored ones, ends here, so that no operation is run for
  // an edit that changes nothing.
  if (chapter == nullptr ||
      (chapter->title == title && chapter->url == url && chapter->image == image)) {
    return;
  }
  // The three states travel in one ChapterUpdate, so title, url and image change as a single
  // operation. The strings are moved here, which is why the comparison has to come first.
  operations_.execute(
      ChapterUpdate{id,
                    {chapter_state::Title{std::move(title)}, chapter_state::Url{std::move(url)},
                     chapter_state::Image{std::move(image)}}});
}

void ProjectController::select_chapter(ChapterId id) {
  for (const auto& [chapter_id, chapter] : data().chapters()) {
    data().get_chapter(chapter_id)->is_selected = chapter_id == id;
  }
}

void ProjectController::deselect_chapter() {
  // Id 0 stands for no chapter: the pass in select_chapter clears the flag of each chapter with
  // another id.
  select_chapter(ChapterId{0});
}

bool ProjectController::has_selected_chpaters() const {
  return std::any_of(data().chapters().begin(), data().chapters().end(),
                     [](const auto& entry) { return entry.second.is_selected; });
}

void ProjectController::select_clip(ClipId id) {
  for (const auto& [clip_id, clip] : data().clips()) {
    data().get_clip(clip_id)->is_selected = clip_id == id;
  }
}

void ProjectController::select_clips(const std::vector<TrackId>& tracks, SelectionStyle style,
                                     double from, double to) {
  // With no tracks given the selection stays as it was, even in the Mono style, which would
  // otherwise clear it.
  if (tracks.empty()) {
    return;
  }
  // A negative `to` means an open end: from 5 to -1 covers everything from second 5 onwards.
  const AudioRegion region{from, to < 0 ? std::numeric_limits<double>::max() : to};
  for (const auto& [id, entry] : data().clips()) {
    Clip& clip = *data().get_clip(id);
    const bool hit = std::find(tracks.begin(), tracks.end(), clip.track_id) != tracks.end() &&
                     clip.track_region.intersects(region);
    switch (style) {
      case SelectionStyle::Mono:
        // Mono replaces the selection, so a clip outside the region or on another track is
        // deselected.
        clip.is_selected = hit;
        break;
      case SelectionStyle::Union:
        clip.is_selected = clip.is_selected || hit;
        break;
      case SelectionStyle::Toggle:
        // The inequality works as an exclusive or: a hit clip flips, and one that is not hit keeps
        // its flag.
        clip.is_selected = clip.is_selected != hit;
        break;
      case SelectionStyle::Empty:
        break;
    }
  }
}

void ProjectController::deselect_all_clips() {
  select_clip(ClipId{0});
}

bool ProjectController::has_selected_clips() const {
  return !data().get_all_selected_clips().empty();
}

}  // namespace kelto::controllers
