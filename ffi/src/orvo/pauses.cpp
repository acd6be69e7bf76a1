// The pause search on the engine's interface: tracks gathered on the control thread, then handed
// whole to the search's threads.

#include <filesystem>
#include <memory>

#include "orvo.h"
#include "orvo/engine_handle.h"
#include "orvo/pauses/pause_finder.h"
#include "orvo/signals/decibel.h"

namespace {
constexpr uint64_t most_tracks = 1024;  // beyond any project; guards the resize below
}  // namespace

// A search has two phases, told apart by finder. While it is null, clips and gains are gathered in
// tracks; once orvo_pause_search_start sets it, tracks has been moved away and further additions
// are refused.
struct OrvoPauseSearch {
  std::uint32_t sample_rate = 0;
  std::vector<orvo::PauseTrack> tracks;
  std::unique_ptr<orvo::PauseFinder> finder;

  // Grows the list on demand: index 3 on an empty list creates tracks 0 to 3. Callers check the
  // index against most_tracks first, and a later growth invalidates the returned reference.
  orvo::PauseTrack& track(uint64_t index) {
    if (index >= tracks.size()) {
      tracks.resize(static_cast<std::size_t>(index) + 1);
    }
    return tracks[static_cast<std::size_t>(index)];
  }
};

extern "C" {

OrvoPauseSearch* orvo_pause_search_create(uint32_t sample_rate) {
  return new OrvoPauseSearch{sample_rate, {}, nullptr};
}

bool orvo_pause_search_add_clip(OrvoPauseSearch* search, uint64_t track_index,
                                const char* buffer_id, OrvoAudioEngine* engine,
                                double buffer_position, double start, double end, double fade_in,
                                double fade_out) {
  // After the start the finder owns the tracks, so a late clip would never be searched.
  if (search->finder || track_index >= most_tracks) {
    return false;
  }
  const orvo::AudioBufferId id{std::filesystem::path(orvo::ffi::utf8_or_empty(buffer_id))};
  auto buffer = engine->engine.get_lpcm_data(id);
  // Looked up before track() is called, so an unknown buffer leaves the track list unchanged.
  if (!buffer) {
    return false;
  }
  search->track(track_index)
      .clips.push_back(
          orvo::PlaybackClip{std::move(buffer), buffer_position, start, end, fade_in, fade_out});
  return true;
}

// Does nothing after the start or for an index of 1024 and above; no result tells the caller so.
void orvo_pause_search_set_track_gain(OrvoPauseSearch* search, uint64_t track_index,
                                      float normalized) {
  if (!search->finder && track_index < most_tracks) {
    search->track(track_index).gain = orvo::normalized_to_magnitude(normalized);
  }
}

// Starts at most once per handle; a second call answers false and leaves the running search alone.
bool orvo_pause_search_start(OrvoPauseSearch* search, double threshold_db, double min_pause) {
  if (search->finder) {
    return false;
  }
  search->finder = std::make_unique<orvo::PauseFinder>(
      std::move(search->tracks),
      orvo::PauseSearchSettings{threshold_db, min_pause, search->sample_rate});
  search->finder->start();
  return true;
}

void orvo_pause_search_cancel(OrvoPauseSearch* search) {
  if (search->finder) {
    search->finder->cancel();
  }
}

double orvo_pause_search_get_progress(const OrvoPauseSearch* search) {
  return search->finder ? search->finder->progress() : 0.0;
}

bool orvo_pause_search_is_finished(const OrvoPauseSearch* search) {
  return search->finder && search->finder->is_finished();
}

bool orvo_pause_search_was_cancelled(const OrvoPauseSearch* search) {
  return search->finder && search->finder->was_cancelled();
}

// Answers 0 until the search has finished. Both getters below check their index against this
// count, so they never read the pause list while the search is still running.
uint64_t orvo_pause_search_get_number_of_pauses(const OrvoPauseSearch* search) {
  return orvo_pause_search_is_finished(search) ? search->finder->pauses().size() : 0;
}

double orvo_pause_search_get_pause_start(const OrvoPauseSearch* search, uint64_t index) {
  return index < orvo_pause_search_get_number_of_pauses(search)
             ? search->finder->pauses()[static_cast<std::size_t>(index)].start
             : 0.0;
}

double orvo_pause_search_get_pause_length(const OrvoPauseSearch* search, uint64_t index) {
  return index < orvo_pause_search_get_number_of_pauses(search)
             ? search->finder->pauses()[static_cast<std::size_t>(index)].length
             : 0.0;
}

void orvo_pause_search_release(OrvoPauseSearch* search) {
  delete search;
}

}  // extern "C"
