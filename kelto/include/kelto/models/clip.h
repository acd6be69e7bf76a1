#pragma once

#include <string>
#include <variant>
#include <vector>

#include "kelto/models/audio_region.h"
#include "kelto/models/ids.h"

namespace kelto::models {

inline constexpr double default_fade_duration = 0.003;

namespace clip_state {
struct SourceRegion {
  AudioRegion value{};
  friend bool operator==(const SourceRegion&, const SourceRegion&) = default;
};
struct TrackRegion {
  AudioRegion value{};
  friend bool operator==(const TrackRegion&, const TrackRegion&) = default;
};
struct FadeInDuration {
  double value{};
  friend bool operator==(const FadeInDuration&, const FadeInDuration&) = default;
};
struct FadeOutDuration {
  double value{};
  friend bool operator==(const FadeOutDuration&, const FadeOutDuration&) = default;
};
// The audio file a clip plays, with its length: a relinked file.
struct SourceAudio {
  std::string id{};
  double duration{};
  friend bool operator==(const SourceAudio&, const SourceAudio&) = default;
};
}  // namespace clip_state

// A change to a clip that goes through the undo history. Applied as given, without clamping.
using ClipState =
    std::variant<clip_state::SourceRegion, clip_state::TrackRegion, clip_state::FadeInDuration,
                 clip_state::FadeOutDuration, clip_state::SourceAudio>;

// A stretch of an audio buffer placed on a track. Editing keeps the durations of the source and
// track regions equal.
struct Clip {
  ClipId id{};
  TrackId track_id{};
  std::string source_audio_id{};  // the engine buffer's id: the path of the audio file
  double source_audio_duration = 0.0;
  AudioRegion source_region{};
  AudioRegion track_region{};
  double fade_in_duration = default_fade_duration;
  double fade_out_duration = default_fade_duration;
  bool is_selected = false;
  bool is_recording = false;

  void reset_status() {
    is_selected = false;
    is_recording = false;
  }

  // Sets each state in order and answers the previous values in the same order.
  std::vector<ClipState> apply(const std::vector<ClipState>& states);

  friend bool operator==(const Clip&, const Clip&) = default;
};

}  // namespace kelto::models
