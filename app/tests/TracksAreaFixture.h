#pragma once

#include <QList>
#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "MainWindowHarness.h"
#include "viewmodels/TrackListViewModel.h"

namespace vorrand::vexal::testing {

// A clip's span on its track: from and to, in seconds.
using Region = std::pair<double, double>;

// The main window with three tracks of 2 s tones at 0, 1 and 2 s, nothing selected.
class Area {
 public:
  explicit Area(const halvory::testing::TemporaryFolder& folder, bool with_audio = true);

  QObject* area() const { return main.find("tracksArea"); }
  QQuickItem* view() const { return main.window->findChild<QQuickItem*>("tracksView"); }
  TrackListViewModel* trackList() const {
    return area()->property("trackList").value<TrackListViewModel*>();
  }
  TimelineViewport& viewport() { return *main.shell.project().GetViewport(); }
  double pixelsPerSecond() { return viewport().GetPixelsPerSecond(); }
  double contentX() const { return view()->property("contentX").toDouble(); }
  double contentY() const { return view()->property("contentY").toDouble(); }

  // The window point of content point (x, y) of the tracks view.
  QPoint at(double x, double y) const {
    return view()->mapToScene(QPointF(x - contentX(), y - contentY())).toPoint();
  }
  // The window point of time `seconds` at height `y` of the tracks view.
  QPoint atTime(double seconds, double y) { return at(seconds * pixelsPerSecond(), y); }
  // The window point of time `seconds` in the chapter lane.
  QPoint inLane(double seconds);

  void zoomTo(double level) { viewport().zoomBy(level - zoomLevel(), 0.0); }
  double zoomLevel() { return std::log2(pixelsPerSecond()) + 2; }
  void scrollTo(double x) { viewport().scrollTo(x); }

  void wheel(QPoint at, int angle, Qt::KeyboardModifiers modifiers) const;
  // A touchpad's two-finger pinch at `at` that widens by `scale_step` (0.25: a quarter larger).
  void pinch(QPoint at, double scale_step) const;
  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers) const;

  // The track regions of the clips on track `row`, in time order.
  std::vector<Region> clips(int row);
  // The rows whose (first) clip is selected.
  std::set<int> selectedRows();

  std::uint64_t chapterCount() {
    return kelto_controller_get_number_of_chapters(&main.shell.model());
  }
  std::uint64_t chapter(std::uint64_t index = 0) {
    return static_cast<std::uint64_t>(
        kelto_controller_get_chapter_id_at_index(&main.shell.model(), index));
  }
  double chapterStart() { return kelto_chapter_from_sec(&main.shell.model(), chapter()); }
  QString chapterTitle();
  // The first chapter's marker in the chapter lane; null when there is none.
  QQuickItem* marker() const;
  QPoint chapterMarker() const {
    return marker()->mapToScene(QPointF(20, marker()->height() / 2)).toPoint();
  }

  MainWindowHarness main;
};

// Drags `urls` onto `window` at `at` and drops them there.
void sendDrag(QQuickWindow* window, const QList<QUrl>& urls, QPoint at);

}  // namespace vorrand::vexal::testing
