/*
 * Drives the real main window with simulated mouse input and finds its items by object name, so
 * that tests can handle clips as a user does. A Timeline first builds the window and its three
 * tracks; its lookups then lead from a row to a clip, from the clip to its shown item, and from
 * the item to the scene point where a drag starts. Reloading the project replaces the row items,
 * so none is looked up before that.
 */
#include "ClipInteractionsFixture.h"

#include <QtTest>

namespace vorrand::vexal::testing {

void drag(QQuickWindow* window, QPoint from, QPoint to) {
  QTest::mouseMove(window, from);
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  constexpr int steps = 10;
  for (int step = 1; step <= steps; ++step) {
    // Multiplying before dividing makes the last step land exactly on `to`: 50 pixels give 5, 10
    // and so on up to 50.
    QTest::mouseMove(window, from + (to - from) * step / steps);
  }
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
}

// Searches depth first and does not test `root` itself. Without `hidden_too`, a hidden item is
// skipped together with everything below it.
QQuickItem* item_below(QQuickItem* root, const QString& name, bool hidden_too) {
  for (QQuickItem* child : root->childItems()) {
    if (!hidden_too && !child->isVisible()) {
      continue;
    }
    if (child->objectName() == name) {
      return child;
    }
    if (QQuickItem* found = item_below(child, name, hidden_too)) {
      return found;
    }
  }
  return nullptr;
}

int item_count(QQuickItem* root, const QString& name) {
  int count = root->objectName() == name ? 1 : 0;
  for (QQuickItem* child : root->childItems()) {
    count += item_count(child, name);
  }
  return count;
}

QPoint scene_point(const QQuickItem* item, QPointF local) {
  return item->mapToScene(local).toPoint();
}

QPoint centre_of(const QQuickItem* item) {
  return scene_point(item, {item->width() / 2, item->height() / 2});
}

Timeline::Timeline(bool fresh_history) {
  QVERIFY(main.activate());
  QVERIFY(main.AddThreeTracksOfAudio(folder));
  if (fresh_history) {
    // A project opened from its file has no undo history.
    const QUrl file = url_of(folder / "clips.halvory");
    QVERIFY(main.shell.project().saveProjectTo(file, true));
    QCOMPARE(main.shell.project().loadProjectFrom(file), ProjectFileIOStateClass::Success);
    QVERIFY(!kelto_controller_can_undo(&model()));
  }
  main.shell.project().GetViewport()->SetPixelsPerSecond(pixels_per_second);
  // The rows the reload replaced go now, so that only the shown ones are found, and the new
  // ones are laid out before any pointer aims at them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (int row = 0; row < 3; ++row) {
    QQuickItem* track = Shown(QString("track-%1").arg(row));
    QVERIFY(track != nullptr);
    QTRY_COMPARE(track->y(), row * 150.0);
  }
  // A failing QVERIFY only returns from this constructor, so `ready` stays false and the test has
  // to check it before going on.
  ready = true;
}

int Timeline::RowOf(std::uint64_t clip) {
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; i < ClipCount(row); ++i) {
      if (static_cast<std::uint64_t>(
              kelto_controller_get_clip_id_at_index(&model(), TrackId(row), i)) == clip) {
        return row;
      }
    }
  }
  return -1;
}

QQuickItem* Timeline::Shown(const QString& name) {
  QQuickItem* item = nullptr;
  if (!QTest::qWaitFor(
          [&] { return (item = item_below(main.window->contentItem(), name)) != nullptr; })) {
    qWarning() << "not shown:" << name;
  }
  return item;
}

QQuickItem* Timeline::Hovered(std::uint64_t clip, const char* name) {
  QQuickItem* part = nullptr;
  int nudge = 0;
  if (!QTest::qWaitFor([&] {
        // The target alternates by one pixel, so that each poll is a real pointer movement, and
        // the part is looked up again each time.
        QTest::mouseMove(main.window, Body(clip) + QPoint(nudge++ % 2, 0));
        part = Part(clip, name);
        return part != nullptr && part->isVisible();
      })) {
    qWarning() << "not shown:" << name << "of" << clip << "among"
               << item_count(main.window->contentItem(), QString("clip-%1").arg(clip));
    return nullptr;
  }
  return part;
}

}  // namespace vorrand::vexal::testing
