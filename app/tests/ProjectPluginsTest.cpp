// Plugin slots and the plugin scan through the project view model, with the real scanner
// program, Debian's LV2 plugins and a JACK dummy device, on a virtual X display for the editors.

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include <fstream>

#include "ShellHarness.h"
#include "TestMain.h"
#include "hosting/bundled_effect_instance.h"
#include "hosting/plugin_catalogue_files.h"
#include "viewmodels/TrackListViewModel.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

namespace {

// Parameter 0 takes decibels, and -40 dB is a factor of 0.01: even a tone at full scale then peaks
// at about 0.01, far below the 0.3 that the tests use as their limit.
void turn_gain_down(ShellHarness& shell, std::int64_t owner, std::uint64_t slot) {
  auto gain = std::dynamic_pointer_cast<BundledEffectInstance>(plugin_at(shell, owner, slot));
  QVERIFY(gain);
  gain->SetParameterFromEditor(0, -40.0);
}

// Gives the id that loadPlugin takes, or an empty string when the catalogue has no such plugin,
// which callers must check first.
QString amplifier_id(const AudioPluginScanner& scanner) {
  for (const auto& description : scanner.GetPluginDescriptions()) {
    if (description->GetName() == "Simple amplifier") {
      return QString::fromStdString(description->GetPortableId());
    }
  }
  return {};
}

bool scan_finishes(ProjectViewModel& project) {
  // The spy has to exist before the scan starts, or an early end would be missed and the wait
  // would run to its limit.
  QSignalSpy finished(&project, &ProjectViewModel::pluginScanFinished);
  project.scanPlugins();
  // Evaluated from left to right: the flag must be up as soon as scanPlugins returns, the signal
  // must come within three minutes, and the flag must be down by then. A scan that never started
  // fails at once without waiting.
  return project.property("isPluginScanInProgress").toBool() && finished.wait(180000) &&
         !project.property("isPluginScanInProgress").toBool();
}

}  // namespace

// Qt Test runs these slots in the order of their declaration, and that order matters: the first
// scan leaves the catalogue from which the LV2 test takes its plugin without scanning again. Many
// tests follow an instance through two owners, the loader, which drops it at once when it is
// unloaded, and the session's kept-alive list, which holds it until the engine has handed it back.
class ProjectPluginsTest : public QObject {
  Q_OBJECT

 private slots:
  void aScanSurvivesACrashingPluginAndFindsTheRest() {
    const QString vst3 = QDir::homePath() + "/.vst3";
    halvory::testing::install_vst3_bundle(HALVORY_TEST_EFFECT_BINARY,
                                          (vst3 + "/HalvoryTestEffect.vst3").toStdString());
    const std::string crashing = (vst3 + "/CrashingTestEffect.vst3").toStdString();
    // The same binary as above under another bundle name; only the name tells the two apart.
    halvory::testing::install_vst3_bundle(HALVORY_TEST_EFFECT_BINARY, crashing);
    ShellHarness shell(false);

    QVERIFY(scan_finishes(shell.project()));
    const auto blacklist = halvory::testing::read_bytes(
        plugin_blacklist_persistence_file_url().toLocalFile().toStdString());
    // The first scan must have recorded the crash on disk, so that the second one runs with a
    // blacklist already in place.
    QVERIFY(!blacklist.empty());
    QVERIFY(scan_finishes(shell.project()));

    std::vector<std::string> names;
    for (const auto& description : shell.scanner().GetPluginDescriptions()) {
      names.push_back(description->GetName());
    }
    // Exactly one: scanning twice may not list the plugin twice, and the crashing copy may not be
    // listed beside it.
    QVERIFY(std::count(names.begin(), names.end(), "HalvoryTestEffect") == 1);
    QVERIFY(!amplifier_id(shell.scanner()).isEmpty());
    // The checks above have shown that the list is not empty, which back() needs.
    QCOMPARE(names.back(), std::string("Noise Gate"));
    // Removed so that later scans in the same home folder do not meet the crashing bundle.
    std::filesystem::remove_all(crashing);
  }

  void aScanWithoutTheScannerProgramNeverStarts() {
    ShellHarness shell(false);
    const QString scanner = plugin_scanner_executable_file_url().toLocalFile();
    const QString hidden = scanner + ".hidden";
    QVERIFY(QFile::rename(scanner, hidden));
    QSignalSpy changed(&shell.project(), &ProjectViewModel::isPluginScanInProgressChanged);
    shell.project().scanPlugins();
    // Put back before any check, since a failed one returns from the test and would leave the
    // scanner hidden from everything that follows.
    QFile::rename(hidden, scanner);
    QVERIFY(!shell.project().property("isPluginScanInProgress").toBool());
    // No change at all, so the flag did not go up briefly and fall again.
    QCOMPARE(changed.count(), 0);
  }

  // Runs after the scan above, whose catalogue holds Debian's LV2 plugins.
  void anLv2PluginIsLoadedReplacedAndUnloadedWhilePlaying() {
    const TemporaryFolder folder("project-plugins");
    ShellHarness shell;
    const QString amplifier = amplifier_id(shell.scanner());
    QVERIFY(!amplifier.isEmpty());
    shell.AddTrack();
    // Long enough to keep playing through the waits below, each of which may take up to 5 s.
    QVERIFY(shell.Import(make_tone(folder, "tone.wav", 30.0), 0, 0.0));
    shell.project().startPlayback();
    QTRY_VERIFY_WITH_TIMEOUT(shell.project().GetIsPlaying(), 5000);

    shell.project().loadPlugin(amplifier, 0, 0);
    // A weak pointer watches the instance without owning it; a shared one held here would keep it
    // alive and expired() would never become true.
    const std::weak_ptr<AbstractPluginInstance> first =
        plugin_at(shell, kelto_controller_get_track_id_at_index(&shell.model(), 0), 0);
    QVERIFY(!first.expired());
    QCOMPARE(shell.session().KeptAlivePluginCount(), 1u);

    shell.project().loadPlugin("HalvoryFX:Gain", 0, 0);
    // Replaced in the loader at once, alive until the engine hands it back.
    QVERIFY(!first.expired());
    QTRY_VERIFY_WITH_TIMEOUT(first.expired(), 5000);
    // Only the Gain that took the slot is left on the list.
    QCOMPARE(shell.session().KeptAlivePluginCount(), 1u);

    const auto track = kelto_controller_get_track_id_at_index(&shell.model(), 0);
    shell.project().bypassPlugin(0, 0, true);
    shell.project().loadPlugin(amplifier, 0, 0);
    const auto slot = kelto_controller_get_plugin_slot_id(&shell.model(), track, 0);
    // The bypass was set on the Gain, and the plugin that replaces it must start out active.
    QVERIFY(
        !kelto_controller_get_is_plugin_bypassed(&shell.model(), static_cast<std::uint64_t>(slot)));

    const std::weak_ptr<AbstractPluginInstance> last = plugin_at(shell, track, 0);
    shell.project().unloadPlugin(0, 0);
    // The loader lets go immediately, while the engine's use ends a little later; hence the direct
    // check here and the timed ones below.
    QVERIFY(!plugin_at(shell, track, 0));
    QTRY_VERIFY_WITH_TIMEOUT(last.expired(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(shell.session().KeptAlivePluginCount(), 0u, 5000);
    shell.project().stopPlayback();
  }

  // Undo brings a deleted track's effect back into the engine from the loader, and a track
  // moving below the engine's strips does too: the instance must then outlive the engine's use
  // of it whichever path mounted it.
  void anEffectMountedAgainLivesUntilTheEngineHandsItBack() {
    const TemporaryFolder folder("project-plugins");
    ShellHarness shell;
    TrackListViewModel tracks;
    // The track list acts on this project, so it has to be set before any rows are counted or
    // deleted.
    tracks.SetProject(&shell.project());
    shell.AddTrack();
    QVERIFY(shell.Import(make_tone(folder, "tone.wav", 30.0), 0, 0.0));
    shell.project().startPlayback();
    QTRY_VERIFY_WITH_TIMEOUT(shell.project().GetIsPlaying(), 5000);
    shell.project().loadPlugin("HalvoryFX:Gain", 0, 0);
    const auto track = kelto_controller_get_track_id_at_index(&shell.model(), 0);
    const std::weak_ptr<AbstractPluginInstance> gain = plugin_at(shell, track, 0);
    QVERIFY(!gain.expired());

    const int track_count = tracks.GetNumberOfTracks();
    tracks.deleteTrack(0);
    // The engine has handed the effect back, so it is off the list. The loader must still own it,
    // because the undo below mounts it again.
    QTRY_COMPARE_WITH_TIMEOUT(shell.session().KeptAlivePluginCount(), 0u, 5000);
    shell.project().undo();
    QCOMPARE(tracks.GetNumberOfTracks(), track_count);
    // Checked without waiting: mounting puts the instance on the list before undo returns.
    QCOMPARE(shell.session().KeptAlivePluginCount(), 1u);

    shell.project().unloadPlugin(0, 0);
    // The engine has not handed it back yet: only the kept-alive list holds it now.
    QVERIFY(!gain.expired());
    QTRY_VERIFY_WITH_TIMEOUT(gain.expired(), 5000);
    QCOMPARE(shell.session().KeptAlivePluginCount(), 0u);

    // Past the 16 strips a track's effect is in the loader only; deleting a track above brings
    // it into the engine.
    while (tracks.GetNumberOfTracks() < 17) {
      shell.AddTrack();
    }
    // With 17 tracks the rows run from 0 to 16, so row 16 is the first beyond the engine's 16
    // strips.
    shell.project().loadPlugin("HalvoryFX:Gain", 16, 0);
    const auto last_track = kelto_controller_get_track_id_at_index(&shell.model(), 16);
    const std::weak_ptr<AbstractPluginInstance> late = plugin_at(shell, last_track, 0);
    QVERIFY(!late.expired());
    // Loaded but not mounted, so there is no use by the engine to outlive.
    QCOMPARE(shell.session().KeptAlivePluginCount(), 0u);
    tracks.deleteTrack(0);
    QCOMPARE(shell.session().KeptAlivePluginCount(), 1u);
    // Deleting row 0 moved the track from row 16 to row 15, the last strip, so it is now addressed
    // by its new row.
    shell.project().unloadPlugin(15, 0);
    QVERIFY(!late.expired());
    QTRY_VERIFY_WITH_TIMEOUT(late.expired(), 5000);
    shell.project().stopPlayback();
  }

  // A bypass that stuck to the slot would let the tone through at full level. The new Gain is
  // therefore turned far down, and a low peak proves that it is at work.
  void aPluginLoadedWhereABypassedOneWasIsHeard() {
    const TemporaryFolder folder("project-plugins");
    ShellHarness shell;
    shell.AddTrack();
    QVERIFY(shell.Import(make_tone(folder, "tone.wav", 10.0), 0, 0.0));
    shell.project().loadPlugin("HalvoryFX:Gain", 0, 0);
    shell.project().bypassPlugin(0, 0, true);

    shell.project().loadPlugin("HalvoryFX:Gain", 0, 0);
    turn_gain_down(shell, kelto_controller_get_track_id_at_index(&shell.model(), 0), 0);

    QVERIFY(shell.LoudestMasterPeakUntil(0.5) < 0.3f);
  }

  void aTrackIndexThatNamesNoTrackLoadsNothing() {
    ShellHarness shell(false);
    shell.AddTrack();
    // Three requests that must be refused: a row past the last track, a negative owner other than
    // the master's -1, and a slot beyond the four that exist.
    shell.project().loadPlugin("HalvoryFX:Gain", 5, 0);
    shell.project().loadPlugin("HalvoryFX:Gain", -2, 0);
    shell.project().loadPlugin("HalvoryFX:Gain", 0, 7);
    // The master's slots are checked because -2 must not be taken for the master.
    QCOMPARE(shell.project().GetMasterSlots()->fxSlotReadyList(),
             (QList<bool>{false, false, false, false}));
    QCOMPARE(shell.session().KeptAlivePluginCount(), 0u);
    QVERIFY(shell.loader().GetLoadedPlugins().empty());
  }

  void aDeviceThatStartsLaterGetsEverythingSentBefore() {
    const TemporaryFolder folder("project-plugins");
    // No device runs yet, so the clip, the plugin and the gain are all set before one could use
    // them.
    ShellHarness shell(false);
    shell.AddTrack();
    QVERIFY(shell.Import(make_tone(folder, "tone.wav", 10.0), 0, 0.0));
    shell.project().loadPlugin("HalvoryFX:Gain", -1, 0);
    turn_gain_down(shell, -1, 0);
    shell.project().setMasterGain(0.9);

    QVERIFY(shell.StartDevice());
    // The tick that first sees the device's block size sends everything again.
    QTRY_COMPARE_WITH_TIMEOUT(shell.project().property("bufferSize").toInt(), 256, 10000);
    const float turned_down = shell.LoudestMasterPeakUntil(0.5);
    // Silence would also pass the check for a low peak, so the tone has to be heard at all.
    QVERIFY(turned_down > 0.0f);
    QVERIFY(turned_down < 0.3f);
    // With the Gain gone the level rises again, which shows that it was the Gain that held the
    // tone down.
    shell.project().unloadPlugin(-1, 0);
    QVERIFY(shell.PlaysAtLeast(0.5f));
  }

  // The second request leaves no file of its own, even once the first has been reported as done.
  void aSecondExportWaitsForTheFirstToFinish() {
    const TemporaryFolder folder("project-plugins");
    ShellHarness shell;
    QVERIFY(shell.Import(make_tone(folder, "tone.wav", 3.0), 0, 0.0));
    shell.project().loadPlugin("HalvoryFX:Gain", -1, 0);
    QSignalSpy prompts(&shell.project(), &ProjectViewModel::promptMessageOccurred);

    // The second request comes before the engine reported the first one's start.
    shell.project().exportAudioFile(url_of(folder / "first.wav"), "WAV", 44100, 2);
    shell.project().exportAudioFile(url_of(folder / "second.wav"), "WAV", 44100, 2);

    // Other prompts may arrive as well, so any of them may be the one that reports the end, and
    // their order does not matter.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(prompts.begin(), prompts.end(),
                    [](const QList<QVariant>& prompt) {
                      return prompt.at(1).toString().startsWith("Project exported to");
                    }),
        20000);
    // 44100 * 4 is 176400 bytes, the size of one second of 16-bit stereo; a 3 s tone must give
    // more than that.
    QVERIFY(std::filesystem::file_size(folder / "first.wav") > 44100 * 4);
    QVERIFY(!std::filesystem::exists(folder / "second.wav"));
    // The value of the progress when no export is running.
    QCOMPARE(shell.project().property("exportProgress").toDouble(), -1.0);
  }

  void selectionAndClipboardStateFollowEveryCommand() {
    const TemporaryFolder folder("project-plugins");
    ShellHarness shell(false);
    shell.AddTrack();
    QVERIFY(shell.Import(make_tone(folder, "tone.wav", 2.0), 0, 0.0));
    const auto track =
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&shell.model(), 0));
    const auto clip =
        static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&shell.model(), track, 0));
    shell.project().Apply(edit::SelectClip{clip});
    // What a binding shows: the value read when the property last announced a change.
    ProjectViewModel& project = shell.project();
    // Start with the current values and change only through the signals below. A command that
    // changes the model without announcing it leaves them stale, and the comparison in the loop
    // fails.
    bool shown_can_paste = project.GetCanPaste();
    bool shown_selected = project.GetHasSelectedClips();
    QObject::connect(&project, &ProjectViewModel::canPasteChanged,
                     [&] { shown_can_paste = project.GetCanPaste(); });
    QObject::connect(&project, &ProjectViewModel::hasSelectedClipsChanged,
                     [&] { shown_selected = project.GetHasSelectedClips(); });
    // The order matters: the cut needs the clip selected above, the paste needs what the cut put
    // on the clipboard, and undo and redo then step over the paste. The names serve as failure
    // messages.
    const std::vector<std::pair<const char*, void (ProjectViewModel::*)()>> commands{
        {"cut", &ProjectViewModel::cutSelectedClips},
        {"paste", &ProjectViewModel::pasteSelectedClips},
        {"undo", &ProjectViewModel::undo},
        {"redo", &ProjectViewModel::redo},
        {"deselect", &ProjectViewModel::deselectAllClips}};
    std::vector<bool> selected_after;
    for (const auto& [name, command] : commands) {
      (project.*command)();
      QVERIFY2(shown_can_paste == kelto_controller_can_paste(&shell.model()), name);
      QVERIFY2(shown_selected == kelto_controller_has_selected_clips(&shell.model()), name);
      selected_after.push_back(shown_selected);
    }
    // The commands changed both: the cut filled the clipboard and emptied the selection, the
    // paste selected its clip.
    QVERIFY(shown_can_paste);
    // Index 0 is the state after the cut and index 1 the state after the paste.
    QCOMPARE(selected_after.front(), false);
    QCOMPARE(selected_after.at(1), true);
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::ProjectPluginsTest,
                        vorrand::vexal::testing::Display::Xvfb)
#include "ProjectPluginsTest.moc"
