// The context menus of the track rows and of the clips on the real main window over three
// tracks of 2 s tones (at 0, 1 and 2 s), shown at 100 pixels per second, chosen from with the
// mouse.

#include <QQuickWindow>
#include <QtTest>

#include "ClipInteractionsFixture.h"
#include "TestMain.h"

namespace vorrand::vexal::testing {

// Each test builds its own Timeline, opens a menu with a right click, finds the wanted item
// through Shown, left-clicks its centre and reads the outcome from the model. The first check
// after that click polls with QTRY, so an effect that needs the event loop has time to arrive.
class ClipMenusTest : public QObject {
  Q_OBJECT

 private slots:
  // The clip items never read an item view model that a reset destroyed.
  void init() { QTest::failOnWarning(QRegularExpression("TypeError")); }

  // The rows differ in both results: closing the gap moves the clip from 2 s to 0 s and leaves it
  // unselected, while selecting leaves it at 2 s.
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
    // The id is taken before the menu acts, so the checks follow this same clip even after it has
    // moved.
    const std::uint64_t clip = timeline.ClipOf(2);

    // At 100 pixels per second x = 100 is 1 s. The clip starts at x = 200, so the click meets the
    // empty part of the row and opens the track's menu, not the clip's.
    QTest::mouseClick(timeline.main.window, Qt::RightButton, {}, scene_point(row, {100, 75}));
    QQuickItem* menu_item = timeline.Shown(item);
    QVERIFY(menu_item != nullptr);
    QTest::mouseClick(timeline.main.window, Qt::LeftButton, {}, centre_of(menu_item));

    // An expected value may already hold before the item acts (a start of 2 s in the select row),
    // so both selection and start are polled.
    QTRY_COMPARE(kelto_clip_is_selected(&timeline.model(), clip), selected);
    QTRY_COMPARE(timeline.TrackRegion(clip).from_sec, start);
    QVERIFY(kelto_track_is_selected(&timeline.model(), timeline.TrackId(2)));
  }

  void theClipMenuSplitsAtThePlayhead_data() {
    QTest::addColumn<double>("playhead");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("inside the clip") << 1.5 << true;
    // The clip lies at 1..3 s. A split at 3 s would leave nothing to its right, so the item is
    // disabled there.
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
    // The right click alone must select the clip under it, before an item is chosen.
    QVERIFY(kelto_clip_is_selected(&timeline.model(), clip));
    QCOMPARE(split->isEnabled(), enabled);
    // The click is sent to the disabled item too, which must ignore it and leave one clip.
    QTest::mouseClick(timeline.main.window, Qt::LeftButton, {}, centre_of(split));

    QTRY_COMPARE(timeline.ClipCount(1), enabled ? 2 : 1);
    // After a split at 1.5 s ClipOf(1) has to be the earlier half, now 1..1.5 s; without one the
    // clip still ends at 3 s.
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
    // Cutting removes the later half, so one clip is left and there are no fades to compare.
    // Delete gives the same clips and differs in that nothing can be pasted afterwards.
    QTest::newRow("cut") << "cutClipsItem" << 1 << true << QList<bool>{false} << QList<double>{};
    QTest::newRow("delete") << "deleteClipsItem" << 1 << false << QList<bool>{false}
                            << QList<double>{};
    QTest::newRow("select all on the track") << "selectClipsOnTrackItem" << 2 << false
                                             << QList<bool>{true, true} << QList<double>{0.2, 0.2};
    // Only the clicked clip and those after it count, so the earlier half stays unselected, unlike
    // in the row above.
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
    // The cut works on selected clips, so the clip must be selected and the playhead put inside
    // its 1..3 s first.
    kelto_controller_select_clip(&timeline.model(), timeline.ClipOf(1));
    project.SetPlayheadPositionInSeconds(2.0);
    project.selectedClipsCutAtPlayhead(true);
    QTRY_COMPARE(timeline.ClipCount(1), 2);
    // Ids are looked up afresh at each call, since cutting or deleting changes which clips the
    // track holds.
    const auto clip_at = [&](int index) {
      return static_cast<std::uint64_t>(
          kelto_controller_get_clip_id_at_index(&timeline.model(), timeline.TrackId(1), index));
    };
    const std::uint64_t later = clip_at(1);
    QCOMPARE(timeline.TrackRegion(later).from_sec, 2.0);
    // Fades of 0.2 s stand well apart from the 3 ms default, so a reset of one shows, and so does
    // an unwanted change to the other.
    kelto_controller_update_clip_fade_in(&timeline.model(), later, 0.2);
    kelto_controller_update_clip_fade_out(&timeline.model(), later, 0.2);

    QTest::mouseClick(timeline.main.window, Qt::RightButton, {}, timeline.Body(later));
    QQuickItem* menu_item = timeline.Shown(item);
    QVERIFY(menu_item != nullptr);
    QTest::mouseClick(timeline.main.window, Qt::LeftButton, {}, centre_of(menu_item));

    QTRY_COMPARE(timeline.ClipCount(1), clips);
    QCOMPARE(kelto_controller_can_paste(&timeline.model()), can_paste);
    // Each data row must list one selection for every clip it expects to remain.
    for (int index = 0; index < clips; ++index) {
      QCOMPARE(kelto_clip_is_selected(&timeline.model(), clip_at(index)), selected[index]);
    }
    // An empty list marks the rows whose later half is gone; its id must not be asked for fades
    // then.
    if (!fades.isEmpty()) {
      QCOMPARE(kelto_clip_get_fade_in_duration(&timeline.model(), later), fades[0]);
      QCOMPARE(kelto_clip_get_fade_out_duration(&timeline.model(), later), fades[1]);
    }
  }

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
    // The clip ends at 4 s, before the playhead at 4.5 s, so it is left out; with the playhead at
    // 1 s it is taken.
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
    kelto_controller_select_clip(&timeline.model(), timeline.ClipOf(2));
    project.copySelectedClips();
    // With the selection cleared after copying, a selected clip at the end can come only from the
    // menu.
    kelto_controller_deselect_all_clips(&timeline.model());
    project.SetPlayheadPositionInSeconds(playhead);
    QQuickItem* row = timeline.Shown("track-2");
    QVERIFY(row != nullptr);

    // x = 50 is 0.5 s, left of the clip and away from each row's playhead. A paste landing at 5 s
    // therefore followed the playhead and not the mouse.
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
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::ClipMenusTest,
                        vorrand::vexal::testing::Display::Xvfb)
#include "ClipMenusTest.moc"
