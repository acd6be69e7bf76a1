// Moving, trimming, fading, splitting and selecting clips with the mouse on the real main window
// over three tracks of 2 s tones (at 0, 1 and 2 s), shown at 100 pixels per second.

#include <QQuickWindow>
#include <QtTest>

#include <cmath>

#include "ClipInteractionsFixture.h"
#include "TestMain.h"

namespace vorrand::vexal::testing {

// Each test function builds its own Timeline, so no selection, edit or undo step carries over
// between data rows. Results are read from the model rather than from the items, except where the
// drawing itself is tested. The QTRY checks let the event loop run until a change has arrived; the
// plain checks after them rely on that wait.
class ClipInteractionsTest : public QObject {
  Q_OBJECT

 private slots:
  // The clip items never read an item view model that a reset destroyed.
  void init() { QTest::failOnWarning(QRegularExpression("TypeError")); }

  void draggingTheHeaderMovesTheClip_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("new_row");
    QTest::addColumn<double>("new_start");
    // At 100 pixels per second and 150 pixels per row, (100, 150) is 1 s later and one row down:
    // the clip at 0 s on row 0 ends at 1 s on row 1.
    QTest::newRow("to the next track and later") << 0 << QPoint(100, 150) << 1 << 1.0;
    QTest::newRow("to the track above") << 1 << QPoint(50, -150) << 0 << 1.5;
    // There is no row 3, so the row stays 2, while the time still follows the pointer: 2 s less 1
    // s is 1 s.
    QTest::newRow("past the last track, still in time") << 2 << QPoint(-100, 150) << 2 << 1.0;
    // 300 pixels left would put the clip from 1 s to -2 s; the start is held at 0 and the clip
    // keeps its length.
    QTest::newRow("before the start of the timeline") << 1 << QPoint(-300, 0) << 1 << 0.0;
  }
  void draggingTheHeaderMovesTheClip() {
    QFETCH(int, row);
    QFETCH(QPoint, offset);
    QFETCH(int, new_row);
    QFETCH(double, new_start);
    Timeline timeline;
    QVERIFY(timeline.ready);
    const std::uint64_t clip = timeline.ClipOf(row);
    const QPoint from = timeline.Header(clip);

    drag(timeline.main.window, from, from + offset);

    QTRY_COMPARE(timeline.RowOf(clip), new_row);
    QCOMPARE(timeline.TrackRegion(clip).from_sec, new_start);
    // A move keeps the clip's 2 s length, also where its start was held back at 0.
    QCOMPARE(timeline.TrackRegion(clip).to_sec, new_start + 2);
    // The preview is gone: the clip is drawn where the model has it.
    QQuickItem* item = timeline.Item(clip);
    QVERIFY(item != nullptr);
    // The item has to sit at the committed time with no offset left from the drag: a start of 1.5
    // s is drawn at x = 150.
    QCOMPARE(item->x(), new_start * pixels_per_second);
    QCOMPARE(item->property("moveTrackOffset").toInt(), 0);
  }

  void trimmingStopsAtTheSource_data() {
    // An optional first trim prepares the clip; an empty edge name means there is none.
    QTest::addColumn<QString>("first_edge");
    QTest::addColumn<int>("first_pixels");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    // The clip of the second row: 1..3 s, the whole 2-s file.
    QTest::newRow("start inwards") << "" << 0 << "trimStart" << 50 << 1.5 << 3.0;
    // The first trim moves the start to 1.5 s. The second asks for 0 s and stops at 1 s, where the
    // source begins. Without the first trim nothing would change, and the wait inside `trim` would
    // time out.
    QTest::newRow("start past the source start")
        << "trimStart" << 50 << "trimStart" << -150 << 1.0 << 3.0;
    // The pointer asks for 5 s, beyond the end at 3 s; the start stops 0.0005 s before the end, so
    // the clip never becomes empty.
    QTest::newRow("start past the end") << "" << 0 << "trimStart" << 400 << 2.9995 << 3.0;
    QTest::newRow("end inwards") << "" << 0 << "trimEnd" << -50 << 1.0 << 2.5;
    // The end first goes to 2.5 s; the second trim asks for 4 s and stops at 3 s, where the 2 s
    // source runs out.
    QTest::newRow("end past the source duration")
        << "trimEnd" << -50 << "trimEnd" << 150 << 1.0 << 3.0;
    // Mirrors the start's limit: the pointer asks for -1 s and the end stops 0.0005 s after the
    // start.
    QTest::newRow("end past the start") << "" << 0 << "trimEnd" << -400 << 1.0 << 1.0005;
  }
  void trimmingStopsAtTheSource() {
    QFETCH(QString, first_edge);
    QFETCH(int, first_pixels);
    QFETCH(QString, edge);
    QFETCH(int, pixels);
    QFETCH(double, start);
    QFETCH(double, end);
    Timeline timeline;
    QVERIFY(timeline.ready);
    const std::uint64_t clip = timeline.ClipOf(1);
    // Drags one edge by `by` pixels and waits until the model's region differs, so it can only be
    // used for trims that change something. The handle's position is read on each call, so a
    // second trim presses where the first one left the edge. A failing check inside returns from
    // the lambda only.
    auto trim = [&](const QString& handle_name, int by) {
      QQuickItem* handle = timeline.Part(clip, handle_name.toUtf8().constData());
      QVERIFY(handle != nullptr);
      const QPoint from = centre_of(handle);
      const KeltoAudioRegion before = timeline.TrackRegion(clip);
      drag(timeline.main.window, from, from + QPoint(by, 0));
      QTRY_VERIFY(timeline.TrackRegion(clip).from_sec != before.from_sec ||
                  timeline.TrackRegion(clip).to_sec != before.to_sec);
    };
    if (!first_edge.isEmpty()) {
      trim(first_edge, first_pixels);
    }

    trim(edge, pixels);

    QVERIFY(std::abs(timeline.TrackRegion(clip).from_sec - start) < 1e-9);
    QVERIFY(std::abs(timeline.TrackRegion(clip).to_sec - end) < 1e-9);
    // The source region has to shrink and grow with the track region: a clip trimmed to 1.5..3 s
    // uses 1.5 s of its source and never reaches outside the file's 0..2 s.
    const KeltoAudioRegion source = kelto_clip_get_source_region(&timeline.model(), clip);
    QVERIFY(source.from_sec >= 0 && source.to_sec <= 2.0);
    QVERIFY(std::abs((source.to_sec - source.from_sec) - (end - start)) < 1e-9);
  }

  void draggingAFadeHandleSetsTheFade_data() {
    QTest::addColumn<QString>("handle");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<double>("fade_in");
    QTest::addColumn<double>("fade_out");
    // The clip begins with fades of 0.003 s, and 50 pixels add 0.5 s, which gives 0.503 s. The
    // other fade has to stay as it was.
    QTest::newRow("fade in longer") << "fadeInHandle" << 50 << 0.503 << 0.003;
    // 0.003 s less 0.5 s would be negative, so the fade ends at 0.
    QTest::newRow("fade in never below zero") << "fadeInHandle" << -50 << 0.0 << 0.003;
    // The fade-out is measured from the clip's end, so dragging left lengthens it.
    QTest::newRow("fade out longer") << "fadeOutHandle" << -50 << 0.003 << 0.503;
  }
  void draggingAFadeHandleSetsTheFade() {
    QFETCH(QString, handle);
    QFETCH(int, pixels);
    QFETCH(double, fade_in);
    QFETCH(double, fade_out);
    Timeline timeline;
    QVERIFY(timeline.ready);
    const std::uint64_t clip = timeline.ClipOf(1);
    // Part also finds hidden items, which allows the check that the handle is hidden before the
    // pointer comes near.
    QQuickItem* square = timeline.Part(clip, handle.toUtf8().constData());
    QVERIFY(square != nullptr);
    QVERIFY(!square->isVisible());
    // The handles show while the pointer is over the body.
    square = timeline.Hovered(clip, handle.toUtf8().constData());
    QVERIFY(square != nullptr);

    const QPoint from = centre_of(square);
    drag(timeline.main.window, from, from + QPoint(pixels, 0));

    QTRY_VERIFY(std::abs(kelto_clip_get_fade_in_duration(&timeline.model(), clip) - fade_in) <
                1e-9);
    QVERIFY(std::abs(kelto_clip_get_fade_out_duration(&timeline.model(), clip) - fade_out) < 1e-9);
  }

  // Clicks change nothing and leave no undo step; a drag leaves exactly one, which undo takes
  // back.
  void onlyARealChangeIsAnUndoStep_data() {
    // An empty part stands for the title strip. Rows with 0 pixels expect no undo step, the others
    // expect exactly one.
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("pixels");
    QTest::newRow("header click") << "" << 0;
    QTest::newRow("start trim click") << "trimStart" << 0;
    QTest::newRow("end trim click") << "trimEnd" << 0;
    QTest::newRow("fade-in click") << "fadeInHandle" << 0;
    QTest::newRow("fade-out click") << "fadeOutHandle" << 0;
    QTest::newRow("header drag back to where it began") << "" << 0;
    QTest::newRow("header drag") << "" << 50;
    QTest::newRow("start trim drag") << "trimStart" << 50;
    QTest::newRow("fade-in drag") << "fadeInHandle" << 50;
  }
  void onlyARealChangeIsAnUndoStep() {
    QFETCH(QString, part);
    QFETCH(int, pixels);
    // The history has to be empty at the start, so that an available undo can only come from the
    // gesture.
    Timeline timeline(true);
    QVERIFY(timeline.ready);
    const std::uint64_t clip = timeline.ClipOf(1);
    const KeltoAudioRegion region = timeline.TrackRegion(clip);
    const double fade_in = kelto_clip_get_fade_in_duration(&timeline.model(), clip);
    QPoint from = timeline.Header(clip);
    if (!part.isEmpty()) {
      // The fade handles appear only on hover, so they need Hovered; the trim handles are found
      // without it.
      QQuickItem* item = part.startsWith("fade") ? timeline.Hovered(clip, part.toUtf8().constData())
                                                 : timeline.Part(clip, part.toUtf8().constData());
      QVERIFY(item != nullptr);
      from = centre_of(item);
    }
    // The data row's name selects this path, so a renamed row has to keep the word "back", and no
    // other row may contain it.
    const bool drag_back = QString(QTest::currentDataTag()).contains("back");

    if (drag_back) {
      QTest::mousePress(timeline.main.window, Qt::LeftButton, {}, from);
      // The pointer really leaves by 30 pixels (0.3 s) and returns, so a move is under way but its
      // net distance at the release is zero.
      QTest::mouseMove(timeline.main.window, from + QPoint(30, 0));
      QTest::mouseMove(timeline.main.window, from);
      QTest::mouseRelease(timeline.main.window, Qt::LeftButton, {}, from);
    } else {
      drag(timeline.main.window, from, from + QPoint(pixels, 0));
    }

    ProjectViewModel& project = timeline.main.shell.project();
    // The absence of a step cannot be waited for, so both the model and the view model's property
    // are read straight after the release.
    if (pixels == 0) {
      QVERIFY(!kelto_controller_can_undo(&timeline.model()));
      QVERIFY(!project.property("canUndo").toBool());
      // Pressing the title strip or an edge selects the clip; selecting is no edit.
      QCOMPARE(kelto_clip_is_selected(&timeline.model(), clip), !part.startsWith("fade"));
      return;
    }
    QTRY_VERIFY(project.property("canUndo").toBool());
    project.undo();
    // One undo has to empty the history, which proves that the drag, with its ten pointer moves,
    // left a single step.
    QVERIFY(!kelto_controller_can_undo(&timeline.model()));
    QCOMPARE(timeline.TrackRegion(clip).from_sec, region.from_sec);
    QCOMPARE(timeline.TrackRegion(clip).to_sec, region.to_sec);
    QCOMPARE(kelto_clip_get_fade_in_duration(&timeline.model(), clip), fade_in);
  }

  void aHeaderClickSelectsTheClipAlone_data() {
    QTest::addColumn<int>("row");
    QTest::newRow("a clip of the selection") << 0;
    QTest::newRow("a clip outside the selection") << 2;
  }
  void aHeaderClickSelectsTheClipAlone() {
    QFETCH(int, row);
    Timeline timeline;
    QVERIFY(timeline.ready);
    // The vector belongs to the test from its creation to the release call below, which comes
    // after the selection has used it.
    KeltoU64Vector* tracks = kelto_controller_u64_vector_create();
    kelto_controller_u64_vector_add(tracks, timeline.TrackId(0));
    kelto_controller_u64_vector_add(tracks, timeline.TrackId(1));
    kelto_controller_select_clips(&timeline.model(), tracks, SelectionStyleClass::Mono, 0, -1);
    kelto_controller_u64_vector_release(tracks);

    QTest::mouseClick(timeline.main.window, Qt::LeftButton, {},
                      timeline.Header(timeline.ClipOf(row)));

    for (int other = 0; other < 3; ++other) {
      // Compares every row, so the clicked clip has to be selected and both others deselected,
      // whether or not they were selected before.
      QTRY_COMPARE(kelto_clip_is_selected(&timeline.model(), timeline.ClipOf(other)), other == row);
    }
  }

  // A plain press on the body seeks and selects the track; with a modifier the body lets the press
  // go on to the timeline below (for a marquee or a region).
  void aPressOnTheBodySeeksOrPassesOn_data() {
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Whether the body itself keeps the press, as its `pressed` property shows.
    QTest::addColumn<bool>("taken");
    QTest::newRow("plain") << Qt::KeyboardModifiers() << true;
    QTest::newRow("control") << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("alt") << Qt::KeyboardModifiers(Qt::AltModifier) << false;
  }
  void aPressOnTheBodySeeksOrPassesOn() {
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, taken);
    Timeline timeline;
    QVERIFY(timeline.ready);
    const std::uint64_t clip = timeline.ClipOf(2);
    QQuickItem* body = timeline.Part(clip, "clipBody");
    QVERIFY(body != nullptr);
    // 0.5 s into the clip that starts at 2 s.
    const QPoint point = scene_point(body, {50, 40});

    QTest::mousePress(timeline.main.window, Qt::LeftButton, modifiers, point);
    // Read while the button is still down, since the property tells of a press in progress.
    QCOMPARE(body->property("pressed").toBool(), taken);
    QTest::mouseRelease(timeline.main.window, Qt::LeftButton, modifiers, point);

    // The track is selected in all four cases, even when the body passes the press on.
    QVERIFY(kelto_track_is_selected(&timeline.model(), timeline.TrackId(2)));
    if (taken) {
      // The click point is rounded to whole pixels, so the playhead may differ from 2.5 s by up to
      // 1.5 pixels, or 0.015 s.
      QVERIFY(std::abs(timeline.main.shell.project().GetPlayheadPositionInSeconds() - 2.5) <
              1.5 / pixels_per_second);
    }
  }

  // A press on a row outside its clips selects the track and goes on to the timeline, which
  // moves the playhead there.
  void aPressOnARowSelectsItsTrackAndGoesOn() {
    Timeline timeline;
    QVERIFY(timeline.ready);
    QQuickItem* row = timeline.Shown("track-1");
    QVERIFY(row != nullptr);
    // Makes sure that the selection found after the click was caused by it.
    QVERIFY(!kelto_track_is_selected(&timeline.model(), timeline.TrackId(1)));

    // Half a second after the end of the row's clip.
    QTest::mouseClick(timeline.main.window, Qt::LeftButton, {}, scene_point(row, {350, 75}));

    QTRY_VERIFY(kelto_track_is_selected(&timeline.model(), timeline.TrackId(1)));
    // The row's clip spans 1..3 s, and x = 350 on the row is 3.5 s, again within 1.5 pixels.
    QVERIFY(std::abs(timeline.main.shell.project().GetPlayheadPositionInSeconds() - 3.5) <
            1.5 / pixels_per_second);
  }

  void draggingOneOfSeveralSelectedClipsMovesThemAll() {
    Timeline timeline;
    QVERIFY(timeline.ready);
    const std::uint64_t first = timeline.ClipOf(0);
    const std::uint64_t second = timeline.ClipOf(1);
    timeline.main.shell.project().Apply(edit::SelectClips{0, 1, 0, -1, SelectionStyleClass::Mono});
    QVERIFY(kelto_clip_is_selected(&timeline.model(), first));
    QVERIFY(kelto_clip_is_selected(&timeline.model(), second));
    const QPoint from = timeline.Header(second);

    // Only the second clip's title strip is dragged; the first has to follow because it is
    // selected too.
    drag(timeline.main.window, from, from + QPoint(150, 150));

    // Both clips go 1.5 s later and one row down, the third row's clip stays.
    QTRY_COMPARE(timeline.ClipCount(0), 0);
    QCOMPARE(timeline.ClipCount(1), 1);
    // The third row now holds its own clip at 2..4 s and the moved one at 2.5..4.5 s; the overlap
    // removes neither.
    QCOMPARE(timeline.ClipCount(2), 2);
    QCOMPARE(timeline.RowOf(first), 1);
    QCOMPARE(timeline.TrackRegion(first).from_sec, 1.5);
    QCOMPARE(timeline.RowOf(second), 2);
    QCOMPARE(timeline.TrackRegion(second).from_sec, 2.5);
  }

  void splittingAtThePlayheadSplitsTheClipsUnderIt_data() {
    QTest::addColumn<bool>("only_selected");
    QTest::addColumn<QList<int>>("counts");
    // The playhead at 1.5 s lies in the clips of the first two rows.
    QTest::newRow("all") << false << QList<int>{2, 2, 1};
    // Only row 1's clip is selected, so row 0 stays whole although the playhead crosses its clip
    // as well.
    QTest::newRow("selected only") << true << QList<int>{1, 2, 1};
  }
  void splittingAtThePlayheadSplitsTheClipsUnderIt() {
    QFETCH(bool, only_selected);
    QFETCH(QList<int>, counts);
    Timeline timeline;
    QVERIFY(timeline.ready);
    // Selected in both cases, so the "all" row also shows that the cut then ignores the selection.
    kelto_controller_select_clip(&timeline.model(), timeline.ClipOf(1));
    timeline.main.shell.project().SetPlayheadPositionInSeconds(1.5);

    // At 1.5 s the playhead is inside 0..2 s and 1..3 s but ahead of the third clip, which starts
    // at 2 s, so that one is never split.
    timeline.main.shell.project().selectedClipsCutAtPlayhead(only_selected);

    for (int row = 0; row < 3; ++row) {
      QTRY_COMPARE(timeline.ClipCount(row), counts[row]);
    }
  }

  void aMarqueePreviewsItsSelection_data() {
    // -1 means that no clip is selected beforehand.
    QTest::addColumn<int>("selected_row");
    QTest::addColumn<int>("last_row");
    QTest::addColumn<int>("style");
    QTest::addColumn<QList<bool>>("highlighted");
    // A marquee from 0.5 s to 1.5 s over the first rows touches the clips of rows 0 and 1.
    QTest::newRow("mono") << -1 << 1 << int(SelectionStyleClass::Mono)
                          << QList<bool>{true, true, false};
    // This marquee covers row 0 only; row 2 stays highlighted because it was selected already.
    QTest::newRow("union with a selected clip outside")
        << 2 << 0 << int(SelectionStyleClass::Union) << QList<bool>{true, false, true};
    // The marquee covers rows 0 and 1 and flips both: the selected clip loses its highlight, the
    // other gains one.
    QTest::newRow("toggle of a selected clip")
        << 0 << 1 << int(SelectionStyleClass::Toggle) << QList<bool>{false, true, false};
    // With the Empty style the marquee no longer counts, and the highlight shows the actual
    // selection again, here row 0 alone.
    QTest::newRow("gesture over") << 0 << 1 << int(SelectionStyleClass::Empty)
                                  << QList<bool>{true, false, false};
  }
  void aMarqueePreviewsItsSelection() {
    QFETCH(int, selected_row);
    QFETCH(int, last_row);
    QFETCH(int, style);
    QFETCH(QList<bool>, highlighted);
    Timeline timeline;
    QVERIFY(timeline.ready);
    if (selected_row >= 0) {
      timeline.main.shell.project().Apply(edit::SelectClip{timeline.ClipOf(selected_row)});
    }

    // The signal is emitted directly, without a mouse gesture, so this tests only how the clip
    // items respond to a preview.
    emit timeline.main.shell.project().GetSelection()->marqueePreview(0, last_row, 0.5, 1.5, style);

    for (int row = 0; row < 3; ++row) {
      QQuickItem* item = timeline.Item(timeline.ClipOf(row));
      QVERIFY(item != nullptr);
      QCOMPARE(item->property("highlighted").toBool(), highlighted[row]);
    }
  }
};

}  // namespace vorrand::vexal::testing

// The macro stands outside the namespace and therefore takes full names. The moc include after it
// is needed because the Q_OBJECT class is declared in a source file.
HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::ClipInteractionsTest,
                        vorrand::vexal::testing::Display::Xvfb)
#include "ClipInteractionsTest.moc"
