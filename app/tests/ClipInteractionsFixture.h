#pragma once

#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <cstdint>

#include "MainWindowHarness.h"

namespace vorrand::vexal::testing {

inline constexpr double pixels_per_second = 100;

// Presses at `from`, moves to `to` in small steps and releases there.
void drag(QQuickWindow* window, QPoint from, QPoint to);

// The item named `name` in the visual tree below `root` (delegates and open popups have no
// object parent to find them by); only visible ones unless `hidden_too`.
QQuickItem* item_below(QQuickItem* root, const QString& name, bool hidden_too = false);

int item_count(QQuickItem* root, const QString& name);

QPoint scene_point(const QQuickItem* item, QPointF local);

QPoint centre_of(const QQuickItem* item);

// The real main window over three tracks of 2 s tones (at 0, 1 and 2 s), shown at
// `pixels_per_second`, laid out; `ready` once all of that holds.
struct Timeline {
  explicit Timeline(bool fresh_history = false);

  KeltoController& model() { return main.shell.model(); }
  std::uint64_t TrackId(int row) {
    return static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model(), row));
  }
  // The first clip of a track row.
  std::uint64_t ClipOf(int row) {
    return static_cast<std::uint64_t>(
        kelto_controller_get_clip_id_at_index(&model(), TrackId(row), 0));
  }
  int ClipCount(int row) {
    return static_cast<int>(kelto_controller_get_number_of_clips(&model(), TrackId(row)));
  }
  // The row whose track holds `clip`; -1 when none does.
  int RowOf(std::uint64_t clip);
  KeltoAudioRegion TrackRegion(std::uint64_t clip) {
    return kelto_clip_get_track_region(&model(), clip);
  }
  // The visible item named `name` once it is shown; null when it does not come.
  QQuickItem* Shown(const QString& name);
  QQuickItem* Item(std::uint64_t clip) { return Shown(QString("clip-%1").arg(clip)); }
  // A part of a clip's item, shown or not.
  QQuickItem* Part(std::uint64_t clip, const char* name) {
    QQuickItem* item = Item(clip);
    return item != nullptr ? item_below(item, name, true) : nullptr;
  }
  // A fade handle of the clip, shown by hovering the body (again, should the row be rebuilt
  // under the pointer).
  QQuickItem* Hovered(std::uint64_t clip, const char* name);
  QPoint Header(std::uint64_t clip) {
    QQuickItem* item = Item(clip);
    return item != nullptr ? scene_point(item, {item->width() / 2, 10}) : QPoint();
  }
  QPoint Body(std::uint64_t clip) {
    QQuickItem* item = Item(clip);
    return item != nullptr ? scene_point(item, {item->width() / 2, 80}) : QPoint();
  }

  const halvory::testing::TemporaryFolder folder{"clip-interactions"};
  MainWindowHarness main;
  bool ready = false;
};

}  // namespace vorrand::vexal::testing
