/*
 * Turns times into window points, sends wheel, pinch, mouse and drop events to the main window and
 * reads the outcome back. Points depend on the current scroll and zoom, so work them out again
 * after either changes. Input goes through the window, while clips, selection and chapter titles
 * are asked from the controller.
 */
#include "TracksAreaFixture.h"

#include <QMimeData>
#include <QtTest>

#include <algorithm>

namespace vorrand::vexal::testing {

Area::Area(const halvory::testing::TemporaryFolder& folder, bool with_audio) {
  QVERIFY(main.activate());
  if (with_audio) {
    QVERIFY(main.AddThreeTracksOfAudio(folder));
    QTRY_COMPARE(trackList()->property("numberOfTracks").toInt(), 3);
  }
  main.shell.project().deselectAllClips();
}

QPoint Area::inLane(double seconds) {
  auto* bar = main.window->findChild<QQuickItem*>("timelineHeaderBar");
  // At 24 pixels per second and scrolled by 10, 2 s gives x = 38 in the bar; 20 is the height.
  return bar->mapToScene(QPointF(seconds * pixelsPerSecond() - contentX(), 20)).toPoint();
}

void Area::wheel(QPoint at, int angle, Qt::KeyboardModifiers modifiers) const {
  // The pixel delta is empty, so the angle alone counts; 120 is one notch.
  QWheelEvent event(at, main.window->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                    modifiers, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(main.window, &event);
}

void Area::pinch(QPoint at, double scale_step) const {
  // Static, since the events refer to the device and it must outlive them.
  static const QPointingDevice touchpad("touchpad", 4242, QInputDevice::DeviceType::TouchPad,
                                        QPointingDevice::PointerType::Finger,
                                        QInputDevice::Capability::Position, 2, 3);
  const QPointF global = main.window->mapToGlobal(at);
  // Only the middle event carries a scale; begin and end frame the gesture.
  const std::pair<Qt::NativeGestureType, double> steps[] = {
      {Qt::BeginNativeGesture, 0}, {Qt::ZoomNativeGesture, scale_step}, {Qt::EndNativeGesture, 0}};
  for (const auto& [type, value] : steps) {
    QNativeGestureEvent event(type, &touchpad, 2, at, at, global, value, QPointF());
    QCoreApplication::sendEvent(main.window, &event);
  }
}

void Area::drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers) const {
  QTest::mousePress(main.window, Qt::LeftButton, modifiers, from);
  const QPoint middle = (from + to) / 2;
  // A stop halfway lets the drag get under way before the pointer reaches its end.
  QTest::mouseMove(main.window, middle);
  QTest::mouseMove(main.window, to);
  QTest::mouseRelease(main.window, Qt::LeftButton, modifiers, to);
}

std::vector<Region> Area::clips(int row) {
  KeltoController& model = main.shell.model();
  const auto track = static_cast<std::uint64_t>(
      kelto_controller_get_track_id_at_index(&model, static_cast<std::uint64_t>(row)));
  std::vector<Region> regions;
  for (std::uint64_t i = 0; i < kelto_controller_get_number_of_clips(&model, track); ++i) {
    const auto clip =
        static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&model, track, i));
    const KeltoAudioRegion region = kelto_clip_get_track_region(&model, clip);
    regions.emplace_back(region.from_sec, region.to_sec);
  }
  // Pairs sort by start, then end: {2.5, 3} goes after {1, 1.25}.
  std::sort(regions.begin(), regions.end());
  return regions;
}

std::set<int> Area::selectedRows() {
  KeltoController& model = main.shell.model();
  std::set<int> rows;
  // Expects three tracks; a row counts once, however many of its clips are selected.
  for (int row = 0; row < 3; ++row) {
    const auto track = static_cast<std::uint64_t>(
        kelto_controller_get_track_id_at_index(&model, static_cast<std::uint64_t>(row)));
    for (std::uint64_t i = 0; i < kelto_controller_get_number_of_clips(&model, track); ++i) {
      if (kelto_clip_is_selected(&model,
                                 static_cast<std::uint64_t>(
                                     kelto_controller_get_clip_id_at_index(&model, track, i)))) {
        rows.insert(row);
      }
    }
  }
  return rows;
}

QString Area::chapterTitle() {
  char* title = kelto_chapter_copy_title(&main.shell.model(), chapter());
  const QString text = QString::fromUtf8(title);
  // The title is a copy owned here, released after the conversion.
  kelto_c_string_release(title);
  return text;
}

QQuickItem* Area::marker() const {
  auto* lane = main.window->findChild<QQuickItem*>("chapterLane");
  // Looks at direct children only and passes over hidden markers.
  for (QQuickItem* child : lane->childItems()) {
    if (child->objectName() == "chapterMarker" && child->isVisible()) {
      return child;
    }
  }
  return nullptr;
}

void sendDrag(QQuickWindow* window, const QList<QUrl>& urls, QPoint at) {
  // One object serves all three events, which sendEvent delivers before it returns.
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &move);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
}

}  // namespace vorrand::vexal::testing
