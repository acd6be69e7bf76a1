#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelto/controllers/operation.h"
#include "kelto/models/data_source.h"

namespace kelto::controllers {

// The executor of every undoable change. It owns the project, applies operations to it, and keeps
// the inverses of what it applied as the undo and redo histories. UI thread only.
class OperationController {
 public:
  explicit OperationController(models::DataSource data_source = models::DataSource::new_project());

  // Replaces the project, clears both histories and unfinished sequences, raises the flag.
  void reset(models::DataSource data_source);
  // Applies the operation; a non-empty inverse becomes the newest undo entry and clears redo.
  void execute(Operation operation);
  void undo();
  void redo();
  bool can_undo() const { return !undo_history_.empty(); }
  bool can_redo() const { return !redo_history_.empty(); }
  std::size_t undo_count() const { return undo_history_.size(); }
  std::size_t redo_count() const { return redo_history_.size(); }
  // Whether clips or tracks changed so that the playback sequence must be rebuilt. Reading it
  // lowers it.
  bool has_track_sequence_updated();

  const models::DataSource& data_source() const { return data_source_; }
  // For the changes that are not undoable: selection, arming, gains, playhead, plugin slots.
  models::DataSource& data_source() { return data_source_; }

 private:
  Operation apply(Operation operation);
  Operation apply_one(ClipAdd op);
  Operation apply_one(ClipUpdate op);
  Operation apply_one(ClipDelete op);
  Operation apply_one(ClipConsolidate op);
  Operation apply_one(ClipCut op);
  Operation apply_one(ClipMove op);
  Operation apply_one(ChapterAdd op);
  Operation apply_one(ChapterUpdate op);
  Operation apply_one(ChapterDelete op);
  Operation apply_one(TrackAdd op);
  Operation apply_one(TrackUpdate op);
  Operation apply_one(TrackDelete op);
  Operation apply_one(TrackOrderSwap op);
  Operation apply_one(ProjectUpdate op);
  Operation apply_one(Batch op);
  Operation apply_one(NonRecord op);
  Operation apply_one(Continue op);
  Operation apply_one(Nop op);

  void raise_track_sequence_flag() { track_sequence_updated_ = true; }

  std::vector<Operation> undo_history_;
  std::vector<Operation> redo_history_;
  std::unordered_map<std::string, std::vector<Operation>> continuations_;
  models::DataSource data_source_;
  bool track_sequence_updated_ = false;
};

}  // namespace kelto::controllers
