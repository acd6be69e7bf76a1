#pragma once

#include <cstdint>

#include "kelto.h"

namespace vorrand::vexal {

// The id of the track at `row`, which must be a row of the model.
inline std::uint64_t track_id_at(KeltoController& model, std::uint64_t row) {
  return static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, row));
}

// Calls visit(row, track_id, clip_id) for every clip, track by track in the tracks' order and
// each track's clips in theirs. The model keeps clips per track, so this is also how a clip's
// track is found.
template <typename Visit>
void for_each_clip(KeltoController& model, Visit visit) {
  const std::uint64_t tracks = kelto_controller_get_number_of_tracks(&model);
  for (std::uint64_t row = 0; row < tracks; ++row) {
    const auto track =
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, row));
    const std::uint64_t clips = kelto_controller_get_number_of_clips(&model, track);
    for (std::uint64_t i = 0; i < clips; ++i) {
      visit(row, track,
            static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&model, track, i)));
    }
  }
}

}  // namespace vorrand::vexal
