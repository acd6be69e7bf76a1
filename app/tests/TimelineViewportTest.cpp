// The tracks area's viewport: zooms that keep the time under their anchor in place, scrolling
// that stops at both ends of the content, the end of the project, and, driven by the project view
// model over the real model and engine, follow mode, seeks and moving the view by hand.

#include <QtTest>

#include <cmath>
#include <limits>

#include "ShellHarness.h"
#include "TestMain.h"
#include "viewmodels/TimelineViewport.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A viewport 480 pixels wide over a project whose last clip ends at 100 s, so that its content
// runs to 105 s: 2520 pixels at 24 pixels per second.
void show_a_long_project(TimelineViewport& viewport, double pixels_per_second) {
  viewport.SetViewWidth(480);
  viewport.SetContentEnd(100);
  viewport.SetPixelsPerSecond(pixels_per_second);
}

// The project view model's viewport over a 4 s tone at 0 s, 920 pixels wide at 200 pixels per
// second: 4.6 s show, the content runs to 9 s (1800 pixels).
struct FollowedProject {
  explicit FollowedProject(bool with_device) : shell(with_device) {
    QVERIFY(shell.Import(make_tone(folder, "tone.wav", 4.0), 0, 0.0));
    viewport.SetViewWidth(920);
    viewport.SetPixelsPerSecond(200);
    QTRY_COMPARE(viewport.GetEndOfProject(), 9.0);
    ready = true;
  }

  const TemporaryFolder folder{"timeline-viewport"};
  ShellHarness shell;
  TimelineViewport& viewport = *shell.project().GetViewport();
  bool ready = false;
};

}  // namespace

class TimelineViewportTest : public QObject {
  Q_OBJECT

 private slots:
  void zoomingKeepsTheTimeUnderTheAnchorInPlace_data() {
    QTest::addColumn<double>("pixels_per_second");
    QTest::addColumn<double>("content_x");
    QTest::addColumn<double>("level_delta");
    QTest::addColumn<double>("anchor");
    QTest::addColumn<double>("new_pixels_per_second");
    QTest::addColumn<double>("new_content_x");
    // A level doubles the pixels per second; zooms are kept in single precision.
    QTest::newRow("a level in") << 24.0 << 240.0 << 1.0 << 15.0 << 48.0 << 600.0;
    QTest::newRow("a level out") << 48.0 << 600.0 << -1.0 << 15.0 << 24.0 << 240.0;
    QTest::newRow("a tenth of a level in")
        << 200.0 << 400.0 << 0.1 << 3.5 << double(float(200 * std::exp2(0.1))) << 450.0;
    QTest::newRow("out past the start: at the start")
        << 24.0 << 24.0 << -1.0 << 10.0 << 12.0 << 0.0;
    QTest::newRow("out past the end: at the end")
        << 24.0 << 2040.0 << -1.0 << 100.0 << 12.0 << 780.0;
    QTest::newRow("in past the zoom range") << 12000.0 << 0.0 << 2.0 << 0.0 << 24000.0 << 0.0;
    QTest::newRow("out past the zoom range") << 0.5 << 0.0 << -3.0 << 0.0 << 0.25 << 0.0;
  }
  void zoomingKeepsTheTimeUnderTheAnchorInPlace() {
    QFETCH(double, pixels_per_second);
    QFETCH(double, content_x);
    QFETCH(double, level_delta);
    QFETCH(double, anchor);
    QFETCH(double, new_pixels_per_second);
    QFETCH(double, new_content_x);
    TimelineViewport viewport;
    show_a_long_project(viewport, pixels_per_second);
    viewport.scrollTo(content_x);
    QCOMPARE(viewport.GetContentX(), content_x);
    const double on_screen = anchor * pixels_per_second - content_x;

    viewport.zoomBy(level_delta, anchor);

    QCOMPARE(viewport.GetPixelsPerSecond(), new_pixels_per_second);
    QCOMPARE(viewport.GetContentX(), new_content_x);
    const double furthest = viewport.GetContentWidth() - viewport.GetViewWidth();
    if (new_content_x > 0 && new_content_x < furthest) {
      // Within the content the anchor stays put, to the whole pixel the view scrolls by.
      QVERIFY(std::abs(anchor * new_pixels_per_second - new_content_x - on_screen) <= 0.5);
    }
    QCOMPARE(viewport.GetVisibleStart(), new_content_x / new_pixels_per_second);
    QCOMPARE(viewport.GetVisibleEnd(), (new_content_x + 480) / new_pixels_per_second);
  }

  // The menu's zooms and the default zoom centre the playhead, as far as the content allows.
  void zoomsWithoutAnAnchorCentreThePlayhead_data() {
    QTest::addColumn<double>("playhead");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<double>("new_pixels_per_second");
    QTest::addColumn<double>("new_content_x");
    QTest::newRow("half a level in, at 5 s")
        << 5.0 << false << double(float(200 * std::sqrt(2.0))) << 954.0;
    QTest::newRow("half a level in, at the start")
        << 0.0 << false << double(float(200 * std::sqrt(2.0))) << 0.0;
    QTest::newRow("the default zoom, at 8 s") << 8.0 << true << 24.0 << 0.0;
  }
  void zoomsWithoutAnAnchorCentreThePlayhead() {
    QFETCH(double, playhead);
    QFETCH(bool, reset);
    QFETCH(double, new_pixels_per_second);
    QFETCH(double, new_content_x);
    FollowedProject project(false);
    QVERIFY(project.ready);
    project.shell.project().SetPlayheadPositionInSeconds(playhead);

    if (reset) {
      project.viewport.resetZoom();
    } else {
      project.viewport.zoomAroundPlayhead(0.5);
    }

    QCOMPARE(project.viewport.GetPixelsPerSecond(), new_pixels_per_second);
    QCOMPARE(project.viewport.GetContentX(), new_content_x);
    // The project keeps the zoom it saves.
    QCOMPARE(kelto_project_get_pixels_per_second(&project.shell.model()), new_pixels_per_second);
  }

  void scrollingStopsAtBothEnds_data() {
    QTest::addColumn<double>("content_end");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("content_x");
    // 2520 pixels of content in a view of 480 scroll by at most 2040.
    QTest::newRow("inside") << 100.0 << 1000.0 << 1000.0;
    QTest::newRow("to whole pixels") << 100.0 << 100.4 << 100.0;
    QTest::newRow("before the start") << 100.0 << -50.0 << 0.0;
    QTest::newRow("past the end") << 100.0 << 5000.0 << 2040.0;
    QTest::newRow("endlessly far") << 100.0 << inf << 2040.0;
    QTest::newRow("not a number") << 100.0 << nan << 0.0;
    QTest::newRow("an empty project, as wide as the view") << 0.0 << 300.0 << 0.0;
  }
  void scrollingStopsAtBothEnds() {
    QFETCH(double, content_end);
    QFETCH(double, x);
    QFETCH(double, content_x);
    TimelineViewport viewport;
    show_a_long_project(viewport, 24);
    viewport.SetContentEnd(content_end);

    viewport.scrollTo(x);
    QCOMPARE(viewport.GetContentX(), content_x);
    viewport.scrollTo(0);
    viewport.scrollBy(x);
    QCOMPARE(viewport.GetContentX(), content_x);
    QCOMPARE(viewport.GetVisibleStart(), content_x / 24);
  }

  // A resized view or content keeps the content x within the content, as the tracks view does.
  void resizingKeepsTheViewWithinTheContent_data() {
    QTest::addColumn<double>("content_x");
    QTest::addColumn<double>("view_width");
    QTest::addColumn<double>("content_end");
    QTest::addColumn<double>("new_content_x");
    QTest::newRow("a narrower view stays") << 1000.0 << 240.0 << 100.0 << 1000.0;
    QTest::newRow("a wider view at the end") << 2040.0 << 960.0 << 100.0 << 1560.0;
    QTest::newRow("a later last clip") << 2040.0 << 480.0 << 200.0 << 2040.0;
    QTest::newRow("an emptied project") << 1000.0 << 480.0 << 0.0 << 0.0;
  }
  void resizingKeepsTheViewWithinTheContent() {
    QFETCH(double, content_x);
    QFETCH(double, view_width);
    QFETCH(double, content_end);
    QFETCH(double, new_content_x);
    TimelineViewport viewport;
    show_a_long_project(viewport, 24);
    viewport.scrollTo(content_x);

    viewport.SetViewWidth(view_width);
    viewport.SetContentEnd(content_end);

    QCOMPARE(viewport.GetContentX(), new_content_x);
  }

  void theEndOfTheProjectLeavesRoomAfterTheLastClip_data() {
    QTest::addColumn<double>("content_end");
    QTest::addColumn<double>("view_seconds");
    QTest::addColumn<double>("end_of_project");
    QTest::newRow("empty project") << 0.0 << 30.0 << 30.0;
    QTest::newRow("clip inside the screen") << 12.5 << 30.0 << 30.0;
    QTest::newRow("clip past the screen") << 12.5 << 10.0 << 17.5;
  }
  void theEndOfTheProjectLeavesRoomAfterTheLastClip() {
    QFETCH(double, content_end);
    QFETCH(double, view_seconds);
    QFETCH(double, end_of_project);
    TimelineViewport viewport;
    viewport.SetViewWidth(view_seconds * 24);
    viewport.SetContentEnd(content_end);
    QCOMPARE(viewport.GetEndOfProject(), end_of_project);
    QCOMPARE(viewport.GetContentWidth(), end_of_project * 24);
  }

  // 4.6 s show; the view follows a playhead set at `playhead`.
  void followModeKeepsThePlayheadInView_data() {
    QTest::addColumn<bool>("follow");
    QTest::addColumn<double>("content_x");
    QTest::addColumn<double>("playhead");
    QTest::addColumn<double>("new_content_x");
    QTest::newRow("before the middle: stays") << true << 0.0 << 1.0 << 0.0;
    QTest::newRow("past the middle: a small step") << true << 0.0 << 2.5 << 7.0;
    QTest::newRow("at the middle: centred") << true << 0.0 << 2.35 << 10.0;
    QTest::newRow("past the right edge: at the right") << true << 0.0 << 8.0 << 680.0;
    QTest::newRow("left of the view: at the left") << true << 400.0 << 1.0 << 200.0;
    QTest::newRow("not following: stays") << false << 0.0 << 8.0 << 0.0;
  }
  void followModeKeepsThePlayheadInView() {
    QFETCH(bool, follow);
    QFETCH(double, content_x);
    QFETCH(double, playhead);
    QFETCH(double, new_content_x);
    FollowedProject project(false);
    QVERIFY(project.ready);
    project.viewport.scrollTo(content_x);
    if (follow) {
      project.viewport.toggleFollowingPlayhead();
    }
    QCOMPARE(project.viewport.GetFollowsPlayhead(), follow);

    project.shell.project().SetPlayheadPositionInSeconds(playhead);

    QCOMPARE(project.viewport.GetContentX(), new_content_x);
    if (follow) {
      QVERIFY(playhead >= project.viewport.GetVisibleStart());
      QVERIFY(playhead <= project.viewport.GetVisibleEnd() + 1e-9);
    }
  }

  void seekingGoesToTheEndsOfTheProject() {
    FollowedProject project(false);
    QVERIFY(project.ready);
    ProjectViewModel& model = project.shell.project();
    project.viewport.scrollTo(300);

    project.viewport.seekToEnd();
    // The last whole pixel of the content, scrolled to the right.
    QCOMPARE(model.GetPlayheadPositionInSeconds(), 1799.0 / 200);
    QCOMPARE(project.viewport.GetContentX(), 1800.0 - 920);

    project.viewport.seekToStart();
    QCOMPARE(model.GetPlayheadPositionInSeconds(), 0.0);
    QCOMPARE(project.viewport.GetContentX(), 0.0);
  }

  // While playing, moving the view by hand ends follow mode; a Shift+wheel turned vertically
  // scrolls sideways and keeps it; while stopped, nothing ends it.
  void movingTheViewByHandEndsFollowModeWhilePlaying_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("follows");
    QTest::newRow("a wheel") << "wheel" << true << false;
    QTest::newRow("a sideways Shift+wheel") << "sideways" << true << false;
    QTest::newRow("a vertical Shift+wheel") << "shift" << true << true;
    QTest::newRow("the mini-map") << "mini-map" << true << false;
    QTest::newRow("a wheel, stopped") << "wheel" << false << true;
    QTest::newRow("the mini-map, stopped") << "mini-map" << false << true;
  }
  void movingTheViewByHandEndsFollowModeWhilePlaying() {
    QFETCH(QString, gesture);
    QFETCH(bool, playing);
    QFETCH(bool, follows);
    FollowedProject project(true);
    QVERIFY(project.ready);
    ProjectViewModel& model = project.shell.project();
    project.viewport.toggleFollowingPlayhead();
    if (playing) {
      QTRY_VERIFY_WITH_TIMEOUT(orvo_audio_engine_get_sample_rate(&project.shell.engine()) != 0,
                               10000);
      model.startPlayback();
      QTRY_VERIFY(model.GetIsPlaying());
    }

    if (gesture == "mini-map") {
      project.viewport.centreOnMiniMap(150, 300);
      if (!follows) {
        // 4.5 s in the middle of the view.
        QCOMPARE(project.viewport.GetContentX(), 440.0);
      }
    } else {
      const QPointF angle = gesture == "sideways" ? QPointF(-120, 0) : QPointF(0, -120);
      const int modifiers = gesture == "wheel" ? 0 : int(Qt::ShiftModifier);
      const double vertical = project.viewport.scrollByWheel(QPointF(), angle, modifiers);
      QCOMPARE(vertical, gesture == "wheel" ? 30.0 : 0.0);
    }

    QCOMPARE(project.viewport.GetFollowsPlayhead(), follows);
    model.stopPlayback();
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::TimelineViewportTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "TimelineViewportTest.moc"
