// Project files through the project view model: save, new, open, their failures and the
// autosave, against the real model, engine and a JACK dummy device.

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <fstream>

#include "ShellHarness.h"
#include "TestMain.h"
#include "hosting/bundled_effect_instance.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

namespace {

// The two autosave tests share this one file on disk, and the first of them needs it to be absent
// when it starts, so a test that creates it must also see it gone by its end.
QString untitled_autosave() {
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
         "/Auto Saves/Untitled Project.halvory.autosave";
}

// A file that cannot be opened gives an empty string, so a caller's search or comparison fails
// instead of throwing.
std::string text_of(const QString& path) {
  std::ifstream file(path.toStdString());
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Two tracks with a tone each, the built-in Gain on the master turned down by 6 dB, and a
// bypassed Limiter on track 1; saved to `project`.
void build_and_save(ShellHarness& shell, const TemporaryFolder& folder, const QUrl& project) {
  shell.AddTrack();  // beside the new project's own
  // A failing QVERIFY returns from this helper alone, so the calling test still runs on.
  QVERIFY(shell.Import(make_tone(folder, "voice.wav", 8.0), 0, 0.0));
  QVERIFY(shell.Import(make_tone(folder, "music.wav", 8.0), 1, 0.5));
  // Index -1 addresses the master; tracks count from 0.
  shell.project().loadPlugin("HalvoryFX:Gain", -1, 0);
  // The cast gives null when the slot holds another kind of plugin, so the result is checked
  // before use.
  auto gain = std::dynamic_pointer_cast<BundledEffectInstance>(plugin_at(shell, -1, 0));
  QVERIFY(gain);
  // A setting other than the starting one lets the state comparison after reopening tell a
  // restored Gain from a freshly loaded one.
  gain->SetParameterFromEditor(0, -6.0);
  // Slot 1 is filled while nothing is loaded into slot 0, so reopening has to restore the slot
  // number and not just the order of the plugins.
  shell.project().loadPlugin("HalvoryFX:Limiter", 0, 1);
  shell.project().bypassPlugin(0, 1, true);
  QVERIFY(shell.project().saveProjectTo(project, true));
}

}  // namespace

class ProjectFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void reopeningRestoresAudioEffectsAndBypass() {
    const TemporaryFolder folder("project-files");
    const QUrl project = url_of(folder / "Show.halvory");
    ShellHarness shell;
    build_and_save(shell, folder, project);
    const std::vector<std::uint8_t> gain_state = plugin_at(shell, -1, 0)->GetPluginState();

    // The reset leaves one track and an empty path, so the two tracks and the path found after the
    // load must have come from the file.
    shell.project().resetProject();
    QCOMPARE(shell.project().GetProjectLoadPath(), QUrl());
    QCOMPARE(kelto_controller_get_number_of_tracks(&shell.model()), 1u);  // a new project's own
    QCOMPARE(shell.project().loadProjectFrom(project), ProjectFileIOStateClass::Success);

    QCOMPARE(shell.project().GetProjectLoadPath(), project);
    QCOMPARE(kelto_controller_get_number_of_tracks(&shell.model()), 2u);
    QVERIFY(plugin_at(shell, -1, 0));
    QCOMPARE(plugin_at(shell, -1, 0)->GetPluginState(), gain_state);
    const auto track = kelto_controller_get_track_id_at_index(&shell.model(), 0);
    const auto limiter = kelto_controller_get_plugin_slot_id(&shell.model(), track, 1);
    // A negative id means there is no such slot. It is checked before the cast below, which would
    // turn -1 into a huge unsigned id.
    QVERIFY(limiter >= 0);
    QVERIFY(kelto_controller_get_is_plugin_bypassed(&shell.model(),
                                                    static_cast<std::uint64_t>(limiter)));
    QVERIFY(!shell.project().hasUnsavedChanges());
    // The model can match while the engine has nothing to play, so the output is measured as well.
    QVERIFY(shell.PlaysAtLeast(0.5f));
  }

  void missingAudioFilesAreListedInOneWindowAndKeptOnSave() {
    const TemporaryFolder folder("project-files");
    const QUrl project = url_of(folder / "Show.halvory");
    ShellHarness shell;
    build_and_save(shell, folder, project);
    // This clip comes after the helper's save, so a second save is needed for the project file to
    // name it.
    QVERIFY(shell.Import(make_tone(folder, "bed.wav", 2.0), 1, 9.0));
    QVERIFY(shell.project().saveProjectTo(project, true));
    // Two different failures are set up: one file is gone, the other exists but cannot be decoded.
    // Both must end up in the same list.
    std::filesystem::remove(folder / "voice.wav");
    std::ofstream(folder / "bed.wav", std::ios::trunc) << "not audio";
    QSignalSpy found(shell.project().GetMissingAudio(), &MissingAudioViewModel::found);

    QCOMPARE(shell.project().loadProjectFrom(project), ProjectFileIOStateClass::Success);
    // A successful load does not mean the audio has been read. That may still be pending, and the
    // counts below hold once it has settled.
    QTRY_VERIFY_WITH_TIMEOUT(!shell.session().IsAudioPending(), 10000);
    QCOMPARE(found.count(), 1);
    QStringList listed;
    for (const QVariant& file : shell.project().GetMissingAudio()->GetFiles()) {
      const QVariantMap entry = file.toMap();
      listed << entry["name"].toString() + ": " + entry["clips"].toString();
    }
    // The order of the list is not part of what is tested.
    listed.sort();
    // Track index 0 is shown as Track 1, and the clip placed at 9.0 s as 0:09.000.
    QCOMPARE(listed,
             (QStringList{"bed.wav: Track 2 at 0:09.000", "voice.wav: Track 1 at 0:00.000"}));
    QCOMPARE(shell.session().UnreadableAudio().size(), 2u);
    const auto track = kelto_controller_get_track_id_at_index(&shell.model(), 0);
    // The clip stays on its track although its file is gone, which lets the save below write it
    // out again.
    QCOMPARE(kelto_controller_get_number_of_clips(&shell.model(), track), 1u);
    // Only the music's clip, from 0.5 s, is left to sound.
    QVERIFY(shell.PlaysAtLeast(0.5f));

    const QUrl copy = url_of(folder / "Copy.halvory");
    QVERIFY(shell.project().saveProjectTo(copy, true));
    const std::string saved = text_of(copy.toLocalFile());
    QVERIFY(saved.find("voice.wav") != std::string::npos);
    QVERIFY(saved.find("bed.wav") != std::string::npos);
  }

  // Qt Test calls the _data slot first and then runs the test of the same name once per row.
  void aFailedSaveKeepsThePathAndSaysSo_data() {
    QTest::addColumn<QString>("target");
    // Here the parent of the target is a regular file, so nothing can be created beneath it; in
    // the next row a folder already holds the target's own name.
    QTest::newRow("folder is a file") << "file.txt/Show.halvory";
    QTest::newRow("target is a folder") << "Show.halvory";
  }
  void aFailedSaveKeepsThePathAndSaysSo() {
    QFETCH(QString, target);
    const TemporaryFolder folder("project-files");
    std::ofstream(folder / "file.txt") << "not a folder";
    std::filesystem::create_directory(folder / "Show.halvory");
    const QUrl saved = url_of(folder / "Saved.halvory");
    ShellHarness shell(false);
    shell.AddTrack();
    QVERIFY(shell.project().saveProjectTo(saved, true));
    // An edit after the good save gives the failed save two things it must leave alone: the known
    // path and the unsaved mark.
    shell.AddTrack();
    QSignalSpy errors(&shell.project(), &ProjectViewModel::errorMessageOccurred);
    QSignalSpy failed(&shell.project(), &ProjectViewModel::projectFilePathFailed);

    const QString path = QString::fromStdString(folder.path().string()) + "/" + target;
    QVERIFY(!shell.project().saveProjectTo(QUrl::fromLocalFile(path), true));

    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QString("Save Project Error"));
    QCOMPARE(errors.at(0).at(1).toString(),
             QString("An error occurred when saving project '%1'.").arg(path));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(shell.project().GetProjectLoadPath(), saved);
    QVERIFY(shell.project().hasUnsavedChanges());
    // The failed save must not have replaced the folder that stood in its way.
    QVERIFY(std::filesystem::is_directory(folder / "Show.halvory"));
  }

  void aFailedOpenLeavesTheCurrentProject_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("result");
    QTest::newRow("corrupted") << QByteArray("{ not json") << 1001;
    QTest::newRow("newer version") << QByteArray(R"({"version": 2})") << 1002;
  }
  void aFailedOpenLeavesTheCurrentProject() {
    QFETCH(QByteArray, content);
    QFETCH(int, result);
    const TemporaryFolder folder("project-files");
    std::ofstream(folder / "Bad.halvory") << content.toStdString();
    const QUrl saved = url_of(folder / "Saved.halvory");
    ShellHarness shell(false);
    shell.AddTrack();
    QVERIFY(shell.project().saveProjectTo(saved, true));
    // The Gain is loaded after the save, so it exists in memory alone. An open that cleared the
    // project before finding the file unreadable would lose it.
    shell.project().loadPlugin("HalvoryFX:Gain", -1, 0);
    auto gain = std::dynamic_pointer_cast<BundledEffectInstance>(plugin_at(shell, -1, 0));
    gain->SetParameterFromEditor(0, -12.0);
    const std::vector<std::uint8_t> state = gain->GetPluginState();
    QSignalSpy failed(&shell.project(), &ProjectViewModel::projectFilePathFailed);

    QCOMPARE(static_cast<int>(shell.project().loadProjectFrom(url_of(folder / "Bad.halvory"))),
             result);

    QCOMPARE(failed.count(), 1);
    QCOMPARE(shell.project().GetProjectLoadPath(), saved);
    // The new project's own track and the added one.
    QCOMPARE(kelto_controller_get_number_of_tracks(&shell.model()), 2u);
    QVERIFY(plugin_at(shell, -1, 0));
    QCOMPARE(plugin_at(shell, -1, 0)->GetPluginState(), state);
    QVERIFY(shell.project().hasUnsavedChanges());
  }

  void theAutosaveWritesOnlyUnsavedWork() {
    ShellHarness shell(false);
    shell.project().PerformAutoSave();
    QVERIFY(!QFileInfo::exists(untitled_autosave()));

    shell.AddTrack();
    shell.project().PerformAutoSave();
    QVERIFY(QFileInfo::exists(untitled_autosave()));

    const TemporaryFolder folder("project-files");
    // Saving under a name makes the untitled autosave obsolete, and it is removed. From here
    // autosaves go beside the project, with a dot in front and a suffix behind: My.Show.halvory
    // gives .My.Show.halvory.autosave, the inner dot kept.
    QVERIFY(shell.project().saveProjectTo(url_of(folder / "My.Show.halvory"), true));
    QVERIFY(!QFileInfo::exists(untitled_autosave()));
    shell.project().PerformAutoSave();
    QVERIFY(!std::filesystem::exists(folder / ".My.Show.halvory.autosave"));
    shell.AddTrack();
    shell.project().PerformAutoSave();
    QVERIFY(std::filesystem::exists(folder / ".My.Show.halvory.autosave"));
  }

  void anAutosaveLeftByAnEarlierRunIsKept() {
    QDir().mkpath(QFileInfo(untitled_autosave()).absolutePath());
    // Written before the shell exists, so the session cannot take the file for one of its own.
    std::ofstream(untitled_autosave().toStdString()) << "work lost in a crash";
    ShellHarness shell(false);
    QSignalSpy prompts(&shell.project(), &ProjectViewModel::promptMessageOccurred);
    shell.AddTrack();

    // The first autosave has to move the foreign file aside and the second may overwrite what this
    // session wrote. Two calls therefore leave one kept copy and one prompt.
    shell.project().PerformAutoSave();
    shell.project().PerformAutoSave();

    const QDir autosaves = QFileInfo(untitled_autosave()).absoluteDir();
    // The space before the star keeps the current autosave, Untitled Project.halvory.autosave, out
    // of the matches.
    const QStringList kept =
        autosaves.entryList({"Untitled Project *.halvory.autosave"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(text_of(autosaves.filePath(kept.front())), std::string("work lost in a crash"));
    QVERIFY(text_of(untitled_autosave()).find("\"tracks\"") != std::string::npos);
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.at(0).at(0).value<PromptMessageTypeClass::Value>(),
             PromptMessageTypeClass::Info);
    QVERIFY(prompts.at(0).at(1).toString().contains(kept.front()));
    // A kept copy left behind would make the count above 2 on the next run.
    QFile::remove(autosaves.filePath(kept.front()));
    QFile::remove(untitled_autosave());
  }

  void undoAndRedoGiveTheEngineTheMasterGainBack() {
    ShellHarness shell;
    // The engine reports a sample rate of 0 until it is running; its gain is read after that.
    QTRY_VERIFY_WITH_TIMEOUT(orvo_audio_engine_get_sample_rate(&shell.engine()) != 0, 10000);
    shell.project().setMasterGain(0.5);
    // The engine's own figures are recorded and compared later, so the test does not depend on how
    // a master gain of 0.5 maps to them.
    const float half = orvo_audio_engine_get_master_output_gain(&shell.engine());
    shell.project().setMasterGain(0.25);
    const float quarter = orvo_audio_engine_get_master_output_gain(&shell.engine());
    QVERIFY(half != quarter);
    // Connected after both edits, so the count of 2 covers the undo and the redo alone.
    QSignalSpy changed(&shell.project(), &ProjectViewModel::masterGainChanged);

    shell.project().undo();
    QCOMPARE(orvo_audio_engine_get_master_output_gain(&shell.engine()), half);
    QCOMPARE(shell.project().GetMasterGain(), 0.5);
    shell.project().redo();
    QCOMPARE(orvo_audio_engine_get_master_output_gain(&shell.engine()), quarter);
    QCOMPARE(changed.count(), 2);
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::ProjectFilesTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "ProjectFilesTest.moc"
