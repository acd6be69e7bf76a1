// The project session without a window or a device: what each edit reports as changed, and the
// order in which its observer hears of it.

#include <QtTest>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TestMain.h"
#include "hosting/plugin_catalogue_files.h"
#include "session/ProjectSession.h"

namespace vorrand::vexal::testing {

namespace {

// Hears every report, and what the model held when the scope arrived.
struct Recorder : SessionObserver {
  // Must be set before the recorder is made the observer, because WillChange reads the model
  // through it.
  KeltoController* model = nullptr;
  std::vector<ProjectChange> scopes;
  std::vector<ProjectChange> changes;
  // Filled in step with scopes: the entry at an index is the track count at the moment that scope
  // arrived.
  std::vector<std::uint64_t> tracks_at_scope;

  void WillChange(const ProjectChange& scope) override {
    scopes.push_back(scope);
    tracks_at_scope.push_back(kelto_controller_get_number_of_tracks(model));
  }
  void DidChange(const ProjectChange& change) override { changes.push_back(change); }
  void Notice(const SessionNotice&) override {}
};

// Two tracks with a clip each (0–2 s on the first, 1–3 s on the second) and a chapter at 1 s,
// opened from a file so that nothing can be undone yet and nothing is selected.
class Fixture {
 public:
  // Builds the project, saves it and opens it again, which leaves the undo history empty. The
  // observer is attached last, so the recorder starts empty and a test can expect one entry after
  // one edit.
  Fixture()
      : folder_("project-session"),
        session_(plugin_list_persistence_file_url().toLocalFile().toStdString()) {
    KeltoController& model = session_.model();
    // The project's own track is at row 0 and the new one goes in at row 1, so `first` is the
    // lower row and `second` the upper.
    first = kelto_controller_add_track(&model, 1);
    second = static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, 0));
    // The last two numbers are the clip's place on the timeline. No a.wav or b.wav is written, as
    // these tests need the model and not the sound.
    kelto_controller_add_clip(&model, first, "a.wav", 10, 0, 2, 0, 2);
    kelto_controller_add_clip(&model, second, "b.wav", 10, 0, 2, 1, 3);
    kelto_controller_add_chapter(&model, 1.0);
    const std::string file = (folder_ / "fixture.halvory").string();
    QVERIFY(session_.Save(file));
    QCOMPARE(session_.Open(file), open_result::success);
    // Opening fills the model anew, so the ids are read again by row instead of trusting those
    // from before the load.
    second = static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, 0));
    first = static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, 1));
    recorder.model = &model;
    session_.SetObserver(&recorder);
  }

  ProjectSession& session() { return session_; }
  // Looks up the clip at index 0 in the model as it is now, so the answer can differ before and
  // after an edit.
  std::uint64_t ClipOf(std::uint64_t track) {
    return static_cast<std::uint64_t>(
        kelto_controller_get_clip_id_at_index(&session_.model(), track, 0));
  }
  std::uint64_t Chapter() {
    return static_cast<std::uint64_t>(
        kelto_controller_get_chapter_id_at_index(&session_.model(), 0));
  }

  std::uint64_t first = 0;   // row 1
  std::uint64_t second = 0;  // row 0
  // Declared before session_, and so destroyed after it: the session holds a pointer to the
  // recorder for as long as it lives. folder_ outlives the session in the same way.
  Recorder recorder;

 private:
  halvory::testing::TemporaryFolder folder_;
  ProjectSession session_;
};

// Puts the two fields that carry an edit's results back to their resting values, -1 and 0. The
// expected changes in the table leave them unset, so the comparison is about what was touched.
ProjectChange without_answers(ProjectChange change) {
  change.new_id = -1;
  change.length = 0;
  return change;
}

// Text for a failed comparison. A change with clip_tracks {7} and undo set gives "clips_of:7 undo
// ", and one with nothing set gives an empty string. A field of ProjectChange not listed here
// would make a mismatch print two equal texts.
std::string describe(const ProjectChange& c) {
  std::string text;
  const auto flag = [&](bool on, const char* name) {
    if (on) {
      text += std::string(name) + " ";
    }
  };
  flag(c.tracks, "tracks");
  flag(c.track_states, "track_states");
  flag(c.track_gains, "track_gains");
  flag(c.all_clips, "all_clips");
  for (const auto id : c.clip_tracks) {
    text += "clips_of:" + std::to_string(id) + " ";
  }
  flag(c.clip_states, "clip_states");
  for (const auto id : c.state_clips) {
    text += "state_of:" + std::to_string(id) + " ";
  }
  flag(c.chapters, "chapters");
  flag(c.chapter_states, "chapter_states");
  flag(c.master_gain, "master_gain");
  flag(c.episode, "episode");
  flag(c.reloaded, "reloaded");
  flag(c.undo, "undo");
  flag(c.selection, "selection");
  flag(c.clipboard, "clipboard");
  flag(c.end_of_project, "end_of_project");
  return text;
}

}  // namespace

class ProjectSessionTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs a table of edits through Apply. Fields a row does not name keep their defaults, so a row
  // also demands that nothing beyond its list is reported.
  void eachEditReportsWhatItChanged() {
    using Make = std::function<ProjectEdit(Fixture&)>;
    using Expect = std::function<ProjectChange(Fixture&)>;
    // The edit and the expected change are functions because the ids they use exist only once a
    // fixture has been built.
    struct Case {
      const char* name;
      Make edit;
      Expect expected;
    };
    const std::vector<Case> cases{
        {"add a track", [](Fixture&) { return edit::AddTrack{2}; },
         [](Fixture&) { return ProjectChange{.tracks = true, .undo = true}; }},
        {"delete a track", [](Fixture&) { return edit::DeleteTrack{1}; },
         [](Fixture&) { return ProjectChange{.tracks = true, .undo = true}; }},
        {"rename a track",
         [](Fixture& f) {
           return edit::RenameTrack{f.first, "Host"};
         },
         [](Fixture&) { return ProjectChange{.track_states = true, .undo = true}; }},
        {"select a track", [](Fixture& f) { return edit::SelectTrack{f.first}; },
         [](Fixture&) { return ProjectChange{.track_states = true, .chapter_states = true}; }},
        {"mute a track", [](Fixture& f) { return edit::ToggleMute{f.first}; },
         [](Fixture&) { return ProjectChange{.track_states = true}; }},
        {"a track's gain",
         [](Fixture& f) {
           // A track's gain reports no undo step, unlike the master gain further down.
           return edit::SetOutputGain{f.first, 0.5};
         },
         [](Fixture&) { return ProjectChange{.track_gains = true}; }},
        {"select a clip", [](Fixture& f) { return edit::SelectClip{f.ClipOf(f.first)}; },
         [](Fixture&) {
           // Selecting one clip also touches the chapter states, and selecting a chapter touches
           // the clip states; selecting every clip reports no chapter states.
           return ProjectChange{.clip_states = true, .chapter_states = true, .selection = true};
         }},
        {"select every clip", [](Fixture&) { return edit::SelectAllClips{}; },
         [](Fixture&) { return ProjectChange{.clip_states = true, .selection = true}; }},
        {"trim a clip",
         [](Fixture& f) {
           // The second track's clip still ends at 3 s after this trim, so the end of the project
           // stays where it was.
           return edit::AdjustClipRegion{f.ClipOf(f.first), 0.5, 2};
         },
         [](Fixture& f) {
           return ProjectChange{.clip_tracks = {static_cast<std::int64_t>(f.first)}, .undo = true};
         }},
        {"delete a clip", [](Fixture& f) { return edit::DeleteClip{f.ClipOf(f.second)}; },
         [](Fixture& f) {
           // This clip reaches furthest, to 3 s, yet its removal is not expected to report
           // end_of_project.
           return ProjectChange{.clip_tracks = {static_cast<std::int64_t>(f.second)}, .undo = true};
         }},
        {"a fade",
         [](Fixture& f) {
           return edit::SetFadeIn{f.ClipOf(f.first), 0.5};
         },
         [](Fixture& f) {
           // state_clips narrows the report to the one clip whose fade changed.
           return ProjectChange{.clip_states = true,
                                .state_clips = {static_cast<std::int64_t>(f.ClipOf(f.first))},
                                .undo = true};
         }},
        {"split at 1.5 s",
         [](Fixture&) {
           // 1.5 s lies inside both clips, 0–2 s and 1–3 s, so the report covers all clips instead
           // of naming tracks.
           return edit::SplitClipsAt{1.5, false};
         },
         [](Fixture&) { return ProjectChange{.all_clips = true, .undo = true}; }},
        {"import past the end",
         [](Fixture&) {
           // Track index 0 is row 0, which is why the expected change names `second`. The clip
           // lands beyond the old end at 3 s, so the end of the project moves too.
           return edit::ImportClip{0, "c.wav", 10, 5};
         },
         [](Fixture& f) {
           return ProjectChange{.clip_tracks = {static_cast<std::int64_t>(f.second)},
                                .undo = true,
                                .end_of_project = true};
         }},
        {"copy a region",
         [](Fixture&) {
           // Copying leaves the project as it was: no undo step, just the clipboard.
           return edit::CopyRegion{0, 1, 0, 2};
         },
         [](Fixture&) { return ProjectChange{.clipboard = true}; }},
        {"add a chapter", [](Fixture&) { return edit::AddChapter{2}; },
         [](Fixture&) { return ProjectChange{.chapters = true, .undo = true}; }},
        {"move a chapter",
         [](Fixture& f) {
           // A move is reported as a chapter state, while adding a chapter or changing its details
           // reports the chapters themselves.
           return edit::MoveChapter{f.Chapter(), 2.5};
         },
         [](Fixture&) { return ProjectChange{.chapter_states = true, .undo = true}; }},
        {"select a chapter", [](Fixture& f) { return edit::SelectChapter{f.Chapter()}; },
         [](Fixture&) {
           return ProjectChange{.clip_states = true, .chapter_states = true, .selection = true};
         }},
        {"chapter details",
         [](Fixture& f) {
           return edit::SetChapterDetails{f.Chapter(), "News", "https://example.org", "news.png"};
         },
         [](Fixture&) { return ProjectChange{.chapters = true, .undo = true}; }},
        {"master gain", [](Fixture&) { return edit::SetMasterGain{0.5}; },
         [](Fixture&) { return ProjectChange{.master_gain = true, .undo = true}; }},
        {"episode details",
         [](Fixture&) {
           // Real new details make an undo step. The next case sets the details the project
           // already has, which reports the episode but no undo step.
           return edit::SetEpisodeDetails{{"Pilot", "", "1"}};
         },
         [](Fixture&) { return ProjectChange{.episode = true, .undo = true}; }},
        {"episode details as they are", [](Fixture&) { return edit::SetEpisodeDetails{}; },
         [](Fixture&) { return ProjectChange{.episode = true}; }},
        {"undo with nothing to undo", [](Fixture&) { return edit::Undo{}; },
         [](Fixture&) {
           // An undo reports whatever a step could have touched, even when there was none to take.
           // The undo flag stays off because the history did not move.
           return ProjectChange{.tracks = true,
                                .all_clips = true,
                                .chapters = true,
                                .master_gain = true,
                                .episode = true};
         }},
    };
    for (const Case& c : cases) {
      // A fresh fixture for each case keeps one edit from changing the ids, selection or history
      // the next one starts from.
      Fixture fixture;
      const ProjectEdit edit = c.edit(fixture);
      // Worked out before Apply, because some rows look ids up in the live model, which the edit
      // may change.
      const ProjectChange expected = c.expected(fixture);
      const ProjectChange change = fixture.session().Apply(edit);
      QVERIFY2(without_answers(change) == expected,
               qPrintable(QString("%1: got %2, expected %3")
                              .arg(c.name, QString::fromStdString(describe(change)),
                                   QString::fromStdString(describe(expected)))));
      QCOMPARE(fixture.recorder.changes.size(), 1u);
      // The observer must get the same change that Apply returns, here with new_id and length
      // included.
      QVERIFY(fixture.recorder.changes.front() == change);
    }
  }

  void theObserverHearsTheScopeBeforeTheModelChanges() {
    Fixture fixture;
    const ProjectChange change = fixture.session().Apply(edit::AddTrack{0});
    QCOMPARE(fixture.recorder.scopes.size(), 1u);
    // Two tracks when the scope arrived and three after Apply show that the report came before the
    // edit.
    QCOMPARE(fixture.recorder.tracks_at_scope.front(), 2u);
    QCOMPARE(kelto_controller_get_number_of_tracks(&fixture.session().model()), 3u);
    QCOMPARE(kelto_controller_get_track_id_at_index(&fixture.session().model(), 0), change.new_id);
  }

  void undoAndRedoReportTheirStepsAndThePasteItsLength() {
    Fixture fixture;
    ProjectSession& session = fixture.session();
    session.Apply(edit::SetMasterGain{0.5});
    // Undoing the only step ends undo and starts redo.
    QVERIFY(session.Apply(edit::Undo{}).undo);
    // The gain the project had before the edit to 0.5.
    QCOMPARE(kelto_project_get_master_gain(&session.model()), 1.0);
    QVERIFY(session.Apply(edit::Redo{}).undo);
    session.Apply(edit::SelectClip{fixture.ClipOf(fixture.first)});
    QVERIFY(session.Apply(edit::CopySelectedClips{}).clipboard);
    const ProjectChange pasted = session.Apply(edit::Paste{5});
    // The copied clip runs from 0 to 2 s, hence a length of 2. Pasted at 5 s it lies beyond the
    // old end at 3 s, so the end of the project is reported too.
    QCOMPARE(pasted.length, 2.0);
    QVERIFY(pasted.all_clips && pasted.end_of_project);
  }

  // Only an autosave kept under a dated name, perhaps with a copy number, counts as a kept copy.
  void onlyDatedAutosavesAreKeptCopies() {
    const halvory::testing::TemporaryFolder folder("kept-autosaves");
    // The accepted names include one with nothing before the date. The refused ones each break one
    // part of the pattern: no date, no seconds, a letter in the month, empty or unclosed brackets,
    // no space before the bracket, no autosave suffix, or a copy number alone.
    const std::vector<std::pair<std::string, bool>> names = {
        {".Show 2026-10-01 10-00-00.halvory.autosave", true},
        {".Show 2026-10-01 10-00-00 (2).halvory.autosave", true},
        {".My Show 2026-10-01 10-00-00 (12).halvory.autosave", true},
        {" 2026-10-01 10-00-00.halvory.autosave", true},
        {".Show.halvory.autosave", false},
        {".Show 2026-10-01 10-00.halvory.autosave", false},
        {".Show 2026-1a-01 10-00-00.halvory.autosave", false},
        {".Show 2026-10-01 10-00-00 ().halvory.autosave", false},
        {".Show 2026-10-01 10-00-00 (2.halvory.autosave", false},
        {".Show 2026-10-01 10-00-00(2).halvory.autosave", false},
        {".Show 2026-10-01 10-00-00.halvory", false},
        {"(2).halvory.autosave", false},
    };
    std::vector<std::string> expected;
    for (const auto& [name, kept] : names) {
      std::ofstream(folder / name) << "x";
      // Dated back 40 days, past the limit of 30 used below, so a file left out was refused for
      // its name and not its age. The stream above has closed by now, so no later write resets the
      // time.
      std::filesystem::last_write_time(
          folder / name, std::filesystem::file_time_type::clock::now() - std::chrono::days(40));
      if (kept) {
        expected.push_back((folder / name).string());
      }
    }
    std::vector<std::string> found;
    for (const auto& copy :
         ProjectSession::OldKeptAutosaves({folder.path().string()}, std::chrono::days(30))) {
      found.push_back(copy.path);
    }
    // A folder's files come in no fixed order, so both lists are sorted before they are compared.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(found, expected);
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::ProjectSessionTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "ProjectSessionTest.moc"
