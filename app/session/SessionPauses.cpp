// The session's pause search: the tracks heard, handed to the engine's search, followed from the
// tick.

#include <cmath>

#include "session/ClipWalk.h"
#include "session/OwnedText.h"
#include "session/ProjectSession.h"
#include "session/TrackStateToEngine.h"

namespace vorrand::vexal {

namespace {

// The sign is tested before the cast: as an unsigned value, -1 would become a huge id and be
// looked up as one.
bool is_track(KeltoController& model, std::int64_t id) {
  return id >= 0 && kelto_controller_index_of_track(&model, static_cast<std::uint64_t>(id)) >= 0;
}

}  // namespace

// Checks and stores the request, then starts the search at once or leaves it waiting for audio.
// True means the search was accepted, not that it found anything: the result, or a failure met at
// the start, comes later through EndPauseSearch. A refusal returns false before anything is stored
// and sends no notice.
bool ProjectSession::FindPauses(const PauseSearch& search) {
  if (IsRecording() || export_requested_ || export_progress_ != -1 || IsFindingPauses()) {
    return false;
  }
  // The comparisons are negated so that NaN is refused too: `NaN <= 0` is false, where a plain
  // `threshold_db > 0` would let it through. A track id of -1 asks for all heard tracks together
  // and needs no lookup.
  if (!(search.threshold_db <= 0) || !(search.min_pause > 0) || !std::isfinite(search.min_pause) ||
      (search.track_id != -1 && !is_track(*controller_, search.track_id))) {
    return false;
  }
  waiting_pause_search_ = search;
  pause_search_progress_ = 0;
  Notify({SessionNotice::Kind::PauseSearchProgress, {}, {}, {}, 0});
  // Audio still being read would count as silence: the tick starts the search once it is in.
  if (IsAudioPending()) {
    Notify(SessionNotice::Kind::Info, "Waiting for audio files to be read before searching...");
  } else {
    StartPauseSearchWhenAudioIsRead();
  }
  return true;
}

// Does nothing without a waiting request or while audio is pending, so it can be called
// repeatedly. The request is taken out first, which makes each one start at most once.
void ProjectSession::StartPauseSearchWhenAudioIsRead() {
  if (!waiting_pause_search_ || IsAudioPending()) {
    return;
  }
  // A copy, because the reset on the next line destroys the value held by the optional.
  const PauseSearch search = *waiting_pause_search_;
  waiting_pause_search_.reset();
  // FindPauses checked this already, but the track may have been deleted while the request waited
  // for audio.
  if (search.track_id != -1 && !is_track(*controller_, search.track_id)) {
    EndPauseSearch("the track to search was deleted");
    return;
  }
  // Together, the tracks playback hears. Alone, the track asked for.
  const bool solo = any_track_solo(*controller_);
  // A track searched alone counts as heard even if it is muted or another one is soloed, since the
  // playback rule is not consulted for it.
  const auto heard = [&](std::uint64_t track) {
    if (search.track_id != -1) {
      return track == static_cast<std::uint64_t>(search.track_id);
    }
    return is_track_heard(*controller_, track, solo);
  };
  // Audio that cannot be read plays as silence: its voice would be cut.
  bool unreadable = false;
  // Only clips on heard tracks can stop the search; a missing file on a track left out of it does
  // no harm.
  for_each_clip(*controller_, [&](std::uint64_t, std::uint64_t track, std::uint64_t clip) {
    unreadable =
        unreadable || (heard(track) &&
                       IsAudioMissing(owned_text(kelto_clip_get_source_audio_id(controller_, clip),
                                                 kelto_c_string_release)));
  });
  if (unreadable) {
    EndPauseSearch("Some audio files could not be read: relink them first.");
    return;
  }
  // Remembers which state of the sound is handed over. FollowPauseSearch compares it at the end to
  // tell whether the result still fits the project.
  pause_search_revision_ = sound_revision_;
  const std::uint32_t rate = orvo_audio_engine_get_sample_rate(engine_);
  pause_search_.reset(orvo_pause_search_create(rate));
  const std::uint64_t tracks = kelto_controller_get_number_of_tracks(controller_);
  // Gains are set by row, not by track id, and the clips below are added under the same kind of
  // row number, which ties each clip to its gain.
  for (std::uint64_t row = 0; row < tracks; ++row) {
    const std::uint64_t track = track_id_at(*controller_, row);
    if (heard(track)) {
      orvo_pause_search_set_track_gain(
          pause_search_.get(), row,
          static_cast<float>(kelto_track_output_gain(controller_, track)));
    }
  }
  for_each_clip(*controller_, [&](std::uint64_t row, std::uint64_t track, std::uint64_t clip) {
    if (!heard(track)) {
      return;
    }
    const KeltoAudioRegion source = kelto_clip_get_source_region(controller_, clip);
    const KeltoAudioRegion placed = kelto_clip_get_track_region(controller_, clip);
    const std::string audio =
        owned_text(kelto_clip_get_source_audio_id(controller_, clip), kelto_c_string_release);
    orvo_pause_search_add_clip(pause_search_.get(), row, audio.c_str(), engine_, source.from_sec,
                               placed.from_sec, placed.to_sec,
                               kelto_clip_get_fade_in_duration(controller_, clip),
                               kelto_clip_get_fade_out_duration(controller_, clip));
  });
  // Started last, once every gain and clip has been handed over.
  orvo_pause_search_start(pause_search_.get(), search.threshold_db, search.min_pause);
}

// Polls the running search: it either collects the result and ends the search, or reports
// progress. While a request still waits for audio there is no search object, and it returns at
// once.
void ProjectSession::FollowPauseSearch() {
  if (!pause_search_) {
    return;
  }
  if (orvo_pause_search_is_finished(pause_search_.get())) {
    // The sound was edited after the search began, so the positions may no longer match it. Pauses
    // from an earlier search are dropped as well.
    if (pause_search_revision_ != sound_revision_) {
      found_pauses_.clear();
      EndPauseSearch("The project changed while searching: search again.");
      return;
    }
    std::vector<Pause> found;
    const std::uint64_t count = orvo_pause_search_get_number_of_pauses(pause_search_.get());
    for (std::uint64_t i = 0; i < count; ++i) {
      found.push_back({orvo_pause_search_get_pause_start(pause_search_.get(), i),
                       orvo_pause_search_get_pause_length(pause_search_.get(), i)});
    }
    // The list is replaced whole, and the revision stored with it tells which sound these
    // positions belong to.
    found_pauses_ = std::move(found);
    found_pauses_revision_ = pause_search_revision_;
    EndPauseSearch({});
    return;
  }
  const double progress = orvo_pause_search_get_progress(pause_search_.get());
  // Only a changed value is announced, so polling a search that has not moved sends no notices.
  if (progress != pause_search_progress_) {
    pause_search_progress_ = progress;
    Notify({SessionNotice::Kind::PauseSearchProgress, {}, {}, {}, progress});
  }
}

// Covers both stages, a request waiting for audio and a running search. The engine is told to
// cancel before EndPauseSearch releases the search object.
void ProjectSession::CancelPauseSearch() {
  if (!IsFindingPauses()) {
    return;
  }
  // The threads stop after the block each is measuring (about a second of audio): the release
  // waits that long at most.
  if (pause_search_) {
    orvo_pause_search_cancel(pause_search_.get());
  }
  waiting_pause_search_.reset();
  EndPauseSearch("cancelled");
}

// The single way out for a search, whether finished, failed or cancelled. An empty `detail` means
// success and first brings the progress to 1; any other text is the reason it stopped, and the
// progress keeps its last value. Search and request are cleared before the listeners are told.
void ProjectSession::EndPauseSearch(const std::string& detail) {
  pause_search_.reset();
  waiting_pause_search_.reset();
  if (detail.empty()) {
    pause_search_progress_ = 1;
    Notify({SessionNotice::Kind::PauseSearchProgress, {}, {}, {}, 1});
  }
  Notify({SessionNotice::Kind::PausesFound, {}, {}, detail});
}

}  // namespace vorrand::vexal
