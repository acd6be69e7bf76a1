#pragma once

#include <string>
#include <variant>
#include <vector>

#include "kelto/models/ids.h"
#include "kelto/models/plugin_slot.h"

namespace kelto::models {

namespace track_state {
struct Name {
  std::string value{};
  friend bool operator==(const Name&, const Name&) = default;
};
}  // namespace track_state

// A change to a track that goes through the undo history.
using TrackState = std::variant<track_state::Name>;

struct Track {
  TrackId id{};
  std::string name = "Untitled Track";
  double input_gain = 1.0;
  double output_gain = 1.0;
  PluginSlotArray plugin_slots{};
  bool is_selected = false;
  bool is_armed_for_recording = false;
  bool is_mute = false;
  bool is_solo = false;

  // Clears selection and arming; mute and solo stay.
  void reset_status() {
    is_selected = false;
    is_armed_for_recording = false;
  }

  // Sets each state in order and answers the previous values in the same order.
  std::vector<TrackState> apply(const std::vector<TrackState>& states);

  friend bool operator==(const Track&, const Track&) = default;
};

}  // namespace kelto::models
