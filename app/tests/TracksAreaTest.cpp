// The tracks area of the real main window on a virtual X display, over three tracks of audio:
// zooming, scrolling and following the playhead, marquees and regions, audio drops, chapters,
// the mini-map and the master waveform, driven by real mouse, wheel, key and drag events.

#include <QMimeData>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "MainWindowHarness.h"
#include "TestMain.h"
#include "viewmodels/TrackListViewModel.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

namespace {

using Region = std::pair<double, double>;

// The main window with three tracks of 2 s tones at 0, 1 and 2 s, nothing selected.
class Area {
 public:
  // Tests declare the folder before the Area, so the window is destroyed first and the folder
  // outlives it. A check that fails in here returns from the constructor alone. Pass false for
  // `with_audio` to keep the project as it is on opening: one track without clips.
  explicit Area(const TemporaryFolder& folder, bool with_audio = true) {
    QVERIFY(main.activate());
    if (with_audio) {
      QVERIFY(main.AddThreeTracksOfAudio(folder));
      // The count is read from the view's own list rather than the model, so waiting for it makes
      // sure that the rows are there before a test aims the mouse at them.
      QTRY_COMPARE(trackList()->property("numberOfTracks").toInt(), 3);
    }
    // The selection tests compare exact sets of rows, and Delete acts on what is selected, so a
    // selection left over from adding the clips would change their results.
    main.shell.project().deselectAllClips();
  }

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
    // Subtracting the scroll offset turns a content position into one relative to the view, which
    // mapToScene then places in the window. Scrolled to 400, content x 700 lies 300 pixels right
    // of the view's left edge. Nothing clamps the result, so a test can aim outside the view on
    // purpose, as with a negative x.
    return view()->mapToScene(QPointF(x - contentX(), y - contentY())).toPoint();
  }
  // The window point of time `seconds` at height `y` of the tracks view.
  QPoint atTime(double seconds, double y) { return at(seconds * pixelsPerSecond(), y); }
  // The window point of time `seconds` in the chapter lane.
  QPoint inLane(double seconds) {
    auto* bar = main.window->findChild<QQuickItem*>("timelineHeaderBar");
    // The position is worked out in the header bar, not in the scrolled content, so the scroll
    // offset is subtracted by hand. At 24 pixels per second, unscrolled, 5 s is x 120; the 20 is
    // the height within the bar.
    return bar->mapToScene(QPointF(seconds * pixelsPerSecond() - contentX(), 20)).toPoint();
  }

  // The viewport takes a difference in levels, so the present level is subtracted from the wanted
  // one. Calling this twice with the same level therefore changes nothing the second time.
  void zoomTo(double level) { viewport().zoomBy(level - zoomLevel(), 0.0); }
  // One level doubles the pixels per second, and level 0 is 0.25 of them, the furthest the view
  // zooms out. The default of 24 is level 6.58, and 200 is level 9.64. Tests that want a certain
  // scale pass `std::log2(scale) + 2` to `zoomTo`, the same formula.
  double zoomLevel() { return std::log2(pixelsPerSecond()) + 2; }
  void scrollTo(double x) { viewport().scrollTo(x); }

  void wheel(QPoint at, int angle, Qt::KeyboardModifiers modifiers) const {
    // The pixel delta stays empty, so the angle alone tells the distance. It is vertical even with
    // Shift held; turning it into sideways scrolling is left to the view. The event is delivered
    // before sendEvent returns.
    QWheelEvent event(at, main.window->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(main.window, &event);
  }
  // A touchpad's two-finger pinch at `at` that widens by `scale_step` (0.25: a quarter larger).
  void pinch(QPoint at, double scale_step) const {
    // The events hold a pointer to the device, and being static it outlives them and serves each
    // pinch of the run as the same touchpad.
    static const QPointingDevice touchpad("touchpad", 4242, QInputDevice::DeviceType::TouchPad,
                                          QPointingDevice::PointerType::Finger,
                                          QInputDevice::Capability::Position, 2, 3);
    const QPointF global = main.window->mapToGlobal(at);
    // The zoom step between the begin and the end carries the whole change of scale, so one pinch
    // zooms exactly once by `scale_step`.
    const std::pair<Qt::NativeGestureType, double> steps[] = {{Qt::BeginNativeGesture, 0},
                                                              {Qt::ZoomNativeGesture, scale_step},
                                                              {Qt::EndNativeGesture, 0}};
    for (const auto& [type, value] : steps) {
      // `at` is passed twice, as the local and as the scene position: the window itself receives
      // the event, so the two are the same.
      QNativeGestureEvent event(type, &touchpad, 2, at, at, global, value, QPointF());
      QCoreApplication::sendEvent(main.window, &event);
    }
  }
  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers) const {
    QTest::mousePress(main.window, Qt::LeftButton, modifiers, from);
    // Passing through the middle gives the drag two moves, so there is movement under way before
    // the end point is reached. When `from` equals `to`, the middle is that point too and the drag
    // amounts to a click. QTest's mouseMove takes no modifiers, so they go with the press and the
    // release.
    const QPoint middle = (from + to) / 2;
    QTest::mouseMove(main.window, middle);
    QTest::mouseMove(main.window, to);
    QTest::mouseRelease(main.window, Qt::LeftButton, modifiers, to);
  }

  // The track regions of the clips on track `row`, in time order.
  std::vector<Region> clips(int row) {
    KeltoController& model = main.shell.model();
    // Rows count from 0 from the top, while the clip functions want the track's id, so the row is
    // looked up first on each call. The row must exist.
    const auto track = static_cast<std::uint64_t>(
        kelto_controller_get_track_id_at_index(&model, static_cast<std::uint64_t>(row)));
    std::vector<Region> regions;
    for (std::uint64_t i = 0; i < kelto_controller_get_number_of_clips(&model, track); ++i) {
      const auto clip =
          static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&model, track, i));
      const KeltoAudioRegion region = kelto_clip_get_track_region(&model, clip);
      regions.emplace_back(region.from_sec, region.to_sec);
    }
    // Pairs sort by start and then by end, so the expected lists in the tests can be written in
    // time order without relying on the order in which the model keeps its clips, for instance
    // after a split.
    std::sort(regions.begin(), regions.end());
    return regions;
  }
  // The rows whose (first) clip is selected.
  std::set<int> selectedRows() {
    KeltoController& model = main.shell.model();
    std::set<int> rows;
    // Looks at the first three rows, which have to exist; a track added below them is not
    // reported.
    for (int row = 0; row < 3; ++row) {
      const auto track = static_cast<std::uint64_t>(
          kelto_controller_get_track_id_at_index(&model, static_cast<std::uint64_t>(row)));
      for (std::uint64_t i = 0; i < kelto_controller_get_number_of_clips(&model, track); ++i) {
        // One selected clip anywhere on the track is enough to report its row, and the set keeps
        // the row once however many of its clips are selected.
        if (kelto_clip_is_selected(&model,
                                   static_cast<std::uint64_t>(
                                       kelto_controller_get_clip_id_at_index(&model, track, i)))) {
          rows.insert(row);
        }
      }
    }
    return rows;
  }

  std::uint64_t chapterCount() {
    return kelto_controller_get_number_of_chapters(&main.shell.model());
  }
  std::uint64_t chapter(std::uint64_t index = 0) {
    return static_cast<std::uint64_t>(
        kelto_controller_get_chapter_id_at_index(&main.shell.model(), index));
  }
  // The id is looked up anew on each call, at index 0. The chapter tests work with a single
  // chapter, so index 0 is the one they made.
  double chapterStart() { return kelto_chapter_from_sec(&main.shell.model(), chapter()); }
  QString chapterTitle() {
    char* title = kelto_chapter_copy_title(&main.shell.model(), chapter());
    // The title comes as a copy that the caller owns. QString takes its own copy of the text
    // first, and the C string is then given back through its matching release function.
    const QString text = QString::fromUtf8(title);
    kelto_c_string_release(title);
    return text;
  }
  // The first chapter's marker in the chapter lane; null when there is none.
  QQuickItem* marker() const {
    // The lane's direct children are walked by hand, because the marker has to be visible as well
    // as have the right name, which a search by name would not check.
    auto* lane = main.window->findChild<QQuickItem*>("chapterLane");
    for (QQuickItem* child : lane->childItems()) {
      if (child->objectName() == "chapterMarker" && child->isVisible()) {
        return child;
      }
    }
    return nullptr;
  }
  QPoint chapterMarker() const {
    // There must be a marker, as a null one is dereferenced here. Tests therefore wait for
    // `marker()` to be non-null after adding a chapter. The point is worked out on each call, so
    // it follows a marker that has been dragged.
    return marker()->mapToScene(QPointF(20, marker()->height() / 2)).toPoint();
  }

  MainWindowHarness main;
};

// Sends the enter, move and drop in the order in which a real drag produces them. The drop is sent
// even if the first two were not accepted, so a refusal has to hold at the drop too. The mime data
// can live on the stack, since sendEvent returns after delivery.
void sendDrag(QQuickWindow* window, const QList<QUrl>& urls, QPoint at) {
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &move);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
}

}  // namespace

}  // namespace vorrand::vexal::testing

// Lets a set of rows be a column of test data. The macro specialises a template of Qt's, so it has
// to stand at global scope, which is why the namespace is closed before it and opened again after
// it.
Q_DECLARE_METATYPE(std::set<int>)

namespace vorrand::vexal::testing {

// Each test builds its own folder and Area, so no state passes from one to the next or between the
// rows of one test. The positions rest on two sizes: 24 pixels per second at the default zoom and
// 150 pixels per track. Heights 75, 225 and 375 are thus the middles of tracks 1, 2 and 3, and x
// 60 is 2.5 s.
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

  // With the view at 2 s of 200 pixels per second, the knob drags the playhead from 3 s, within
  // the visible timeline.
  void theKnobDragsThePlayheadWithinTheView_data() {
    QTest::addColumn<int>("dx");
    QTest::addColumn<double>("seconds");
    // 100 pixels at 200 per second are 0.5 s, added to the 3 s at which the drag begins.
    QTest::newRow("half a second right") << 100 << 3.5;
    QTest::newRow("far left stops at the view's start") << -2000 << 2.0;
    // The end of the view depends on the window's width, which is unknown here. The negative time
    // marks the row, and the test replaces it with the time at the playhead's largest x.
    QTest::newRow("far right stops at the view's end") << 4000 << -1.0;
  }
  void theKnobDragsThePlayheadWithinTheView() {
    QFETCH(int, dx);
    QFETCH(double, seconds);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    area.zoomTo(std::log2(200.0) + 2);
    area.scrollTo(400);
    area.main.shell.project().SetPlayheadPositionInSeconds(3);
    auto* knob = area.main.window->findChild<QQuickItem*>("playheadKnob");
    auto* playhead = area.main.window->findChild<QQuickItem*>("playhead");
    // 3 s lies at content x 600, which is 200 in a view scrolled by 400. The wait has to come
    // before the knob's position is read, or the press could land where the playhead was before.
    QTRY_COMPARE(playhead->x(), 200.0);
    if (seconds < 0) {
      // The playhead's x counts from the view's left edge, so the scroll offset is added before
      // dividing by the scale.
      seconds = (400 + playhead->property("maximumX").toDouble()) / 200;
    }
    const QPoint from = knob->mapToScene(QPointF(8, 8)).toPoint();

    area.drag(from, from + QPoint(dx, 0), Qt::NoModifier);
    QCOMPARE(area.main.shell.project().property("playheadPositionInSeconds").toDouble(), seconds);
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
    // At 24 pixels per second, x 80 and 30 are 3.33 s and 1.25 s, and heights 20 and 200 are rows
    // 0 and 1. Rows 0 and 2 are selected beforehand. Replacing that gives {0, 1}; toggling turns
    // row 0 off and row 1 on and leaves row 2 alone, giving {1, 2}; adding gives {0, 1, 2}.
    QTest::newRow("plain: just those") << int(Qt::NoModifier) << std::set<int>{0, 1};
    QTest::newRow("Control toggles them") << int(Qt::ControlModifier) << std::set<int>{1, 2};
    QTest::newRow("Shift adds them") << int(Qt::ShiftModifier) << std::set<int>{0, 1, 2};
  }
  void marqueesSelectByTheirModifier() {
    QFETCH(int, modifiers);
    QFETCH(std::set<int>, selected);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    // The first two arguments are the first and the last row. Mono replaces the selection with row
    // 0, then Union adds row 2 to it.
    area.trackList()->selectClips(0, 0, 0, -1, SelectionStyleClass::Mono);
    area.trackList()->selectClips(2, 2, 0, -1, SelectionStyleClass::Union);
    QCOMPARE(area.selectedRows(), (std::set<int>{0, 2}));
    // Made after the selection is set up, so that it records nothing but what the drag emits.
    QSignalSpy marquee(&area.main.shell.project(), &ProjectViewModel::marqueeChanged);

    area.drag(area.at(80, 20), area.at(30, 200), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(area.selectedRows(), selected);
    QVERIFY(marquee.count() >= 2);
    // The last signal still carries the marquee's rows and times, and the style Empty marks its
    // end. The drag went leftwards, yet the earlier time comes first: 30 / 24 = 1.25 s, then 80 /
    // 24 = 3.33 s.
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
    QSignalSpy marquee(&area.main.shell.project(), &ProjectViewModel::marqueeChanged);
    // From 2.5 s on track 1 to over the track headers.
    area.drag(area.at(60, 20), area.at(-100, 40), Qt::NoModifier);
    // Needed because the loop below would pass without checking anything if no signal had come.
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
    // Shift has to make no difference once Alt is held: the drag still makes a region and not an
    // adding marquee.
    QTest::newRow("Alt and Shift") << int(Qt::AltModifier | Qt::ShiftModifier);
  }
  void aRegionAcrossTwoTracksDeletesExactlyItsSpan() {
    QFETCH(int, modifiers);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    area.drag(area.at(60, 75), area.at(30, 225), Qt::KeyboardModifiers(modifiers));
    QQuickItem* region = area.main.item("regionSelection");
    QVERIFY(region != nullptr);
    // Across, the region keeps the drag's exact times, 30 to 60 pixels or 1.25 to 2.5 s. Up and
    // down it widens to whole tracks: the drag ran from height 75 to 225, the region from 0 to
    // 300.
    QCOMPARE(QRectF(region->x(), region->y(), region->width(), region->height()),
             QRectF(30, 0, 30, 300));
    QVERIFY(area.main.shell.project().property("selectionRegionOn").toBool());

    QTest::keyClick(area.main.window, Qt::Key_Delete);
    // The first clip, 0 to 2 s, loses its end. The second, 1 to 3 s, contains the whole span and
    // is left in two pieces. The third, 2 to 4 s, overlaps the span in time but lies on a track
    // outside the region, so it stays whole.
    QCOMPARE(area.clips(0), (std::vector<Region>{{0, 1.25}}));
    QCOMPARE(area.clips(1), (std::vector<Region>{{1, 1.25}, {2.5, 3}}));
    QCOMPARE(area.clips(2), (std::vector<Region>{{2, 4}}));
    QVERIFY(area.main.item("regionSelection") == nullptr);
    QVERIFY(!area.main.shell.project().property("selectionRegionOn").toBool());
  }

  void regionsGoOnEscapeAndOnAClickElsewhere() {
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    area.drag(area.at(60, 75), area.at(30, 225), Qt::AltModifier);
    QVERIFY(area.main.item("regionSelection") != nullptr);
    QTest::keyClick(area.main.window, Qt::Key_Escape);
    QVERIFY(area.main.item("regionSelection") == nullptr);
    // The drawn region and the project's flag are checked separately, since a region that vanished
    // from view but stayed on in the project would still be what Delete acts on.
    QVERIFY(!area.main.shell.project().property("selectionRegionOn").toBool());

    area.drag(area.at(60, 75), area.at(30, 225), Qt::AltModifier);
    QVERIFY(area.main.shell.project().property("selectionRegionOn").toBool());
    // x 200 is well right of the region's 30 to 60, though the height is within its tracks.
    QTest::mouseClick(area.main.window, Qt::LeftButton, {}, area.at(200, 100));
    QVERIFY(area.main.item("regionSelection") == nullptr);
    QVERIFY(!area.main.shell.project().property("selectionRegionOn").toBool());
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
    // Equal points make the drag a press and a release in one place, at 1.5 s in the middle of the
    // third track.
    QTest::newRow("an Alt-click") << QPoint(36, 375) << QPoint(36, 375);
    // This one spans three tracks but starts and ends at 1.5 s, so it has height and no width.
    QTest::newRow("straight up across three tracks") << QPoint(36, 375) << QPoint(36, 75);
  }
  void aRegionWithoutWidthOrTracksIsDiscarded() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    const bool could_undo = area.main.shell.project().property("canUndo").toBool();
    // The region has to be gone right after the release. The Delete that follows then finds
    // neither a region nor a selected clip, so the clips keep their full lengths and the undo
    // state does not change.
    area.drag(area.at(from.x(), from.y()), area.at(to.x(), to.y()), Qt::AltModifier);
    QVERIFY(area.main.item("regionSelection") == nullptr);
    QVERIFY(!area.main.shell.project().property("selectionRegionOn").toBool());
    QTest::keyClick(area.main.window, Qt::Key_Delete);
    QCOMPARE(area.clips(0), (std::vector<Region>{{0, 2}}));
    QCOMPARE(area.clips(1), (std::vector<Region>{{1, 3}}));
    QCOMPARE(area.clips(2), (std::vector<Region>{{2, 4}}));
    QCOMPARE(area.main.shell.project().property("canUndo").toBool(), could_undo);
  }

  void anAudioFileDroppedOnATrackIsImportedWhereItLands_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("wav") << "dropped.wav";
    // The extension has to be recognised whatever its case.
    QTest::newRow("upper-case WAV") << "DROPPED.WAV";
  }
  void anAudioFileDroppedOnATrackIsImportedWhereItLands() {
    QFETCH(QString, name);
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    const auto file = make_tone(folder, name.toStdString(), 1.0);
    QMimeData data;
    data.setUrls({url_of(file)});
    const QPoint at = area.atTime(5, 225);
    // The events are sent one by one here, and not through `sendDrag`, so that the line marking
    // the landing place can be looked at between the move and the drop.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area.main.window, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area.main.window, &move);
    QQuickItem* line = area.main.item("dropLine");
    QVERIFY(line != nullptr);
    // 5 s is x 120, and the second track begins at height 150. The line is one track high,
    // although the pointer is in the track's middle.
    QCOMPARE(line->position(), QPointF(120, 150));
    QCOMPARE(line->height(), 150.0);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area.main.window, &drop);
    // The file lasts 1 s, so it takes up 5 to 6 s next to the clip that was there. Importing takes
    // a while, hence the wait.
    QTRY_COMPARE(area.clips(1), (std::vector<Region>{{1, 3}, {5, 6}}));
    QVERIFY(area.main.item("dropLine") == nullptr);
  }

  void dropsThatCannotLandAreRefused() {
    const TemporaryFolder folder("tracks-area");
    Area area(folder, false);
    QCOMPARE(area.trackList()->property("numberOfTracks").toInt(), 1);
    const auto wav = make_tone(folder, "tone.wav", 1.0);
    int imports = 0;
    // Counts the announced project changes that name tracks with clips, so an import that was
    // undone or failed later would show up as well as one that stayed.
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
    QCOMPARE(area.chapterStart(), 5.0);
    QTRY_VERIFY(area.marker() != nullptr);

    // Dragged 2 s to the right, with the guide line while it moves.
    const QPoint grab = area.chapterMarker();
    QTest::mousePress(area.main.window, Qt::LeftButton, {}, grab);
    QTest::mouseMove(area.main.window, grab + QPoint(20, 0));
    // 48 pixels are 2 s at 24 pixels per second, taking the chapter from 5 to 7 s. The guide line
    // exists just while the button is down, so it is checked before the release.
    QTest::mouseMove(area.main.window, grab + QPoint(48, 0));
    QQuickItem* guide = area.main.item("chapterGuideLine");
    QVERIFY(guide != nullptr);
    QCOMPARE(guide->x(), 7 * 24 - area.contentX());
    QTest::mouseRelease(area.main.window, Qt::LeftButton, {}, grab + QPoint(48, 0));
    QCOMPARE(area.chapterStart(), 7.0);
    QVERIFY(area.main.item("chapterGuideLine") == nullptr);
    // Dragging a marker also selects its chapter.
    QVERIFY(kelto_chapter_is_selected(&area.main.shell.model(), area.chapter()));

    // A click without a move is no edit: the undo takes back the drag.
    QTest::mouseClick(area.main.window, Qt::LeftButton, {}, area.chapterMarker());
    area.main.shell.project().undo();
    QCOMPARE(area.chapterStart(), 5.0);
    area.main.shell.project().redo();
    QCOMPARE(area.chapterStart(), 7.0);

    // Renamed by a double-click.
    QTest::mouseDClick(area.main.window, Qt::LeftButton, {}, area.chapterMarker());
    QTRY_VERIFY(area.main.item("chapterTitleEditor", area.marker()) != nullptr);
    // Nothing is cleared first: what is typed after the double-click has to replace the title that
    // was there.
    for (const char letter : std::string("Intro")) {
      QTest::keyClick(area.main.window, letter);
    }
    QTest::keyClick(area.main.window, Qt::Key_Return);
    QCOMPARE(area.chapterTitle(), QString("Intro"));
    QVERIFY(area.main.item("chapterTitleEditor", area.marker()) == nullptr);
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

  void theLaneAndMarkerMenusAddAndRenameChapters() {
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    QTest::mouseClick(area.main.window, Qt::RightButton, {}, area.inLane(5));
    QTRY_VERIFY(area.main.item("addChapterItem") != nullptr);
    area.main.click("addChapterItem");
    QTRY_COMPARE(area.chapterCount(), std::uint64_t(1));
    // The chapter goes to the time where the menu was opened, not to where the pointer clicked the
    // menu item.
    QCOMPARE(area.chapterStart(), 5.0);
    QTRY_VERIFY(area.marker() != nullptr);

    QTest::mouseClick(area.main.window, Qt::RightButton, {}, area.chapterMarker());
    QTRY_VERIFY(area.main.item("renameChapterItem", area.marker()) != nullptr);
    area.main.click("renameChapterItem", area.marker());
    QTRY_VERIFY(area.main.item("chapterTitleEditor", area.marker()) != nullptr);
    // Key events go to the item with the focus, so typing has to wait until the editor has it, not
    // just until it is shown.
    QTRY_VERIFY(area.main.item("chapterTitleEditor", area.marker())->hasActiveFocus());
    // Selects the old title so that the typed letters replace it.
    QTest::keyClick(area.main.window, Qt::Key_A, Qt::ControlModifier);
    for (const char letter : std::string("Intro")) {
      QTest::keyClick(area.main.window, letter);
    }
    QTest::keyClick(area.main.window, Qt::Key_Return);
    QCOMPARE(area.chapterTitle(), QString("Intro"));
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
    // A single Backspace empties the editor, whatever the title's length.
    QTest::keyClick(area.main.window, Qt::Key_Backspace);
    QTest::keyClick(area.main.window, Qt::Key(key));
    QCOMPARE(int(area.chapterCount()), chapters);
    // After Return the chapter and its marker are gone, so there is no title to read and no marker
    // to search in; these checks make sense for Escape alone.
    if (chapters == 1) {
      QCOMPARE(area.chapterTitle(), title);
      QTRY_VERIFY(area.main.item("chapterTitleEditor", area.marker()) == nullptr);
    }
  }

  // Deleting a chapter: its menu, the Delete key, the menu bar's Edit → Delete.
  void chaptersAreDeleted_data() {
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
      // The key and the menu bar delete what is selected, so the chapter is selected by a click
      // first. Its own menu needs no such step.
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
    // Tries two places in turn: an empty spot of the chapter lane, and the tracks further down.
    // The marker is clicked again in between, so that the second click has a selection to clear.
    QTest::mouseClick(area.main.window, Qt::LeftButton, {}, area.inLane(20));
    QVERIFY(!kelto_chapter_is_selected(&area.main.shell.model(), area.chapter()));
    QTest::mouseClick(area.main.window, Qt::LeftButton, {}, area.chapterMarker());
    QTest::mouseClick(area.main.window, Qt::LeftButton, {}, area.at(300, 60));
    QVERIFY(!kelto_chapter_is_selected(&area.main.shell.model(), area.chapter()));
    // The click among the tracks also moves the playhead: x 300 at 24 pixels per second is 12.5 s.
    QCOMPARE(area.main.shell.project().GetPlayheadPositionInSeconds(), 300.0 / 24);
  }

  // At 200 pixels per second the view shows 4.6 s; it follows a playhead set at `playhead`.
  void followModeKeepsThePlayheadInSight_data() {
    QTest::addColumn<double>("start_x");
    QTest::addColumn<double>("playhead");
    QTest::addColumn<double>("content_x");
    // The view is 920 pixels wide, so its middle is at 460. 1 s is x 200, left of that, so the
    // view stays.
    QTest::newRow("before the middle: stays") << 0.0 << 1.0 << 0.0;
    // 2.5 s is x 500, 40 pixels past the middle. The view moves by 7 pixels, not by the whole 40.
    QTest::newRow("past the middle: a small step") << 0.0 << 2.5 << 7.0;
    // 2.35 s is x 470. This close to the middle the view takes the whole 10 pixels at once and has
    // the playhead centred.
    QTest::newRow("at the middle: centred") << 0.0 << 2.35 << 10.0;
    // 8 s is x 1600, out of sight. The view jumps so that the playhead lies at its right edge:
    // 1600 - 920 = 680.
    QTest::newRow("past the right edge: at the right") << 0.0 << 8.0 << 680.0;
    // 1 s is x 200, left of a view that starts at 400, so the view jumps to start at the playhead.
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
    QCOMPARE(area.contentX(), start_x);
    area.main.click("followPlayheadButton");
    QVERIFY(area.viewport().GetFollowsPlayhead());
    // Following is switched on before the playhead moves, so the view reacts to this single change
    // and the row's offset is the result of one step.
    area.main.shell.project().SetPlayheadPositionInSeconds(playhead);
    QCOMPARE(area.contentX(), content_x);
  }

  void seekingToTheEndsScrollsThere() {
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    area.zoomTo(std::log2(200.0) + 2);
    const double width = area.view()->property("contentWidth").toDouble();
    const auto shift_control = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::keyClick(area.main.window, Qt::Key_BracketRight, shift_control);
    // The playhead stops on the last pixel inside the content, one short of its width; dividing by
    // the scale turns that into a time.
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
    // Rounded to a whole pixel because the click can land on whole pixels only; the time below is
    // then computed from the very spot that is pressed.
    const QPointF point(std::round(inner->width() * fraction), inner->height() / 2);
    // The mini-map's width stands for the whole project, so the pressed share of the width is the
    // same share of the project's length.
    const double time = area.viewport().GetEndOfProject() * point.x() / inner->width();
    const double furthest = area.view()->property("contentWidth").toDouble() - area.view()->width();
    QTest::mouseClick(area.main.window, Qt::LeftButton, {}, inner->mapToScene(point).toPoint());
    // Half the view's width is taken off to put the time in the middle: 4 s in a view 920 wide
    // gives 800 - 460 = 340. Near the ends the time cannot be centred, and the view stops at 0 or
    // at its furthest offset.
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
    // Four tracks are 600 pixels high, so the view has to be scrolled all the way down to show the
    // last one in full.
    QCOMPARE(area.contentY(), 4 * 150 - area.view()->height());
  }

  void theMasterWaveformShowsWhatWasPlayed() {
    const TemporaryFolder folder("tracks-area");
    Area area(folder);
    QQuickItem* waveform = area.main.window->findChild<QQuickItem*>("masterWaveform");
    // A second of the tones: 24 columns at the default zoom.
    QVERIFY(area.main.shell.LoudestMasterPeakUntil(1.0) > 0.5);
    // 96 pixels are 4 s at the default zoom, more than the second that has sound, so the whole
    // drawn part is inside the strip.
    const QRect strip = waveform->mapRectToScene(QRectF(0, 0, 96, waveform->height())).toRect();
    const auto green_columns = [&] {
      // Each poll grabs a fresh picture of the window and overwrites the saved one, which
      // therefore shows the last attempt. Scene positions are used as pixel positions, which fits
      // a device pixel ratio of 1.
      const QImage image = area.main.window->grabWindow();
      image.save(QCoreApplication::applicationDirPath() + "/tracks-area-master.png");
      int columns = 0;
      for (int x = strip.left(); x < strip.right(); ++x) {
        for (int y = strip.top(); y < strip.bottom(); ++y) {
          if (image.pixelColor(x, y) == QColor("#54cd7a")) {
            ++columns;
            // One pixel of the waveform's colour is enough; leaving the loop counts the column
            // once, however tall the waveform is there.
            break;
          }
        }
      }
      return columns;
    };
    // More than 10 of the 24 expected columns suffices, which leaves room for edge columns whose
    // colour is blended. The count is repeated for up to 2 s, since drawing may come later than
    // the audio.
    QTRY_VERIFY_WITH_TIMEOUT(green_columns() > 10, 2000);
  }
};

}  // namespace vorrand::vexal::testing

// The class with Q_OBJECT is declared in a source file and not in a header, so the .moc file
// generated for it has to be included here at the end, after the class is complete.
HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::TracksAreaTest,
                        vorrand::vexal::testing::Display::Xvfb)
#include "TracksAreaTest.moc"
