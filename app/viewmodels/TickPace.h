#pragma once

#include <QObject>

#include "viewmodels/RefreshGate.h"

namespace vorrand::vexal {

// The pace of the project's tick: its period, short while something is under way and one
// refresh's while the project is still, so that an idle program wakes no more often than it
// would redraw; and which ticks refresh what moves on its own (the playhead, the meters).
// UI thread.
class TickPace : public QObject {
  Q_OBJECT

 public:
  static constexpr int busy_interval = 8;  // milliseconds

  explicit TickPace(QObject* parent) : QObject(parent) {}

  // How often a second the tick refreshes; 0 for on every tick. The idle period follows from
  // the next Follow.
  void SetRefreshRate(double rate);
  // Whether the tick now refreshes.
  bool RefreshDue() { return refresh_.Due(RefreshGate::Clock::now()); }
  int Interval() const { return interval_; }
  // Sets the period for whether something is under way.
  void Follow(bool busy);

 signals:
  // The tick's owner sets its timer to the new period.
  void intervalChanged(int milliseconds);

 private:
  RefreshGate refresh_;
  int idle_interval_ = busy_interval;
  int interval_ = busy_interval;
};

}  // namespace vorrand::vexal
