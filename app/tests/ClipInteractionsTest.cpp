// Moving, trimming, fading, splitting and selecting clips with the mouse on the real main window
// over three tracks of 2 s tones (at 0, 1 and 2 s), shown at 100 pixels per second.

#include <QQuickWindow>
#include <QtTest>

#include <cmath>
#include <string>

#include "MainWindowHarness.h"
#include "TestMain.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

namespace {

// Pixel offsets in the tests turn into seconds by this scale: a drag of (50, -150) means half a
// second later and one row up. Tolerances written as 1.5 / pixels_per_second come to 0.015 s, a
// pixel and a half, since the pointer can only land on whole pixels.
constexpr double pixels_per_second = 100;

// Presses at `from`, moves to `to` in small steps and releases there.
void drag(QQuickWindow* window, QPoint from, QPoint to) {
  QTest::mouseMove(window, from);
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  constexpr int steps = 10;
  // The last step lands exactly on `to`, so the release happens where the pointer already is. For
  // an offset of 50 pixels the moves go to 5, 10 and so on up to 50. With a zero offset every move
  // repeats the press position, which makes the call a plain click.
  for (int step = 1; step <= steps; ++step) {
    QTest::mouseMove(window, from + (to - from) * step / steps);
  }
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
}

// The item named `name` in the visual tree below `root` (delegates and open popups have no
// object parent to find them by); only visible ones unless `hidden_too`.
QQuickItem* item_below(QQuickItem* root, const QString& name, bool hidden_too = false) {
  // Searches depth first and returns the first match in child order; `root` itself is not tested.
  // A hidden child is skipped with its whole subtree, so a match inside a hidden branch can't win
  // over a visible one further on.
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

// Counts `root` itself and hidden items too, unlike item_below. Hovered prints the number when it
// gives up: more than one means that an old and a new item of the same clip exist side by side.
int item_count(QQuickItem* root, const QString& name) {
  int count = root->objectName() == name ? 1 : 0;
  for (QQuickItem* child : root->childItems()) {
    count += item_count(child, name);
  }
  return count;
}

// The mouse functions of QTest take whole pixels in window coordinates, so the scene position is
// rounded to the nearest one.
QPoint scene_point(const QQuickItem* item, QPointF local) {
  return item->mapToScene(local).toPoint();
}

QPoint centre_of(const QQuickItem* item) {
  return scene_point(item, {item->width() / 2, item->height() / 2});
}

// The fixture of each test: a real main window with three rows, one clip on each, laid out and
// scaled so that pixel positions can be worked out beforehand. Tests turn a row into ids (TrackId,
// ClipOf), ids into items (Item, Part, Hovered) or window points (Header, Body), send the mouse
// there and then read the result back from the model. A row number is an index from 0 to 2, while
// ids stay with their track or clip.
struct Timeline {
  explicit Timeline(bool fresh_history = false) {
    // A failed QVERIFY here only returns from the constructor, and the test function goes on with
    // a half-prepared object. That is why each test checks `ready` right after creating its
    // Timeline; a new test has to do the same.
    QVERIFY(main.activate());
    QVERIFY(main.AddThreeTracksOfAudio(folder));
    if (fresh_history) {
      // A project opened from its file has no undo history.
      const QUrl file = url_of(folder / "clips.halvory");
      // Saving and loading again swaps the history of the setup for an empty one. Tests about undo
      // ask for this, so that a later undo step can only come from their own gesture.
      QVERIFY(main.shell.project().saveProjectTo(file, true));
      QCOMPARE(main.shell.project().loadProjectFrom(file), ProjectFileIOStateClass::Success);
      QVERIFY(!kelto_controller_can_undo(&model()));
    }
    // Set after the optional reload, so that the scale holds whatever loading does to the
    // viewport, and before the rows are waited for.
    main.shell.project().GetViewport()->SetPixelsPerSecond(pixels_per_second);
    // The rows the reload replaced go now, so that only the shown ones are found, and the new
    // ones are laid out before any pointer aims at them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Rows are expected 150 pixels high without gaps, at y 0, 150 and 300. The vertical drag
    // offsets of 150 for one row, and the 75 for the middle of a row, depend on this height.
    for (int row = 0; row < 3; ++row) {
      QQuickItem* track = Shown(QString("track-%1").arg(row));
      QVERIFY(track != nullptr);
      QTRY_COMPARE(track->y(), row * 150.0);
    }
    // Reached only when every check above has passed.
    ready = true;
  }

  KeltoController& model() { return main.shell.model(); }
  std::uint64_t TrackId(int row) {
    return static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model(), row));
  }
  // The first clip of a track row.
  std::uint64_t ClipOf(int row) {
    // Looks the id up anew on each call, so the answer can change after a move, a paste or a
    // split. Tests that follow one clip through a gesture keep the id in a constant before they
    // start.
    return static_cast<std::uint64_t>(
        kelto_controller_get_clip_id_at_index(&model(), TrackId(row), 0));
  }
  int ClipCount(int row) {
    return static_cast<int>(kelto_controller_get_number_of_clips(&model(), TrackId(row)));
  }
  // The row whose track holds `clip`; -1 when none does.
  int RowOf(std::uint64_t clip) {
    // Goes through the clips of all three rows rather than the first of each, because a clip
    // dragged to another row shares it with the one already there. It finds the clip by id, so it
    // relies on a move keeping the id.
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
  KeltoAudioRegion TrackRegion(std::uint64_t clip) {
    return kelto_clip_get_track_region(&model(), clip);
  }
  // The visible item named `name` once it is shown; null when it does not come.
  QQuickItem* Shown(const QString& name) {
    QQuickItem* item = nullptr;
    // Searches again while events are processed, until the item is there or the default wait of
    // qWaitFor runs out. `item` is set by each try, so after a timeout it holds the null of the
    // last search. The warning names the item, which a caller's failed null check would not.
    if (!QTest::qWaitFor(
            [&] { return (item = item_below(main.window->contentItem(), name)) != nullptr; })) {
      qWarning() << "not shown:" << name;
    }
    return item;
  }
  QQuickItem* Item(std::uint64_t clip) { return Shown(QString("clip-%1").arg(clip)); }
  // A part of a clip's item, shown or not.
  QQuickItem* Part(std::uint64_t clip, const char* name) {
    // The clip's own item must be visible and is waited for, but the part is searched for once and
    // may be hidden. Null therefore means either that the clip did not come or that it has no such
    // part.
    QQuickItem* item = Item(clip);
    return item != nullptr ? item_below(item, name, true) : nullptr;
  }
  // A fade handle of the clip, shown by hovering the body (again, should the row be rebuilt
  // under the pointer).
  QQuickItem* Hovered(std::uint64_t clip, const char* name) {
    QQuickItem* part = nullptr;
    int nudge = 0;
    if (!QTest::qWaitFor([&] {
          // The position alternates between two neighbouring pixels, so that each try is a real
          // movement; repeating the same point might not tell a newly built item that the pointer
          // is over it. The part is looked up again each time as well, because a pointer from an
          // earlier try may belong to a row that has been replaced.
          QTest::mouseMove(main.window, Body(clip) + QPoint(nudge++ % 2, 0));
          part = Part(clip, name);
          return part != nullptr && part->isVisible();
        })) {
      qWarning() << "not shown:" << name << "of" << clip << "among"
                 << item_count(main.window->contentItem(), QString("clip-%1").arg(clip));
      // Null rather than `part`, which may still hold a handle that exists but is hidden and can't
      // be pressed.
      return nullptr;
    }
    return part;
  }
  QPoint Header(std::uint64_t clip) {
    QQuickItem* item = Item(clip);
    // Ten pixels below the clip's top edge and halfway along it. A 2 s clip is 200 pixels wide, so
    // the point is 100 pixels from either end and clear of the edges used for trimming. Without an
    // item the point is (0, 0).
    return item != nullptr ? scene_point(item, {item->width() / 2, 10}) : QPoint();
  }
  QPoint Body(std::uint64_t clip) {
    QQuickItem* item = Item(clip);
    // Far enough down to be below the title strip that Header aims at. Used for hovering and for
    // opening the clip's menu.
    return item != nullptr ? scene_point(item, {item->width() / 2, 80}) : QPoint();
  }

  // Declared before `main` and so destroyed after it: the folder object with the audio files
  // outlives the window that has them open in its project.
  const TemporaryFolder folder{"clip-interactions"};
  MainWindowHarness main;
  bool ready = false;
};

}  // namespace

// Each test function, and each row of its table, builds its own Timeline, so nothing carries over
// from one case to the next and they can run alone or in any order. The usual course is to take
// ids and points, send the gesture, wait with a QTRY macro until the model shows the result, and
// then compare the remaining values at once.
class ClipInteractionsTest : public QObject {
  Q_OBJECT

 private slots:
  // The clip items never read an item view model that a reset destroyed.
  void init() { QTest::failOnWarning(QRegularExpression("TypeError")); }

  // Row n starts at n seconds. Moving row 0 by (100, 150) gives row 1 at 0 + 1.0 s. The last two
  // cases are limited: from row 2 there is no row further down, so only the time changes, 2 - 1.0
  // s; and 1 - 3.0 s would be negative, so the clip stops at 0.
  void draggingTheHeaderMovesTheClip_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("new_row");
    QTest::addColumn<double>("new_start");
    QTest::newRow("to the next track and later") << 0 << QPoint(100, 150) << 1 << 1.0;
    QTest::newRow("to the track above") << 1 << QPoint(50, -150) << 0 << 1.5;
    QTest::newRow("past the last track, still in time") << 2 << QPoint(-100, 150) << 2 << 1.0;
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
    // A move keeps the length, also when it was stopped at the start of the timeline: there the
    // clip lies at 0..2 s and is not cut short.
    QCOMPARE(timeline.TrackRegion(clip).to_sec, new_start + 2);
    // The preview is gone: the clip is drawn where the model has it.
    QQuickItem* item = timeline.Item(clip);
    QVERIFY(item != nullptr);
    QCOMPARE(item->x(), new_start * pixels_per_second);
    QCOMPARE(item->property("moveTrackOffset").toInt(), 0);
  }

  // `first_edge` names an optional first drag that shortens the clip, so that the second has
  // something to give back. After trimming the start to 1.5 s, -150 pixels ask for 0 s, but the
  // source has nothing before 1.0 s. Dragging an edge across the other stops 0.5 ms short of it:
  // 400 pixels ask for 5 s and give 2.9995 s.
  void trimmingStopsAtTheSource_data() {
    QTest::addColumn<QString>("first_edge");
    QTest::addColumn<int>("first_pixels");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    // The clip of the second row: 1..3 s, the whole 2-s file.
    QTest::newRow("start inwards") << "" << 0 << "trimStart" << 50 << 1.5 << 3.0;
    QTest::newRow("start past the source start")
        << "trimStart" << 50 << "trimStart" << -150 << 1.0 << 3.0;
    QTest::newRow("start past the end") << "" << 0 << "trimStart" << 400 << 2.9995 << 3.0;
    QTest::newRow("end inwards") << "" << 0 << "trimEnd" << -50 << 1.0 << 2.5;
    QTest::newRow("end past the source duration")
        << "trimEnd" << -50 << "trimEnd" << 150 << 1.0 << 3.0;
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
    // The handle's position is read anew for each drag, because the first trim moves the edge. The
    // wait at the end keeps the second drag from starting before the first has reached the model.
    // It needs a change in one of the edges, so a table row whose drag changes nothing can't be
    // added here.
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
    const KeltoAudioRegion source = kelto_clip_get_source_region(&timeline.model(), clip);
    // The part of the file that is played must stay within its 2 s, and be as long as the clip on
    // the timeline, or trimming would have shifted or stretched the sound. For "start inwards"
    // both lengths are 1.5 s.
    QVERIFY(source.from_sec >= 0 && source.to_sec <= 2.0);
    QVERIFY(std::abs((source.to_sec - source.from_sec) - (end - start)) < 1e-9);
  }

  // New clips have fades of 0.003 s. Dragging 50 pixels towards the clip's middle adds 0.5 s,
  // hence 0.503; for the fade-out that direction is to the left. Fifty pixels outwards would give
  // -0.497 s, which is held at 0. The other fade has to keep its 0.003 s in each case.
  void draggingAFadeHandleSetsTheFade_data() {
    QTest::addColumn<QString>("handle");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<double>("fade_in");
    QTest::addColumn<double>("fade_out");
    QTest::newRow("fade in longer") << "fadeInHandle" << 50 << 0.503 << 0.003;
    QTest::newRow("fade in never below zero") << "fadeInHandle" << -50 << 0.0 << 0.003;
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
    QQuickItem* square = timeline.Part(clip, handle.toUtf8().constData());
    QVERIFY(square != nullptr);
    // Part also finds hidden items, so this shows that the handle exists but is not displayed
    // until the pointer comes over the body. It has to be checked before Hovered moves the pointer
    // there.
    QVERIFY(!square->isVisible());
    // The handles show while the pointer is over the body.
    square = timeline.Hovered(clip, handle.toUtf8().constData());
    QVERIFY(square != nullptr);

    const QPoint from = centre_of(square);
    // Only the horizontal offset matters for a fade, so the drag stays on the handle's height.
    drag(timeline.main.window, from, from + QPoint(pixels, 0));

    QTRY_VERIFY(std::abs(kelto_clip_get_fade_in_duration(&timeline.model(), clip) - fade_in) <
                1e-9);
    QVERIFY(std::abs(kelto_clip_get_fade_out_duration(&timeline.model(), clip) - fade_out) < 1e-9);
  }

  // Clicks change nothing and leave no undo step; a drag leaves exactly one, which undo takes
  // back.
  void onlyARealChangeIsAnUndoStep_data() {
    // An empty `part` stands for the header. `pixels` is the net distance, and 0 selects the
    // checks for an unchanged project, which also cover the row that drags away and back.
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
    Timeline timeline(true);
    QVERIFY(timeline.ready);
    const std::uint64_t clip = timeline.ClipOf(1);
    const KeltoAudioRegion region = timeline.TrackRegion(clip);
    const double fade_in = kelto_clip_get_fade_in_duration(&timeline.model(), clip);
    QPoint from = timeline.Header(clip);
    if (!part.isEmpty()) {
      // Fade handles must first be brought up by hovering, while the trim edges can be pressed
      // without it.
      QQuickItem* item = part.startsWith("fade") ? timeline.Hovered(clip, part.toUtf8().constData())
                                                 : timeline.Part(clip, part.toUtf8().constData());
      QVERIFY(item != nullptr);
      from = centre_of(item);
    }
    // The gesture is chosen by the name of the table row, not by a column: a row whose name lacks
    // "back" is sent through drag instead.
    const bool drag_back = QString(QTest::currentDataTag()).contains("back");

    if (drag_back) {
      // Goes 30 pixels away and returns before the release. The clip ends where it began, so a
      // step recorded for the movement in between would show up as something to undo.
      QTest::mousePress(timeline.main.window, Qt::LeftButton, {}, from);
      QTest::mouseMove(timeline.main.window, from + QPoint(30, 0));
      QTest::mouseMove(timeline.main.window, from);
      QTest::mouseRelease(timeline.main.window, Qt::LeftButton, {}, from);
    } else {
      drag(timeline.main.window, from, from + QPoint(pixels, 0));
    }

    ProjectViewModel& project = timeline.main.shell.project();
    if (pixels == 0) {
      // Asks both the model and the property the interface reads, since the two could disagree.
      QVERIFY(!kelto_controller_can_undo(&timeline.model()));
      QVERIFY(!project.property("canUndo").toBool());
      // Pressing the title strip or an edge selects the clip; selecting is no edit.
      QCOMPARE(kelto_clip_is_selected(&timeline.model(), clip), !part.startsWith("fade"));
      return;
    }
    QTRY_VERIFY(project.property("canUndo").toBool());
    // One undo has to empty the history. That proves that the ten moves of the drag were joined
    // into a single step, and the comparisons below that this step held the whole change.
    project.undo();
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
    // The caller owns the vector and releases it once the selection call is done. The clips of
    // rows 0 and 1 are selected before the click, so the table covers a click inside that
    // selection and one outside it.
    KeltoU64Vector* tracks = kelto_controller_u64_vector_create();
    kelto_controller_u64_vector_add(tracks, timeline.TrackId(0));
    kelto_controller_u64_vector_add(tracks, timeline.TrackId(1));
    kelto_controller_select_clips(&timeline.model(), tracks, SelectionStyleClass::Mono, 0, -1);
    kelto_controller_u64_vector_release(tracks);

    QTest::mouseClick(timeline.main.window, Qt::LeftButton, {},
                      timeline.Header(timeline.ClipOf(row)));

    for (int other = 0; other < 3; ++other) {
      // Looks at all three clips, because the click has to deselect the others as well as select
      // its own.
      QTRY_COMPARE(kelto_clip_is_selected(&timeline.model(), timeline.ClipOf(other)), other == row);
    }
  }

  // A plain press on the body seeks and selects the track; with a modifier the body lets the press
  // go on to the timeline below (for a marquee or a region).
  void aPressOnTheBodySeeksOrPassesOn_data() {
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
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
    // Read between press and release, since `pressed` tells only while the button is down whether
    // the body took the press or let it through.
    QCOMPARE(body->property("pressed").toBool(), taken);
    QTest::mouseRelease(timeline.main.window, Qt::LeftButton, modifiers, point);

    // Holds for all four cases: the track is selected even when the body hands the press on.
    QVERIFY(kelto_track_is_selected(&timeline.model(), timeline.TrackId(2)));
    if (taken) {
      // Fifty pixels into the clip are 0.5 s, and the clip starts at 2 s, hence 2.5. With a
      // modifier the playhead is left out, because what follows is up to the timeline below.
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
    // Makes sure that the selection seen after the click was not there before it.
    QVERIFY(!kelto_track_is_selected(&timeline.model(), timeline.TrackId(1)));

    // Half a second after the end of the row's clip.
    QTest::mouseClick(timeline.main.window, Qt::LeftButton, {}, scene_point(row, {350, 75}));

    QTRY_VERIFY(kelto_track_is_selected(&timeline.model(), timeline.TrackId(1)));
    // The click was at x 350, which is 3.5 s on this scale; the row's clip ends at 3 s.
    QVERIFY(std::abs(timeline.main.shell.project().GetPlayheadPositionInSeconds() - 3.5) <
            1.5 / pixels_per_second);
  }

  // Removing the gap pulls the clip from 2 s to 0 and leaves it unselected; selecting leaves it at
  // 2 s. The two expectations together tell which of the items was carried out.
  void theTrackMenuActsOnItsRow_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("selected");
    // Right-clicked at 1 s on the third row, whose clip lies at 2..4 s.
    QTest::newRow("remove gap") << "removeGapItem" << 0.0 << false;
    QTest::newRow("select clips on track") << "selectTrackClipsItem" << 2.0 << true;
  }
  void theTrackMenuActsOnItsRow() {
    QFETCH(QString, item);
    QFETCH(double, start);
    QFETCH(bool, selected);
    Timeline timeline;
    QVERIFY(timeline.ready);
    QQuickItem* row = timeline.Shown("track-2");
    QVERIFY(row != nullptr);
    const std::uint64_t clip = timeline.ClipOf(2);

    QTest::mouseClick(timeline.main.window, Qt::RightButton, {}, scene_point(row, {100, 75}));
    // The items of a menu count as shown only once it has opened, so this also waits for the menu.
    QQuickItem* menu_item = timeline.Shown(item);
    QVERIFY(menu_item != nullptr);
    QTest::mouseClick(timeline.main.window, Qt::LeftButton, {}, centre_of(menu_item));

    QTRY_COMPARE(kelto_clip_is_selected(&timeline.model(), clip), selected);
    QTRY_COMPARE(timeline.TrackRegion(clip).from_sec, start);
    QVERIFY(kelto_track_is_selected(&timeline.model(), timeline.TrackId(2)));
  }

  // The second row's clip lies at 1..3 s. A playhead at 3.0 would leave an empty right half, so
  // the end does not count as inside and the item is disabled.
  void theClipMenuSplitsAtThePlayhead_data() {
    QTest::addColumn<double>("playhead");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("inside the clip") << 1.5 << true;
    QTest::newRow("at its end") << 3.0 << false;
  }
  void theClipMenuSplitsAtThePlayhead() {
    QFETCH(double, playhead);
    QFETCH(bool, enabled);
    Timeline timeline;
    QVERIFY(timeline.ready);
    const std::uint64_t clip = timeline.ClipOf(1);
    timeline.main.shell.project().SetPlayheadPositionInSeconds(playhead);

    const QPoint body = timeline.Body(clip);
    QTest::mouseClick(timeline.main.window, Qt::RightButton, {}, body);
    QQuickItem* split = timeline.Shown("splitClipItem");
    QVERIFY(split != nullptr);
    // The right click selects the clip as well as opening the menu.
    QVERIFY(kelto_clip_is_selected(&timeline.model(), clip));
    QCOMPARE(split->isEnabled(), enabled);
    // Clicked in both cases: a disabled item must leave the single clip with its end at 3.0 s,
    // while an enabled one makes two, the first of which ends at the playhead.
    QTest::mouseClick(timeline.main.window, Qt::LeftButton, {}, centre_of(split));

    QTRY_COMPARE(timeline.ClipCount(1), enabled ? 2 : 1);
    QCOMPARE(timeline.TrackRegion(timeline.ClipOf(1)).to_sec, enabled ? playhead : 3.0);
  }

  void theClipMenusItemsReachTheModel_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("clips");
    QTest::addColumn<bool>("can_paste");
    QTest::addColumn<QList<bool>>("selected");
    QTest::addColumn<QList<double>>("fades");
    // The second row's clip split at 2 s; the menu is opened on its later half, whose fades are
    // 0.2 s each. `selected` is the earlier half's selection, then the later half's.
    // A reset fade is the default 3 ms one.
    QTest::newRow("reset fade in")
        << "resetFadeInItem" << 2 << false << QList<bool>{false, true} << QList<double>{0.003, 0.2};
    QTest::newRow("reset fade out") << "resetFadeOutItem" << 2 << false << QList<bool>{false, true}
                                    << QList<double>{0.2, 0.003};
    QTest::newRow("copy") << "copyClipsItem" << 2 << true << QList<bool>{false, true}
                          << QList<double>{0.2, 0.2};
    // Cutting and deleting remove the later half, so one clip remains and there is no fade left to
    // compare; the empty list says so. Of the items here only copy and cut leave something to
    // paste.
    QTest::newRow("cut") << "cutClipsItem" << 1 << true << QList<bool>{false} << QList<double>{};
    QTest::newRow("delete") << "deleteClipsItem" << 1 << false << QList<bool>{false}
                            << QList<double>{};
    QTest::newRow("select all on the track") << "selectClipsOnTrackItem" << 2 << false
                                             << QList<bool>{true, true} << QList<double>{0.2, 0.2};
    QTest::newRow("select all from this clip")
        << "selectFromThisClipItem" << 2 << false << QList<bool>{false, true}
        << QList<double>{0.2, 0.2};
  }
  void theClipMenusItemsReachTheModel() {
    QFETCH(QString, item);
    QFETCH(int, clips);
    QFETCH(bool, can_paste);
    QFETCH(QList<bool>, selected);
    QFETCH(QList<double>, fades);
    Timeline timeline;
    QVERIFY(timeline.ready);
    ProjectViewModel& project = timeline.main.shell.project();
    // Only selected clips are split by the call with `true`, so the clip is selected first. The
    // split at 2.0 s turns 1..3 s into 1..2 s and 2..3 s.
    kelto_controller_select_clip(&timeline.model(), timeline.ClipOf(1));
    project.SetPlayheadPositionInSeconds(2.0);
    project.selectedClipsCutAtPlayhead(true);
    QTRY_COMPARE(timeline.ClipCount(1), 2);
    const auto clip_at = [&](int index) {
      return static_cast<std::uint64_t>(
          kelto_controller_get_clip_id_at_index(&timeline.model(), timeline.TrackId(1), index));
    };
    // The id is kept because the index may no longer lead to this half after the menu's action.
    const std::uint64_t later = clip_at(1);
    QCOMPARE(timeline.TrackRegion(later).from_sec, 2.0);
    // Fades of 0.2 s differ from the default 0.003 s, so a reset can be seen, and so can a reset
    // of the wrong end.
    kelto_controller_update_clip_fade_in(&timeline.model(), later, 0.2);
    kelto_controller_update_clip_fade_out(&timeline.model(), later, 0.2);

    QTest::mouseClick(timeline.main.window, Qt::RightButton, {}, timeline.Body(later));
    QQuickItem* menu_item = timeline.Shown(item);
    QVERIFY(menu_item != nullptr);
    QTest::mouseClick(timeline.main.window, Qt::LeftButton, {}, centre_of(menu_item));

    QTRY_COMPARE(timeline.ClipCount(1), clips);
    QCOMPARE(kelto_controller_can_paste(&timeline.model()), can_paste);
    // `selected` needs one entry for each clip that is left, in the order of the clips on the
    // track.
    for (int index = 0; index < clips; ++index) {
      QCOMPARE(kelto_clip_is_selected(&timeline.model(), clip_at(index)), selected[index]);
    }
    // Skipped when the clip is gone, as its id then names nothing to ask about.
    if (!fades.isEmpty()) {
      QCOMPARE(kelto_clip_get_fade_in_duration(&timeline.model(), later), fades[0]);
      QCOMPARE(kelto_clip_get_fade_out_duration(&timeline.model(), later), fades[1]);
    }
  }

  // The copy of the clip at 2 s starts at the playhead, 5 s, and becomes the selection instead of
  // the original. Selecting from the playhead takes the clip when it starts later than that, 2
  // after 1.0, but not when the playhead is beyond it at 4.5.
  void theTrackMenuPastesAndSelectsFromThePlayhead_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<double>("playhead");
    QTest::addColumn<QList<double>>("starts");
    QTest::addColumn<QList<bool>>("selected");
    // The third row's clip lies at 2..4 s and is copied beforehand; pastes keep the clips' tracks.
    QTest::newRow("paste at the playhead")
        << "pasteClipsItem" << 5.0 << QList<double>{2, 5} << QList<bool>{false, true};
    QTest::newRow("select from a playhead before the clip")
        << "selectClipsFromPlayheadItem" << 1.0 << QList<double>{2} << QList<bool>{true};
    QTest::newRow("select from a playhead after the clip")
        << "selectClipsFromPlayheadItem" << 4.5 << QList<double>{2} << QList<bool>{false};
  }
  void theTrackMenuPastesAndSelectsFromThePlayhead() {
    QFETCH(QString, item);
    QFETCH(double, playhead);
    QFETCH(QList<double>, starts);
    QFETCH(QList<bool>, selected);
    Timeline timeline;
    QVERIFY(timeline.ready);
    ProjectViewModel& project = timeline.main.shell.project();
    // Copying works on the selection, so the clip is selected first. It is deselected again
    // afterwards, so that what is selected at the end comes from the menu alone.
    kelto_controller_select_clip(&timeline.model(), timeline.ClipOf(2));
    project.copySelectedClips();
    kelto_controller_deselect_all_clips(&timeline.model());
    project.SetPlayheadPositionInSeconds(playhead);
    QQuickItem* row = timeline.Shown("track-2");
    QVERIFY(row != nullptr);

    // At 0.5 s the row is empty, which brings up the track's menu and not the clip's.
    QTest::mouseClick(timeline.main.window, Qt::RightButton, {}, scene_point(row, {50, 75}));
    QQuickItem* menu_item = timeline.Shown(item);
    QVERIFY(menu_item != nullptr);
    QTest::mouseClick(timeline.main.window, Qt::LeftButton, {}, centre_of(menu_item));

    QTRY_COMPARE(timeline.ClipCount(2), static_cast<int>(starts.size()));
    for (int index = 0; index < starts.size(); ++index) {
      const auto clip = static_cast<std::uint64_t>(
          kelto_controller_get_clip_id_at_index(&timeline.model(), timeline.TrackId(2), index));
      QCOMPARE(timeline.TrackRegion(clip).from_sec, starts[index]);
      QCOMPARE(kelto_clip_is_selected(&timeline.model(), clip), selected[index]);
    }
  }

  void draggingOneOfSeveralSelectedClipsMovesThemAll() {
    Timeline timeline;
    QVERIFY(timeline.ready);
    const std::uint64_t first = timeline.ClipOf(0);
    const std::uint64_t second = timeline.ClipOf(1);
    timeline.main.shell.project().Apply(edit::SelectClips{0, 1, 0, -1, SelectionStyleClass::Mono});
    QVERIFY(kelto_clip_is_selected(&timeline.model(), first));
    QVERIFY(kelto_clip_is_selected(&timeline.model(), second));
    // The pointer takes hold of the second clip only, and the first has to follow by the same
    // offset. Pressing the header of a selected clip therefore must not narrow the selection yet;
    // a click without movement does, as aHeaderClickSelectsTheClipAlone checks.
    const QPoint from = timeline.Header(second);

    drag(timeline.main.window, from, from + QPoint(150, 150));

    // Both clips go 1.5 s later and one row down, the third row's clip stays.
    QTRY_COMPARE(timeline.ClipCount(0), 0);
    QCOMPARE(timeline.ClipCount(1), 1);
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
    QTest::newRow("selected only") << true << QList<int>{1, 2, 1};
  }
  void splittingAtThePlayheadSplitsTheClipsUnderIt() {
    QFETCH(bool, only_selected);
    QFETCH(QList<int>, counts);
    Timeline timeline;
    QVERIFY(timeline.ready);
    // Row 1's clip is selected in both cases, so the "all" case also shows that the selection is
    // ignored when `only_selected` is false. The third clip starts at 2 s, after the playhead, and
    // stays whole each time.
    kelto_controller_select_clip(&timeline.model(), timeline.ClipOf(1));
    timeline.main.shell.project().SetPlayheadPositionInSeconds(1.5);

    timeline.main.shell.project().selectedClipsCutAtPlayhead(only_selected);

    for (int row = 0; row < 3; ++row) {
      QTRY_COMPARE(timeline.ClipCount(row), counts[row]);
    }
  }

  // The marquee covers rows 0 to `last_row`; a `selected_row` of -1 means that nothing is selected
  // beforehand. Union keeps row 2 lit and adds row 0. Toggle turns the selected row 0 off and row
  // 1 on. The Empty style ends the preview, and only the real selection is lit.
  void aMarqueePreviewsItsSelection_data() {
    QTest::addColumn<int>("selected_row");
    QTest::addColumn<int>("last_row");
    QTest::addColumn<int>("style");
    QTest::addColumn<QList<bool>>("highlighted");
    // A marquee from 0.5 s to 1.5 s over the first rows touches the clips of rows 0 and 1.
    QTest::newRow("mono") << -1 << 1 << int(SelectionStyleClass::Mono)
                          << QList<bool>{true, true, false};
    QTest::newRow("union with a selected clip outside")
        << 2 << 0 << int(SelectionStyleClass::Union) << QList<bool>{true, false, true};
    QTest::newRow("toggle of a selected clip")
        << 0 << 1 << int(SelectionStyleClass::Toggle) << QList<bool>{false, true, false};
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

    // The signal is sent directly instead of drawing a marquee with the mouse, so this covers how
    // clips react to it and not the gesture. The highlight must follow at once, as it is compared
    // without waiting. The style passes through the table as an int and is cast back here.
    emit timeline.main.shell.project().marqueeChanged(
        0, last_row, 0.5, 1.5, static_cast<SelectionStyleClass::Value>(style));

    for (int row = 0; row < 3; ++row) {
      QQuickItem* item = timeline.Item(timeline.ClipOf(row));
      QVERIFY(item != nullptr);
      QCOMPARE(item->property("highlighted").toBool(), highlighted[row]);
    }
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::ClipInteractionsTest,
                        vorrand::vexal::testing::Display::Xvfb)
#include "ClipInteractionsTest.moc"
