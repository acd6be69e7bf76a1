// The arithmetic of drawing the timeline: time texts, ruler intervals and ticks, waveform
// columns and the part of the source they fetch, fades, clip widths, marquee highlights and
// mini-map lanes.

#include <QtTest>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "TestMain.h"
#include "timeline/TimelineMath.h"

namespace vorrand::vexal::testing {

namespace tl = timeline;

namespace {

// NaN compares false with everything, so a range check written the wrong way round lets it
// through. The rows that feed it in pin that case.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Turns the std::string results into the type of the QString columns, so that QCOMPARE gets two
// values of one type and can print both on a mismatch.
QString text(const std::string& value) {
  return QString::fromStdString(value);
}

}  // namespace

// Checks the pure functions of the timeline namespace against tables of numbers, with no window or
// project involved. Qt Test runs each private slot as a test and finds its rows by name: a slot
// foo is run once for each row that foo_data adds, so the two names must be changed together.
// QFETCH looks columns up by the variable's name and type, which ties every fetched variable to an
// addColumn line.
class TimelineDrawingMathTest : public QObject {
  Q_OBJECT

 private slots:
  // A limit is where 120 pixels cover exactly the row's milliseconds; just below that scale the
  // next, coarser row applies.
  void theRulerIntervalFollowsTheScale_data() {
    QTest::addColumn<double>("pixels_per_second");
    QTest::addColumn<int>("major_ms");
    QTest::addColumn<int>("subdivisions");
    QTest::newRow("top of the zoom range") << 24000.0 << 10 << 10;
    // 120 pixels at 12000 px/s last 120 / 12000 = 0.01 s, exactly this row's 10 ms. At 11999 they
    // last slightly longer, so the next row, 50 ms, applies.
    QTest::newRow("10 ms limit") << 12000.0 << 10 << 10;
    QTest::newRow("past 10 ms") << 11999.0 << 50 << 10;
    QTest::newRow("10000 px/s") << 10000.0 << 50 << 10;
    QTest::newRow("50 ms limit") << 2400.0 << 50 << 10;
    QTest::newRow("past 50 ms") << 2399.0 << 100 << 10;
    QTest::newRow("100 ms limit") << 1200.0 << 100 << 10;
    QTest::newRow("past 100 ms") << 1199.0 << 1000 << 10;
    QTest::newRow("1 s limit") << 120.0 << 1000 << 10;
    QTest::newRow("past 1 s") << 119.9 << 5000 << 5;
    QTest::newRow("5 s limit, the default zoom") << 24.0 << 5000 << 5;
    QTest::newRow("past 5 s") << 23.99 << 10000 << 10;
    QTest::newRow("10 s limit") << 12.0 << 10000 << 10;
    QTest::newRow("past 10 s") << 11.99 << 30000 << 6;
    QTest::newRow("30 s limit") << 4.0 << 30000 << 6;
    QTest::newRow("past 30 s") << 3.99 << 60000 << 6;
    QTest::newRow("1 min limit") << 2.0 << 60000 << 6;
    QTest::newRow("past 1 min") << 1.99 << 300000 << 5;
    QTest::newRow("5 min limit") << 0.4 << 300000 << 5;
    QTest::newRow("past 5 min") << 0.399 << 600000 << 10;
    QTest::newRow("bottom of the zoom range") << 0.25 << 600000 << 10;
    // 120 pixels last 599.7 s here, still within the coarsest interval of 600 s.
    QTest::newRow("just above the drawable scale") << 0.2001 << 600000 << 10;
  }
  void theRulerIntervalFollowsTheScale() {
    QFETCH(double, pixels_per_second);
    QFETCH(int, major_ms);
    QFETCH(int, subdivisions);
    const std::optional<tl::RulerInterval> interval = tl::ruler_interval(pixels_per_second);
    // QVERIFY returns from the test when it fails, so the dereferences below are not reached with
    // an empty optional.
    QVERIFY(interval);
    QCOMPARE(interval->major_ms, major_ms);
    QCOMPARE(interval->subdivisions, subdivisions);
    // The minor steps must add up to the major one with nothing left over: 30000 ms in 6 parts
    // gives 5000 ms each.
    QCOMPARE(interval->minor_ms() * subdivisions, major_ms);
  }

  void theRulerHasNoIntervalAtOrBelowTheDrawableScale_data() {
    QTest::addColumn<double>("pixels_per_second");
    // The bound itself is excluded: 0.2 has no interval although its 120 pixels would last exactly
    // 600 s, while 0.2001 in the test above has one. Zero, negative and non-finite scales are
    // refused in the same way.
    for (const double value : {0.2, 0.1, 0.0, -24.0, nan, inf}) {
      QTest::newRow(QByteArray::number(value)) << value;
    }
  }
  void theRulerHasNoIntervalAtOrBelowTheDrawableScale() {
    QFETCH(double, pixels_per_second);
    QVERIFY(!tl::ruler_interval(pixels_per_second));
    // The waveform stops at the same scales as the ruler, even with 10 columns fetched and 100
    // pixels to fill.
    QCOMPARE(tl::waveform_column_count(10, 100, pixels_per_second), 0);
  }

  void theTickRangeStartsOneMajorIntervalEarly_data() {
    QTest::addColumn<double>("pixels_per_second");
    QTest::addColumn<double>("visible_start");
    QTest::addColumn<double>("visible_end");
    // Ticks are 64-bit counts of minor intervals from time zero. The qint64 casts in the rows are
    // needed because a streamed value must have its column's type, and a bare 0 is an int.
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    // Starting early stops at time zero: the first tick is 0, not -5.
    QTest::newRow("from zero") << 24.0 << 0.0 << 50.0 << qint64(0) << qint64(50);
    // Ticks are 1 s apart and a major interval is 5 s, so the range starts at the first tick from
    // 12.3 - 5 = 7.3 s on, which is 8. That takes in the major tick at 10 s, which lies left of
    // the view.
    QTest::newRow("scrolled") << 24.0 << 12.3 << 40.0 << qint64(8) << qint64(40);
    // Minor ticks are 5 ms apart here: 1.0 s is tick 200, less the 10 ticks of one major interval
    // gives 190, and 1.1 s is tick 220.
    QTest::newRow("fine scale") << 10000.0 << 1.0 << 1.1 << qint64(190) << qint64(220);
    QTest::newRow("reversed range") << 24.0 << 40.0 << 20.0 << qint64(35) << qint64(20);
  }
  void theTickRangeStartsOneMajorIntervalEarly() {
    QFETCH(double, pixels_per_second);
    QFETCH(double, visible_start);
    QFETCH(double, visible_end);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    const tl::TickRange range =
        tl::ruler_tick_range(visible_start, visible_end, *tl::ruler_interval(pixels_per_second));
    QCOMPARE(range.first, first);
    QCOMPARE(range.last, last);
    // Both ends are inclusive, so a range with first equal to last still holds one tick. Only the
    // reversed row is empty.
    QCOMPARE(range.empty(), last < first);
  }

  void ticksAreLabelledOnRoundTimes_data() {
    QTest::addColumn<double>("pixels_per_second");
    QTest::addColumn<qint64>("tick");
    QTest::addColumn<bool>("major");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("label");
    QTest::newRow("5 s at the default zoom") << 24.0 << qint64(5) << true << 110.0 << "00:00:05";
    QTest::newRow("1 s minor line") << 24.0 << qint64(1) << false << 14.0 << "00:00:01";
    // Tick 210 of 5 ms is 1050 ms, or 10500 pixels, less the scroll offset of 10. It is major
    // because 210 is a multiple of the 10 subdivisions.
    QTest::newRow("1.05 s at 10000 px/s")
        << 10000.0 << qint64(210) << true << 10490.0 << "00:00:01.050";
  }
  void ticksAreLabelledOnRoundTimes() {
    QFETCH(double, pixels_per_second);
    QFETCH(qint64, tick);
    QFETCH(bool, major);
    QFETCH(double, x);
    QFETCH(QString, label);
    const tl::RulerInterval interval = *tl::ruler_interval(pixels_per_second);
    QCOMPARE(tl::is_major_tick(tick, interval), major);
    QCOMPARE(tl::ruler_tick_x(tick, interval, pixels_per_second, 10), x);
    // The text is checked for the minor tick as well: formatting depends on the time alone, not on
    // whether the tick is major.
    QCOMPARE(text(tl::format_ruler_time(tl::ruler_tick_milliseconds(tick, interval))), label);
  }

  void rulerLabelsComeFromTheRoundedMilliseconds_data() {
    QTest::addColumn<double>("milliseconds");
    QTest::addColumn<QString>("label");
    QTest::newRow("zero") << 0.0 << "00:00:00";
    QTest::newRow("whole seconds") << 5000.0 << "00:00:05";
    // The fraction appears only when the milliseconds are not zero, unlike in the time display
    // tested below.
    QTest::newRow("milliseconds") << 1050.0 << "00:00:01.050";
    QTest::newRow("hours, minutes, seconds") << 3723450.0 << "01:02:03.450";
    QTest::newRow("a hundred hours") << 360000000.0 << "100:00:00";
    QTest::newRow("rounds up to the next second") << 1999.6 << "00:00:02";
    // Rounding has to come before the split into fields: 59999.7 becomes 60000 ms and carries into
    // the minutes. Splitting first would leave 59 seconds and a fraction that rounds to 1000.
    QTest::newRow("rounds up to the next minute") << 59999.7 << "00:01:00";
    QTest::newRow("rounds down") << 1000.4 << "00:00:01";
    QTest::newRow("negative") << -5.0 << "00:00:00";
    QTest::newRow("not a number") << nan << "00:00:00";
  }
  void rulerLabelsComeFromTheRoundedMilliseconds() {
    QFETCH(double, milliseconds);
    QFETCH(QString, label);
    QCOMPARE(text(tl::format_ruler_time(milliseconds)), label);
  }

  void theTimeDisplayComesFromTheRoundedMilliseconds_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("display");
    QTest::newRow("zero") << 0.0 << "00:00:00.000";
    QTest::newRow("one hour, two minutes, three and a bit") << 3723.45 << "01:02:03.450";
    QTest::newRow("rounds up into the next second") << 1.9996 << "00:00:02.000";
    QTest::newRow("rounds up into the next minute") << 59.9999 << "00:01:00.000";
    QTest::newRow("rounds down") << 1.0004 << "00:00:01.000";
    // Hours neither wrap at 24 nor stop at two digits.
    QTest::newRow("a hundred hours") << 360000.0 << "100:00:00.000";
    QTest::newRow("negative") << -1.0 << "00:00:00.000";
    // Converting infinity to an integer is undefined in C++, so the expected text for it is pinned
    // here as plain zero.
    QTest::newRow("infinite") << inf << "00:00:00.000";
  }
  void theTimeDisplayComesFromTheRoundedMilliseconds() {
    QFETCH(double, seconds);
    QFETCH(QString, display);
    QCOMPARE(text(tl::format_time_display(seconds)), display);
  }

  void waveformColumnsCoverTheWidth_data() {
    QTest::addColumn<qint64>("fetched");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("pixels_per_second");
    QTest::addColumn<qint64>("columns");
    QTest::newRow("padded to the width") << qint64(10) << 20.0 << 24.0 << qint64(20);
    // The count is the larger of the fetched columns and the width rounded up: 19.5 pixels need 20
    // columns, and 10 fetched ones do not lower that.
    QTest::newRow("a partial pixel counts") << qint64(10) << 19.5 << 24.0 << qint64(20);
    QTest::newRow("more than the width") << qint64(30) << 20.0 << 24.0 << qint64(30);
    // With nothing fetched yet the width alone sets the count, at a scale just above the 0.2 px/s
    // bound.
    QTest::newRow("bottom of the zoom range") << qint64(0) << 20.0 << 0.25 << qint64(20);
    QTest::newRow("zero width") << qint64(10) << 0.0 << 24.0 << qint64(0);
    QTest::newRow("negative width") << qint64(10) << -5.0 << 24.0 << qint64(0);
    QTest::newRow("0.1 px/s") << qint64(10) << 20.0 << 0.1 << qint64(0);
    QTest::newRow("0 px/s") << qint64(10) << 20.0 << 0.0 << qint64(0);
  }
  void waveformColumnsCoverTheWidth() {
    QFETCH(qint64, fetched);
    QFETCH(double, width);
    QFETCH(double, pixels_per_second);
    QFETCH(qint64, columns);
    QCOMPARE(tl::waveform_column_count(fetched, width, pixels_per_second), columns);
  }

  void aColumnShowsItsFadedLevelOnTheDecibelScale_data() {
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("max");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<bool>("clipping");
    QTest::addColumn<double>("top");
    // -6.02 dB is 0.8997 of the 60 dB scale.
    QTest::newRow("full scale") << -1.0f << 1.0f << 1.0 << 100.0 << true << true << 0.0;
    // The side further from zero sets the level, here the minimum. The top is measured down from
    // the upper edge: 100 * (1 - 0.8997) is about 10.03.
    QTest::newRow("half, by its minimum")
        << -0.5f << 0.25f << 1.0 << 100.0 << true << false << 10.034;
    // Clipping is judged after the fade gain, so a full-scale column at half gain is drawn like
    // the row above and not marked.
    QTest::newRow("full scale faded to half")
        << -1.0f << 1.0f << 0.5 << 100.0 << true << false << 10.034;
    QTest::newRow("silence") << 0.0f << 0.0f << 1.0 << 100.0 << false << false << 0.0;
    // 0.0005 is about -66 dB, below the 60 dB that the scale covers, so there is no bar at all
    // rather than one of zero height.
    QTest::newRow("below the meter floor")
        << -0.0005f << 0.0005f << 1.0 << 100.0 << false << false << 0.0;
    QTest::newRow("faded out") << -1.0f << 1.0f << 0.0 << 100.0 << false << false << 0.0;
    QTest::newRow("no height") << -1.0f << 1.0f << 1.0 << 0.0 << false << false << 0.0;
  }
  void aColumnShowsItsFadedLevelOnTheDecibelScale() {
    QFETCH(float, min);
    QFETCH(float, max);
    QFETCH(double, gain);
    QFETCH(double, height);
    QFETCH(bool, drawn);
    QFETCH(bool, clipping);
    QFETCH(double, top);
    const std::optional<tl::WaveformBar> bar =
        tl::waveform_bar(tl::waveform_column_level({min, max}, gain), height);
    QCOMPARE(bar.has_value(), drawn);
    // For rows that expect no bar, the clipping and top columns are only placeholders and are not
    // compared.
    if (bar) {
      QCOMPARE(bar->clipping, clipping);
      QVERIFY2(std::abs(bar->top - top) < 0.001, qPrintable(QString::number(bar->top)));
    }
  }

  void aColumnTakesTheFadeGainAtItsSourceTime_data() {
    QTest::addColumn<qint64>("column");
    QTest::addColumn<double>("gain");
    // Clip source 0..10 s, fade in 2 s, fade out 4 s, shown from 0 s at 10 pixels per second.
    QTest::newRow("start of the fade-in") << qint64(0) << 0.0;
    QTest::newRow("middle of the fade-in") << qint64(10) << 0.5;
    QTest::newRow("between the fades") << qint64(50) << 1.0;
    // Column 80 is at 8 s, 2 s before the end of a 4 s fade-out, so the gain is 2 / 4. Column 110
    // falls at 11 s, after the source's end, and gets 0.
    QTest::newRow("middle of the fade-out") << qint64(80) << 0.5;
    QTest::newRow("past the clip") << qint64(110) << 0.0;
  }
  void aColumnTakesTheFadeGainAtItsSourceTime() {
    QFETCH(qint64, column);
    QFETCH(double, gain);
    const tl::ClipFades fades{0, 10, 2, 4};
    QCOMPARE(tl::fade_gain(tl::waveform_column_time(column, 10, 0), fades), gain);
    // At a scale of zero every column takes the start time, 3.5 s, instead of the result of a
    // division by zero.
    QCOMPARE(tl::waveform_column_time(column, 0, 3.5), 3.5);
  }

  void fadesShorterThanAPixelAreNotShaded_data() {
    QTest::addColumn<double>("pixels_per_second");
    QTest::addColumn<double>("fade");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("shaded");
    QTest::newRow("0.3 pixels") << 100.0 << 0.003 << 200.0 << false;
    // Half a pixel is still too short to shade: 100 px/s * 0.005 s = 0.5.
    QTest::newRow("0.5 pixels") << 100.0 << 0.005 << 200.0 << false;
    QTest::newRow("one pixel") << 100.0 << 0.01 << 200.0 << true;
    QTest::newRow("no fade") << 100.0 << 0.0 << 200.0 << false;
    QTest::newRow("0 px/s") << 0.0 << 1.0 << 200.0 << false;
    QTest::newRow("zero width") << 100.0 << 1.0 << 0.0 << false;
  }
  void fadesShorterThanAPixelAreNotShaded() {
    QFETCH(double, pixels_per_second);
    QFETCH(double, fade);
    QFETCH(double, width);
    QFETCH(bool, shaded);
    // The same length is used for both fades, so one expected value serves the fade-in and the
    // fade-out. The clip's 2 s at 100 px/s match the 200-pixel width.
    const tl::FadeView view{pixels_per_second, 0, 2, {0, 2, fade, fade}};
    QCOMPARE(tl::fade_in_polygon(view, width, 100).has_value(), shaded);
    QCOMPARE(tl::fade_out_polygon(view, width, 100).has_value(), shaded);
  }

  void fadePolygonsShadeAboveTheFadeLine() {
    // Source 0..10 s with a 4 s fade in and out; the item shows 0..2 s and then 8..10 s.
    const tl::FadeView start{100, 0, 2, {0, 10, 4, 4}};
    // The view ends halfway through the fade-in, so the gain there is 0.5 and the line runs from
    // the bottom left (0, 100) up to (200, 50), not to the top.
    const tl::Quad in = *tl::fade_in_polygon(start, 200, 100);
    const tl::Quad expected_in{{{0, 0}, {200, 0}, {200, 50}, {0, 100}}};
    // The fade-out began at 6 s, outside the view, so at its left edge the gain is already 0.5:
    // the line starts at y 25 of 50 and reaches the bottom at 10 s.
    const tl::FadeView end{50, 8, 10, {0, 10, 4, 4}};
    const tl::Quad out = *tl::fade_out_polygon(end, 100, 50);
    const tl::Quad expected_out{{{100, 0}, {100, 50}, {0, 25}, {0, 0}}};
    // Corners are compared by index, so their order is part of the result, not just the shape. The
    // two quads start at different corners.
    for (std::size_t i = 0; i < 4; ++i) {
      QCOMPARE(in[i].x, expected_in[i].x);
      QCOMPARE(in[i].y, expected_in[i].y);
      QCOMPARE(out[i].x, expected_out[i].x);
      QCOMPARE(out[i].y, expected_out[i].y);
    }
  }

  void miniMapLanesShareTheHeight_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("end_of_project");
    QTest::addColumn<qint64>("tracks");
    QTest::addColumn<int>("lane");  // 0: nothing to draw
    // An even share would be (28 - 2) / 3, about 8.7 pixels, but a lane gets 6: few tracks do not
    // stretch to fill the map.
    QTest::newRow("3 tracks in 28") << 100.0 << 28.0 << 10.0 << qint64(3) << 6;
    QTest::newRow("5 tracks in 28") << 100.0 << 28.0 << 10.0 << qint64(5) << 5;
    // One-pixel gaps between lanes come off first: 28 - 5 = 23 pixels over 6 tracks is 3.83,
    // rounded to 4.
    QTest::newRow("6 tracks in 28") << 100.0 << 28.0 << 10.0 << qint64(6) << 4;
    QTest::newRow("a half rounds up") << 100.0 << 6.0 << 10.0 << qint64(2) << 3;
    QTest::newRow("16 tracks in 28") << 100.0 << 28.0 << 10.0 << qint64(16) << 1;
    QTest::newRow("no tracks") << 100.0 << 28.0 << 10.0 << qint64(0) << 0;
    QTest::newRow("empty project") << 100.0 << 28.0 << 0.0 << qint64(3) << 0;
    QTest::newRow("zero width") << 0.0 << 28.0 << 10.0 << qint64(3) << 0;
    QTest::newRow("negative width") << -10.0 << 28.0 << 10.0 << qint64(3) << 0;
  }
  void miniMapLanesShareTheHeight() {
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, end_of_project);
    QFETCH(qint64, tracks);
    QFETCH(int, lane);
    const std::optional<tl::MiniMapLayout> layout =
        tl::mini_map_layout(width, height, end_of_project, tracks);
    QCOMPARE(layout.has_value(), lane > 0);
    if (layout) {
      QCOMPARE(layout->lane_height, lane);
      QCOMPARE(layout->lane_pitch, lane + 1);
    }
  }

  void miniMapClipsSitInTheirLanes() {
    const tl::MiniMapLayout layout = *tl::mini_map_layout(100, 28, 10, 3);
    // 100 pixels for 10 s is 10 pixels per second, so 1..3 s gives x 10 and width 20. Row 2 counts
    // from zero and starts at 2 * (6 + 1) = 14.
    const tl::Rect clip = tl::mini_map_clip(layout, 2, 1, 3);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((std::array{clip.x, clip.y, clip.width, clip.height}),
             (std::array{10.0, 14.0, 20.0, 6.0}));
    // The edge is a one-pixel strip that begins where the clip ends, at 10 + 20, so it adds to the
    // clip's width.
    const tl::Rect edge = tl::mini_map_clip_edge(clip);
    QCOMPARE((std::array{edge.x, edge.y, edge.width, edge.height}),
             (std::array{30.0, 14.0, 1.0, 6.0}));
    // 0.01 s would be a tenth of a pixel. The width is raised to one so that the clip stays
    // visible.
    QCOMPARE(tl::mini_map_clip(layout, 0, 1, 1.01).width, 1.0);
  }

  void aClipIsAtLeastTwoPixelsWide_data() {
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    QTest::newRow("two seconds") << 1.0 << 3.0 << 24.0 << 48.0;
    // 0.0001 s at 24 px/s is 0.0024 pixels. The minimum widens the clip without moving its start.
    QTest::newRow("a few samples") << 1.0 << 1.0001 << 24.0 << 2.0;
  }
  void aClipIsAtLeastTwoPixelsWide() {
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, x);
    QFETCH(double, width);
    const tl::ClipSpan span = tl::clip_span(start, end, 24);
    QCOMPARE(span.x, x);
    QVERIFY(std::abs(span.width - width) < 1e-9);
    QCOMPARE(tl::clip_span(start, end, 0).width, 2.0);
  }

  void theWaveformFetchesOnlyTheVisibleSource_data() {
    QTest::addColumn<double>("visible_start");
    QTest::addColumn<double>("visible_end");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    // Source 1..5 s of a 6-s file, placed at 10 s on the timeline (source 1 s is at 10 s).
    QTest::newRow("whole clip in view") << 0.0 << 100.0 << 1.0 << 5.0;
    // Source time is timeline time less 9 s here (10 - 1), so a view starting at 12 s starts the
    // fetch at 3 s.
    QTest::newRow("left part out of view") << 12.0 << 100.0 << 3.0 << 5.0;
    QTest::newRow("right part out of view") << 0.0 << 11.5 << 1.0 << 2.5;
    QTest::newRow("view inside the clip") << 11.0 << 12.0 << 2.0 << 3.0;
    // Nothing to fetch shows as start equal to end, not as zeros: the start follows the view to 20
    // - 9 = 11 s, past the end of the file, and the end is raised to meet it.
    QTest::newRow("clip left of the view") << 20.0 << 30.0 << 11.0 << 11.0;
  }
  void theWaveformFetchesOnlyTheVisibleSource() {
    QFETCH(double, visible_start);
    QFETCH(double, visible_end);
    QFETCH(double, start);
    QFETCH(double, end);
    const tl::SourceRange range =
        tl::visible_source_region(1, 5, 6, 10, visible_start, visible_end);
    QCOMPARE(range.start, start);
    QCOMPARE(range.end, end);
  }

  void aMarqueePreviewHighlightsTheClipsItTouches_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("highlighted");
    // A marquee over rows 1..2 from 2 s to 3 s; the clip spans 1..2.5 s.
    QTest::newRow("outside the rows") << 0 << false << 1 << false;
    // A clip that the marquee misses keeps its selected look, even with style 1, the one the row
    // below calls mono.
    QTest::newRow("outside the rows, selected") << 3 << true << 1 << true;
    QTest::newRow("mono") << 1 << false << 1 << true;
    QTest::newRow("union over a selected one") << 2 << true << 2 << true;
    QTest::newRow("toggle of an unselected one") << 1 << false << 3 << true;
    // Toggling is the one style here that takes the highlight off a clip under the marquee.
    QTest::newRow("toggle of a selected one") << 1 << true << 3 << false;
    QTest::newRow("no marquee") << 1 << false << 0 << false;
  }
  void aMarqueePreviewHighlightsTheClipsItTouches() {
    QFETCH(int, row);
    QFETCH(bool, selected);
    QFETCH(int, style);
    QFETCH(bool, highlighted);
    // The last four arguments are two corners, each a time and then a row: (2 s, row 1) and (3 s,
    // row 2). Sharing just 2..2.5 s with the clip is enough.
    const bool under = tl::is_under_marquee(row, 1, 2.5, 2, 1, 3, 2);
    QCOMPARE(tl::is_clip_highlighted(selected, under ? style : 0), highlighted);
    // The times match exactly, but row 1 lies above rows 2..3: an overlap in time alone does not
    // count.
    QVERIFY(!tl::is_under_marquee(1, 1, 2, 1, 2, 2, 3));
  }
};

}  // namespace vorrand::vexal::testing

// Offscreen lets this run without an X server. The moc output has to be included after the class
// because Q_OBJECT is used in a .cpp file.
HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::TimelineDrawingMathTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "TimelineDrawingMathTest.moc"
