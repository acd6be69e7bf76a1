#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kelto/models/plugin_slot.h"

namespace kelto::models {

// What a podcast feed tells of the episode. Every field is kept as the user typed it (numbers
// and the year too: checking them is the window's job); an empty field is unset.
struct EpisodeDetails {
  std::string title{};
  std::string show{};
  std::string episode_number{};
  std::string season{};
  std::string year{};
  std::string description{};
  std::string genre{};
  std::string language{};
  std::string cover_image{};  // a file path

  // Whether no field is set.
  bool empty() const;
  friend bool operator==(const EpisodeDetails&, const EpisodeDetails&) = default;
};

// One field of the details and its member name in the project file.
struct EpisodeField {
  const char* name;
  std::string EpisodeDetails::*text;
};

// Every field, in the order the flat interface numbers them and the file lists them.
inline constexpr std::array<EpisodeField, 9> episode_fields{{
    {"title", &EpisodeDetails::title},
    {"show", &EpisodeDetails::show},
    {"episode_number", &EpisodeDetails::episode_number},
    {"season", &EpisodeDetails::season},
    {"year", &EpisodeDetails::year},
    {"description", &EpisodeDetails::description},
    {"genre", &EpisodeDetails::genre},
    {"language", &EpisodeDetails::language},
    {"cover_image", &EpisodeDetails::cover_image},
}};

namespace project_state {
struct MasterGain {
  double value{};
  friend bool operator==(const MasterGain&, const MasterGain&) = default;
};
// All the details at once, so that one dialog's changes are one undo step.
struct Episode {
  std::optional<EpisodeDetails> value{};
  friend bool operator==(const Episode&, const Episode&) = default;
};
}  // namespace project_state

// A change to the project-wide settings, applied through DataSource::update_project.
using ProjectState = std::variant<project_state::MasterGain, project_state::Episode>;

// The loudness an export is brought to: integrated loudness and the true-peak ceiling.
struct LoudnessTarget {
  static constexpr double min_integrated_lufs = -40.0;
  static constexpr double max_integrated_lufs = -5.0;
  static constexpr double min_true_peak_dbtp = -9.0;
  static constexpr double max_true_peak_dbtp = 0.0;

  double integrated_lufs = -16.0;
  double true_peak_dbtp = -1.0;
  // The same target with both values inside their ranges.
  LoudnessTarget clamped() const;
  friend bool operator==(const LoudnessTarget&, const LoudnessTarget&) = default;
};

// Project-wide settings. The master gain and the zoom are kept inside their ranges by their
// setters.
class Project {
 public:
  static constexpr double min_pixels_per_second = 0.25;
  static constexpr double max_pixels_per_second = 24000.0;

  std::uint64_t sample_rate() const { return sample_rate_; }
  void set_sample_rate(std::uint64_t rate) { sample_rate_ = rate; }

  double playhead_position_in_seconds() const { return playhead_position_in_seconds_; }
  void set_playhead_position_in_seconds(double seconds) { playhead_position_in_seconds_ = seconds; }

  double master_gain() const { return master_gain_; }
  // Stores the gain clamped to [0, 1].
  void set_master_gain(double gain);

  const PluginSlotArray& master_plugin_slots() const { return master_plugin_slots_; }
  PluginSlotArray& master_plugin_slots() { return master_plugin_slots_; }

  double pixels_per_second() const { return pixels_per_second_; }
  // Stores the zoom clamped to [0.25, 24000].
  void set_pixels_per_second(double pixels_per_second);

  // The export's loudness target; none exports the mix as it is.
  const std::optional<LoudnessTarget>& loudness_target() const { return loudness_target_; }
  // Stores the target clamped to its ranges.
  void set_loudness_target(std::optional<LoudnessTarget> target);

  // The episode's details; none when no field is set.
  const std::optional<EpisodeDetails>& episode_details() const { return episode_details_; }
  // Stores none for details without a field set, so that both read and compare alike.
  void set_episode_details(std::optional<EpisodeDetails> details);

  // Sets each state in order and answers the previous values in the same order.
  std::vector<ProjectState> apply(const std::vector<ProjectState>& states);

  friend bool operator==(const Project&, const Project&) = default;

 private:
  std::uint64_t sample_rate_ = 0;
  double playhead_position_in_seconds_ = 0.0;
  double master_gain_ = 1.0;
  PluginSlotArray master_plugin_slots_{};
  double pixels_per_second_ = 24.0;
  std::optional<LoudnessTarget> loudness_target_;
  std::optional<EpisodeDetails> episode_details_;
};

}  // namespace kelto::models
