// Relinking the clips of missing audio files: a located file, the others found by name beside it
// or below a folder, one undo step, and a file too short for the clips refused.

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

#include "ShellHarness.h"
#include "TestMain.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

// A project whose two files (a 3 s voice on track 1 from 0 s, a 3 s bed on track 2 from 0.5 s)
// moved to `moved_to` after it was saved, opened again with both missing.
struct MovedFiles {
  fs::path voice, bed;  // where the project names them
};
// Imports, saves, moves the files and loads again, so the saved paths no longer exist. Returns
// only when the reads have ended, which callers rely on when they look at the missing files at
// once.
MovedFiles open_with_moved_files(ShellHarness& shell, const TemporaryFolder& folder,
                                 const fs::path& moved_to) {
  const MovedFiles files{make_tone(folder, "voice.wav", 3.0), make_tone(folder, "bed.wav", 3.0)};
  shell.AddTrack();
  // QVERIFY contains a plain return, which a function with a result does not accept, hence the
  // lambdas. After a failure inside one, this function carries on.
  [&] { QVERIFY(shell.Import(files.voice, 0, 0.0)); }();
  [&] { QVERIFY(shell.Import(files.bed, 1, 0.5)); }();
  const QUrl project = url_of(folder / "Show.halvory");
  [&] { QVERIFY(shell.project().saveProjectTo(project, true)); }();
  // Creates the parent folders too, as needed for a target like archive/2026.
  fs::create_directories(moved_to);
  fs::rename(files.voice, moved_to / "voice.wav");
  fs::rename(files.bed, moved_to / "bed.wav");
  shell.project().resetProject();
  [&] {
    QCOMPARE(shell.project().loadProjectFrom(project), ProjectFileIOStateClass::Success);
    // The load reports success before the audio has been read. The list of missing files is
    // complete only when nothing is pending.
    QTRY_VERIFY_WITH_TIMEOUT(!shell.session().IsAudioPending(), 10000);
  }();
  return files;
}

// The missing files, sorted: they are listed in the order their reads failed.
std::vector<std::string> missing(ShellHarness& shell) {
  std::vector<std::string> files = shell.session().MissingAudio();
  std::sort(files.begin(), files.end());
  return files;
}

// Every clip's file, in track order.
QStringList sources(KeltoController& model) {
  // Walks the track rows and, within each, the clip indexes, turning both into ids for the model's
  // calls. The source text is copied before its C string is released.
  QStringList paths;
  for (std::uint64_t row = 0; row < kelto_controller_get_number_of_tracks(&model); ++row) {
    const auto track =
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, row));
    for (std::uint64_t i = 0; i < kelto_controller_get_number_of_clips(&model, track); ++i) {
      const auto clip =
          static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&model, track, i));
      char* source = kelto_clip_get_source_audio_id(&model, clip);
      paths << QString::fromUtf8(source);
      kelto_c_string_release(source);
    }
  }
  return paths;
}

QString q(const fs::path& path) {
  return QString::fromStdString(path.string());
}

}  // namespace

// These tests call the session directly, without a window, and compare the clips' paths and the
// project's state before and after.
class RelinkTest : public QObject {
  Q_OBJECT

 private slots:
  void locatingOneFileFindsTheOtherByNameAndOneUndoRestoresBoth() {
    const TemporaryFolder folder("relink");
    const fs::path moved = folder / "moved";
    ShellHarness shell;
    const MovedFiles files = open_with_moved_files(shell, folder, moved);
    // Sorted by path, bed.wav comes before voice.wav, whatever order the reads failed in.
    QCOMPARE(missing(shell), (std::vector<std::string>{files.bed.string(), files.voice.string()}));
    const ProjectState before = project_state(shell.model());
    // Loading leaves nothing to undo, so the same check after one undo proves that the relink was
    // exactly one step.
    QVERIFY(!kelto_controller_can_undo(&shell.model()));

    // Only the voice is named; the bed must be found by its file name in the same folder.
    shell.session().Relink(files.voice.string(), (moved / "voice.wav").string());

    QTRY_VERIFY_WITH_TIMEOUT(missing(shell).empty(), 10000);
    QCOMPARE(sources(shell.model()), (QStringList{q(moved / "voice.wav"), q(moved / "bed.wav")}));
    QVERIFY(shell.PlaysAtLeast(0.3f));
    shell.project().undo();
    QCOMPARE(project_state(shell.model()), before);
    QVERIFY(!kelto_controller_can_undo(&shell.model()));
    // The old paths are back, and the files are still not there, so both are missing again.
    QCOMPARE(missing(shell).size(), 2u);
  }

  void aFileShorterThanTheClipsIsRefused() {
    const TemporaryFolder folder("relink");
    ShellHarness shell;
    const MovedFiles files = open_with_moved_files(shell, folder, folder / "moved");
    // 1 s of audio cannot cover the clip, which was made from a 3 s file.
    const fs::path short_take = make_tone(folder, "short.wav", 1.0);
    const ProjectState before = project_state(shell.model());
    QSignalSpy errors(&shell.project(), &ProjectViewModel::errorMessageOccurred);

    shell.session().Relink(files.voice.string(), short_take.string());

    // The refusal comes as a signal some time after the call, so the test waits for it, with the
    // spy set up beforehand.
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
    QCOMPARE(errors.at(0).at(0).toString(), QString("Relink Refused"));
    const QString message = errors.at(0).at(1).toString();
    QVERIFY2(message.contains(q(short_take)) && message.contains("shorter"), qPrintable(message));
    // A refused relink changes nothing: the state is the same and there is no step to undo.
    QCOMPARE(project_state(shell.model()), before);
    QVERIFY(!kelto_controller_can_undo(&shell.model()));
  }

  void searchInFolderFindsMissingFilesByNameBelowIt() {
    const TemporaryFolder folder("relink");
    ShellHarness shell;
    // The voice stays in archive/2026 while the bed goes on to archive/other, so no single folder
    // holds both and the search has to go through the folders below archive.
    const MovedFiles files = open_with_moved_files(shell, folder, folder / "archive" / "2026");
    fs::create_directories(folder / "archive" / "other");
    fs::rename(folder / "archive" / "2026" / "bed.wav", folder / "archive" / "other" / "bed.wav");

    // The count of files found is returned at once; their audio is read afterwards, hence the wait
    // that follows.
    QCOMPARE(shell.session().SearchMissingAudio((folder / "archive").string()), 2u);

    QTRY_VERIFY_WITH_TIMEOUT(missing(shell).empty(), 10000);
    // In track order, so the voice comes first.
    QCOMPARE(sources(shell.model()), (QStringList{q(folder / "archive" / "2026" / "voice.wav"),
                                                  q(folder / "archive" / "other" / "bed.wav")}));
    // Two files from two folders, still one undo step.
    shell.project().undo();
    QCOMPARE(missing(shell).size(), 2u);
  }
};

}  // namespace vorrand::vexal::testing

// No test here clicks or types, so the offscreen platform is enough and no X display is needed.
HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::RelinkTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "RelinkTest.moc"
