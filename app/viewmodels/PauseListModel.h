#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>

#include <vector>

#include "session/Pauses.h"

namespace vorrand::vexal {

// The pauses a search found, one row each with its times as text and whether it is to be
// shortened (ticked, as found). UI thread.
class PauseListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  enum Role { StartText = Qt::UserRole + 1, LengthText, SavedText, Ticked };

  explicit PauseListModel(QObject* parent) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Every pause found, each ticked, shortened to `keep` seconds.
  void Reset(const std::vector<Pause>& pauses, double keep);
  void SetTicked(int row, bool ticked);
  // The ticked pauses, in order, and the time shortening them saves.
  std::vector<Pause> TickedPauses() const;
  double TimeSaved() const;
  const Pause* At(int row) const;

 signals:
  void countChanged();
  // Which pauses are ticked changed.
  void tickedChanged();

 private:
  struct Row {
    Pause pause;
    bool ticked = true;
  };
  std::vector<Row> rows_;
  double keep_ = 0;
};

}  // namespace vorrand::vexal
