// The track, clip and chapter lists over the real model: Qt's model rules through every kind of
// change, and the enabling flags after every editing command.

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <map>

#include "ShellHarness.h"
#include "TestMain.h"
#include "viewmodels/ChapterListViewModel.h"
#include "viewmodels/ClipListViewModel.h"
#include "viewmodels/TrackListViewModel.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

namespace {

// A saved and reopened project of two tracks, a clip of a 1 s tone on each (track 0 from 0 s to
// 1 s, track 1 from 0.5 s to 1.5 s) and a chapter at 0.25 s, with an empty history; and the
// lists the tracks area would show for it.
struct Timeline {
  // Members are destroyed in reverse order, so the lists go before the shell whose project they
  // point at, and the folder with the tone and the project file goes last. Keep this order when
  // adding members.
  TemporaryFolder folder{"list-view-models"};
  ShellHarness shell{false};
  TrackListViewModel tracks;
  ClipListViewModel first_clips;
  ClipListViewModel second_clips;
  ChapterListViewModel chapters;

  // Edits the model directly through its C functions and attaches the lists only once the project
  // is reopened. AddTrack runs once although clips go to rows 0 and 1, so the model already brings
  // one track of its own.
  Timeline() {
    KeltoController& model = shell.model();
    shell.AddTrack();
    const std::string tone = make_tone(folder, "tone.wav", 1.0).string();
    kelto_controller_add_clip(&model, TrackId(0), tone.c_str(), 1.0, 0.0, 1.0, 0.0, 1.0);
    kelto_controller_add_clip(&model, TrackId(1), tone.c_str(), 1.0, 0.0, 1.0, 0.5, 1.5);
    kelto_controller_add_chapter(&model, 0.25);
    const QUrl file = url_of(folder / "Lists.halvory");
    // The set-up edits must not count as undoable steps. Saving and then loading the same file
    // leaves the history empty, which the flag tests rely on when they expect canUndo to start out
    // false.
    shell.project().saveProjectTo(file, true);
    shell.project().loadProjectFrom(file);
    tracks.SetProject(&shell.project());
    chapters.SetProject(&shell.project());
    // Track ids are read after the load, so each clip list is bound to an id of the reopened
    // project and not to one from before it.
    for (auto [list, row] : {std::pair{&first_clips, 0}, std::pair{&second_clips, 1}}) {
      list->SetProject(&shell.project());
      list->SetTrackId(static_cast<int>(TrackId(row)));
    }
  }

  // Resolves a row to an id at the moment of the call. After a swap or a delete the same row can
  // name another track, so a test that follows one track has to store its id first.
  std::uint64_t TrackId(std::uint64_t row) {
    return static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&shell.model(), row));
  }
  // Gives the first clip on the track at that row, so the track needs at least one clip for the id
  // to be usable.
  int ClipId(std::uint64_t row) {
    return static_cast<int>(kelto_controller_get_clip_id_at_index(&shell.model(), TrackId(row), 0));
  }
  int ChapterId() {
    return static_cast<int>(kelto_controller_get_chapter_id_at_index(&shell.model(), 0));
  }
  // Takes the item the way a view does, through data() and the list's role. The cast gives null
  // when there is no row 0, and callers use the result unchecked, so call it only while the first
  // list has a clip. Each call looks the item up again, so no pointer is kept across an edit.
  ClipViewModel* FirstClip() {
    return qobject_cast<ClipViewModel*>(
        first_clips.data(first_clips.index(0), ClipListViewModel::clip_role).value<QObject*>());
  }
  ChapterViewModel* FirstChapter() {
    return qobject_cast<ChapterViewModel*>(
        chapters.data(chapters.index(0), ChapterListViewModel::chapter_role).value<QObject*>());
  }
};

// Every row of `list` holds an item whose id is the model's id at that row.
template <typename Item>
void check_rows(const QAbstractListModel& list, int role, const std::vector<std::int64_t>& ids,
                int (Item::*id_of)() const) {
  // The count is compared first because a mismatch returns here, which keeps the index into ids
  // below within range. QCOMPARE and QVERIFY only leave this helper, not the test that called it,
  // so callers must ask whether the test has failed.
  QCOMPARE(list.rowCount(), static_cast<int>(ids.size()));
  for (int row = 0; row < list.rowCount(); ++row) {
    const auto* item = qobject_cast<Item*>(list.data(list.index(row), role).value<QObject*>());
    QVERIFY(item != nullptr);
    QCOMPARE(static_cast<std::int64_t>((item->*id_of)()), ids[static_cast<std::size_t>(row)]);
  }
  // The lists serve their items under their own role and nothing under the display role. On an
  // empty list index(0) is an invalid index, and the answer must be an invalid variant there too.
  QVERIFY(!list.data(list.index(0), Qt::DisplayRole).isValid());
}

// Rebuilds the expected ids from the model's C functions and holds all four lists against them, so
// a list that missed a change shows up as a wrong count or a wrong id in some row.
void check_all_rows(Timeline& timeline) {
  KeltoController& model = timeline.shell.model();
  std::vector<std::int64_t> track_ids;
  for (std::uint64_t row = 0; row < kelto_controller_get_number_of_tracks(&model); ++row) {
    track_ids.push_back(kelto_controller_get_track_id_at_index(&model, row));
  }
  check_rows(timeline.tracks, TrackListViewModel::track_role, track_ids,
             &TrackViewModel::GetTrackId);
  QCOMPARE(timeline.tracks.GetNumberOfTracks(), static_cast<int>(track_ids.size()));
  for (ClipListViewModel* list : {&timeline.first_clips, &timeline.second_clips}) {
    // The track is taken from the list by id and not by row: after a swap the first list still
    // shows its own track, which now sits at row 1.
    const auto track = static_cast<std::uint64_t>(list->GetTrackId());
    std::vector<std::int64_t> clip_ids;
    for (std::uint64_t row = 0; row < kelto_controller_get_number_of_clips(&model, track); ++row) {
      clip_ids.push_back(kelto_controller_get_clip_id_at_index(&model, track, row));
    }
    check_rows(*list, ClipListViewModel::clip_role, clip_ids, &ClipViewModel::GetClipId);
  }
  std::vector<std::int64_t> chapter_ids;
  for (std::uint64_t row = 0; row < kelto_controller_get_number_of_chapters(&model); ++row) {
    chapter_ids.push_back(kelto_controller_get_chapter_id_at_index(&model, row));
  }
  check_rows(timeline.chapters, ChapterListViewModel::chapter_role, chapter_ids,
             &ChapterViewModel::GetChapterId);
}

using Command = std::function<void(Timeline&)>;

// The commands of the tables below, by name.
const std::map<QString, Command>& commands() {
  // Built once, on first use. Every command takes the timeline and looks up its ids when it runs,
  // so it works on whatever stands at row 0 by then. The times fit the fixture: the split is a
  // region whose start and end are both 0.5, and the gap removed at 0.25 is the empty stretch
  // before the second clip, which starts at 0.5.
  static const std::map<QString, Command> named{
      {"add track", [](Timeline& t) { t.tracks.addTrack(1); }},
      {"swap tracks", [](Timeline& t) { t.tracks.swapTracks(0, 1); }},
      {"delete track", [](Timeline& t) { t.tracks.deleteTrack(0); }},
      {"rename track",
       [](Timeline& t) { t.tracks.changeTrackName(static_cast<int>(t.TrackId(0)), "Host"); }},
      {"select region",
       [](Timeline& t) { t.tracks.selectClips(0, 1, 0.0, 2.0, SelectionStyleClass::Mono); }},
      {"copy region",
       [](Timeline& t) {
         // Region commands are applied to the project itself and not through a list. The span from
         // 0 s to 2 s holds both clips whole, as they end at 1 s and 1.5 s.
         t.shell.project().Apply(edit::CopyRegion{0, 2, 0.0, 2.0});
       }},
      {"cut region",
       [](Timeline& t) {
         t.shell.project().Apply(edit::CutRegion{0, 2, 0.0, 2.0});
       }},
      {"delete region",
       [](Timeline& t) {
         t.shell.project().Apply(edit::DeleteRegion{0, 2, 0.0, 2.0});
       }},
      {"cut part of a region",
       [](Timeline& t) {
         // From 0.75 s to 1.25 s the region takes the tail of the first clip, which ends at 1 s,
         // and the middle of the second, which runs from 0.5 s to 1.5 s. Neither clip lies wholly
         // inside it.
         t.shell.project().Apply(edit::CutRegion{0, 2, 0.75, 1.25});
       }},
      {"select clip", [](Timeline& t) { t.first_clips.selectClip(t.ClipId(0)); }},
      {"resize clip", [](Timeline& t) { t.first_clips.adjustClipRegion(t.ClipId(0), 0.1, 0.9); }},
      {"split clip", [](Timeline& t) { t.first_clips.cutClipByRegion(t.ClipId(0), 0.5, 0.5); }},
      {"shift selected clips", [](Timeline& t) { t.first_clips.shiftSelectedClips(0, 2.0); }},
      {"delete clip", [](Timeline& t) { t.first_clips.deleteClip(t.ClipId(0)); }},
      {"remove gap", [](Timeline& t) { t.second_clips.removeGap(0.25); }},
      {"fade in", [](Timeline& t) { t.FirstClip()->adjustFadeIn(0.2); }},
      {"reset fade out", [](Timeline& t) { t.FirstClip()->resetFadeOut(); }},
      {"copy selected clips", [](Timeline& t) { t.shell.project().copySelectedClips(); }},
      {"paste", [](Timeline& t) { t.shell.project().pasteSelectedClips(); }},
      {"add chapter", [](Timeline& t) { t.chapters.addChapterAt(0.75); }},
      {"rename chapter", [](Timeline& t) { t.FirstChapter()->changeTitle("Intro"); }},
      {"move chapter", [](Timeline& t) { t.chapters.shiftChapter(t.ChapterId(), 0.5); }},
      {"delete chapter", [](Timeline& t) { t.chapters.deleteChapter(t.ChapterId()); }},
      {"undo", [](Timeline& t) { t.shell.project().undo(); }},
      {"redo", [](Timeline& t) { t.shell.project().redo(); }},
  };
  return named;
}

// Runs the commands in order. An unknown name fails the test and ends this call, so a misspelt
// step in a table cannot pass unnoticed.
void run(Timeline& timeline, const QStringList& names) {
  for (const QString& name : names) {
    const auto command = commands().find(name);
    QVERIFY2(command != commands().end(), qPrintable(name));
    command->second(timeline);
  }
}

}  // namespace

class ListViewModelsTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row is a chain in which every step starts from the state the last one left. For the
  // tracks the count goes from 2 to 3 with the add, stays 3 for the swap and drops to 2 with the
  // delete. The undos bring it back to 3 and reverse the swap, the redo swaps again, and the last
  // delete leaves 2.
  void everyListKeepsQtsModelRules_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("tracks") << QStringList{"add track", "swap tracks", "delete track", "undo",
                                           "undo",      "redo",        "delete track"};
    // Selecting has to come first, since copying and shifting act on the selected clips.
    QTest::newRow("clips") << QStringList{"select clip", "copy selected clips",
                                          "paste",       "split clip",
                                          "resize clip", "shift selected clips",
                                          "delete clip", "undo",
                                          "undo",        "redo",
                                          "remove gap"};
    // The partial cut is undone and redone first, so the whole-region cut then works on clips that
    // are already trimmed.
    QTest::newRow("regions") << QStringList{"cut part of a region", "undo", "redo",
                                            "cut region",           "undo", "delete region"};
    QTest::newRow("chapters") << QStringList{"add chapter", "move chapter", "delete chapter",
                                             "undo",        "redo",         "delete chapter"};
  }
  void everyListKeepsQtsModelRules() {
    QFETCH(QStringList, steps);
    // Declared before the testers, so they are destroyed while the lists they watch still exist.
    Timeline timeline;
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    // A tester listens to its model's signals and checks the rules at every insert, remove, move,
    // reset and data change. In this mode a broken rule counts as a failure of the running test.
    const QAbstractItemModelTester track_rules(&timeline.tracks, Mode::QtTest);
    const QAbstractItemModelTester first_rules(&timeline.first_clips, Mode::QtTest);
    const QAbstractItemModelTester second_rules(&timeline.second_clips, Mode::QtTest);
    const QAbstractItemModelTester chapter_rules(&timeline.chapters, Mode::QtTest);
    // Checks the freshly loaded lists first, so a fault in the set-up isn't blamed on the first
    // step.
    check_all_rows(timeline);

    for (const QString& step : steps) {
      run(timeline, {step});
      check_all_rows(timeline);
      // A failed check inside the helpers doesn't stop this loop. Asking here ends the test at the
      // first bad step and adds that step's name to the report.
      if (QTest::currentTestFailed()) {
        QFAIL(qPrintable("after " + step));
      }
    }
  }

  // The four flags are the values expected once the command has run, not the changes it makes. The
  // steps in "before" run first and are not themselves judged.
  void editingCommandsKeepTheEnablingFlagsCurrent_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("can_paste");
    QTest::addColumn<bool>("has_selected_clips");
    QTest::addColumn<bool>("can_undo");
    QTest::addColumn<bool>("can_redo");
    const QStringList none;
    const QStringList selected{"select clip"};
    // Copying fills the clipboard but changes nothing in the project, so there is nothing to undo.
    QTest::newRow("copy a region") << none << "copy region" << true << false << false << false;
    QTest::newRow("cut a region") << none << "cut region" << true << false << true << false;
    // The selected clip lies inside the cut region, so the selection has to vanish along with it.
    QTest::newRow("cut a region with the selection")
        << selected << "cut region" << true << false << true << false;
    // Unlike a cut, a delete leaves the clipboard empty, so canPaste stays false.
    QTest::newRow("delete a region with the selection")
        << selected << "delete region" << false << false << true << false;
    QTest::newRow("delete the selected clip")
        << selected << "delete clip" << false << false << true << false;
    // The selected clip is on the track at row 0, the one that is deleted, so the flag must fall
    // although no clip command ran.
    QTest::newRow("delete the track of the selection")
        << selected << "delete track" << false << false << true << false;
    // Selecting is not an edit: it turns on hasSelectedClips and leaves the history alone.
    QTest::newRow("select a clip") << none << "select clip" << false << true << false << false;
    QTest::newRow("select a region") << none << "select region" << false << true << false << false;
    QTest::newRow("copy the selection")
        << selected << "copy selected clips" << true << true << false << false;
    QTest::newRow("fade in") << none << "fade in" << false << false << true << false;
    QTest::newRow("reset a fade") << none << "reset fade out" << false << false << true << false;
    QTest::newRow("resize a clip") << none << "resize clip" << false << false << true << false;
    QTest::newRow("split a clip") << none << "split clip" << false << false << true << false;
    // The clip moves by 2 s and stays selected, while the move itself can be undone.
    QTest::newRow("move the selection")
        << selected << "shift selected clips" << false << true << true << false;
    QTest::newRow("remove a gap") << none << "remove gap" << false << false << true << false;
    QTest::newRow("add a track") << none << "add track" << false << false << true << false;
    QTest::newRow("swap tracks") << none << "swap tracks" << false << false << true << false;
    QTest::newRow("rename a track") << none << "rename track" << false << false << true << false;
    QTest::newRow("add a chapter") << none << "add chapter" << false << false << true << false;
    QTest::newRow("rename a chapter")
        << none << "rename chapter" << false << false << true << false;
    QTest::newRow("move a chapter") << none << "move chapter" << false << false << true << false;
    QTest::newRow("delete a chapter")
        << none << "delete chapter" << false << false << true << false;
    QTest::newRow("undo a fade") << QStringList{"fade in"} << "undo" << false << false << false
                                 << true;
    QTest::newRow("redo a fade") << QStringList{"fade in", "undo"} << "redo" << false << false
                                 << true << false;
    // Undo brings the clips back but doesn't empty the clipboard, so canPaste stays true.
    QTest::newRow("undo a region cut")
        << QStringList{"cut region"} << "undo" << true << false << false << true;
  }
  void editingCommandsKeepTheEnablingFlagsCurrent() {
    QFETCH(QStringList, before);
    QFETCH(QString, command);
    QFETCH(bool, can_paste);
    QFETCH(bool, has_selected_clips);
    QFETCH(bool, can_undo);
    QFETCH(bool, can_redo);
    Timeline timeline;
    ProjectViewModel& project = timeline.shell.project();
    // Were canUndo already true here, the rows that expect it to be true would prove nothing about
    // their command.
    QVERIFY(!project.property("canUndo").toBool());
    run(timeline, before);
    // The spy sits behind a pointer because a QSignalSpy is a QObject and can be neither copied
    // nor moved into the array.
    struct Flag {
      const char* name;
      bool expected;
      bool was;
      std::unique_ptr<QSignalSpy> changed;
    };
    Flag flags[] = {
        {"canPaste", can_paste, false, nullptr},
        {"hasSelectedClips", has_selected_clips, false, nullptr},
        {"canUndo", can_undo, false, nullptr},
        {"canRedo", can_redo, false, nullptr},
    };
    // Values are read and spies attached after the "before" steps and ahead of the command, so
    // signals from the preparation are not counted for it.
    for (Flag& flag : flags) {
      flag.was = project.property(flag.name).toBool();
      // The notify signal is looked up from the property's name, so the spy watches the very
      // signal that a binding to that property would use.
      const QMetaProperty property =
          project.metaObject()->property(project.metaObject()->indexOfProperty(flag.name));
      flag.changed = std::make_unique<QSignalSpy>(&project, property.notifySignal());
    }

    run(timeline, {command});

    for (const Flag& flag : flags) {
      QVERIFY2(project.property(flag.name).toBool() == flag.expected, flag.name);
      // A view bound to the flag only learns of a change through its signal.
      if (flag.expected != flag.was) {
        // One signal or more will do, and a flag that keeps its value needs none. In "redo a fade"
        // canUndo goes from false to true and canRedo from true to false, so those two must
        // signal, while canPaste and hasSelectedClips stay false and are not checked for one.
        QVERIFY2(!flag.changed->isEmpty(), flag.name);
      }
    }
  }

  void aClipListResetsOnlyForItsOwnTrack_data() {
    QTest::addColumn<bool>("first_listed");
    QTest::addColumn<bool>("second_listed");
    QTest::addColumn<bool>("everyone");
    QTest::newRow("first track") << true << false << false;
    QTest::newRow("both tracks") << true << true << false;
    // No track is listed in this row, so all_clips alone has to reset both lists.
    QTest::newRow("every track") << false << false << true;
  }
  void aClipListResetsOnlyForItsOwnTrack() {
    QFETCH(bool, first_listed);
    QFETCH(bool, second_listed);
    QFETCH(bool, everyone);
    Timeline timeline;
    std::vector<int> ids;
    if (first_listed) {
      ids.push_back(timeline.first_clips.GetTrackId());
    }
    if (second_listed) {
      ids.push_back(timeline.second_clips.GetTrackId());
    }
    // The spies start after the fixture is built, so resets from binding the lists are not
    // counted.
    QSignalSpy first_reset(&timeline.first_clips, &QAbstractItemModel::modelReset);
    QSignalSpy second_reset(&timeline.second_clips, &QAbstractItemModel::modelReset);

    ProjectChange change;
    change.all_clips = everyone;
    change.clip_tracks.assign(ids.begin(), ids.end());
    // The signals are emitted by hand with no edit behind them, which tests only how the lists
    // pick out their own track. They must come as a pair and in this order, since a Qt model reset
    // begins before the data changes and ends after it.
    emit timeline.shell.project().projectWillChange(change);
    emit timeline.shell.project().projectDidChange(change);

    QCOMPARE(first_reset.count(), first_listed || everyone ? 1 : 0);
    QCOMPARE(second_reset.count(), second_listed || everyone ? 1 : 0);
  }

  // The two rows stand on either side of the limit, and 0.5 ms itself still counts as an edit.
  void aRegionShorterThanHalfAMillisecondIsNoEdit_data() {
    QTest::addColumn<double>("length");
    QTest::addColumn<bool>("applied");
    QTest::newRow("0.4 ms") << 0.0004 << false;
    QTest::newRow("0.5 ms") << 0.0005 << true;
  }
  void aRegionShorterThanHalfAMillisecondIsNoEdit() {
    QFETCH(double, length);
    QFETCH(bool, applied);
    Timeline timeline;
    // Trims the clip that runs from 0 s to 1 s down to the given length. At 0.0004 s nothing may
    // happen: no undo step, and the end stays at 1.0. At 0.0005 s there is an undo step and the
    // end becomes 0.0005.
    timeline.first_clips.adjustClipRegion(timeline.ClipId(0), 0.0, length);
    QCOMPARE(timeline.shell.project().property("canUndo").toBool(), applied);
    QCOMPARE(timeline.FirstClip()->GetTrackRegionEnd(), applied ? length : 1.0);
  }

  // As while a recording or an import adds a clip before the list's reset: the list shows the
  // rows it holds items for, and the new one from its reset on.
  void aClipTheModelAddsShowsFromTheListsResetOn() {
    Timeline timeline;
    // Goes past the project, so no change signal reaches the list. Its count stays at 1 while the
    // model already holds two clips on this track.
    kelto_controller_add_clip(&timeline.shell.model(), timeline.TrackId(0), "late.wav", 1.0, 0.0,
                              1.0, 3.0, 4.0);
    QCOMPARE(timeline.first_clips.rowCount(), 1);
    QVERIFY(timeline.first_clips.data(timeline.first_clips.index(0), ClipListViewModel::clip_role)
                .isValid());
    const ProjectChange change{.all_clips = true};
    emit timeline.shell.project().projectWillChange(change);
    emit timeline.shell.project().projectDidChange(change);
    // The reset makes the list read the model again, and the added clip appears as row 1 with an
    // item of its own.
    QCOMPARE(timeline.first_clips.rowCount(), 2);
    QVERIFY(timeline.first_clips.data(timeline.first_clips.index(1), ClipListViewModel::clip_role)
                .isValid());
  }

  // The fixture has tracks at rows 0 and 1. A range from 2 to 5 misses both and selects nothing, 1
  // to 5 still reaches row 1, and -3 to 0 still reaches row 0, so the end index belongs to the
  // range.
  void aMarqueeStopsAtTheLastTrack_data() {
    QTest::addColumn<int>("from_index");
    QTest::addColumn<int>("to_index");
    QTest::addColumn<bool>("selected");
    QTest::newRow("past the last track") << 2 << 5 << false;
    QTest::newRow("running past the end") << 1 << 5 << true;
    QTest::newRow("starting above the first") << -3 << 0 << true;
  }
  void aMarqueeStopsAtTheLastTrack() {
    QFETCH(int, from_index);
    QFETCH(int, to_index);
    QFETCH(bool, selected);
    Timeline timeline;
    // The time span covers both clips, so only the track indexes decide whether something is
    // selected.
    timeline.tracks.selectClips(from_index, to_index, 0.0, 2.0, SelectionStyleClass::Mono);
    QCOMPARE(timeline.shell.project().GetHasSelectedClips(), selected);
  }

  void removingAGapOnlyRefreshesTheClips() {
    Timeline timeline;
    QSignalSpy reset(&timeline.second_clips, &QAbstractItemModel::modelReset);
    // This pointer is held across the edit on purpose: the list must keep the same item and update
    // it, and a reset that replaced the item would leave the checks below looking at the wrong
    // object.
    const auto* clip = qobject_cast<ClipViewModel*>(
        timeline.second_clips.data(timeline.second_clips.index(0), ClipListViewModel::clip_role)
            .value<QObject*>());
    QSignalSpy moved(clip, &ClipViewModel::trackRegionStartChanged);

    // The time 0.25 s lies in the gap from 0 s to 0.5 s. Closing it moves the clip's start from
    // 0.5 to 0.0, announced once by the item and without a reset of the list.
    timeline.second_clips.removeGap(0.25);

    QCOMPARE(reset.count(), 0);
    QCOMPARE(timeline.second_clips.rowCount(), 1);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(clip->GetTrackRegionStart(), 0.0);
  }

  void selectingAClipOrATrackDeselectsTheChapter() {
    Timeline timeline;
    timeline.chapters.selectChapter(timeline.ChapterId());
    QVERIFY(timeline.FirstChapter()->GetIsSelected());
    timeline.first_clips.selectClip(timeline.ClipId(0));
    QVERIFY(!timeline.FirstChapter()->GetIsSelected());

    // The other direction: choosing the chapter again must drop the clip selected above. That also
    // leaves the chapter as the only selection before the track is chosen.
    timeline.chapters.selectChapter(timeline.ChapterId());
    QVERIFY(!timeline.shell.project().GetHasSelectedClips());
    timeline.tracks.selectTrack(static_cast<int>(timeline.TrackId(1)));
    QVERIFY(!timeline.FirstChapter()->GetIsSelected());
  }

  // Ids stay with their tracks while rows change. The order is first, second at the start and
  // second, first after the swap. Deleting row 0 then removes the second track, so its id gives -1
  // and the first moves up to row 0.
  void aTrackIsFoundByItsIdAtItsCurrentRow() {
    Timeline timeline;
    const int first = static_cast<int>(timeline.TrackId(0));
    const int second = static_cast<int>(timeline.TrackId(1));
    QCOMPARE(timeline.tracks.indexOfTrack(second), 1);
    timeline.tracks.swapTracks(0, 1);
    QCOMPARE(timeline.tracks.indexOfTrack(second), 0);
    QCOMPARE(timeline.tracks.indexOfTrack(first), 1);
    timeline.tracks.deleteTrack(0);
    QCOMPARE(timeline.tracks.indexOfTrack(second), -1);
    QCOMPARE(timeline.tracks.indexOfTrack(first), 0);
    // The master's id for plugin slots names no track.
    QCOMPARE(timeline.tracks.indexOfTrack(-1), -1);
  }

  // The lists exist before SetProject is called on them, so edits and lookups without a project
  // must do nothing, and every count must stay at zero.
  void listsWithoutAProjectAreEmptyAndInert() {
    TrackListViewModel tracks;
    ClipListViewModel clips;
    ChapterListViewModel chapters;
    const QAbstractItemModelTester rules(&chapters,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    tracks.addTrack(0);
    QCOMPARE(tracks.indexOfTrack(1), -1);
    clips.deleteClip(1);
    chapters.addChapterAt(1.0);
    chapters.deselectChapter();
    QCOMPARE(tracks.rowCount(), 0);
    QCOMPARE(clips.rowCount(), 0);
    QCOMPARE(chapters.rowCount(), 0);
    // With no rows index(0) is invalid, and data() has to answer it with an empty variant instead
    // of reaching for an item.
    QVERIFY(!tracks.data(tracks.index(0), TrackListViewModel::track_role).isValid());
    // Delegates reach the items by these role names, so renaming one breaks the views that use it
    // without any compile error.
    QCOMPARE(tracks.roleNames().value(Qt::UserRole + 1), QByteArray("track"));
    QCOMPARE(clips.roleNames().value(Qt::UserRole + 1), QByteArray("clip"));
    QCOMPARE(chapters.roleNames().value(Qt::UserRole + 1), QByteArray("chapter"));
  }
};

}  // namespace vorrand::vexal::testing

// This stands outside the namespace, so the names are written in full. Because the Q_OBJECT class
// is defined in a .cpp file, its moc output has to be included after it, as below.
HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::ListViewModelsTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "ListViewModelsTest.moc"
