// What the track list pushes to the engine's track strips: gains under the solo and mute rule,
// for every row after every change, with a JACK dummy device running the strips.

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

#include "ShellHarness.h"
#include "TestMain.h"
#include "shell/DrawingChoice.h"
#include "viewmodels/TrackListViewModel.h"

namespace vorrand::vexal::testing {

namespace {

// The engine's magnitude for a gain as the model stores it.
float engine_gain_of(double gain) {
  // Maps the stored gain linearly onto -60 to 0 dB: 1 gives 0 dB, 0.9 gives -6 dB and 0.5 gives
  // -30 dB. Zero is true silence, not -60 dB, so it is handled apart.
  return gain <= 0 ? 0.0f : orvo_decibel_to_magnitude(static_cast<float>(gain * 60.0 - 60.0));
}

// Goes through the list's role data, as a view's delegate would. The row must exist, because the
// cast's result is dereferenced as it is.
TrackViewModel& item(TrackListViewModel& tracks, int row) {
  return *qobject_cast<TrackViewModel*>(
      tracks.data(tracks.index(row), TrackListViewModel::track_role).value<QObject*>());
}

// `pattern` holds one letter per row; every row marked with `mark` is toggled by `toggle`.
void toggle_marked(TrackListViewModel& tracks, const QString& pattern, QChar mark,
                   void (TrackListViewModel::*toggle)(int)) {
  // Toggles take a track id, not a row, so each marked row's id is looked up first. The pattern
  // may not be longer than the list.
  for (int row = 0; row < pattern.size(); ++row) {
    if (pattern[row] == mark) {
      (tracks.*toggle)(item(tracks, row).GetTrackId());
    }
  }
}

// Every row's engine gain is the row's gain where `sounding` has "+" and 0 where it has "-".
void check_engine_gains(ShellHarness& shell, TrackListViewModel& tracks, const QString& sounding) {
  // Only the rows that the pattern covers are checked, so its length must match the rows a test
  // cares about.
  for (int row = 0; row < sounding.size(); ++row) {
    const float expected =
        sounding[row] == '+' ? engine_gain_of(item(tracks, row).GetOutputGain()) : 0.0f;
    // qFuzzyCompare is relative and does not work against 0, which silent rows expect; adding 1 to
    // both sides makes it usable. A mismatch returns from this helper only: the test is marked as
    // failed, but its caller runs on.
    QVERIFY2(qFuzzyCompare(1.0f + orvo_audio_engine_get_output_gain_at_index(
                                      &shell.engine(), static_cast<std::uint64_t>(row)),
                           1.0f + expected),
             qPrintable(QString("row %1").arg(row)));
  }
}

// The engine reports a sample rate of 0 until a device runs. qWaitFor keeps processing events
// meanwhile, and the result is false after ten seconds without a device.
bool device_runs(ShellHarness& shell) {
  return QTest::qWaitFor([&] { return orvo_audio_engine_get_sample_rate(&shell.engine()) != 0; },
                         10000);
}

}  // namespace

// Each test declares its shell before its track list, so the list is destroyed first, while the
// project it was given still exists.
class TrackChannelsTest : public QObject {
  Q_OBJECT

 private slots:
  // Each string has one letter per row: S for a solo row, M for a muted one, and + or - for
  // whether the row must sound.
  void soloAndMuteDecideWhichTracksSound_data() {
    QTest::addColumn<QString>("solo");
    QTest::addColumn<QString>("mute");
    QTest::addColumn<QString>("sounding");
    QTest::newRow("neither") << "---"
                             << "---"
                             << "+++";
    QTest::newRow("one muted") << "---"
                               << "-M-"
                               << "+-+";
    QTest::newRow("one solo") << "S--"
                              << "---"
                              << "+--";
    QTest::newRow("two solo") << "-SS"
                              << "---"
                              << "-++";
    // Rows 0 and 1 are solo, but row 1 is also muted, and row 2 is silent for want of solo. That
    // leaves row 0 alone.
    QTest::newRow("mute wins over solo") << "SS-"
                                         << "-M-"
                                         << "+--";
    // The solo row is muted too, and its solo still holds the others back, so nothing sounds.
    QTest::newRow("everything muted") << "S--"
                                      << "MMM"
                                      << "---";
  }
  void soloAndMuteDecideWhichTracksSound() {
    QFETCH(QString, solo);
    QFETCH(QString, mute);
    QFETCH(QString, sounding);
    ShellHarness shell;
    QVERIFY(device_runs(shell));
    TrackListViewModel tracks;
    tracks.SetProject(&shell.project());
    // The list starts with one track at row 0, so two additions make the three rows of the
    // patterns.
    tracks.addTrack(1);
    tracks.addTrack(2);
    for (int row = 0; row < 3; ++row) {
      // The rows get different gains, 0.9, 0.8 and 0.7 (-6, -12 and -18 dB), so that a gain sent
      // to the wrong strip shows up.
      item(tracks, row).setOutputGain(0.9 - 0.1 * row);
    }

    toggle_marked(tracks, solo, 'S', &TrackListViewModel::toggleSoloForTrack);
    toggle_marked(tracks, mute, 'M', &TrackListViewModel::toggleMuteForTrack);
    check_engine_gains(shell, tracks, sounding);

    // Moving a slider changes only what may sound.
    for (int row = 0; row < 3; ++row) {
      // A sounding row must now reach the engine at -30 dB, while a silenced row must stay at 0
      // although its slider moved.
      item(tracks, row).setOutputGain(0.5);
    }
    check_engine_gains(shell, tracks, sounding);
    // Silencing happens only on the way to the engine: a silent row still reports the 0.5 it was
    // set to, ready for when it sounds again.
    for (int row = 0; row < 3; ++row) {
      QCOMPARE(item(tracks, row).IsSolo(), solo[row] == 'S');
      QCOMPARE(item(tracks, row).IsMute(), mute[row] == 'M');
      QCOMPARE(item(tracks, row).GetOutputGain(), 0.5);
    }
  }

  void aTrackAddedAmongSoloTracksIsSilentAndAnnounced() {
    ShellHarness shell;
    QVERIFY(device_runs(shell));
    TrackListViewModel tracks;
    tracks.SetProject(&shell.project());
    tracks.addTrack(1);
    tracks.addTrack(2);
    tracks.toggleSoloForTrack(item(tracks, 0).GetTrackId());
    // The spy starts after the first additions, so it counts only the one under test.
    QSignalSpy added(&tracks, &TrackListViewModel::trackAdded);

    // Row 1 lies between existing tracks, so the tracks after it move down and their strips must
    // be set again.
    tracks.addTrack(1);

    QCOMPARE(added.count(), 1);
    // The signal carries the new track's id first and its row second.
    QCOMPARE(added.at(0).at(0).toInt(), item(tracks, 1).GetTrackId());
    QCOMPARE(added.at(0).at(1).toInt(), 1);
    QCOMPARE(tracks.rowCount(), 4);
    // The new track is not solo while row 0 is, so it has to start silent without any further
    // toggle.
    check_engine_gains(shell, tracks, "+---");
  }

  void tracksPastTheEnginesStripsAreLeftOut() {
    ShellHarness shell;
    QVERIFY(device_runs(shell));
    TrackListViewModel tracks;
    tracks.SetProject(&shell.project());
    QCOMPARE(tracks.getTrackCountMax(), 16);
    QCOMPARE(tracks.getPluginSlotMaxPerTrack(), 4);
    // Appends at the end until there are 17 rows, one more than the 16 strips.
    while (tracks.rowCount() < 17) {
      tracks.addTrack(tracks.rowCount());
    }
    shell.project().loadPlugin("HalvoryFX:Gain", 16, 0);

    // Row 0 is silent for two reasons, its own mute and the solo of row 16; rows 1 to 15 are
    // silent through the solo alone.
    tracks.toggleMuteForTrack(item(tracks, 0).GetTrackId());
    tracks.toggleSoloForTrack(item(tracks, 16).GetTrackId());

    // The seventeenth track's solo still silences the others; its own strip does not exist.
    check_engine_gains(shell, tracks, QString(16, '-'));
    // The limit lies between rows 15 and 16: the last row with a strip has output channels, and
    // the next one reports none.
    QCOMPARE(item(tracks, 16).GetOutputChannelCount(), 0);
    QVERIFY(item(tracks, 15).GetOutputChannelCount() > 0);
  }

  void aDeviceThatStartsLaterPlaysTheProject() {
    const halvory::testing::TemporaryFolder folder("late-device");
    ShellHarness shell(false);
    TrackListViewModel tracks;
    tracks.SetProject(&shell.project());
    // The mute, the added track and the clip all come before any device runs, so the engine can
    // get them only when the device appears.
    tracks.toggleMuteForTrack(item(tracks, 0).GetTrackId());
    tracks.addTrack(1);
    // The tone goes on row 1, the track that is not muted; on row 0 nothing would be heard.
    QVERIFY(shell.Import(make_tone(folder, "tone.wav", 2.0, 0.5), 1, 0.0));

    QVERIFY(shell.StartDevice());

    // The tick that notices the device gives it the project.
    QTRY_VERIFY_WITH_TIMEOUT(shell.project().property("bufferSize").toInt() != 0, 10000);
    check_engine_gains(shell, tracks, "-+");
    QVERIFY(shell.PlaysAtLeast(0.5f));
  }

  void aTrackItemFollowsTheModelAndTheMeters() {
    ShellHarness shell;
    QVERIFY(device_runs(shell));
    TrackListViewModel tracks;
    tracks.SetProject(&shell.project());
    // The reference is held over the rename and the arming, so the list must keep the same object
    // for the row.
    TrackViewModel& track = item(tracks, 0);
    QSignalSpy renamed(&track, &TrackViewModel::nameChanged);
    QSignalSpy armed(&track, &TrackViewModel::isArmedForRecordingChanged);
    // The test does not assume how a new track starts out. If it is armed already, arming it again
    // must not send the signal.
    const bool was_armed = track.IsArmedForRecording();

    tracks.changeTrackName(track.GetTrackId(), "Guest");
    tracks.armTrackForRecording(track.GetTrackId());
    track.setInputGain(0.5);

    QCOMPARE(track.GetName(), QString("Guest"));
    QCOMPARE(renamed.count(), 1);
    QVERIFY(track.IsArmedForRecording());
    // Announced when it changed, and only then.
    QCOMPARE(armed.count(), was_armed ? 0 : 1);
    // The input gain follows the same scale as the outputs: 0.5 is -30 dB.
    QVERIFY(qFuzzyCompare(orvo_audio_engine_get_input_gain(&shell.engine()), engine_gain_of(0.5)));
    QCOMPARE(track.GetOutputChannelCount(), 2);
    QCOMPARE(track.property("trackId").toInt(), track.GetTrackId());
  }

  // The tick tells the interface only of what changed, and moves the playhead no more often
  // than it refreshes the meters.
  void theTickAnnouncesOnlyChanges() {
    const halvory::testing::TemporaryFolder folder("track-meters");
    ShellHarness shell;
    QVERIFY(device_runs(shell));
    TrackListViewModel tracks;
    tracks.SetProject(&shell.project());
    QVERIFY(shell.Import(make_tone(folder, "tone.wav", 3.0), 0, 0.0));
    TrackViewModel& track = item(tracks, 0);
    ProjectViewModel& project = shell.project();
    QSignalSpy refreshes(&project, &ProjectViewModel::trackOutputChannelsLevelChanged);
    // Once the device's figures have arrived.
    QTRY_VERIFY_WITH_TIMEOUT(project.property("bufferSize").toInt() != 0, 10000);
    // A few refreshes go by first, so that the initial readings are not taken for changes later.
    QTRY_VERIFY_WITH_TIMEOUT(refreshes.count() >= 3, 10000);
    // Still, the tick wakes once a refresh; the play command brings it back to 8 ms at once.
    const int idle_interval = static_cast<int>(std::ceil(1000 / refresh_rate(drawing_in_use())));
    QTRY_COMPARE_WITH_TIMEOUT(project.TickInterval(), idle_interval, 10000);

    // These spies are made only once the tick is idle; what was announced during the start does
    // not count.
    QSignalSpy track_level(&track, &TrackViewModel::outputLevelLeftPeakChanged);
    QSignalSpy track_channels(&track, &TrackViewModel::outputChannelCountChanged);
    QSignalSpy bypass(&track, &PluginSlotDataAdaptor::fxSlotBypassListChanged);
    QSignalSpy editors(&track, &PluginSlotDataAdaptor::fxSlotEditorStateListChanged);
    QSignalSpy master_levels(&project, &ProjectViewModel::masterOutputLevelsChanged);
    QSignalSpy playhead(&project, &ProjectViewModel::playheadPositionInSecondsChanged);
    refreshes.clear();
    // Ten refreshes show that the tick is really running, so the zero counts below mean that
    // nothing changed and not that nothing ran.
    QTRY_VERIFY_WITH_TIMEOUT(refreshes.count() >= 10, 10000);
    for (const QSignalSpy* still :
         {&track_level, &track_channels, &bypass, &editors, &master_levels, &playhead}) {
      QCOMPARE(still->count(), 0);
    }

    project.startPlayback();
    // No events are processed since the play command, so the interval must change within the call
    // itself and not at the next tick.
    QCOMPARE(project.TickInterval(), ProjectViewModel::busy_tick_interval);
    // One second into a three second tone, playback is still inside the clip and the meters have a
    // signal to show.
    QTRY_VERIFY_WITH_TIMEOUT(project.GetPlayheadPositionInSeconds() >= 1.0, 10000);
    QCOMPARE(project.TickInterval(), ProjectViewModel::busy_tick_interval);
    // Both counts are read together and before the stop, so that whatever stopping announces does
    // not upset the comparison.
    const qsizetype moves = playhead.count();
    const qsizetype refreshed = refreshes.count();
    project.stopPlayback();
    QTRY_COMPARE_WITH_TIMEOUT(project.TickInterval(), idle_interval, 10000);
    QVERIFY(track_level.count() > 0);
    QVERIFY(master_levels.count() > 0);
    QVERIFY2(moves > 0 && moves <= refreshed,
             qPrintable(QString("%1 moves in %2 refreshes").arg(moves).arg(refreshed)));
    // Playing changes levels but no plug-in slot, so the slot lists must stay quiet throughout.
    QCOMPARE(bypass.count(), 0);
    QCOMPARE(editors.count(), 0);
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::TrackChannelsTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "TrackChannelsTest.moc"
