/*
 * Keeps the project's own settings within their ranges and applies changes to them. Project::apply
 * goes through the same setters as other callers, so a value that arrives in an operation is
 * limited in the same way.
 */
#include "kelto/models/project.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "halvory/overloaded.h"

namespace kelto::models {

void Project::set_master_gain(double gain) {
  master_gain_ = std::clamp(gain, 0.0, 1.0);
}

void Project::set_pixels_per_second(double pixels_per_second) {
  pixels_per_second_ = std::clamp(pixels_per_second, min_pixels_per_second, max_pixels_per_second);
}

LoudnessTarget LoudnessTarget::clamped() const {
  // A non-finite value gets the default instead of the nearest limit, since clamp would let a NaN
  // through. Each of the two values falls back on its own.
  const LoudnessTarget fallback;
  return {std::isfinite(integrated_lufs)
              ? std::clamp(integrated_lufs, min_integrated_lufs, max_integrated_lufs)
              : fallback.integrated_lufs,
          std::isfinite(true_peak_dbtp)
              ? std::clamp(true_peak_dbtp, min_true_peak_dbtp, max_true_peak_dbtp)
              : fallback.true_peak_dbtp};
}

void Project::set_loudness_target(std::optional<LoudnessTarget> target) {
  loudness_target_ = target ? std::optional(target->clamped()) : std::nullopt;
}

bool EpisodeDetails::empty() const {
  // The fields come from the episode_fields table, so a field added there counts here as well.
  return std::all_of(episode_fields.begin(), episode_fields.end(),
                     [this](const EpisodeField& field) { return (this->*field.text).empty(); });
}

void Project::set_episode_details(std::optional<EpisodeDetails> details) {
  // Details whose texts are all empty are kept as none, so that there is one form of "not set" and
  // no empty episode object is saved.
  episode_details_ = details && !details->empty() ? std::move(details) : std::nullopt;
}

std::vector<ProjectState> Project::apply(const std::vector<ProjectState>& states) {
  std::vector<ProjectState> previous;
  previous.reserve(states.size());
  for (const ProjectState& state : states) {
    previous.push_back(std::visit(halvory::overloaded{
                                      [this](const project_state::MasterGain& s) -> ProjectState {
                                        // The old gain is read before the setter runs, and the
                                        // setter is used so that the new one is clamped. From 0.5,
                                        // a state of 1.7 stores 1.0 and answers 0.5.
                                        const double before = master_gain_;
                                        set_master_gain(s.value);
                                        return project_state::MasterGain{before};
                                      },
                                      [this](const project_state::Episode& s) -> ProjectState {
                                        std::optional<EpisodeDetails> before = episode_details_;
                                        set_episode_details(s.value);
                                        return project_state::Episode{std::move(before)};
                                      },
                                  },
                                  state));
  }
  return previous;
}

}  // namespace kelto::models
