#pragma once

#include <cstddef>
#include <vector>

#include "orvo/buffer/chunked_lpcm_buffer.h"
#include "orvo/realtime/deferred_shared.h"

namespace orvo {

// One clip as the engine plays it: which buffer, where in it, where on the timeline, and its
// fades. All times in seconds.
struct PlaybackClip {
  DeferredShared<ChunkedLpcmBuffer> buffer;
  PositionInSeconds buffer_position = 0.0;
  PositionInSeconds start = 0.0;
  PositionInSeconds end = 0.0;
  PositionInSeconds fade_in = 0.0;
  PositionInSeconds fade_out = 0.0;
};

// The clips of one track, in the order they were added.
class TrackSequence {
 public:
  void add_clip(PlaybackClip clip) { clips_.push_back(std::move(clip)); }
  const std::vector<PlaybackClip>& clips() const { return clips_; }
  std::vector<PlaybackClip>& clips() { return clips_; }

 private:
  std::vector<PlaybackClip> clips_;
};

// What the host describes after every edit: the clips of each track. Control thread only.
class ProjectSequence {
 public:
  explicit ProjectSequence(std::size_t track_count) : tracks_(track_count) {}

  std::size_t track_count() const { return tracks_.size(); }
  TrackSequence& track(std::size_t index) { return tracks_[index]; }
  std::vector<TrackSequence>& tracks() { return tracks_; }

 private:
  std::vector<TrackSequence> tracks_;
};

}  // namespace orvo
