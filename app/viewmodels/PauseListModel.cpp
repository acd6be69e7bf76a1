#include "viewmodels/PauseListModel.h"

#include "timeline/TimelineMath.h"

namespace vorrand::vexal {

namespace {

QString seconds_text(double seconds) {
  return QString("%1 s").arg(seconds, 0, 'f', 2);
}

}  // namespace

int PauseListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant PauseListModel::data(const QModelIndex& index, int role) const {
  const Pause* pause = At(index.row());
  if (pause == nullptr) {
    return {};
  }
  switch (role) {
    case StartText:
      return QString::fromStdString(timeline::format_time_display(pause->start));
    case LengthText:
      return seconds_text(pause->length);
    case SavedText:
      return seconds_text(time_saved(*pause, keep_));
    case Ticked:
      return rows_[static_cast<std::size_t>(index.row())].ticked;
    default:
      return {};
  }
}

QHash<int, QByteArray> PauseListModel::roleNames() const {
  return {{StartText, "startText"},
          {LengthText, "lengthText"},
          {SavedText, "savedText"},
          {Ticked, "ticked"}};
}

void PauseListModel::Reset(const std::vector<Pause>& pauses, double keep) {
  beginResetModel();
  rows_.clear();
  for (const Pause& pause : pauses) {
    rows_.push_back({pause, true});
  }
  keep_ = keep;
  endResetModel();
  emit countChanged();
  emit tickedChanged();
}

void PauseListModel::SetTicked(int row, bool ticked) {
  if (At(row) == nullptr || rows_[static_cast<std::size_t>(row)].ticked == ticked) {
    return;
  }
  rows_[static_cast<std::size_t>(row)].ticked = ticked;
  const QModelIndex changed = index(row);
  emit dataChanged(changed, changed, {Ticked});
  emit tickedChanged();
}

std::vector<Pause> PauseListModel::TickedPauses() const {
  std::vector<Pause> ticked;
  for (const Row& row : rows_) {
    if (row.ticked) {
      ticked.push_back(row.pause);
    }
  }
  return ticked;
}

double PauseListModel::TimeSaved() const {
  double saved = 0;
  for (const Pause& pause : TickedPauses()) {
    saved += time_saved(pause, keep_);
  }
  return saved;
}

const Pause* PauseListModel::At(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size())
             ? &rows_[static_cast<std::size_t>(row)].pause
             : nullptr;
}

}  // namespace vorrand::vexal
