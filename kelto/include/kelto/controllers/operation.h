#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "kelto/controllers/box.h"
#include "kelto/models/audio_region.h"
#include "kelto/models/chapter.h"
#include "kelto/models/clip.h"
#include "kelto/models/ids.h"
#include "kelto/models/project.h"
#include "kelto/models/track.h"

namespace kelto::controllers {

struct Operation;

struct ClipAdd {
  models::Clip clip{};
  friend bool operator==(const ClipAdd&, const ClipAdd&) = default;
};
struct ClipUpdate {
  models::ClipId id{};
  std::vector<models::ClipState> states{};
  friend bool operator==(const ClipUpdate&, const ClipUpdate&) = default;
};
struct ClipDelete {
  models::ClipId id{};
  friend bool operator==(const ClipDelete&, const ClipDelete&) = default;
};
// Cuts every other clip of the clip's track away from under the clip's track region.
struct ClipConsolidate {
  models::ClipId id{};
  friend bool operator==(const ClipConsolidate&, const ClipConsolidate&) = default;
};
// Removes `region` from the clip's track region: trims, splits or deletes the clip.
struct ClipCut {
  models::ClipId id{};
  models::AudioRegion region{};
  friend bool operator==(const ClipCut&, const ClipCut&) = default;
};
struct ClipMove {
  models::ClipId id{};
  models::TrackId track_id{};
  friend bool operator==(const ClipMove&, const ClipMove&) = default;
};
struct ChapterAdd {
  models::Chapter chapter{};
  friend bool operator==(const ChapterAdd&, const ChapterAdd&) = default;
};
struct ChapterUpdate {
  models::ChapterId id{};
  std::vector<models::ChapterState> states{};
  friend bool operator==(const ChapterUpdate&, const ChapterUpdate&) = default;
};
struct ChapterDelete {
  models::ChapterId id{};
  friend bool operator==(const ChapterDelete&, const ChapterDelete&) = default;
};
struct TrackAdd {
  models::Track track{};
  std::size_t index = 0;
  friend bool operator==(const TrackAdd&, const TrackAdd&) = default;
};
struct TrackUpdate {
  models::TrackId id{};
  std::vector<models::TrackState> states{};
  friend bool operator==(const TrackUpdate&, const TrackUpdate&) = default;
};
struct TrackDelete {
  std::size_t index = 0;
  friend bool operator==(const TrackDelete&, const TrackDelete&) = default;
};
struct TrackOrderSwap {
  std::size_t first = 0;
  std::size_t second = 0;
  friend bool operator==(const TrackOrderSwap&, const TrackOrderSwap&) = default;
};
struct ProjectUpdate {
  std::vector<models::ProjectState> states{};
  friend bool operator==(const ProjectUpdate&, const ProjectUpdate&) = default;
};
// Applies its members in order; one history entry for all of them.
struct Batch {
  std::vector<Operation> operations;
  friend bool operator==(const Batch&, const Batch&) = default;
};
// Applies its member and records nothing.
struct NonRecord {
  Box<Operation> operation;
  friend bool operator==(const NonRecord&, const NonRecord&) = default;
};
// One step of a sequence that ends up as a single history entry: the first step's inverse and
// the final step's inverse, with the steps between leaving no trace.
struct Continue {
  std::string key{};
  bool is_final = false;
  Box<Operation> operation;
  friend bool operator==(const Continue&, const Continue&) = default;
};
struct Nop {
  friend bool operator==(const Nop&, const Nop&) = default;
};

// The alternatives' order is the operation tag: ClipAdd is 0, Nop is 17.
using OperationVariant =
    std::variant<ClipAdd, ClipUpdate, ClipDelete, ClipConsolidate, ClipCut, ClipMove, ChapterAdd,
                 ChapterUpdate, ChapterDelete, TrackAdd, TrackUpdate, TrackDelete, TrackOrderSwap,
                 ProjectUpdate, Batch, NonRecord, Continue, Nop>;

// An undoable change of the project. Applying one yields its inverse.
struct Operation : OperationVariant {
  using OperationVariant::OperationVariant;

  std::size_t tag() const { return index(); }
  bool is_nop() const { return std::holds_alternative<Nop>(*this); }
};

static_assert(std::variant_size_v<OperationVariant> == 18);

}  // namespace kelto::controllers
