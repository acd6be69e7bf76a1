/*
 * Applies name changes in order and returns the names they displaced: from A, the changes B, C
 * give back A, B.
 */
#include "kelto/models/track.h"

#include <utility>

namespace kelto::models {

std::vector<TrackState> Track::apply(const std::vector<TrackState>& states) {
  std::vector<TrackState> previous;
  previous.reserve(states.size());
  for (const TrackState& state : states) {
    const auto& new_name = std::get<track_state::Name>(state);
    previous.emplace_back(track_state::Name{std::exchange(name, new_name.value)});
  }
  return previous;
}

}  // namespace kelto::models
