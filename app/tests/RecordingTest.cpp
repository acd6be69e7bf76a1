// Recording through the project view model from a JACK client of the test that plays a tone
// into Halvory's inputs on a JACK dummy server; the take is read back with sox.

#include <jack/jack.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <fstream>
#include <numbers>

#include "ShellHarness.h"
#include "TestMain.h"
#include "viewmodels/ClipListViewModel.h"
#include "viewmodels/TrackListViewModel.h"

namespace vorrand::vexal::testing {

namespace {

// At 44100 frames per second, the rate the file length check below assumes, one period is exactly
// 100 frames, so the tone should cross zero 882 times a second.
constexpr double tone_frequency = 441.0;
constexpr float tone_amplitude = 0.5f;

// A JACK client that plays a sine into every audio input of the other clients on the test's
// server (not the dummy device's own playback ports).
class ToneClient {
 public:
  // JackNoStartServer makes the open fail when no server runs instead of launching one. The object
  // then stays inert: client_ is null, active_ is false, and the other methods test for that.
  ToneClient() {
    client_ = jack_client_open("halvory-test-tone", JackNoStartServer, nullptr);
    if (client_ == nullptr) {
      return;
    }
    port_ = jack_port_register(client_, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    // The phase advance per frame in radians, about 0.0628 at 44100 Hz.
    step_ = 2 * std::numbers::pi * tone_frequency / jack_get_sample_rate(client_);
    jack_set_process_callback(client_, &ToneClient::Process, this);
    // Process may run on JACK's thread as soon as the client is active, so the port, the step and
    // the callback are set before this.
    active_ = jack_activate(client_) == 0;
  }
  ~ToneClient() {
    if (client_ != nullptr) {
      // Stops the callback, which works on this object, before the client and the members go away.
      jack_deactivate(client_);
      jack_client_close(client_);
    }
  }
  // JACK holds a pointer to this object as the callback's argument, and the destructor closes the
  // client, so a copy would close it twice.
  ToneClient(const ToneClient&) = delete;
  ToneClient& operator=(const ToneClient&) = delete;

  // The number of inputs connected.
  int ConnectToApplicationInputs() {
    if (!active_) {
      return 0;
    }
    int connected = 0;
    // With no name pattern this lists the inputs of every client. The array ends with a null
    // pointer, is itself null when nothing matches, and has to be released with jack_free.
    const char** inputs =
        jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
    for (const char** name = inputs; name != nullptr && *name != nullptr; ++name) {
      const jack_port_t* input = jack_port_by_name(client_, *name);
      // Physical inputs belong to the device. Counting them would let the caller's "more than
      // zero" check pass without a single application input. A connection that already exists
      // makes jack_connect answer nonzero and is not counted.
      if ((jack_port_flags(input) & JackPortIsPhysical) == 0 &&
          jack_connect(client_, jack_port_name(port_), *name) == 0) {
        ++connected;
      }
    }
    jack_free(inputs);
    return connected;
  }

 private:
  // JACK's process thread.
  static int Process(jack_nframes_t frames, void* self) {
    auto& tone = *static_cast<ToneClient*>(self);
    auto* out = static_cast<float*>(jack_port_get_buffer(tone.port_, frames));
    for (jack_nframes_t i = 0; i < frames; ++i) {
      out[i] = tone_amplitude * static_cast<float>(std::sin(tone.phase_));
      // The phase carries over from one buffer to the next, so the sine has no jump at the seam;
      // the wrap keeps it below one full turn and so keeps its precision.
      tone.phase_ = std::fmod(tone.phase_ + tone.step_, 2 * std::numbers::pi);
    }
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  double step_ = 0;
  double phase_ = 0;
  bool active_ = false;
};

// A sample rate of 0 means that the engine has no device yet. The wait keeps the event loop
// running and answers false after 10 s.
bool device_runs(ShellHarness& shell) {
  return QTest::qWaitFor([&] { return orvo_audio_engine_get_sample_rate(&shell.engine()) != 0; },
                         10000);
}

// The model hands out its row objects as QObject pointers inside a QVariant. The result is
// dereferenced, so the row must exist.
TrackViewModel& item(TrackListViewModel& tracks, int row) {
  return *qobject_cast<TrackViewModel*>(
      tracks.data(tracks.index(row), TrackListViewModel::track_role).value<QObject*>());
}

// The path is empty when the take never got going or no saved message came; the length is in
// seconds.
struct Take {
  QString path;
  double clip_length = 0;
};

// Records from the playhead at 0 until the playhead passes `seconds`; answers the saved file and
// the recorded clip's length.
Take record(ShellHarness& shell, ClipListViewModel& clips, double seconds) {
  ProjectViewModel& project = shell.project();
  // Listening starts before the recording does, so the saved message cannot be missed, and a
  // message from an earlier take cannot be mistaken for this one's.
  QSignalSpy prompts(&project, &ProjectViewModel::promptMessageOccurred);
  project.SetPlayheadPositionInSeconds(0);
  project.startRecording();
  project.startPlayback();
  // Both conditions count: a playhead that moves without a recording is not a take.
  const bool ran = QTest::qWaitFor(
      [&] { return project.GetIsRecording() && project.GetPlayheadPositionInSeconds() >= seconds; },
      10000);
  // The track has to be empty beforehand, since exactly one clip is accepted. The empty Take then
  // fails the caller's file name check.
  if (!ran || clips.rowCount() != 1) {
    return {};
  }
  const auto* clip = qobject_cast<ClipViewModel*>(
      clips.data(clips.index(0), ClipListViewModel::clip_role).value<QObject*>());
  // The clip has to be there, marked as recording, while the take is still running.
  if (clip == nullptr || !clip->GetIsRecording()) {
    return {};
  }
  project.stopRecording();
  project.stopPlayback();
  // The greedy group runs to the last quote before the full stop, so a path that contains an
  // apostrophe is still captured whole.
  const QRegularExpression saved("^Recording saved to '(.*)'\\.$");
  QString path;
  // An empty path tells the caller that no message came.
  static_cast<void>(QTest::qWaitFor(
      [&] {
        // Each poll goes through all prompts so far, so other messages may come before the saved
        // one. Argument 0 is the type, argument 1 the text.
        for (const auto& prompt : prompts) {
          const auto match = saved.match(prompt.at(1).toString());
          if (match.hasMatch() && prompt.at(0).value<PromptMessageTypeClass::Value>() ==
                                      PromptMessageTypeClass::TransientInfo) {
            path = match.captured(1);
          }
        }
        return !path.isEmpty();
      },
      10000));
  const std::int64_t id = kelto_controller_get_clip_id_at_index(
      &shell.model(), static_cast<std::uint64_t>(clips.GetTrackId()), 0);
  const KeltoAudioRegion region =
      kelto_clip_get_track_region(&shell.model(), static_cast<std::uint64_t>(id));
  return {path, region.to_sec - region.from_sec};
}

// Steps by two and so looks at the first channel of the stereo pairs only. Zero counts as
// positive, so silence adds nothing: 5, 0, -3, 4 gives two crossings, at 0 to -3 and at -3 to 4.
// Fewer than two frames give 0.
int zero_crossings(const std::vector<std::int16_t>& interleaved) {
  int crossings = 0;
  for (std::size_t i = 2; i < interleaved.size(); i += 2) {
    crossings += (interleaved[i - 2] < 0) != (interleaved[i] < 0) ? 1 : 0;
  }
  return crossings;
}

}  // namespace

// The tests share one process and one home folder but build a shell each, so files on disk outlive
// a test while the project does not.
class RecordingTest : public QObject {
  Q_OBJECT

 private slots:
  void aTakeOfTheInputBecomesOneClipAndOneFile() {
    ShellHarness shell;
    QVERIFY(device_runs(shell));
    TrackListViewModel tracks;
    tracks.SetProject(&shell.project());
    tracks.armTrackForRecording(item(tracks, 0).GetTrackId());
    ClipListViewModel clips;
    clips.SetProject(&shell.project());
    clips.SetTrackId(item(tracks, 0).GetTrackId());
    ToneClient tone;
    QVERIFY(tone.ConnectToApplicationInputs() > 0);
    // Waits until the tone arrives, so that the take does not begin with a long silence. The
    // threshold is on the property's own scale: a tone of amplitude 0.5 is expected to read above
    // 0.8.
    QTRY_VERIFY_WITH_TIMEOUT(shell.project().property("inputLevelLeftPeak").toFloat() > 0.8f,
                             10000);
    // Arming leaves no undo step, so the one found later must come from the take.
    QVERIFY(!shell.project().property("canUndo").toBool());

    const Take take = record(shell, clips, 1.0);

    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::MusicLocation) + "/Halvory/Recordings/";
    // Group 1 is the take's number, which is compared with the next take's at the end. The folder
    // is escaped so that its characters match literally.
    const QRegularExpression name("^" + QRegularExpression::escape(folder) +
                                  "Recording-\\d{8}-\\d{6}-(\\d+)\\.wav$");
    const auto named = name.match(take.path);
    QVERIFY2(named.hasMatch(), qPrintable(take.path));
    const std::vector<std::int16_t> samples = halvory::testing::pcm16_of(take.path.toStdString());
    // Two samples make a frame: 88200 samples are one second.
    const double file_length = static_cast<double>(samples.size()) / 2 / 44100;
    // 0.008 s is 352.8 frames, so clip and file may differ by at most 352 frames.
    QVERIFY2(std::abs(take.clip_length - file_length) <= 0.008,
             qPrintable(QString("clip %1 s, file %2 s").arg(take.clip_length).arg(file_length)));
    QVERIFY(file_length >= 1.0);
    int loudest = 0;
    for (const std::int16_t sample : samples) {
      loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    // Accepts peaks from 15729 to 17038, which also shows that the input was recorded without a
    // change of gain.
    QVERIFY2(std::abs(loudest / 32767.0 - tone_amplitude) < 0.02,
             qPrintable(QString::number(loudest / 32767.0)));
    // The tone's pitch: two zero crossings per period, allowing for silence before it arrived.
    const double crossings_per_second = zero_crossings(samples) / file_length;
    // Accepts 837.9 to 926.1 crossings per second around the expected 882.
    QVERIFY2(std::abs(crossings_per_second - 2 * tone_frequency) < 0.05 * 2 * tone_frequency,
             qPrintable(QString::number(crossings_per_second)));
    QCOMPARE(clips.rowCount(), 1);
    const auto* clip = qobject_cast<ClipViewModel*>(
        clips.data(clips.index(0), ClipListViewModel::clip_role).value<QObject*>());
    QVERIFY(!clip->GetIsRecording());
    QCOMPARE(clip->GetSourceAudioId(), take.path);

    // The take is one step of the history.
    QVERIFY(shell.project().property("canUndo").toBool());
    // A single undo must remove the clip and leave the history empty. It also empties the track
    // again, which the next call of record relies on.
    shell.project().undo();
    QCOMPARE(clips.rowCount(), 0);
    QVERIFY(!shell.project().property("canUndo").toBool());

    // The next take in this run gets the next number.
    const Take next = record(shell, clips, 0.2);
    const auto next_named = name.match(next.path);
    QVERIFY2(next_named.hasMatch(), qPrintable(next.path));
    QCOMPARE(next_named.captured(1).toInt(), named.captured(1).toInt() + 1);
  }

  void aRecordingWithNowhereToGoDoesNotStart_data() {
    QTest::addColumn<bool>("armed");
    QTest::addColumn<bool>("folder_is_a_file");
    QTest::newRow("no track to arm") << false << false;
    QTest::newRow("recordings folder is a file") << true << true;
  }
  void aRecordingWithNowhereToGoDoesNotStart() {
    QFETCH(bool, armed);
    QFETCH(bool, folder_is_a_file);
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    const std::filesystem::path recordings = (music + "/Halvory/Recordings").toStdString();
    // An earlier test or row may have left something here, as a folder or as a file; a failed
    // check also skips the removal at the end.
    std::filesystem::remove_all(recordings);
    if (folder_is_a_file) {
      std::filesystem::create_directories(recordings.parent_path());
      // A plain file in the folder's place blocks its creation whatever rights the user has.
      std::ofstream(recordings) << "not a folder";
    }
    ShellHarness shell;
    QVERIFY(device_runs(shell));
    TrackListViewModel tracks;
    tracks.SetProject(&shell.project());
    if (armed) {
      tracks.armTrackForRecording(item(tracks, 0).GetTrackId());
    } else {
      // While there are tracks, one of them is armed.
      tracks.deleteTrack(0);
    }
    // The spies are in place before startRecording, so signals sent from within that call count
    // too.
    QSignalSpy errors(&shell.project(), &ProjectViewModel::errorMessageOccurred);
    QSignalSpy started(&shell.project(), &ProjectViewModel::isRecordingChanged);
    QSignalSpy prompts(&shell.project(), &ProjectViewModel::promptMessageOccurred);
    QSignalSpy ticks(&shell.project(), &ProjectViewModel::trackOutputChannelsLevelChanged);

    shell.project().startRecording();
    // The checks below are mostly that nothing happened. Five level updates give a late start or
    // message the time to show up first.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 5, 5000);

    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QString("Unable to Start Recording"));
    QCOMPARE(started.count(), 0);
    QVERIFY(!shell.project().GetIsRecording());
    // Asks the model as well, since the view model's flag alone could hide a recording that runs
    // underneath.
    QVERIFY(!kelto_controller_is_recording(&shell.model()));
    QCOMPARE(prompts.count(), 0);
    std::filesystem::remove_all(recordings);
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::RecordingTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "RecordingTest.moc"
