/*
 * Keeps master gain and pixels per second within their ranges, and applies lists of gain states
 * while collecting the values they replace.
 */
#include "kelto/models/project.h"

#include <algorithm>

namespace kelto::models {

void Project::set_master_gain(double gain) {
  master_gain_ = std::clamp(gain, 0.0, 1.0);
}

void Project::set_pixels_per_second(double pixels_per_second) {
  pixels_per_second_ = std::clamp(pixels_per_second, min_pixels_per_second, max_pixels_per_second);
}

std::vector<ProjectState> Project::apply(const std::vector<ProjectState>& states) {
  std::vector<ProjectState> previous;
  previous.reserve(states.size());
  for (const ProjectState& state : states) {
    const auto& gain = std::get<project_state::MasterGain>(state);
    // Read before the setter overwrites it: at gain 0.8, applying 1.5 saves 0.8 and sets 1.0.
    previous.emplace_back(project_state::MasterGain{master_gain_});
    set_master_gain(gain.value);
  }
  return previous;
}

}  // namespace kelto::models
