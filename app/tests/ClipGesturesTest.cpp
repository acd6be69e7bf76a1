// The clips' gestures as their view model runs them over the real model: moving the selected
// clips by the title strip, trimming an edge and dragging a fade handle. Each previews while the
// pointer moves, leaves the model alone until the release, and then commits one undo step, or
// none when nothing changed.

#include <QtTest>

#include <array>
#include <cmath>

#include "ShellHarness.h"
#include "TestMain.h"
#include "viewmodels/ClipListViewModel.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

namespace {

// Two tracks, the first with a clip of a whole 2 s tone from 1 s to 3 s, opened from a file (so
// with no undo history) and shown at 100 pixels per second; and the tracks' clip lists.
struct Clips {
  Clips() {
    KeltoController& model = shell.model();
    shell.AddTrack();
    const std::string tone = make_tone(folder, "tone.wav", 2.0).string();
    kelto_controller_add_clip(&model, TrackId(0), tone.c_str(), 2.0, 0.0, 2.0, 1.0, 3.0);
    const QUrl file = url_of(folder / "clips.halvory");
    QVERIFY(shell.project().saveProjectTo(file, true));
    QCOMPARE(shell.project().loadProjectFrom(file), ProjectFileIOStateClass::Success);
    QVERIFY(!kelto_controller_can_undo(&model));
    shell.project().GetViewport()->SetPixelsPerSecond(100);
    for (int row = 0; row < 2; ++row) {
      rows[row].SetProject(&shell.project());
      rows[row].SetTrackId(static_cast<int>(TrackId(row)));
    }
    QCOMPARE(rows[0].GetNumberOfClips(), 1);
    clip = static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&model, TrackId(0), 0));
    ready = true;
  }

  std::uint64_t TrackId(int row) {
    return static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&shell.model(), row));
  }
  ClipViewModel* Item() {
    return qobject_cast<ClipViewModel*>(
        rows[0].data(rows[0].index(0), ClipListViewModel::clip_role).value<QObject*>());
  }
  // The row whose track holds the clip; -1 when none does.
  int RowOfClip() {
    for (int row = 0; row < 2; ++row) {
      const std::uint64_t track = TrackId(row);
      for (std::uint64_t i = 0; i < kelto_controller_get_number_of_clips(&shell.model(), track);
           ++i) {
        if (static_cast<std::uint64_t>(
                kelto_controller_get_clip_id_at_index(&shell.model(), track, i)) == clip) {
          return row;
        }
      }
    }
    return -1;
  }

  const TemporaryFolder folder{"clip-gestures"};
  ShellHarness shell{false};
  std::array<ClipListViewModel, 2> rows;
  std::uint64_t clip = 0;
  bool ready = false;
};

// Where every gesture is pressed, in scene coordinates; the header is pressed 10 pixels down the
// clip, which is 142 pixels tall.
constexpr QPointF press(500, 300);

// Presses, then moves in ten steps by `distance`, as a pointer reports a drag; a move of the title
// strip only reports once the pointer has moved, so a click reports no move at all.
void press_and_drag(ClipViewModel& item, const QString& gesture, QPointF distance) {
  if (gesture == "move") {
    item.beginMove(press, 10, 142);
  } else if (gesture.startsWith("trim")) {
    item.beginTrim(gesture == "trimStart", press.x());
  } else {
    item.beginFade(gesture == "fadeIn", press.x());
  }
  if (distance.isNull()) {
    return;
  }
  for (int step = 1; step <= 10; ++step) {
    const QPointF at = press + distance * step / 10;
    if (gesture == "move") {
      item.updateMove(at);
    } else if (gesture.startsWith("trim")) {
      item.updateTrim(at.x());
    } else {
      item.updateFade(at.x());
    }
  }
}

void release(ClipViewModel& item, const QString& gesture, QPointF distance) {
  if (gesture == "move") {
    item.finishMove();
  } else if (gesture.startsWith("trim")) {
    item.finishTrim(press.x() + distance.x());
  } else {
    item.finishFade(press.x() + distance.x());
  }
}

}  // namespace

class ClipGesturesTest : public QObject {
  Q_OBJECT

 private slots:
  void aGestureCommitsOnReleaseAsOneUndoStep_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QPointF>("distance");
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("fade_in");
    QTest::addColumn<double>("fade_out");
    QTest::addColumn<bool>("changed");
    QTest::newRow("a move later and a track down")
        << "move" << QPointF(100, 150) << 1 << 2.0 << 4.0 << 0.003 << 0.003 << true;
    QTest::newRow("a move before the start of the timeline")
        << "move" << QPointF(-300, 0) << 0 << 0.0 << 2.0 << 0.003 << 0.003 << true;
    QTest::newRow("a move past the last track, still in time")
        << "move" << QPointF(-50, 300) << 1 << 0.5 << 2.5 << 0.003 << 0.003 << true;
    QTest::newRow("a click on the title strip")
        << "move" << QPointF() << 0 << 1.0 << 3.0 << 0.003 << 0.003 << false;
    QTest::newRow("the start trimmed inwards")
        << "trimStart" << QPointF(50, 0) << 0 << 1.5 << 3.0 << 0.003 << 0.003 << true;
    QTest::newRow("the start trimmed past the source's start")
        << "trimStart" << QPointF(-150, 0) << 0 << 1.0 << 3.0 << 0.003 << 0.003 << false;
    QTest::newRow("the start trimmed past the end")
        << "trimStart" << QPointF(400, 0) << 0 << 2.9995 << 3.0 << 0.003 << 0.003 << true;
    QTest::newRow("the end trimmed inwards")
        << "trimEnd" << QPointF(-50, 0) << 0 << 1.0 << 2.5 << 0.003 << 0.003 << true;
    QTest::newRow("the end trimmed past the source's end")
        << "trimEnd" << QPointF(150, 0) << 0 << 1.0 << 3.0 << 0.003 << 0.003 << false;
    QTest::newRow("a click on an edge")
        << "trimEnd" << QPointF() << 0 << 1.0 << 3.0 << 0.003 << 0.003 << false;
    QTest::newRow("a longer fade-in")
        << "fadeIn" << QPointF(50, 0) << 0 << 1.0 << 3.0 << 0.503 << 0.003 << true;
    QTest::newRow("a fade-in never below zero")
        << "fadeIn" << QPointF(-50, 0) << 0 << 1.0 << 3.0 << 0.0 << 0.003 << true;
    QTest::newRow("a longer fade-out, leftwards")
        << "fadeOut" << QPointF(-50, 0) << 0 << 1.0 << 3.0 << 0.003 << 0.503 << true;
    QTest::newRow("a click on a fade handle")
        << "fadeOut" << QPointF() << 0 << 1.0 << 3.0 << 0.003 << 0.003 << false;
  }
  void aGestureCommitsOnReleaseAsOneUndoStep() {
    QFETCH(QString, gesture);
    QFETCH(QPointF, distance);
    QFETCH(int, row);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, fade_in);
    QFETCH(double, fade_out);
    QFETCH(bool, changed);
    Clips clips;
    QVERIFY(clips.ready);
    KeltoController& model = clips.shell.model();
    const ProjectState before = project_state(model);
    ClipViewModel* item = clips.Item();
    QVERIFY(item != nullptr);

    press_and_drag(*item, gesture, distance);

    // The preview, with the model as it was.
    if (gesture == "move") {
      QCOMPARE(item->GetMoveTimeOffset(), start - 1.0);
      QCOMPARE(item->GetMoveTrackOffset(), row);
    } else if (gesture.startsWith("trim")) {
      QCOMPARE(item->GetTrimStartOffset(), start - 1.0);
      QCOMPARE(item->GetTrimEndOffset(), end - 3.0);
    } else {
      QCOMPARE(item->GetDraggedFadeDuration(), gesture == "fadeIn" ? fade_in : fade_out);
    }
    QCOMPARE(project_state(model), before);

    release(*item, gesture, distance);

    QCOMPARE(clips.RowOfClip(), row);
    const KeltoAudioRegion region = kelto_clip_get_track_region(&model, clips.clip);
    QVERIFY2(std::abs(region.from_sec - start) < 1e-9,
             qPrintable(QString::number(region.from_sec)));
    QVERIFY2(std::abs(region.to_sec - end) < 1e-9, qPrintable(QString::number(region.to_sec)));
    QVERIFY(std::abs(kelto_clip_get_fade_in_duration(&model, clips.clip) - fade_in) < 1e-9);
    QVERIFY(std::abs(kelto_clip_get_fade_out_duration(&model, clips.clip) - fade_out) < 1e-9);
    // Pressing the title strip or an edge selects the clip; selecting is no edit.
    QCOMPARE(kelto_clip_is_selected(&model, clips.clip), !gesture.startsWith("fade"));
    QCOMPARE(kelto_controller_can_undo(&model), changed);
    QCOMPARE(clips.shell.project().property("canUndo").toBool(), changed);
    if (changed) {
      clips.shell.project().undo();
      QCOMPARE(project_state(model), before);
      QVERIFY(!kelto_controller_can_undo(&model));
    }
  }

  // A plain click on the title strip of a clip in a larger selection selects it alone; a drag
  // moves the whole selection, which every selected clip previews.
  void theTitleStripActsOnTheSelection() {
    Clips clips;
    QVERIFY(clips.ready);
    KeltoController& model = clips.shell.model();
    const std::string tone = (clips.folder / "tone.wav").string();
    clips.shell.project().Apply(edit::ImportClip{1, tone, 2.0, 4.0});
    QCOMPARE(clips.rows[1].GetNumberOfClips(), 1);
    clips.shell.project().allClipsSelected();
    ClipViewModel* item = clips.Item();
    auto* other = qobject_cast<ClipViewModel*>(
        clips.rows[1].data(clips.rows[1].index(0), ClipListViewModel::clip_role).value<QObject*>());
    QVERIFY(item != nullptr && other != nullptr);
    const auto other_clip = static_cast<std::uint64_t>(other->GetClipId());

    item->beginMove(press, 10, 142);
    item->updateMove(press + QPointF(50, 0));
    QCOMPARE(other->GetMoveTimeOffset(), 0.5);
    item->finishMove();
    QCOMPARE(kelto_clip_get_track_region(&model, clips.clip).from_sec, 1.5);
    QCOMPARE(kelto_clip_get_track_region(&model, other_clip).from_sec, 4.5);
    QVERIFY(kelto_clip_is_selected(&model, other_clip));

    item = clips.Item();
    QVERIFY(item != nullptr);
    item->beginMove(press, 10, 142);
    item->finishMove();
    QVERIFY(kelto_clip_is_selected(&model, clips.clip));
    QVERIFY(!kelto_clip_is_selected(&model, other_clip));
    QCOMPARE(kelto_clip_get_track_region(&model, clips.clip).from_sec, 1.5);
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::ClipGesturesTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "ClipGesturesTest.moc"
