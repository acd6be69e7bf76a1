// The arithmetic of viewing and editing on the timeline: zoom, scrolling, following the
// playhead, wheel and pinch input, the mini-map's times, drags, the trim and fade clamps,
// marquees, regions and drops, and the view context's surface over the timeline's arithmetic.

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

#include "TestMain.h"
#include "shell/QmlViewContext.h"
#include "timeline/TimelineMath.h"

namespace vorrand::vexal::testing {

namespace tl = timeline;

namespace {

// Checks timeline arithmetic against numbers worked out by hand, passing plain values and creating
// no window or item. Many slots come in pairs: QtTest runs the one ending in _data to fill a
// table, then runs its namesake once per row, where QFETCH reads the columns. Column names and
// types must therefore match between the two. One slot instead sends a seeded random sequence
// through the zoom, and the last repeats a sample of the cases through QmlViewContext. The slots
// share no state, so none depends on another having run.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// QtTest finds the private slots through Q_OBJECT, which in a .cpp needs the .moc include at the
// end. QCOMPARE on doubles allows a relative error of about one in 10^12; that is no slack at all
// when the expected value is 0, so such rows want exactly 0.
class TimelineEditingMathTest : public QObject {
  Q_OBJECT

 private slots:
  // The scale is 2 to the power (level - 2): level 0 gives 0.25 and level 2 gives 1 pixel per
  // second. Levels outside the range stop at 0.25 and 24000.
  void zoomLevelsMapToPixelsPerSecondWithinTheRange_data() {
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("pixels_per_second");
    QTest::newRow("bottom") << 0.0 << 0.25;
    QTest::newRow("below the bottom") << -3.0 << 0.25;
    QTest::newRow("one") << 2.0 << 1.0;
    QTest::newRow("default") << std::log2(24.0) + 2 << 24.0;
    QTest::newRow("top") << std::log2(24000.0) + 2 << 24000.0;
    QTest::newRow("above the top") << 30.0 << 24000.0;
  }
  void zoomLevelsMapToPixelsPerSecondWithinTheRange() {
    QFETCH(double, level);
    QFETCH(double, pixels_per_second);
    QCOMPARE(tl::pixels_per_second_at_zoom_level(level), pixels_per_second);
    // The way back ends at the clamped level, not at the level asked for: -3 comes back as 0, and
    // 30 as log2(24000) + 2, about 16.55.
    QCOMPARE(tl::zoom_level(pixels_per_second), tl::clamp_zoom_level(level));
  }

  void zoomLevelsOfUnusableScalesAreTheBottom() {
    // 0.1 lies under the smallest scale of 0.25, while 0 and -1 have no finite logarithm, so the
    // lower bound has to catch them as well.
    for (const double pixels_per_second : {0.1, 0.0, -1.0}) {
      QCOMPARE(tl::zoom_level(pixels_per_second), 0.0);
    }
    // The change is proportional to the angle, a tenth of a level for 120, so the small steps of a
    // fine wheel add up: 15 / 1200 = 0.0125.
    QCOMPARE(tl::wheel_zoom_delta(120), 0.1);
    QCOMPARE(tl::wheel_zoom_delta(-240), -0.2);
    QCOMPARE(tl::wheel_zoom_delta(15), 0.0125);
  }

  // The position runs from 0 to content - view, here 1000 - 200 = 800. When the content is the
  // narrower one that difference is negative, and 0 has to win over it.
  void theContentXIsWholePixelsWithinTheContent_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("content");
    QTest::addColumn<double>("view");
    QTest::addColumn<double>("clamped");
    QTest::newRow("rounded") << 12.4 << 1000.0 << 200.0 << 12.0;
    QTest::newRow("before the start") << -3.0 << 1000.0 << 200.0 << 0.0;
    QTest::newRow("past the end") << 900.0 << 1000.0 << 200.0 << 800.0;
    QTest::newRow("content narrower than the view") << 50.0 << 100.0 << 200.0 << 0.0;
    // Comparisons with NaN are false, so bounds alone need not stop it; the result still has to be
    // a usable position.
    QTest::newRow("not a number") << nan << 1000.0 << 200.0 << 0.0;
  }
  void theContentXIsWholePixelsWithinTheContent() {
    QFETCH(double, x);
    QFETCH(double, content);
    QFETCH(double, view);
    QFETCH(double, clamped);
    QCOMPARE(tl::clamp_content_x(x, content, view), clamped);
  }

  // Half the view goes left of the playhead, then the result is clamped. At 50 s that is 50 * 24 -
  // 240 = 960. At 99 s it would be 2136, but 100 s of content allow no more than 2400 - 480 =
  // 1920.
  void centringOnThePlayheadStaysWithinTheContent() {
    QCOMPARE(tl::centred_content_x(10, 24, 100, 480), 0.0);
    QCOMPARE(tl::centred_content_x(50, 24, 100, 480), 960.0);
    QCOMPARE(tl::centred_content_x(99, 24, 100, 480), 1920.0);
  }

  // For any zoom from any scroll position, the time under the pointer stays within a pixel of
  // where it was, unless the new scroll position is at one end of the content.
  void anchoredZoomKeepsTheTimeUnderThePointer() {
    // The fixed seed gives the same 20000 cases on every run, so a failure can be repeated.
    QRandomGenerator random(17);
    const double top_level = tl::zoom_level(tl::max_pixels_per_second);
    int unclamped = 0;
    int clamped = 0;
    for (int i = 0; i < 20000; ++i) {
      const double end_of_project = 1 + random.bounded(7200.0);
      const double view_width = 100 + random.bounded(2000.0);
      const double old_pps = tl::pixels_per_second_at_zoom_level(random.bounded(top_level));
      const double new_pps = tl::pixels_per_second_at_zoom_level(random.bounded(top_level));
      // The random start is clamped first, because zooming begins from a scroll position the view
      // can really have.
      const double old_x = tl::clamp_content_x(random.bounded(old_pps * end_of_project),
                                               old_pps * end_of_project, view_width);
      const double pointer = random.bounded(view_width);
      // The time under the pointer at the old scale. With content narrower than the view it may
      // lie past the end of the project.
      const double anchor = (old_x + pointer) / old_pps;
      const double new_x =
          tl::anchored_zoom_content_x(old_x, anchor, old_pps, new_pps, end_of_project, view_width);
      const double furthest = std::max(0.0, new_pps * end_of_project - view_width);
      // The furthest position is often fractional, so a result rounded up beyond it would fail
      // here.
      QVERIFY(new_x >= 0 && new_x <= furthest);
      // At either end the clamp decides the position and the time under the pointer may move, so
      // the pixel check below doesn't apply.
      if (new_x == 0 || new_x == furthest) {
        ++clamped;
        continue;
      }
      ++unclamped;
      const double pointer_after = anchor * new_pps - new_x;
      // One pixel of slack leaves room for a scroll position rounded to whole pixels.
      QVERIFY2(std::abs(pointer_after - pointer) <= 1,
               qPrintable(QStringLiteral("%1 -> %2 px/s at x %3: pointer %4 moved to %5")
                              .arg(old_pps)
                              .arg(new_pps)
                              .arg(old_x)
                              .arg(pointer)
                              .arg(pointer_after)));
    }
    // Both outcomes must have come up often enough; otherwise the loop could pass with the pixel
    // check hardly ever reached.
    QVERIFY(unclamped > 1000);
    QVERIFY(clamped > 100);
  }

  void followingThePlayheadKeepsItInSight_data() {
    QTest::addColumn<double>("playhead");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<double>("start");
    // The view shows 10..20 s.
    QTest::newRow("jumped past the right edge: at the right") << 30.2 << true << 20.2;
    QTest::newRow("left of the view: at the left") << 5.0 << true << 5.0;
    QTest::newRow("left half: stays") << 12.0 << false << 0.0;
    // The middle is at 15 s. At 15.05 the view moves the whole 0.05 s, but at 15.2 it moves just
    // 0.035 s, so a playhead further off the middle is approached gradually.
    QTest::newRow("just past the middle: centred") << 15.05 << true << 10.05;
    QTest::newRow("past the middle: a small step") << 15.2 << true << 10.035;
    // A playhead barely outside on the right still gets the small step; the jump is for one far
    // outside, like the 30.2 above.
    QTest::newRow("just past the right edge: a small step") << 20.05 << true << 10.035;
  }
  void followingThePlayheadKeepsItInSight() {
    QFETCH(double, playhead);
    QFETCH(bool, scrolls);
    QFETCH(double, start);
    const std::optional<double> view_start = tl::follow_playhead_view_start(playhead, 10, 20);
    // The start column means nothing in a row that doesn't scroll; its 0.0 is a filler that the
    // branch below never reads.
    QCOMPARE(view_start.has_value(), scrolls);
    if (view_start) {
      QVERIFY(std::abs(*view_start - start) < 1e-9);
    }
    // A view of no width gives no position, wherever the playhead is.
    QVERIFY(!tl::follow_playhead_view_start(playhead, 10, 10));
  }

  void trimsAndFadesStayWithinTheSource_data() {
    QTest::addColumn<int>("kind");  // 0: start, 1: end, 2: fade
    QTest::addColumn<double>("wish");
    QTest::addColumn<double>("result");
    // Source 1..5 s of a file of 8 s.
    QTest::newRow("start before the file") << 0 << -1.0 << 0.0;
    QTest::newRow("start within") << 0 << 2.0 << 2.0;
    // A trimmed source keeps at least 0.0005 s: the start stops at 5 - 0.0005 = 4.9995, and below
    // the end stops at 1 + 0.0005 = 1.0005.
    QTest::newRow("start past the end") << 0 << 6.0 << 4.9995;
    QTest::newRow("end past the file") << 1 << 10.0 << 8.0;
    QTest::newRow("end before the start") << 1 << 0.5 << 1.0005;
    QTest::newRow("end within") << 1 << 3.0 << 3.0;
    QTest::newRow("negative fade") << 2 << -1.0 << 0.0;
    QTest::newRow("fade") << 2 << 0.5 << 0.5;
    QTest::newRow("not a number") << 2 << nan << 0.0;
  }
  void trimsAndFadesStayWithinTheSource() {
    QFETCH(int, kind);
    QFETCH(double, wish);
    QFETCH(double, result);
    // The start is bounded by 0 and the source's end at 5, the end by the source's start at 1 and
    // the file's length of 8, and a fade by 0 alone.
    const double clamped = kind == 0   ? tl::clamp_trim_start(wish, 5)
                           : kind == 1 ? tl::clamp_trim_end(wish, 1, 8)
                                       : tl::clamp_fade_duration(wish);
    // An absolute tolerance also suits the rows that expect 0.
    QVERIFY2(std::abs(clamped - result) < 1e-12, qPrintable(QString::number(clamped)));
  }

  // The pointer is measured from the top of the clip where the drag began, and the offset counts
  // rows from there. With an offset of 1 the clip covers 150..292, so 299 is seven below it and
  // asks for 2, while 140 is ten above it and asks for 0.
  void aDragAsksForTheNextTrackBeyondSixPixels_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<double>("pointer_y");
    QTest::addColumn<int>("offset");
    // A clip 142 high on rows of 150.
    QTest::newRow("within the clip") << 0 << 100.0 << 0;
    QTest::newRow("six below") << 0 << 148.0 << 0;
    QTest::newRow("seven below") << 0 << 149.0 << 1;
    QTest::newRow("seven above") << 0 << -7.0 << -1;
    QTest::newRow("within the clip one row down") << 1 << 200.0 << 1;
    QTest::newRow("below the clip one row down") << 1 << 299.0 << 2;
    QTest::newRow("back above the clip one row down") << 1 << 140.0 << 0;
  }
  void aDragAsksForTheNextTrackBeyondSixPixels() {
    QFETCH(int, current);
    QFETCH(double, pointer_y);
    QFETCH(int, offset);
    QCOMPARE(tl::drag_track_offset(current, pointer_y, 142, 150), offset);
    // Pointer movement is floored to whole pixels before it becomes time: 36.7 counts as 36, and
    // 0.5 + 36 / 24 = 2. Going left, -12.5 counts as -13, where cutting off the fraction would
    // give -12.
    QCOMPARE(tl::drag_time_offset(0.5, 36.7, 24), 2.0);
    QCOMPARE(tl::drag_time_offset(0, -12.5, 24), -13.0 / 24);
  }

  // For the trims the offset column holds the change that remains after clamping; for fades it
  // holds the new duration, 0.5 + 0.25 = 0.75.
  void trimsAndFadeDragsKeepTheClipWhole_data() {
    QTest::addColumn<int>("kind");  // 0: start, 1: end, 2: fade
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("offset");
    // Source 1..5 s of an 8-s file at 3 s on the timeline; a fade of 0.5 s.
    QTest::newRow("start left within the file") << 0 << -0.5 << -0.5;
    QTest::newRow("start left past the file") << 0 << -2.0 << -1.0;
    // The start can move right by the clip's length less the shortest length: 5 - 1 - 0.0005 =
    // 3.9995. To the right the end has 8 - 5 = 3 s of file left.
    QTest::newRow("start right past the end") << 0 << 9.0 << 3.9995;
    QTest::newRow("end right past the file") << 1 << 9.0 << 3.0;
    QTest::newRow("end left past the start") << 1 << -9.0 << -3.9995;
    QTest::newRow("fade longer") << 2 << 0.25 << 0.75;
    QTest::newRow("fade below zero") << 2 << -1.0 << 0.0;
  }
  void trimsAndFadeDragsKeepTheClipWhole() {
    QFETCH(int, kind);
    QFETCH(double, seconds);
    QFETCH(double, offset);
    const double result = kind == 0   ? tl::trim_start_offset(seconds, 1, 5, 3)
                          : kind == 1 ? tl::trim_end_offset(seconds, 1, 5, 8)
                                      : tl::dragged_fade_duration(0.5, seconds);
    QVERIFY2(std::abs(result - offset) < 1e-9, qPrintable(QString::number(result)));
    // Trimmed at 0.5 s on the timeline, the clip cannot start before the timeline does.
    QCOMPARE(tl::trim_start_offset(-2, 1, 5, 0.5), -0.5);
    // Both edges are excluded, so a position on a clip's start is not inside it.
    QVERIFY(tl::is_strictly_inside(2, 1, 3));
    QVERIFY(!tl::is_strictly_inside(1, 1, 3));
  }

  void aTrimToTheShortestLengthIsKept_data() {
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<bool>("kept");
    QTest::newRow("0.4 ms") << 0.0 << 0.0004 << false;
    QTest::newRow("0.5 ms") << 0.0 << 0.0005 << true;
    // The left edge of a clip at 1 s trimmed to 0.5 ms before its end at 3 s.
    QTest::newRow("0.5 ms placed by sums") << 1 + (2 - tl::min_trimmed_length) << 3.0 << true;
  }
  void aTrimToTheShortestLengthIsKept() {
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(bool, kept);
    QCOMPARE(tl::keeps_trimmed_length(start, end), kept);
  }

  // Scrolling runs against the sign of the input, at a quarter of a pixel per angle unit: 120
  // gives -30. A pixel delta other than 0 replaces the angle and is used one to one.
  void wheelAndPinchInputTurnIntoScrollAndZoom_data() {
    QTest::addColumn<double>("pixel_delta");
    QTest::addColumn<double>("angle_delta");
    QTest::addColumn<double>("scroll");
    QTest::newRow("a notch away from the user scrolls back") << 0.0 << 120.0 << -30.0;
    QTest::newRow("a notch towards the user") << 0.0 << -120.0 << 30.0;
    QTest::newRow("a high-resolution wheel's pixels win") << 7.0 << 120.0 << -7.0;
    QTest::newRow("no turn") << 0.0 << 0.0 << 0.0;
  }
  void wheelAndPinchInputTurnIntoScrollAndZoom() {
    QFETCH(double, pixel_delta);
    QFETCH(double, angle_delta);
    QFETCH(double, scroll);
    QCOMPARE(tl::wheel_scroll_delta(pixel_delta, angle_delta), scroll);
    QCOMPARE(tl::pinch_zoom_delta(0.25), 1.0);
    QCOMPARE(tl::pinch_zoom_delta(nan), 0.0);
  }

  // Time is x / width * duration, 50 / 200 * 40 = 10, held within 0..40. A map of no width gives 0
  // instead of a division by zero.
  void theMiniMapMapsItsWidthOntoTheProject() {
    QCOMPARE(tl::mini_map_time(50, 200, 40), 10.0);
    QCOMPARE(tl::mini_map_time(-5, 200, 40), 0.0);
    QCOMPARE(tl::mini_map_time(500, 200, 40), 40.0);
    QCOMPARE(tl::mini_map_time(50, 0, 40), 0.0);
  }

  // Marquees from (press) to (current) at 10 pixels per second.
  void aMarqueeCoversTheRowsOfItsEdgesAndNoTimeBeforeZero_data() {
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<QPointF>("current");
    QTest::addColumn<int>("first_row");
    QTest::addColumn<int>("last_row");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::newRow("down and right") << QPointF(10, 10) << QPointF(50, 160) << 0 << 1 << 1.0 << 5.0;
    // The corners may come in either order. Rows are 150 pixels high, so y 149 is still row 0 and
    // y 310 is row 2.
    QTest::newRow("up and left") << QPointF(50, 310) << QPointF(10, 149) << 0 << 2 << 1.0 << 5.0;
    QTest::newRow("left of the timeline")
        << QPointF(-30, 10) << QPointF(20, 20) << 0 << 0 << 0.0 << 2.0;
    // Both edges are clamped to 0, which leaves an empty stretch of time but still names a row.
    QTest::newRow("wholly left of it")
        << QPointF(-30, 10) << QPointF(-10, 20) << 0 << 0 << 0.0 << 0.0;
  }
  void aMarqueeCoversTheRowsOfItsEdgesAndNoTimeBeforeZero() {
    QFETCH(QPointF, press);
    QFETCH(QPointF, current);
    QFETCH(int, first_row);
    QFETCH(int, last_row);
    QFETCH(double, from);
    QFETCH(double, to);
    const tl::TrackSpan span =
        tl::marquee_span({press.x(), press.y()}, {current.x(), current.y()}, 10);
    QCOMPARE(span.first_row, first_row);
    // Here end_row is the last row touched, included in the span. In the spans made from regions
    // further down it is one past the last row, so the two can't be used interchangeably.
    QCOMPARE(span.end_row, last_row);
    QCOMPARE(span.from, from);
    QCOMPARE(span.to, to);
  }

  // Regions at 10 pixels per second in a content of 1000 × 450 (three tracks); anchor and
  // pointer as (seconds, pixels).
  void aRegionSnapsToWholeTracksWithinTheContent_data() {
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<QPointF>("current");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<int>("first_row");
    QTest::addColumn<int>("end_row");
    QTest::newRow("middle of track 1 to middle of track 2")
        << QPointF(2, 75) << QPointF(5, 225) << QRectF(20, 0, 30, 300) << true << 0 << 2;
    QTest::newRow("dragged up and left")
        << QPointF(5, 225) << QPointF(2, 75) << QRectF(20, 0, 30, 300) << true << 0 << 2;
    // 120 s would be x 1200, but the content ends at 1000, leaving a width of 100; y 700 is
    // likewise cut to 450.
    QTest::newRow("past the content")
        << QPointF(90, 400) << QPointF(120, 700) << QRectF(900, 300, 100, 150) << true << 2 << 3;
    QTest::newRow("a click") << QPointF(2, 75) << QPointF(2, 75) << QRectF(20, 0, 0, 150) << false
                             << 0 << 1;
    QTest::newRow("under a pixel wide")
        << QPointF(2, 75) << QPointF(2.05, 80) << QRectF(20, 0, 0.5, 150) << false << 0 << 1;
    // 150 is a track boundary already, so rounding up and down both leave it there and the height
    // is 0.
    QTest::newRow("on a track's edge")
        << QPointF(2, 150) << QPointF(5, 150) << QRectF(20, 150, 30, 0) << false << 1 << 1;
    QTest::newRow("below the tracks")
        << QPointF(2, 500) << QPointF(5, 600) << QRectF(20, 450, 30, 0) << false << 3 << 3;
  }
  void aRegionSnapsToWholeTracksWithinTheContent() {
    QFETCH(QPointF, anchor);
    QFETCH(QPointF, current);
    QFETCH(QRectF, rect);
    QFETCH(bool, usable);
    QFETCH(int, first_row);
    QFETCH(int, end_row);
    const tl::Rect region =
        tl::region_rect({anchor.x(), anchor.y()}, {current.x(), current.y()}, 10, 1000, 450);
    QCOMPARE(QRectF(region.x, region.y, region.width, region.height), rect);
    QCOMPARE(tl::is_usable_region(region), usable);
    const tl::TrackSpan span = tl::region_span(region, 10);
    QCOMPARE(span.first_row, first_row);
    QCOMPARE(span.end_row, end_row);
    // The expected times come from the rectangle itself, so the span must undo the scale for
    // unusable regions too.
    QCOMPARE(span.from, rect.x() / 10);
    QCOMPARE(span.to, rect.right() / 10);
  }

  void aDropLandsOnATrackOrNowhere_data() {
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("row");  // -1: refused
    QTest::newRow("first track") << 0.0 << 0;
    QTest::newRow("second track") << 160.0 << 1;
    QTest::newRow("last pixel of the last track") << 449.0 << 2;
    QTest::newRow("below the last track") << 450.0 << -1;
    QTest::newRow("above the tracks") << -1.0 << -1;
    QTest::newRow("not a number") << nan << -1;
  }
  void aDropLandsOnATrackOrNowhere() {
    QFETCH(double, y);
    QFETCH(int, row);
    // drop_row returns no value for a refused drop; -1 exists just in this comparison, so that one
    // int column can hold both outcomes.
    QCOMPARE(tl::drop_row(y, 3).value_or(-1), row);
  }

  // Samples the calls that QML makes. Points and rectangles arrive as separate numbers, and
  // results come back as maps, value types or plain ints.
  void theViewContextOffersTheSameArithmetic() {
    const QmlViewContext context;
    QCOMPARE(context.formatTimeDisplay(3723.45), QString("01:02:03.450"));
    // Equal first and second arguments still give a width of 2.
    QCOMPARE(context.clipSpan(1, 1, 24).value("width").toDouble(), 2.0);
    QCOMPARE(context.visibleSourceRegion(1, 5, 6, 10, 12, 100).value("start").toDouble(), 3.0);
    QVERIFY(context.isUnderMarquee(1, 1, 2.5, 1, 2, 2, 3));
    QVERIFY(!context.isClipHighlighted(true, 3));
    QVERIFY(context.isStrictlyInside(2, 1, 3));
    QCOMPARE(context.wheelScrollDelta(0, 120), -30.0);
    const QmlMarqueeSpan marquee = context.marqueeSpan(-30, 10, 50, 160, 10);
    // The inclusive end of a marquee is called last_row here, while the region span below keeps
    // end_row for the row after the last.
    QCOMPARE(marquee.last_row, 1);
    QCOMPARE(marquee.from, 0.0);
    const QRectF region = context.regionRect(2, 75, 5, 225, 10, 1000, 450);
    QCOMPARE(region, QRectF(20, 0, 30, 300));
    QVERIFY(context.isUsableRegion(region));
    QVERIFY(!context.isUsableRegion(QRectF(20, 0, 0, 150)));
    QCOMPARE(context.regionSpan(region, 10).end_row, 2);
    // At this level a refused drop really is returned as -1, not as an empty optional.
    QCOMPARE(context.dropRow(450, 3), -1);
    QCOMPARE(context.dropRow(160, 3), 1);
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::TimelineEditingMathTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "TimelineEditingMathTest.moc"
