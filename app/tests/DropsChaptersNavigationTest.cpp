// The tracks area of the real main window on a virtual X display, over three tracks of audio:
// audio drops, chapters, the playhead's knob, following the playhead, seeking, the mini-map, an
// added track and the master waveform, driven by real mouse, key and drag events.

#include <QMimeData>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TestMain.h"
#include "TracksAreaFixture.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

// Each test builds its own temporary folder and Area, so no project state passes from one test to
// the next. A test sends events to the window, then reads the result from the model, the view
// model or the QML items. Most expected positions are worked out from two scales: tracks are 150
// pixels high, and a second is 24 pixels wide at the default zoom. Tests that need finer steps
// zoom to 200 pixels per second first. QTRY macros stand where the result may come after the event
// returns, plain QCOMPARE where it must already hold.
class DropsChaptersNavigationTest : public QObject {
  Q_OBJECT

 private slots:
  // With the view at 2 s of 200 pixels per second, the knob drags the playhead from 3 s, within
  // the visible timeline.
  void theKnobDragsThePlayheadWithinTheView_data() {
    // The playhead starts at 3 s, which is 200 pixels into a view that begins at 2 s. A drag of
    // 100 pixels is half a second, giving 3.5 s. A drag of -2000 pixels would leave the view and
    // is held at x = 0, which is 2 s. The right end depends on the window's width, so its row
    // carries -1 and the test works the time out.
    QTest::addColumn<int>("dx");
    QTest::addColumn<double>("seconds");
    QTest::newRow("half a second right") << 100 << 3.5;
    QTest::newRow("far left stops at the view's start") << -2000 << 2.0;
    QTest::newRow("far right stops at the view's end") << 4000 << -1.0;
  }
  void theKnobDragsThePlayheadWithinTheView() {
    QFETCH(int, dx);
    QFETCH(double, seconds);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    // The zoom level is a power of two shifted by 2, so log2(200) + 2 gives 200 pixels per second.
    // The scroll to 400 pixels then puts 2 s at the left edge.
    area.zoomTo(std::log2(200.0) + 2);
    area.scrollTo(400);
    area.main.shell.project().SetPlayheadPositionInSeconds(3);
    auto* knob = area.main.window->findChild<QQuickItem*>("playheadKnob");
    auto* playhead = area.main.window->findChild<QQuickItem*>("playhead");
    // 3 s is 600 pixels along the timeline, less the 400 scrolled away. Waiting for this keeps the
    // knob's position below from being read before the playhead has moved.
    QTRY_COMPARE(playhead->x(), 200.0);
    // A negative value stands for the view's right end: the scroll offset plus the furthest x the
    // playhead may take, turned into seconds.
    if (seconds < 0) {
      seconds = (400 + playhead->property("maximumX").toDouble()) / 200;
    }
    // The press lands 8 pixels inside the knob, not on its corner. The drag is relative to that
    // point, so the offset doesn't enter the expected time.
    const QPoint from = knob->mapToScene(QPointF(8, 8)).toPoint();

    area.drag(from, from + QPoint(dx, 0), Qt::NoModifier);
    QCOMPARE(area.main.shell.project().property("playheadPositionInSeconds").toDouble(), seconds);
  }

  void anAudioFileDroppedOnATrackIsImportedWhereItLands_data() {
    // The second row keeps the check of the file's extension independent of case.
    QTest::addColumn<QString>("name");
    QTest::newRow("wav") << "dropped.wav";
    QTest::newRow("upper-case WAV") << "DROPPED.WAV";
  }
  void anAudioFileDroppedOnATrackIsImportedWhereItLands() {
    QFETCH(QString, name);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    const auto file = make_tone(folder, name.toStdString(), 1.0);
    QMimeData data;
    data.setUrls({url_of(file)});
    // A y of 225 is the middle of the second track, which spans 150 to 300. The enter, move and
    // drop events all use this one point.
    const QPoint at = area.atTime(5, 225);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area.main.window, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area.main.window, &move);
    QQuickItem* line = area.main.item("dropLine");
    QVERIFY(line != nullptr);
    // The line stands at the drop's time, 5 s * 24 = 120 pixels, and at the top of the second
    // track. It has to be checked between the move and the drop, because the drop removes it.
    QCOMPARE(line->position(), QPointF(120, 150));
    QCOMPARE(line->height(), 150.0);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area.main.window, &drop);
    // The track already held a clip from 1 to 3 s. The one-second file adds 5 to 6 s and must
    // leave the first clip as it was.
    QTRY_COMPARE(area.clips(1), (std::vector<Region>{{1, 3}, {5, 6}}));
    QVERIFY(area.main.item("dropLine") == nullptr);
  }

  void dropsThatCannotLandAreRefused() {
    const TemporaryFolder folder("tracks-area");
    // This project has a single, empty track, so a y of 225 lies below it and a y of 75 in its
    // middle.
    Area area(folder, false);
    QCOMPARE(area.trackList()->property("numberOfTracks").toInt(), 1);
    const auto wav = make_tone(folder, "tone.wav", 1.0);
    // Counts the announced project changes that name a clip track; the comparison adds 1 or 0. The
    // connection is made after the set-up, so only the drops can raise the count. A count of zero
    // shows that no such change was even begun, which the empty clip list alone would not.
    int imports = 0;
    QObject::connect(&area.main.shell.project(), &ProjectViewModel::projectWillChange,
                     [&](const ProjectChange& scope) { imports += !scope.clip_tracks.empty(); });
    // Below the only track.
    sendDrag(area.main.window, {url_of(wav)}, area.atTime(2, 225));
    QCOMPARE(area.main.find("statusLine")->property("text").toString(),
             QString("Audio files can only be dropped on a track."));
    // Two files, and a file of another kind, on the track.
    sendDrag(area.main.window, {url_of(wav), url_of(wav)}, area.atTime(2, 75));
    sendDrag(area.main.window, {url_of(folder / "notes.txt")}, area.atTime(2, 75));
    QCOMPARE(imports, 0);
    QCOMPARE(area.clips(0), std::vector<Region>{});
  }

  void controlClickAddsAChapterThatDragsAndRenames() {
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    QTest::mouseClick(area.main.window, Qt::LeftButton, Qt::ControlModifier, area.inLane(5));
    QCOMPARE(area.chapterCount(), std::uint64_t(1));
    // The lane click's position becomes the start exactly: 5 s is 120 whole pixels, so no rounding
    // enters the comparison.
    QCOMPARE(area.chapterStart(), 5.0);
    QTRY_VERIFY(area.marker() != nullptr);

    // Dragged 2 s to the right, with the guide line while it moves.
    const QPoint grab = area.chapterMarker();
    QTest::mousePress(area.main.window, Qt::LeftButton, {}, grab);
    QTest::mouseMove(area.main.window, grab + QPoint(20, 0));
    QTest::mouseMove(area.main.window, grab + QPoint(48, 0));
    QQuickItem* guide = area.main.item("chapterGuideLine");
    QVERIFY(guide != nullptr);
    // The chapter started at 5 s and moved 48 pixels, or 2 s, so the guide stands at 7 * 24 = 168
    // pixels less the scroll. It exists only while the button is held, hence the check before the
    // release.
    QCOMPARE(guide->x(), 7 * 24 - area.contentX());
    QTest::mouseRelease(area.main.window, Qt::LeftButton, {}, grab + QPoint(48, 0));
    QCOMPARE(area.chapterStart(), 7.0);
    QVERIFY(area.main.item("chapterGuideLine") == nullptr);
    // The drag also selects the chapter it moved.
    QVERIFY(kelto_chapter_is_selected(&area.main.shell.model(), area.chapter()));

    // A click without a move is no edit: the undo takes back the drag.
    QTest::mouseClick(area.main.window, Qt::LeftButton, {}, area.chapterMarker());
    // Had the click been recorded as an edit of its own, this undo would take that back and the
    // start would stay at 7 s instead of returning to 5 s.
    area.main.shell.project().undo();
    QCOMPARE(area.chapterStart(), 5.0);
    area.main.shell.project().redo();
    QCOMPARE(area.chapterStart(), 7.0);

    // Renamed by a double-click.
    QTest::mouseDClick(area.main.window, Qt::LeftButton, {}, area.chapterMarker());
    // The letters are typed without selecting the old title first, and the result must be exactly
    // "Intro". So the editor has to open with its text selected, letting the first letter replace
    // it.
    QTRY_VERIFY(area.main.item("chapterTitleEditor", area.marker()) != nullptr);
    for (const char letter : std::string("Intro")) {
      QTest::keyClick(area.main.window, letter);
    }
    QTest::keyClick(area.main.window, Qt::Key_Return);
    QCOMPARE(area.chapterTitle(), QString("Intro"));
    QVERIFY(area.main.item("chapterTitleEditor", area.marker()) == nullptr);
  }

  void theLaneAndMarkerMenusAddAndRenameChapters() {
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    QTest::mouseClick(area.main.window, Qt::RightButton, {}, area.inLane(5));
    // Menus and editors are waited for before use, since their items need not exist yet when the
    // mouse event returns.
    QTRY_VERIFY(area.main.item("addChapterItem") != nullptr);
    area.main.click("addChapterItem");
    QTRY_COMPARE(area.chapterCount(), std::uint64_t(1));
    // The menu adds the chapter at the time under the right-click, as a Ctrl+click would, and not
    // at the playhead.
    QCOMPARE(area.chapterStart(), 5.0);
    QTRY_VERIFY(area.marker() != nullptr);

    QTest::mouseClick(area.main.window, Qt::RightButton, {}, area.chapterMarker());
    QTRY_VERIFY(area.main.item("renameChapterItem", area.marker()) != nullptr);
    area.main.click("renameChapterItem", area.marker());
    QTRY_VERIFY(area.main.item("chapterTitleEditor", area.marker()) != nullptr);
    // Key events go to the item with focus. Typing before the editor has it would send the letters
    // elsewhere in the window.
    QTRY_VERIFY(area.main.item("chapterTitleEditor", area.marker())->hasActiveFocus());
    QTest::keyClick(area.main.window, Qt::Key_A, Qt::ControlModifier);
    for (const char letter : std::string("Intro")) {
      QTest::keyClick(area.main.window, letter);
    }
    QTest::keyClick(area.main.window, Qt::Key_Return);
    QCOMPARE(area.chapterTitle(), QString("Intro"));
    // Renaming must change the existing chapter and not add another.
    QCOMPARE(area.chapterCount(), std::uint64_t(1));
  }

  // Renaming ends with an emptied title by Return (deletes it) or by Escape (keeps it as it
  // was).
  void anEmptiedChapterTitleDeletesOnlyWhenConfirmed_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("chapters");
    QTest::newRow("Return") << int(Qt::Key_Return) << 0;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 1;
  }
  void anEmptiedChapterTitleDeletesOnlyWhenConfirmed() {
    QFETCH(int, key);
    QFETCH(int, chapters);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    QTest::mouseClick(area.main.window, Qt::LeftButton, Qt::ControlModifier, area.inLane(5));
    QTRY_VERIFY(area.marker() != nullptr);
    const QString title = area.chapterTitle();
    QTest::mouseDClick(area.main.window, Qt::LeftButton, {}, area.chapterMarker());
    QTRY_VERIFY(area.main.item("chapterTitleEditor", area.marker()) != nullptr);
    // One Backspace empties the title whatever its length, which relies on the editor opening with
    // the whole text selected.
    QTest::keyClick(area.main.window, Qt::Key_Backspace);
    QTest::keyClick(area.main.window, Qt::Key(key));
    QCOMPARE(int(area.chapterCount()), chapters);
    // After Return the chapter is gone, so there is no title or marker left to look up. After
    // Escape both remain and the old title must be back.
    if (chapters == 1) {
      QCOMPARE(area.chapterTitle(), title);
      QTRY_VERIFY(area.main.item("chapterTitleEditor", area.marker()) == nullptr);
    }
  }

  // Deleting a chapter: its menu, the Delete key, the menu bar's Edit → Delete.
  void chaptersAreDeleted_data() {
    // The first way right-clicks the marker without selecting it beforehand. The other two act on
    // the selection, so they click the marker first and check that the chapter is selected.
    QTest::addColumn<int>("way");
    QTest::newRow("its menu") << 0;
    QTest::newRow("the Delete key") << 1;
    QTest::newRow("Edit, Delete") << 2;
  }
  void chaptersAreDeleted() {
    QFETCH(int, way);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    QTest::mouseClick(area.main.window, Qt::LeftButton, Qt::ControlModifier, area.inLane(5));
    QTRY_VERIFY(area.marker() != nullptr);
    if (way == 0) {
      QTest::mouseClick(area.main.window, Qt::RightButton, {}, area.chapterMarker());
      QTRY_VERIFY(area.main.item("deleteChapterItem", area.marker()) != nullptr);
      area.main.click("deleteChapterItem", area.marker());
    } else {
      QTest::mouseClick(area.main.window, Qt::LeftButton, {}, area.chapterMarker());
      QVERIFY(kelto_chapter_is_selected(&area.main.shell.model(), area.chapter()));
      if (way == 1) {
        QTest::keyClick(area.main.window, Qt::Key_Delete);
      } else {
        QVERIFY(area.main.chooseFromMenuBar("Edit", "Delete"));
      }
    }
    QTRY_COMPARE(area.chapterCount(), std::uint64_t(0));
  }

  void aPlainClickDeselectsChapters() {
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    QTest::mouseClick(area.main.window, Qt::LeftButton, Qt::ControlModifier, area.inLane(5));
    QTRY_VERIFY(area.marker() != nullptr);
    QTest::mouseClick(area.main.window, Qt::LeftButton, {}, area.chapterMarker());
    QVERIFY(kelto_chapter_is_selected(&area.main.shell.model(), area.chapter()));
    // 20 s is an empty place in the lane, far from the chapter at 5 s. The chapter is then
    // selected again so that a click outside the lane can be tried as well.
    QTest::mouseClick(area.main.window, Qt::LeftButton, {}, area.inLane(20));
    QVERIFY(!kelto_chapter_is_selected(&area.main.shell.model(), area.chapter()));
    QTest::mouseClick(area.main.window, Qt::LeftButton, {}, area.chapterMarker());
    QTest::mouseClick(area.main.window, Qt::LeftButton, {}, area.at(300, 60));
    QVERIFY(!kelto_chapter_is_selected(&area.main.shell.model(), area.chapter()));
    // The click that deselects still does its usual work: x = 300 at 24 pixels per second puts the
    // playhead at 12.5 s.
    QCOMPARE(area.main.shell.project().GetPlayheadPositionInSeconds(), 300.0 / 24);
  }

  // At 200 pixels per second the view shows 4.6 s; it follows a playhead set at `playhead`.
  void followModeKeepsThePlayheadInSight_data() {
    // The view is 920 pixels wide, so its middle is at 460. A playhead at 2.35 s is at pixel 470,
    // close enough for the view to centre it by scrolling 10. At 2.5 s it is 40 pixels past the
    // middle and the view moves by only 7. At 8 s it is at pixel 1600, out of sight, and 1600 -
    // 920 = 680 brings it to the right edge. At 1 s, left of a view that starts at 400, the view
    // scrolls back to 200.
    QTest::addColumn<double>("start_x");
    QTest::addColumn<double>("playhead");
    QTest::addColumn<double>("content_x");
    QTest::newRow("before the middle: stays") << 0.0 << 1.0 << 0.0;
    QTest::newRow("past the middle: a small step") << 0.0 << 2.5 << 7.0;
    QTest::newRow("at the middle: centred") << 0.0 << 2.35 << 10.0;
    QTest::newRow("past the right edge: at the right") << 0.0 << 8.0 << 680.0;
    QTest::newRow("left of the view: at the left") << 400.0 << 1.0 << 200.0;
  }
  void followModeKeepsThePlayheadInSight() {
    QFETCH(double, start_x);
    QFETCH(double, playhead);
    QFETCH(double, content_x);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    area.zoomTo(std::log2(200.0) + 2);
    area.scrollTo(start_x);
    // Makes sure the start position was really reached, since a scroll that was cut short would
    // make the expected result meaningless.
    QCOMPARE(area.contentX(), start_x);
    area.main.click("followPlayheadButton");
    QVERIFY(area.viewport().GetFollowsPlayhead());
    area.main.shell.project().SetPlayheadPositionInSeconds(playhead);
    // There is no waiting here: the view has to have scrolled by the time the setter returns.
    QCOMPARE(area.contentX(), content_x);
  }

  void seekingToTheEndsScrollsThere() {
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    area.zoomTo(std::log2(200.0) + 2);
    const double width = area.view()->property("contentWidth").toDouble();
    const auto shift_control = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::keyClick(area.main.window, Qt::Key_BracketRight, shift_control);
    // The end is the content's last pixel, width - 1, not its width. The view then rests at its
    // furthest scroll position, the content's width less its own.
    QTRY_COMPARE(area.main.shell.project().GetPlayheadPositionInSeconds(), (width - 1) / 200);
    QCOMPARE(area.contentX(), width - area.view()->width());
    QTest::keyClick(area.main.window, Qt::Key_BracketLeft, shift_control);
    QTRY_COMPARE(area.main.shell.project().GetPlayheadPositionInSeconds(), 0.0);
    QCOMPARE(area.contentX(), 0.0);
  }

  void pressingTheMiniMapCentresItsTime_data() {
    QTest::addColumn<double>("fraction");
    QTest::newRow("middle") << 0.5;
    QTest::newRow("a quarter") << 0.25;
    QTest::newRow("the right end") << 0.99;
  }
  void pressingTheMiniMapCentresItsTime() {
    QFETCH(double, fraction);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    area.zoomTo(std::log2(200.0) + 2);
    QQuickItem* viewport = area.main.item("miniMapViewport");
    QQuickItem* inner = viewport->parentItem();
    // Mouse events carry whole pixels, so the point is rounded before its time is worked out.
    // Otherwise the expected time would belong to a slightly different place than the one pressed.
    const QPointF point(std::round(inner->width() * fraction), inner->height() / 2);
    const double time = area.viewport().GetEndOfProject() * point.x() / inner->width();
    const double furthest = area.view()->property("contentWidth").toDouble() - area.view()->width();
    QTest::mouseClick(area.main.window, Qt::LeftButton, {}, inner->mapToScene(point).toPoint());
    // The pressed time goes to the middle of the view: its pixel less half the view's width,
    // rounded. Near either end that would lie outside the content, so the result is held between 0
    // and the furthest scroll position.
    QCOMPARE(area.contentX(),
             std::clamp(std::round(time * 200 - area.view()->width() / 2), 0.0, furthest));
  }

  void anAddedTrackIsSelectedAndScrolledIntoView() {
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    area.main.click("addTrackButton");
    QTRY_COMPARE(area.trackList()->property("numberOfTracks").toInt(), 4);
    KeltoController& model = area.main.shell.model();
    QVERIFY(kelto_track_is_selected(
        &model, static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, 3))));
    // Four tracks of 150 pixels end at 600. The new track's lower edge meets the bottom of the
    // view, which is the least scrolling that shows it whole.
    QCOMPARE(area.contentY(), 4 * 150 - area.view()->height());
  }

  void theMasterWaveformShowsWhatWasPlayed() {
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    QQuickItem* waveform = area.main.window->findChild<QQuickItem*>("masterWaveform");
    // A second of the tones: 24 columns at the default zoom.
    QVERIFY(area.main.shell.LoudestMasterPeakUntil(1.0) > 0.5);
    // The strip covers the waveform's first 96 pixels, or 4 s, which leaves room for more than the
    // one second played. Its scene coordinates are used directly as image coordinates, which holds
    // at a device pixel ratio of 1.
    const QRect strip = waveform->mapRectToScene(QRectF(0, 0, 96, waveform->height())).toRect();
    // Takes a new picture on each call, so the polling below sees later frames. A column counts
    // once, at its first pixel of the waveform's exact green, however tall the wave is there. The
    // saved picture is overwritten each time, so the last one tried remains for looking at after a
    // failure.
    const auto green_columns = [&] {
      const QImage image = area.main.window->grabWindow();
      image.save(QCoreApplication::applicationDirPath() + "/tracks-area-master.png");
      int columns = 0;
      for (int x = strip.left(); x < strip.right(); ++x) {
        for (int y = strip.top(); y < strip.bottom(); ++y) {
          if (image.pixelColor(x, y) == QColor("#54cd7a")) {
            ++columns;
            break;
          }
        }
      }
      return columns;
    };
    // More than 10 of the 24 expected columns is enough, as edge pixels blended with the
    // background don't match the exact colour.
    QTRY_VERIFY_WITH_TIMEOUT(green_columns() > 10, 2000);
  }
};

}  // namespace vorrand::vexal::testing

// These tests need a real X display, hence Xvfb. The .moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::DropsChaptersNavigationTest,
                        vorrand::vexal::testing::Display::Xvfb)
#include "DropsChaptersNavigationTest.moc"
