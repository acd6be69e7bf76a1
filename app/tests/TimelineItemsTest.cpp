// The four timeline drawing items, painted into images: waveforms of real audio loaded by the
// engine, fade shading, the ruler's grid and labels, and the mini-map's lanes.

#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

#include "ShellHarness.h"
#include "TestMain.h"
#include "kelto.h"
#include "shell/QmlAudioEngine.h"
#include "shell/QmlSingletons.h"
#include "shell/QmlViewContext.h"
#include "views/FadesOverlay.h"
#include "views/ProjectMiniMapView.h"
#include "views/TimeRulerView.h"
#include "views/WaveformView.h"

namespace vorrand::vexal::testing {

namespace {

// Paints the timeline items into images by calling their paint methods directly, then checks
// single pixels, rows and columns. Before the tests, one audio file with three known levels is
// made and loaded through the engine, and a probe waits until its samples can be read. The
// waveform tests then point a new view at part of that file with Show, adjust a property or two
// and paint it. The mini-map test replaces the clips of the shared project, so a test that needs
// the imported clip can't follow it. The remaining tests cover repainting in a window, change
// signals and creation from QML.
constexpr QRgb bar_color = 0xff54cd7a;
// The expected bar tops depend on this height: a tenth of the way down is row 20.
constexpr int waveform_height = 200;

// Every item with its required properties, and the view context's arithmetic, from QML.
constexpr const char* registered_items_qml =
    "import QtQuick\n"
    "import Vexal.ViewModels\n"
    "import Vexal.Views\n"
    "Item {\n"
    "  property string time: ViewContext.formatTimeDisplay(3723.45)\n"
    "  property real zoom: Project.viewport.pixelsPerSecond\n"
    "  WaveformView {\n"
    "    audioEngine: AudioEngine; sourceAudioId: \"cache:///master\"; pixelsPerSecond: 24\n"
    "    sourceRegionStart: 0; sourceRegionEnd: 1\n"
    "    fullSourceRegionStart: 0; fullSourceRegionEnd: 1\n"
    "    sourceFadeInDuration: 0; sourceFadeOutDuration: 0\n"
    "  }\n"
    "  FadesOverlay {\n"
    "    pixelsPerSecond: 24; sourceRegionStart: 0; sourceRegionEnd: 1; fullSourceRegionStart: 0\n"
    "    fullSourceRegionEnd: 1; sourceFadeInDuration: 0.5; sourceFadeOutDuration: 0\n"
    "  }\n"
    "  TimeRulerView { offsetX: 0; visibleStart: 0; visibleEnd: 10; pixelsPerSecond: 24 }\n"
    "  ProjectMiniMapView { project: Project }\n"
    "}\n";

// `item` painted over a transparent image of `size` (the item's own size when empty).
QImage painted(QQuickPaintedItem& item, QSize size = {}) {
  // QSize counts as empty when either side is 0 or less. Tests that give an item no width must
  // therefore pass a size, or there would be no image to paint on.
  if (size.isEmpty()) {
    size = item.size().toSize();
  }
  QImage image(size, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels; without the fill, the alpha checks would read noise as
  // paint.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // Calling paint here needs no window and doesn't clip to the item, so anything drawn outside its
  // bounds shows up when the image is larger.
  item.paint(&painter);
  return image;
}

bool is_blank(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Alpha alone decides, so even a very faint or black pixel counts as painted.
      if (qAlpha(image.pixel(x, y)) != 0) {
        return false;
      }
    }
  }
  return true;
}

// The first painted row of column `x`, or -1.
int top_of_column(const QImage& image, int x) {
  for (int y = 0; y < image.height(); ++y) {
    if (qAlpha(image.pixel(x, y)) != 0) {
      return y;
    }
  }
  return -1;
}

// The columns of row `y` with anything painted.
QList<int> painted_columns(const QImage& image, int y) {
  QList<int> columns;
  for (int x = 0; x < image.width(); ++x) {
    if (qAlpha(image.pixel(x, y)) != 0) {
      columns.append(x);
    }
  }
  return columns;
}

}  // namespace

class TimelineItemsTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this once before the tests, and a failed check here keeps them from running.
  void initTestCase() {
    harness_ = std::make_unique<ShellHarness>(false);
    QVERIFY(harness_->StartDevice());
    // Built on the harness's engine and connection, so it comes after the device has started and
    // has to go before the harness does.
    audio_engine_ = std::make_unique<QmlAudioEngine>(harness_->engine(), *harness_->connection());
    // One second each of a full-scale tone, silence and a tone at half amplitude (-6 dB).
    // The first is driven past full scale so that its peaks are clipped at full scale.
    const auto full = make_tone(folder_, "full.wav", 1, 2.0);
    const auto silence = make_tone(folder_, "silence.wav", 1, 0.0);
    const auto half = make_tone(folder_, "half.wav", 1, 0.5);
    audio_ = folder_ / "levels.wav";
    // sox joins its input files in the order given and writes to the last name: 0..1 s is full
    // scale, 1..2 s silence, 2..3 s half amplitude. The quotes keep paths with spaces in one
    // piece.
    QVERIFY(halvory::testing::run_command("sox '" + full.string() + "' '" + silence.string() +
                                          "' '" + half.string() + "' '" + audio_.string() + "'"));
    harness_->AddTrack();
    QVERIFY(harness_->Import(audio_, 0, 0));
    // Decoding runs in order, so once the last second shows, all of the file is in.
    WaveformView probe;
    Show(probe, 2, 3, 100);
    // Loading goes on in the background, so the samples are polled for up to 10 s.
    QVERIFY(QTest::qWaitFor(
        [&] {
          const QList<OrvoDecimatedSample> columns = probe.FetchDecimatedData();
          // The size is tested first because the indexing after it needs 100 columns. 0.4 sits a
          // little under the expected peak of 0.5, and checking both the first and last column
          // shows that the whole second is there.
          return columns.size() == 100 && columns[0].max > 0.4f && columns[99].max > 0.4f;
        },
        10000));
  }

  void cleanupTestCase() {
    // The audio engine was built from parts of the harness, so it is released first.
    audio_engine_.reset();
    harness_.reset();
  }

  void aFullScaleColumnIsDrawnFullHeightInTheClippingColour() {
    WaveformView view;
    Show(view, 0, 1, 100);
    const QImage image = painted(view);
    for (int x = 0; x < 100; ++x) {
      // A bar reaches from its level down to the bottom edge, so at full scale the first and last
      // rows are both painted.
      QCOMPARE(image.pixel(x, 0), WaveformView::clipping_color);
      QCOMPARE(image.pixel(x, waveform_height - 1), WaveformView::clipping_color);
    }
  }

  // -6.02 dB is 0.8997 of the 60 dB meter scale: the bar's top is a tenth of the way down.
  void aMinusSixDecibelColumnTopsATenthOfTheWayDown() {
    WaveformView view;
    Show(view, 2, 3, 100);
    const QImage image = painted(view);
    // Half amplitude is 20 * log10(2) = 6.0206 dB below full scale, so the top lies at 6.0206 / 60
    // * 200 = 20.07 pixels.
    const double expected_top = (1 - (60 - 6.0206) / 60) * waveform_height;
    for (int x = 0; x < 100; ++x) {
      const int top = top_of_column(image, x);
      QVERIFY2(std::abs(top - expected_top) <= 1, qPrintable(QString::number(top)));
      QCOMPARE(image.pixel(x, top), bar_color);
      // The last row is painted too: the bar stands on the bottom edge and isn't mirrored about
      // the middle.
      QCOMPARE(image.pixel(x, waveform_height - 1), bar_color);
    }
  }

  // A full-scale column faded to half its gain is drawn like a -6 dB one.
  void aColumnIsDrawnAtItsFadedLevel() {
    WaveformView view;
    Show(view, 0, 1, 100);
    // The fade covers the last 0.5 s, x 50 to 100. Column 75 is 0.25 s before the end, where the
    // gain is 0.25 / 0.5 = 0.5; column 10 lies before the fade.
    view.setProperty("sourceFadeOutDuration", 0.5);
    const QImage image = painted(view);
    QCOMPARE(top_of_column(image, 10), 0);
    QVERIFY(std::abs(top_of_column(image, 75) - 20.07) <= 1);
    // The samples are at full scale, but the clipping colour goes by the level after the fade.
    QCOMPARE(image.pixel(75, top_of_column(image, 75)), bar_color);
  }

  // A clip whose file is missing shows diagonal hatching over its body, not silence.
  void aMissingFileIsHatched() {
    WaveformView view;
    // This part of the file is silent, so no waveform bar can be mistaken for hatching.
    Show(view, 1.1, 1.9, 80);
    view.setProperty("missing", true);
    const QImage image = painted(view);
    int hatched = 0;
    for (int y = 0; y < waveform_height; ++y) {
      for (int x = 0; x < 80; ++x) {
        if (image.pixel(x, y) == WaveformView::missing_color) {
          ++hatched;
          // Each stroke runs on diagonally, not straight down.
          if (x > 0 && x + 1 < 80 && y + 1 < waveform_height) {
            const auto hatch = [&](int dx) {
              return image.pixel(x + dx, y + 1) == WaveformView::missing_color;
            };
            // The row below must continue the stroke on exactly one side. Either slant passes, but
            // a vertical line, a filled patch or a stroke that breaks off does not.
            QVERIFY(hatch(-1) != hatch(1) && !hatch(0));
          }
        }
      }
    }
    // Lines a few pixels apart: neither empty nor filled.
    const int area = 80 * waveform_height;
    // Of the 16000 pixels, more than 800 and fewer than 8000 must be hatched.
    QVERIFY2(hatched > area / 20 && hatched < area / 2, qPrintable(QString::number(hatched)));
  }

  void silenceDrawsNothing() {
    WaveformView view;
    // Away from the neighbouring tones, whose summaries the edge columns may share.
    Show(view, 1.1, 1.9, 80);
    QVERIFY(is_blank(painted(view)));
  }

  // The view is 160 pixels wide but its region runs from 2 to 3 s, which is 100 columns. The
  // samples still come back one per pixel, and the 60 without audio must draw nothing.
  void columnsPastTheAudioAreBlank() {
    WaveformView view;
    Show(view, 2, 3, 160);
    QCOMPARE(view.FetchDecimatedData().size(), 160);
    const QImage image = painted(view);
    for (int x = 0; x < 160; ++x) {
      QCOMPARE(top_of_column(image, x) >= 0, x < 100);
    }
  }

  void theWaveformDrawsNothingWhereItCannotDraw_data() {
    QTest::addColumn<double>("pixels_per_second");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("drawn");
    // 0.25 is the smallest scale zooming can reach, so it must still draw; the smaller scales
    // below must give a blank image.
    QTest::newRow("bottom of the zoom range") << 0.25 << 100.0 << true;
    QTest::newRow("0.2 px/s") << 0.2 << 100.0 << false;
    QTest::newRow("0.1 px/s") << 0.1 << 100.0 << false;
    QTest::newRow("0 px/s") << 0.0 << 100.0 << false;
    QTest::newRow("zero width") << 100.0 << 0.0 << false;
    QTest::newRow("negative width") << 100.0 << -20.0 << false;
  }
  void theWaveformDrawsNothingWhereItCannotDraw() {
    QFETCH(double, pixels_per_second);
    QFETCH(double, width);
    QFETCH(bool, drawn);
    WaveformView view;
    Show(view, 0, 1, width);
    // Show sets 100 pixels per second, so the scale under test has to be written after it.
    view.setProperty("pixelsPerSecond", pixels_per_second);
    // The image keeps its size whatever the width, so the rows with no width or a negative one
    // have something to paint on.
    const QImage image = painted(view, {100, waveform_height});
    QCOMPARE(!is_blank(image), drawn);
    if (drawn) {
      QCOMPARE(image.pixel(0, 0), WaveformView::clipping_color);
    }
  }

  // At 100 pixels per second, 0.003 s is 0.3 pixels and 0.005 s is 0.5. Both leave the image
  // blank, while a fade of 100 pixels is shaded.
  void aFadeShorterThanAPixelChangesNothing_data() {
    QTest::addColumn<double>("fade");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("shaded");
    QTest::newRow("0.3 pixels") << 0.003 << 200.0 << false;
    QTest::newRow("0.5 pixels") << 0.005 << 200.0 << false;
    QTest::newRow("one second") << 1.0 << 200.0 << true;
    QTest::newRow("one second, zero width") << 1.0 << 0.0 << false;
  }
  void aFadeShorterThanAPixelChangesNothing() {
    QFETCH(double, fade);
    QFETCH(double, width);
    QFETCH(bool, shaded);
    FadesOverlay overlay;
    overlay.setSize({width, 100});
    for (const auto& [name, value] :
         std::initializer_list<std::pair<const char*, double>>{{"pixelsPerSecond", 100},
                                                               {"sourceRegionStart", 0},
                                                               {"sourceRegionEnd", 2},
                                                               {"fullSourceRegionStart", 0},
                                                               {"fullSourceRegionEnd", 10},
                                                               {"sourceFadeInDuration", fade},
                                                               {"sourceFadeOutDuration", fade}}) {
      // setProperty returns false for a name the item doesn't declare, so a misspelt property
      // fails here and not as a puzzling pixel.
      QVERIFY(overlay.setProperty(name, value));
    }
    const QImage image = painted(overlay, {200, 100});
    QCOMPARE(!is_blank(image), shaded);
    if (shaded) {
      // The fade-in line runs from the bottom left corner to the top at 1 s (x 100).
      QCOMPARE(image.pixel(10, 5), FadesOverlay::shade_color);
      QCOMPARE(qAlpha(image.pixel(10, 95)), 0);
      QCOMPARE(qAlpha(image.pixel(150, 5)), 0);
    }
  }

  // At 24 pixels per second: a line every second, labelled every 5 s, minor lines leaving the
  // label row free.
  void theRulerDrawsItsGridAndLabels() {
    TimeRulerView ruler;
    ruler.setSize({260, 100});
    ruler.setProperty("pixelsPerSecond", 24.0);
    ruler.setProperty("visibleStart", 0.0);
    ruler.setProperty("visibleEnd", 10.0);
    ruler.setProperty("offsetX", 0.0);
    // Red sets the label apart from the grid lines, so its pixels can be counted below.
    ruler.setProperty("textColor", QColor(Qt::red));
    const QImage image = painted(ruler);
    const QList<int> every_second{0, 24, 48, 72, 96, 120, 144, 168, 192, 216, 240};
    QCOMPARE(painted_columns(image, 20), every_second);
    QCOMPARE(painted_columns(image, 90), every_second);
    // Row 64 is in the label row, where just the labelled lines at 0, 5 and 10 s pass through: 5 *
    // 24 = 120.
    QCOMPARE(painted_columns(image, 64), (QList<int>{0, 120, 240}));
    // Labelled lines are twice as opaque as the others: alpha 20 against 10.
    QCOMPARE(qAlpha(image.pixel(120, 90)), qRound(255 * 0.08));
    QCOMPARE(qAlpha(image.pixel(24, 90)), qRound(255 * 0.04));
    // The "00:00:05" label stands right of its line, above the baseline, in the text colour.
    int red = 0;
    for (int y = 40; y < 55; ++y) {
      for (int x = 124; x < 200; ++x) {
        // Only nearly pure red counts, and the sum has to pass a low mark instead of an exact
        // figure, because glyph shapes differ between fonts.
        red += qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 50 ? 1 : 0;
      }
    }
    QVERIFY(red > 10);
    // The argument is in milliseconds: 360000000 / 3600000 = 100 hours. The hours neither wrap at
    // 24 nor stop at two digits.
    QCOMPARE(ruler.secondsToFormattedString(360000000), QString("100:00:00"));
  }

  void theRulerDrawsNothingWhereItCannotDraw_data() {
    QTest::addColumn<double>("pixels_per_second");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("bottom of the zoom range") << 0.25 << 260.0 << true;
    QTest::newRow("0.2 px/s") << 0.2 << 260.0 << false;
    QTest::newRow("0.1 px/s") << 0.1 << 260.0 << false;
    QTest::newRow("0 px/s") << 0.0 << 260.0 << false;
    QTest::newRow("zero width") << 24.0 << 0.0 << false;
    QTest::newRow("negative width") << 24.0 << -5.0 << false;
  }
  void theRulerDrawsNothingWhereItCannotDraw() {
    QFETCH(double, pixels_per_second);
    QFETCH(double, width);
    QFETCH(bool, drawn);
    TimeRulerView ruler;
    ruler.setSize({width, 100});
    ruler.setProperty("pixelsPerSecond", pixels_per_second);
    // 1000 s at 0.25 pixels per second is 250 pixels, so the smallest scale still has a stretch to
    // draw lines on.
    ruler.setProperty("visibleEnd", 1000.0);
    QCOMPARE(!is_blank(painted(ruler, {260, 100})), drawn);
  }

  // Lanes of 6 pixels with one between; a selected clip's edge pixel keeps it apart from the
  // clip after it.
  void theMiniMapDrawsThreeTracksInTwentyEightPixels() {
    ProjectMiniMapView map;
    map.setSize({60, 28});
    // Without a project there is nothing to draw, and painting has to cope with that.
    QVERIFY(is_blank(painted(map)));
    ProjectViewModel& project = harness_->project();
    map.setProperty("project", QVariant::fromValue(&project));
    KeltoController& model = harness_->model();
    // This track was added in initTestCase; two more go below it.
    const auto first =
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, 0));
    const auto second = static_cast<std::uint64_t>(project.Apply(edit::AddTrack{1}).new_id);
    const auto third = static_cast<std::uint64_t>(project.Apply(edit::AddTrack{2}).new_id);
    // The import left a clip on the first track. The clip at index 0 is deleted until none is
    // left, so no index goes stale as the list shrinks.
    while (kelto_controller_get_number_of_clips(&model, first) > 0) {
      kelto_controller_delete_clip(
          &model,
          static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&model, first, 0)));
    }
    const auto add = [&](std::uint64_t track, double from, double to) {
      // The source part starts at 0 and is as long as the stretch on the timeline, at most the 3 s
      // that the file lasts.
      kelto_controller_add_clip(&model, track, audio_.c_str(), 3, 0, to - from, from, to);
    };
    add(first, 1, 3);
    add(second, 0, 2);
    // Starts exactly where the clip before it ends, which is the case the selected edge is for.
    add(second, 2, 5);
    add(third, 4, 5);
    kelto_controller_select_clip(
        &model,
        static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&model, second, 0)));
    // The project is 10 s long: 6 pixels per second.
    TimelineViewport& viewport = *project.GetViewport();
    // The clips end at 5 s, but the project is at least as long as the view, so a view of 10 s
    // sets the length. The check after it guards the 6 pixels per second that the expected rows
    // rely on.
    viewport.SetViewWidth(10 * viewport.GetPixelsPerSecond());
    QCOMPARE(viewport.GetEndOfProject(), 10.0);
    const QImage image = painted(map);
    // Turns a row of pixels into text, so a mismatch can be read at a glance. Colours have to
    // match exactly: a blended or unexpected one becomes '?'.
    const auto row = [&](int y) {
      QString pattern;
      for (int x = 0; x < image.width(); ++x) {
        switch (image.pixel(x, y)) {
          case ProjectMiniMapView::clip_color:
            pattern += 'b';
            break;
          case ProjectMiniMapView::selected_clip_color:
            pattern += 'g';
            break;
          case ProjectMiniMapView::edge_color:
            pattern += '|';
            break;
          default:
            pattern += qAlpha(image.pixel(x, y)) == 0 ? '.' : '?';
        }
      }
      return pattern;
    };
    const QString empty(60, '.');
    // The edge is drawn on the pixel after a clip's end. The first clip covers 1..3 s, x 6 to 17,
    // with its edge at 18. In the second lane the selected clip takes x 0 to 11 and its edge sits
    // at 12, on the first pixel of the next clip, which therefore shows 17 pixels instead of 18.
    const QString lanes[] = {
        QString(6, '.') + QString(12, 'b') + '|' + QString(41, '.'),
        QString(12, 'g') + '|' + QString(17, 'b') + '|' + QString(29, '.'),
        QString(24, '.') + QString(6, 'b') + '|' + QString(29, '.'),
    };
    for (int y = 0; y < 28; ++y) {
      const int lane = y / 7;
      // Seven rows make up a lane and its gap, so row 6 of each group is empty, and so are rows 21
      // to 27 below the third lane. The lane is tested before it is used as an index, because y /
      // 7 reaches 3.
      QCOMPARE(row(y), lane < 3 && y % 7 < 6 ? lanes[lane] : empty);
    }

    // Polling asks for a repaint only when the picture changed: a new selection or a new size.
    QVERIFY(!map.refresh());
    kelto_controller_deselect_all_clips(&model);
    QVERIFY(map.refresh());
    // Painting brings the map up to date with the cleared selection, so the next poll must report
    // no change.
    painted(map);
    QVERIFY(!map.refresh());
    map.setSize({120, 28});
    QVERIFY(map.refresh());
  }

  // In a window the ruler repaints itself when a property or its size changes: QML only binds.
  void aPaintedItemRepaintsWhenAPropertyOrItsSizeChanges() {
    QQuickWindow window;
    window.resize(240, 30);
    TimeRulerView ruler;
    ruler.setParentItem(window.contentItem());
    ruler.setSize({240, 30});
    for (const auto& [property, value] :
         {std::pair{"pixelsPerSecond", QVariant(24.0)}, {"visibleEnd", QVariant(10.0)}}) {
      ruler.setProperty(property, value);
    }
    // Grabbing renders the window's current state, so no event loop has to run between a change
    // and its picture.
    const QImage first = window.grabWindow();
    // A null first image would differ from a real one and let the next comparison pass for
    // nothing.
    QVERIFY(!first.isNull());
    ruler.setProperty("baseColor", QColor(Qt::red));
    const QImage recoloured = window.grabWindow();
    QVERIFY(recoloured != first);
    // Lines stand 24 pixels apart and 37 is no multiple of that, so the shifted grid can't fall on
    // the old one.
    ruler.setProperty("offsetX", 37.0);
    const QImage scrolled = window.grabWindow();
    QVERIFY(scrolled != recoloured);
  }

  void writingAnEqualValueEmitsNothing() {
    WaveformView waveform;
    FadesOverlay fades;
    TimeRulerView ruler;
    ProjectMiniMapView map;
    // Writes the same value twice and expects one signal. The first write has to change something,
    // so the value passed in must differ from the property's default.
    const auto check = [](QObject& item, const char* property, const QVariant& value) {
      const QMetaProperty meta =
          item.metaObject()->property(item.metaObject()->indexOfProperty(property));
      QSignalSpy spy(&item, meta.notifySignal());
      item.setProperty(property, value);
      item.setProperty(property, value);
      return spy.count() == 1 && item.property(property) == value;
    };
    QVERIFY(check(waveform, "pixelsPerSecond", 24.0));
    QVERIFY(check(waveform, "sourceAudioId", QString("cache:///master")));
    QVERIFY(check(waveform, "waveformColor", QColor("#54cd7a")));
    QVERIFY(check(waveform, "audioEngine", QVariant::fromValue(audio_engine_.get())));
    QVERIFY(check(fades, "sourceFadeOutDuration", 0.5));
    QVERIFY(check(ruler, "offsetX", 12.0));
    QVERIFY(check(ruler, "baseColor", QColor(Qt::black)));
    QVERIFY(check(map, "project", QVariant::fromValue(&harness_->project())));
    // New items are used here because the ones above have had their colours written.
    QCOMPARE(WaveformView().property("waveformColor").value<QColor>(), QColor(Qt::white));
    QCOMPARE(TimeRulerView().property("textColor").value<QColor>(), QColor(Qt::white));
  }

  void theItemsAndTheArithmeticAreReachableFromQml() {
    // The singletons must be in place before the component is created, since its bindings use
    // ViewContext, AudioEngine and Project straight away.
    provide_qml_singletons(view_context_, *audio_engine_, harness_->project());
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(registered_items_qml, QUrl());
    // create returns null when the text doesn't compile or a required property is unset, and the
    // error string says which. The root is declared after the QML engine, so it is destroyed
    // before it.
    const std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QCOMPARE(root->property("time").toString(), QString("01:02:03.450"));
    // The value is compared with the viewport's own, since the mini-map test may already have
    // worked on the same project.
    QCOMPARE(root->property("zoom").toDouble(),
             harness_->project().GetViewport()->GetPixelsPerSecond());
    // The QML holds one item of each type, so a search by type alone finds the right one.
    QCOMPARE(root->findChild<WaveformView*>()->property("audioEngine").value<QmlAudioEngine*>(),
             audio_engine_.get());
    QCOMPARE(root->findChild<FadesOverlay*>()->property("sourceFadeInDuration").toDouble(), 0.5);
    QCOMPARE(root->findChild<TimeRulerView*>()->property("visibleEnd").toDouble(), 10.0);
    QCOMPARE(root->findChild<ProjectMiniMapView*>()->property("project").value<ProjectViewModel*>(),
             &harness_->project());
  }

 private:
  // `view` shows source seconds `start`..`end` of the level file at 100 pixels per second,
  // `width` pixels wide, as the whole clip without fades.
  void Show(WaveformView& view, double start, double end, double width) {
    // The scale is fixed, so the width decides how many columns there are: 100 for a second. Tests
    // change a property after this call, because it overwrites the size, source, regions, scale
    // and colour. The fades are left at the view's own defaults.
    view.setSize({width, waveform_height});
    view.setProperty("audioEngine", QVariant::fromValue(audio_engine_.get()));
    view.setProperty("sourceAudioId", QString::fromStdString(audio_.string()));
    view.setProperty("sourceRegionStart", start);
    view.setProperty("sourceRegionEnd", end);
    // Making the full region equal to the visible one puts the clip's ends, and so its fades, at
    // the edges of the view.
    view.setProperty("fullSourceRegionStart", start);
    view.setProperty("fullSourceRegionEnd", end);
    view.setProperty("pixelsPerSecond", 100.0);
    view.setProperty("waveformColor", QColor::fromRgba(bar_color));
  }

  // Members are destroyed in reverse order, so the folder outlasts the harness and audio engine
  // that use the file in it, even if cleanupTestCase hasn't released them.
  halvory::testing::TemporaryFolder folder_{"timeline-items"};
  std::filesystem::path audio_;
  std::unique_ptr<ShellHarness> harness_;
  std::unique_ptr<QmlAudioEngine> audio_engine_;
  QmlViewContext view_context_;
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::TimelineItemsTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "TimelineItemsTest.moc"
