/*
 * Applies a list of changes to a clip's regions, fades and source audio, and answers the replaced
 * values as states of the same kinds, ready to be applied in turn.
 */
#include "kelto/models/clip.h"

#include <utility>

#include "halvory/overloaded.h"

namespace kelto::models {

// The answers keep the order of `states`, one for each. Setting a fade-in of 0.5 on a clip that
// has 0.1 stores 0.5 and answers FadeInDuration 0.1.
std::vector<ClipState> Clip::apply(const std::vector<ClipState>& states) {
  std::vector<ClipState> previous;
  previous.reserve(states.size());
  for (const ClipState& state : states) {
    previous.push_back(std::visit(
        halvory::overloaded{
            [this](const clip_state::SourceRegion& s) -> ClipState {
              return clip_state::SourceRegion{std::exchange(source_region, s.value)};
            },
            [this](const clip_state::TrackRegion& s) -> ClipState {
              return clip_state::TrackRegion{std::exchange(track_region, s.value)};
            },
            [this](const clip_state::FadeInDuration& s) -> ClipState {
              return clip_state::FadeInDuration{std::exchange(fade_in_duration, s.value)};
            },
            [this](const clip_state::FadeOutDuration& s) -> ClipState {
              return clip_state::FadeOutDuration{std::exchange(fade_out_duration, s.value)};
            },
            [this](const clip_state::SourceAudio& s) -> ClipState {
              // The audio's id and its duration change together, so the duration keeps describing
              // the audio that the clip names.
              return clip_state::SourceAudio{std::exchange(source_audio_id, s.id),
                                             std::exchange(source_audio_duration, s.duration)};
            },
        },
        state));
  }
  return previous;
}

}  // namespace kelto::models
