// The tracks area of the real main window on a virtual X display, over three tracks of audio:
// zooming and scrolling, marquees, regions and the commands on what they select, driven by real
// mouse, wheel, key and drag events.

#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "TestMain.h"
#include "TracksAreaFixture.h"

// Lets a set of rows be a column of test data. The macro specialises a template of Qt's, so it has
// to stand at global scope, which is why the namespace is closed before it and opened again after
// it.
Q_DECLARE_METATYPE(std::set<int>)

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

class TracksAreaTest : public QObject {
  Q_OBJECT

 private slots:
  // From 200 pixels per second scrolled to 400 pixels, a Control+wheel at the pointer or a
  // touchpad's pinch centred there: the time under it stays put.
  void zoomGesturesKeepTheTimeUnderThePointer_data() {
    QTest::addColumn<int>("pointer_x");
    QTest::addColumn<bool>("pinch");
    QTest::addColumn<double>("amount");  // the wheel's angle, or the pinch's change of scale
    QTest::addColumn<double>("factor");
    // A notch is a tenth of a zoom level; a quarter of pinch scale a whole one (twice as many
    // pixels per second).
    QTest::newRow("a notch in") << 300 << false << 120.0 << std::exp2(0.1);
    // The same distance the other way has to give the inverse factor, so a notch in and a notch
    // out cancel each other.
    QTest::newRow("a notch out") << 300 << false << -120.0 << std::exp2(-0.1);
    QTest::newRow("two notches in at the right") << 800 << false << 240.0 << std::exp2(0.2);
    // 15 is an eighth of the 120 that make a notch. The zoom has to follow such small angles in
    // proportion, neither waiting for a whole notch nor rounding up to one.
    QTest::newRow("a smooth wheel's eighth of a notch")
        << 100 << false << 15.0 << std::exp2(0.1 / 8);
    QTest::newRow("a pinch spread") << 300 << true << 0.25 << 2.0;
    // Four levels per unit of scale: -0.05 is -0.2 levels, which takes 200 pixels per second to
    // about 174.1.
    QTest::newRow("a small pinch in") << 300 << true << -0.05 << std::exp2(-0.2);
  }
  void zoomGesturesKeepTheTimeUnderThePointer() {
    QFETCH(int, pointer_x);
    QFETCH(bool, pinch);
    QFETCH(double, amount);
    QFETCH(double, factor);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    // 200 pixels per second makes the scroll offset a round time: 400 pixels are 2 s.
    area.zoomTo(std::log2(200.0) + 2);
    QCOMPARE(area.pixelsPerSecond(), 200.0);
    area.scrollTo(400);
    QCOMPARE(area.contentX(), 400.0);
    // For a pointer at 300 this is (400 + 300) / 200 = 3.5 s. The spread pinch then doubles the
    // scale to 400, which puts 3.5 s at content x 1400, so the view has to scroll to 1100 to keep
    // it 300 pixels from its left edge.
    const double time = (400.0 + pointer_x) / 200;
    const QPoint pointer = area.at(400 + pointer_x, 60);

    if (pinch) {
      area.pinch(pointer, amount);
    } else {
      // The amount is a double because the pinch rows share the column; the wheel's angles in it
      // are whole numbers, so the cast loses nothing.
      area.wheel(pointer, static_cast<int>(amount), Qt::ControlModifier);
    }
    QVERIFY2(std::abs(area.pixelsPerSecond() - 200 * factor) < 0.01,
             qPrintable(QString::number(area.pixelsPerSecond())));
    // Recomputes where the same time lies now, with the new scale and scroll offset. One pixel of
    // slack allows for the rounding to whole window points.
    QVERIFY2(std::abs(area.atTime(time, 60).x() - pointer.x()) <= 1,
             qPrintable(QString::number(area.atTime(time, 60).x())));
    // The viewport's start in seconds and the view's offset in pixels describe the same scroll
    // position, so they have to agree after the zoom moved both.
    QCOMPARE(area.viewport().GetVisibleStart(), area.contentX() / area.pixelsPerSecond());
  }

  void zoomingStopsAtItsLimits_data() {
    QTest::addColumn<int>("angle");
    QTest::addColumn<double>("pixels_per_second");
    // 200 notches are 20 levels in one event. From the default scale the upper limit is about 10
    // levels away and the lower one about 6.6, so a single event overshoots either of them.
    QTest::newRow("in") << 120 * 200 << 24000.0;
    QTest::newRow("out") << -120 * 200 << 0.25;
  }
  void zoomingStopsAtItsLimits() {
    QFETCH(int, angle);
    QFETCH(double, pixels_per_second);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    area.wheel(area.at(100, 60), angle, Qt::ControlModifier);
    QCOMPARE(area.pixelsPerSecond(), pixels_per_second);
    // A second turn at the limit must leave the scale exactly where it is.
    area.wheel(area.at(100, 60), angle, Qt::ControlModifier);
    QCOMPARE(area.pixelsPerSecond(), pixels_per_second);
    area.viewport().resetZoom();
    QCOMPARE(area.pixelsPerSecond(), 24.0);
  }

  void plainAndShiftWheelsScroll() {
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    area.zoomTo(std::log2(200.0) + 2);
    // Towards the user: down, and with Shift to the right.
    area.wheel(area.at(100, 60), -120, Qt::NoModifier);
    // A notch scrolls 30 pixels. The three tracks are 450 high together, so a view taller than 420
    // reaches the bottom before that, and the smaller of the two distances is expected.
    QCOMPARE(area.contentY(), std::min(30.0, 450 - area.view()->height()));
    area.wheel(area.at(100, 60), -120, Qt::ShiftModifier);
    QCOMPARE(area.contentX(), 30.0);
    // Two notches back would be 60 pixels, but the view is 30 from the start, so it has to stop at
    // 0.
    area.wheel(area.at(100, 60), 240, Qt::ShiftModifier);
    QCOMPARE(area.contentX(), 0.0);
  }

  // A marquee from 3.33 s on track 1 back to 1.25 s on track 2, over clips 1 and 2, while the
  // clips of tracks 1 and 3 are selected.
  void marqueesSelectByTheirModifier_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<std::set<int>>("selected");
    QTest::newRow("plain: just those") << int(Qt::NoModifier) << std::set<int>{0, 1};
    QTest::newRow("Control toggles them") << int(Qt::ControlModifier) << std::set<int>{1, 2};
    QTest::newRow("Shift adds them") << int(Qt::ShiftModifier) << std::set<int>{0, 1, 2};
  }
  void marqueesSelectByTheirModifier() {
    QFETCH(int, modifiers);
    QFETCH(std::set<int>, selected);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    area.trackList()->selectClips(0, 0, 0, -1, SelectionStyleClass::Mono);
    area.trackList()->selectClips(2, 2, 0, -1, SelectionStyleClass::Union);
    QCOMPARE(area.selectedRows(), (std::set<int>{0, 2}));
    QSignalSpy marquee(area.main.shell.project().GetSelection(),
                       &TimelineSelection::marqueePreview);

    area.drag(area.at(80, 20), area.at(30, 200), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(area.selectedRows(), selected);
    QVERIFY(marquee.count() >= 2);
    const QList<QVariant> last = marquee.takeLast();
    QCOMPARE(last.at(0).toInt(), 0);
    QCOMPARE(last.at(1).toInt(), 1);
    QCOMPARE(last.at(2).toDouble(), 30.0 / 24);
    QCOMPARE(last.at(3).toDouble(), 80.0 / 24);
    QCOMPARE(last.at(4).toInt(), int(SelectionStyleClass::Empty));
    QVERIFY(area.main.item("marquee") == nullptr);
  }

  void aMarqueeLeftOfTheTimelineStartsAtZero() {
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    QSignalSpy marquee(area.main.shell.project().GetSelection(),
                       &TimelineSelection::marqueePreview);
    // From 2.5 s on track 1 to over the track headers.
    area.drag(area.at(60, 20), area.at(-100, 40), Qt::NoModifier);
    QVERIFY(!marquee.isEmpty());
    for (const QList<QVariant>& change : marquee) {
      QVERIFY(change.at(2).toDouble() >= 0);
    }
    QCOMPARE(area.selectedRows(), (std::set<int>{0}));
  }

  // Alt-drags from the middle of track 1 at 2.5 s to the middle of track 2 at 1.25 s, then
  // Delete.
  void aRegionAcrossTwoTracksDeletesExactlyItsSpan_data() {
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Alt") << int(Qt::AltModifier);
    QTest::newRow("Alt and Shift") << int(Qt::AltModifier | Qt::ShiftModifier);
  }
  void aRegionAcrossTwoTracksDeletesExactlyItsSpan() {
    QFETCH(int, modifiers);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    area.drag(area.at(60, 75), area.at(30, 225), Qt::KeyboardModifiers(modifiers));
    QQuickItem* region = area.main.item("regionSelection");
    QVERIFY(region != nullptr);
    QCOMPARE(QRectF(region->x(), region->y(), region->width(), region->height()),
             QRectF(30, 0, 30, 300));
    QVERIFY(area.main.shell.project().GetSelection()->IsRegionShown());

    QTest::keyClick(area.main.window, Qt::Key_Delete);
    QCOMPARE(area.clips(0), (std::vector<Region>{{0, 1.25}}));
    QCOMPARE(area.clips(1), (std::vector<Region>{{1, 1.25}, {2.5, 3}}));
    QCOMPARE(area.clips(2), (std::vector<Region>{{2, 4}}));
    QVERIFY(area.main.item("regionSelection") == nullptr);
    QVERIFY(!area.main.shell.project().GetSelection()->IsRegionShown());
  }

  void regionsGoOnEscapeAndOnAClickElsewhere() {
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    area.drag(area.at(60, 75), area.at(30, 225), Qt::AltModifier);
    QVERIFY(area.main.item("regionSelection") != nullptr);
    QTest::keyClick(area.main.window, Qt::Key_Escape);
    QVERIFY(area.main.item("regionSelection") == nullptr);
    QVERIFY(!area.main.shell.project().GetSelection()->IsRegionShown());

    area.drag(area.at(60, 75), area.at(30, 225), Qt::AltModifier);
    QVERIFY(area.main.shell.project().GetSelection()->IsRegionShown());
    QTest::mouseClick(area.main.window, Qt::LeftButton, {}, area.at(200, 100));
    QVERIFY(area.main.item("regionSelection") == nullptr);
    QVERIFY(!area.main.shell.project().GetSelection()->IsRegionShown());
  }

  // Every command that changes several clips at once is one undo step: each row prepares the
  // three tracks (clips at 0, 1 and 2 s), performs the command as a user would, and one Ctrl+Z
  // must bring back exactly the project before the command.
  void aCommandOnSeveralClipsIsOneUndoStep_data() {
    QTest::addColumn<QString>("command");
    for (const char* command :
         {"Split All at Playhead", "Split Selected at Playhead", "Delete", "Cut", "Paste",
          "Move by dragging", "Reset Fade In", "Reset Fade Out"}) {
      QTest::newRow(command) << command;
    }
  }
  void aCommandOnSeveralClipsIsOneUndoStep() {
    QFETCH(QString, command);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    ProjectViewModel& project = area.main.shell.project();
    KeltoController& model = area.main.shell.model();
    QQuickWindow* window = area.main.window;
    for (int row = 0; row < 3; ++row) {
      const auto track =
          static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, row));
      const auto clip =
          static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&model, track, 0));
      // The fades give the two reset commands something to change. They are set before the state
      // is recorded, so the undo must bring them back and not go past them.
      kelto_controller_update_clip_fade_in(&model, clip, 0.5);
      kelto_controller_update_clip_fade_out(&model, clip, 0.25);
    }
    area.trackList()->selectClips(0, 2, 0, -1, SelectionStyleClass::Mono);
    // 2.5 s lies inside the second and the third clip and after the end of the first, so a split
    // cuts two clips at once and leaves one alone.
    project.SetPlayheadPositionInSeconds(2.5);
    // Copying is preparation, so it comes before the state is recorded. At 6 s the pasted clips
    // land after the last one, which ends at 4 s.
    if (command == "Paste") {
      project.copySelectedClips();
      project.SetPlayheadPositionInSeconds(6);
    }
    const ProjectState before = project_state(model);

    if (command == "Split All at Playhead") {
      // With nothing selected, a split can come from the command for all clips alone, not from the
      // one for selected clips.
      project.deselectAllClips();
      QTest::keyClick(window, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (command == "Split Selected at Playhead") {
      QTest::keyClick(window, Qt::Key_T, Qt::ControlModifier);
    } else if (command == "Delete") {
      QTest::keyClick(window, Qt::Key_Delete);
    } else if (command == "Cut") {
      QTest::keyClick(window, Qt::Key_X, Qt::ControlModifier);
    } else if (command == "Paste") {
      QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    } else if (command == "Move by dragging") {
      // The second track's clip header, a second to the right, in small steps.
      const QPoint from = area.atTime(2, 160);
      const QPoint to = area.atTime(3, 160);
      QTest::mousePress(window, Qt::LeftButton, {}, from);
      for (int step = 1; step <= 10; ++step) {
        // Multiplying before dividing lets the last step end exactly on `to`. A tenth of the 24
        // pixels rounds from 2.4 to 2, and ten of those would stop at 20. However many moves there
        // are, a single undo must cover them together.
        QTest::mouseMove(window, from + (to - from) * step / 10);
      }
      QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    } else {
      // The remaining rows use the context menu of the second clip, where the command's name is
      // also the text of the menu item. The menu opens with a delay, hence the wait.
      QTest::mouseClick(window, Qt::RightButton, {}, area.atTime(2.5, 225));
      QQuickItem* item = nullptr;
      QTRY_VERIFY((item = visible_item(window, "QQuickMenuItem", command)) != nullptr);
      QTest::mouseClick(window, Qt::LeftButton, {},
                        item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // Without this a command that did nothing would go unnoticed as such, and the Ctrl+Z below
    // would take back an earlier edit from the preparation instead.
    QTRY_VERIFY2(project_state(model).text != before.text, "the command changed nothing");
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(project_state(model).text, before.text);
  }

  // A region over 1.25-2.5 s of tracks 1 and 2 while the third track's clip is selected, then a
  // command from the menu bar (whose menu takes the focus for a while), by its key or from the
  // region's own menu. The command acts on the region alone, and one undo takes it back.
  void theRegionsCommandsReachTheModel_data() {
    QTest::addColumn<QString>("menu_bar_entry");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("region_menu_item");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("copied");
    const int none = 0;
    // Each row fills one of the first three columns and leaves the other two empty or 0; the test
    // tries them in that order. `cut` says whether the audio in the region goes, `copied` whether
    // there is something to paste afterwards.
    QTest::newRow("Copy from the menu bar") << "Copy" << none << "" << false << true;
    QTest::newRow("Cut from the menu bar") << "Cut" << none << "" << true << true;
    QTest::newRow("Delete from the menu bar") << "Delete" << none << "" << true << false;
    QTest::newRow("Cut with its key") << "" << int(Qt::Key_X) << "" << true << true;
    QTest::newRow("Delete with Backspace") << "" << int(Qt::Key_Backspace) << "" << true << false;
    QTest::newRow("Cut Region") << "" << none << "cutRegionItem" << true << true;
    QTest::newRow("Copy Region") << "" << none << "copyRegionItem" << false << true;
    QTest::newRow("Delete Region") << "" << none << "deleteRegionItem" << true << false;
  }
  void theRegionsCommandsReachTheModel() {
    QFETCH(QString, menu_bar_entry);
    QFETCH(int, key);
    QFETCH(QString, region_menu_item);
    QFETCH(bool, cut);
    QFETCH(bool, copied);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    // This selection is a decoy: a command that went to the selected clips instead of the region
    // would change the third track, which has to stay {2, 4}.
    area.trackList()->selectClips(2, 2, 0, -1, SelectionStyleClass::Mono);
    const ProjectState before = project_state(area.main.shell.model());
    area.drag(area.at(60, 75), area.at(30, 225), Qt::AltModifier);
    QVERIFY(area.main.item("regionSelection") != nullptr);

    if (!menu_bar_entry.isEmpty()) {
      QVERIFY(area.main.chooseFromMenuBar("Edit", menu_bar_entry));
    } else if (key != 0) {
      // Cut needs Control with its letter, while Backspace works alone.
      QTest::keyClick(area.main.window, static_cast<Qt::Key>(key),
                      key == Qt::Key_X ? Qt::ControlModifier : Qt::NoModifier);
    } else {
      // (45, 150) is the centre of the region, which covers 30 to 60 across and 0 to 300 down.
      QTest::mouseClick(area.main.window, Qt::RightButton, {}, area.at(45, 150));
      QTRY_VERIFY(area.main.dialogOpen("regionMenu"));
      QTRY_VERIFY(area.main.item(region_menu_item.toUtf8().constData()) != nullptr);
      area.main.click(region_menu_item.toUtf8().constData());
    }
    // The region goes after each of the commands, after Copy as well, which changes no clip.
    QTRY_VERIFY(area.main.item("regionSelection") == nullptr);
    QCOMPARE(area.clips(0), cut ? (std::vector<Region>{{0, 1.25}}) : (std::vector<Region>{{0, 2}}));
    QCOMPARE(area.clips(1),
             cut ? (std::vector<Region>{{1, 1.25}, {2.5, 3}}) : (std::vector<Region>{{1, 3}}));
    QCOMPARE(area.clips(2), (std::vector<Region>{{2, 4}}));
    // Delete must leave nothing to paste, which tells it apart from Cut, whose effect on the clips
    // is the same.
    QCOMPARE(area.main.shell.project().GetCanPaste(), copied);
    // Copying makes no edit, so an undo after it would take back something from before the region.
    if (cut) {
      QTest::keyClick(area.main.window, Qt::Key_Z, Qt::ControlModifier);
      QTRY_COMPARE(project_state(area.main.shell.model()).text, before.text);
    }
  }

  // Regions that cover nothing: they go on release, and Delete then edits nothing.
  void aRegionWithoutWidthOrTracksIsDiscarded_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("an Alt-click") << QPoint(36, 375) << QPoint(36, 375);
    QTest::newRow("straight up across three tracks") << QPoint(36, 375) << QPoint(36, 75);
  }
  void aRegionWithoutWidthOrTracksIsDiscarded() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    const bool could_undo = area.main.shell.project().property("canUndo").toBool();
    area.drag(area.at(from.x(), from.y()), area.at(to.x(), to.y()), Qt::AltModifier);
    QVERIFY(area.main.item("regionSelection") == nullptr);
    QVERIFY(!area.main.shell.project().GetSelection()->IsRegionShown());
    QTest::keyClick(area.main.window, Qt::Key_Delete);
    QCOMPARE(area.clips(0), (std::vector<Region>{{0, 2}}));
    QCOMPARE(area.clips(1), (std::vector<Region>{{1, 3}}));
    QCOMPARE(area.clips(2), (std::vector<Region>{{2, 4}}));
    QCOMPARE(area.main.shell.project().property("canUndo").toBool(), could_undo);
  }

  // Ctrl+Shift+A at 2.5 s: the clips of tracks 2 and 3 reach past it, track 1's ends before.
  void selectAllFromPlayheadTakesTheClipsAfterIt() {
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    area.main.shell.project().SetPlayheadPositionInSeconds(2.5);
    QTest::keyClick(area.main.window, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    // What counts is where a clip ends, not where it starts: the two chosen clips begin at 1 and 2
    // s, before the playhead, and end at 3 and 4 s.
    QTRY_COMPARE(area.selectedRows(), (std::set<int>{1, 2}));
  }
};

}  // namespace vorrand::vexal::testing

// The class with Q_OBJECT is declared in a source file and not in a header, so the .moc file
// generated for it has to be included here at the end, after the class is complete.
HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::TracksAreaTest,
                        vorrand::vexal::testing::Display::Xvfb)
#include "TracksAreaTest.moc"
