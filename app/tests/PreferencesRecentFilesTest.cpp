// The preferences window's device lists over the real audio connection (a JACK dummy server),
// and the "Open Recent" list over the model's recent-files file.

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <fstream>

#include "ShellHarness.h"
#include "TestMain.h"
#include "shell/QmlAudioEngine.h"
#include "viewmodels/PreferencesViewModel.h"
#include "viewmodels/RecentFileListViewModel.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

namespace {

// The test seeds this file before the model starts and deletes it at the end, so the path has to
// match the one the model reads. QStandardPaths builds the folder from the application's names, so
// call it only while the test application exists.
std::filesystem::path recent_files_path() {
  return (QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
          "/halvory_recent_files.txt")
      .toStdString();
}

// Reads through data() and the role, as a view would, and keeps row order, so comparisons also
// check which entry comes first.
QStringList entries_of(const RecentFileListViewModel& recent) {
  QStringList entries;
  for (int row = 0; row < recent.rowCount(); ++row) {
    entries.push_back(
        recent.data(recent.index(row), RecentFileListViewModel::recent_file_role).toString());
  }
  return entries;
}

// A non-zero sample rate is taken as the sign of a running device. qWaitFor keeps the event loop
// turning for up to 10 seconds and returns false on timeout, so callers wrap this in QVERIFY.
bool device_runs(ShellHarness& shell) {
  return QTest::qWaitFor([&] { return orvo_audio_engine_get_sample_rate(&shell.engine()) != 0; },
                         10000);
}

}  // namespace

// Each slot builds its own harness. The two device tests wait for a sample rate before they attach
// the view model; the recent-files test passes false to the harness and never waits for a device.
class PreferencesRecentFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void theDeviceListsAreFetchedAfreshEachTime() {
    ShellHarness shell;
    QVERIFY(device_runs(shell));
    QmlAudioEngine audio_engine(shell.engine(), *shell.connection());
    PreferencesViewModel preferences;
    preferences.SetAudioEngine(&audio_engine);
    // Attaching the engine alone selects nothing: the index stays -1 until the first fetch.
    QCOMPARE(preferences.GetActiveInputDeviceIndex(), -1);
    QSignalSpy inputs(&preferences, &PreferencesViewModel::inputDevicesChanged);
    QSignalSpy outputs(&preferences, &PreferencesViewModel::outputDevicesChanged);
    QSignalSpy active(&preferences, &PreferencesViewModel::activeOutputDeviceIndexChanged);

    // The signals must fire on every fetch, not just when a list differs: the counts go 1, then 2.
    for (int shown = 1; shown <= 2; ++shown) {
      preferences.fetchAudioDevices();
      QCOMPARE(inputs.count(), shown);
      QCOMPARE(outputs.count(), shown);
      QCOMPARE(active.count(), shown);
    }

    const QStringList listed = preferences.property("outputDevices").toStringList();
    // A failed QVERIFY leaves the slot, so at() below never sees -1, which would be out of range.
    QVERIFY(preferences.GetActiveOutputDeviceIndex() >= 0);
    QCOMPARE(listed.at(preferences.GetActiveOutputDeviceIndex()),
             QString::fromStdString(shell.connection()->GetSelectedOutputDevice()));
    const int input = preferences.GetActiveInputDeviceIndex();
    QVERIFY2(input >= 0, "the device in use is among the inputs listed");
    QCOMPARE(preferences.GetInputDevices().at(input),
             QString::fromStdString(shell.connection()->GetSelectedInputDevice()));
    QCOMPARE(preferences.getSupportedPlugins(), QString("LV2 and VST3"));
  }

  void choosingAnOutputKeepsTheInputByName() {
    ShellHarness shell;
    QVERIFY(device_runs(shell));
    QmlAudioEngine audio_engine(shell.engine(), *shell.connection());
    PreferencesViewModel preferences;
    preferences.SetAudioEngine(&audio_engine);
    preferences.fetchAudioDevices();
    const std::string input = shell.connection()->GetSelectedInputDevice();
    const int output = preferences.GetActiveOutputDeviceIndex();
    // Created after the fetch, so the count of 1 below comes from the selection alone.
    QSignalSpy active(&preferences, &PreferencesViewModel::activeOutputDeviceIndexChanged);

    // This picks the output that is already active, and the change signal is still expected once.
    preferences.selectOutputDeviceAtIndex(output);

    QCOMPARE(active.count(), 1);
    QCOMPARE(preferences.GetActiveOutputDeviceIndex(), output);
    QCOMPARE(shell.connection()->GetSelectedInputDevice(), input);
    QCOMPARE(QString::fromStdString(shell.connection()->GetSelectedOutputDevice()),
             preferences.GetOutputDevices().at(output));
    QVERIFY(device_runs(shell));
  }

  void theRecentListFollowsOpeningAndSaving() {
    const TemporaryFolder folder("recent");
    const QString earlier = QString::fromStdString((folder / "Earlier.halvory").string());
    // An ofstream does not create missing folders, so the seed would otherwise be lost without an
    // error.
    std::filesystem::create_directories(recent_files_path().parent_path());
    // The list is a JSON array of paths. The temporary stream closes at the end of this statement,
    // so the text is on disk before the harness is built.
    std::ofstream(recent_files_path()) << "[\"" << earlier.toStdString() << "\"]";
    ShellHarness shell(false);
    RecentFileListViewModel recent;
    // Attached before SetProject, so the first load and every later insert or removal is checked
    // against the item model rules.
    const QAbstractItemModelTester rules(&recent,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(recent.getFirstEntry(), QString());

    recent.SetProject(&shell.project());
    QCOMPARE(recent.roleNames().value(Qt::UserRole + 1), QByteArray("recent_file"));
    QCOMPARE(entries_of(recent), QStringList{earlier});

    const QString saved = QString::fromStdString((folder / "Show.halvory").string());
    // Saving puts the new path in front, turning [Earlier] into [Show, Earlier].
    QVERIFY(shell.project().saveProjectTo(QUrl::fromLocalFile(saved), true));
    QCOMPARE(entries_of(recent), (QStringList{saved, earlier}));
    QCOMPARE(recent.getFirstEntry(), saved);

    shell.project().resetProject();  // a new project has no path to remember
    QCOMPARE(entries_of(recent), (QStringList{saved, earlier}));

    // Breaks the saved file so that the load below fails; a failed load drops its path, leaving
    // [Earlier].
    std::ofstream(saved.toStdString()) << "{ not a project";
    shell.project().loadProjectFrom(QUrl::fromLocalFile(saved));
    QCOMPARE(entries_of(recent), QStringList{earlier});

    // The model keeps the file; another run reads the same list.
    {
      ShellHarness next_run(false);
      RecentFileListViewModel reread;
      reread.SetProject(&next_run.project());
      QCOMPARE(entries_of(reread), QStringList{earlier});
    }

    recent.clearAllEntries();
    QCOMPARE(recent.rowCount(), 0);
    QCOMPARE(recent.getFirstEntry(), QString());
    // The list lies outside the temporary folder, so it has to be removed by hand.
    std::filesystem::remove(recent_files_path());
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::PreferencesRecentFilesTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "PreferencesRecentFilesTest.moc"
