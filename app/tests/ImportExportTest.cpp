// Imports and exports through the 8 ms tick, with files made by sox and lame, the real engine
// and a JACK dummy device; exports read back by ffprobe and sox.

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "ShellHarness.h"
#include "TestMain.h"
#include "hosting/bundled_effect_instance.h"
#include "loudness_fixtures.h"
#include "viewmodels/ChapterListViewModel.h"
#include "viewmodels/ClipListViewModel.h"
#include "viewmodels/TrackListViewModel.h"

namespace vorrand::vexal::testing {

using halvory::testing::ffmpeg_loudness;
using halvory::testing::make_speech_over_music;
using halvory::testing::run_command;
using halvory::testing::TemporaryFolder;

namespace {

// Asks the shell for imports, playback, exports and loudness measurements, then lets the event
// loop run until the results arrive. Signal spies gather prompts, errors and finished exports, so
// they have to exist before the call whose messages they check. Tests that play or render wait
// first for the engine to report a sample rate, and those that judge the sound of an import also
// need the file read to its end. Written files are judged by other means than the shell's own:
// ffprobe for chapters, ffmpeg for loudness and the plain samples for level and length.
std::filesystem::path as_mp3(const std::filesystem::path& wav) {
  auto mp3 = wav;
  mp3.replace_extension(".mp3");
  run_command("lame --quiet -b 192 '" + wav.string() + "' '" + mp3.string() + "'");
  return mp3;
}

// Gathers what the command writes to standard output. The result is empty both when the pipe could
// not be opened and when nothing was printed.
std::string output_of(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    // fread gives 0 at the end or on an error, which ends the loop. The count is passed to append
    // because the buffer has no terminating zero.
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
      text.append(buffer, got);
    }
    ::pclose(pipe);
  }
  return text;
}

// Tests name tracks by row, while the clip calls of the controller take an id, so each lookup goes
// through here.
std::uint64_t track_id(ShellHarness& shell, std::uint64_t row) {
  return static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&shell.model(), row));
}

std::uint64_t clip_count(ShellHarness& shell, std::uint64_t row) {
  return kelto_controller_get_number_of_clips(&shell.model(), track_id(shell, row));
}

// The only clip of the track at `row`.
ClipViewModel first_clip(ShellHarness& shell, std::uint64_t row) {
  // The track must hold a clip, so callers wait for clip_count first. The object is built in the
  // return statement because a QObject can be neither copied nor moved; returning a named local
  // would not compile.
  return ClipViewModel(static_cast<int>(kelto_controller_get_clip_id_at_index(
                           &shell.model(), track_id(shell, row), 0)),
                       shell.project());
}

// The prompt that tells of a file read to its end is an Info with no text, so it is told from
// other prompts by both its type and its empty message.
bool is_buffer_complete(const QList<QVariant>& prompt) {
  return prompt.at(0).value<PromptMessageTypeClass::Value>() == PromptMessageTypeClass::Info &&
         prompt.at(1).toString().isEmpty();
}

// Waits until the engine has read the whole of `count` imported files.
bool buffers_complete(QSignalSpy& prompts, int count) {
  // Counts from the spy's creation or its last clear(), not from this call. A spy made after the
  // import could miss the prompt and wait the whole 20 s.
  return QTest::qWaitFor(
      [&] { return std::count_if(prompts.begin(), prompts.end(), is_buffer_complete) >= count; },
      20000);
}

// One tick's reading: the playhead in seconds and the meter's level. The level is on the meter's
// own scale, not a sample's amplitude: in the export test a tone of 0.5 lowered by 6 dB reads
// between 0.6 and 0.78.
struct Heard {
  double at;
  float level;
};

// The master's left peak on every tick while playing from `from` until the playhead passes
// `until`, with the playhead of the same tick.
std::vector<Heard> listen(ShellHarness& shell, double from, double until) {
  std::vector<Heard> heard;
  ProjectViewModel& project = shell.project();
  const auto connection =
      QObject::connect(&project, &ProjectViewModel::trackOutputChannelsLevelChanged, [&] {
        // Ticks while stopped are left out, since their levels do not belong to a playhead that is
        // moving.
        if (project.GetIsPlaying()) {
          heard.push_back({project.GetPlayheadPositionInSeconds(),
                           project.property("masterOutputLevelLeftPeak").toFloat()});
        }
      });
  // Set before playback starts, so that the first readings are not taken at the old position.
  project.SetPlayheadPositionInSeconds(from);
  project.startPlayback();
  // The caller sees from the last playhead whether it got there.
  static_cast<void>(
      QTest::qWaitFor([&] { return !heard.empty() && heard.back().at >= until; }, 10000));
  project.stopPlayback();
  // The lambda refers to the local vector, and the project outlives this call. Left connected, the
  // next playback would write to a vector that is gone.
  QObject::disconnect(connection);
  return heard;
}

}  // namespace

class ImportExportTest : public QObject {
  Q_OBJECT

 private slots:
  void anImportLandsWhereItWasDroppedAndSoundsFromThere_data() {
    QTest::addColumn<bool>("mp3");
    QTest::newRow("WAV") << false;
    QTest::newRow("MP3") << true;
  }
  void anImportLandsWhereItWasDroppedAndSoundsFromThere() {
    QFETCH(bool, mp3);
    const TemporaryFolder folder("import");
    const auto wav = make_tone(folder, "voice.wav", 1.0, 0.5);
    const auto file = mp3 ? as_mp3(wav) : wav;
    ShellHarness shell;
    // The rate reads 0 until the engine is ready, and this test needs it to play.
    QTRY_VERIFY_WITH_TIMEOUT(orvo_audio_engine_get_sample_rate(&shell.engine()) != 0, 10000);
    TrackListViewModel tracks;
    tracks.SetProject(&shell.project());
    // Gives row 1 a track, so that the clip's row can be told from row 0, which must stay empty.
    tracks.addTrack(1);
    ClipListViewModel clips;
    clips.SetProject(&shell.project());
    clips.SetTrackId(static_cast<int>(track_id(shell, 1)));
    QSignalSpy prompts(&shell.project(), &ProjectViewModel::promptMessageOccurred);

    shell.project().importAudioFile(url_of(file), 1, 10.0);

    // Read with no wait in between: the prompt has to be sent before importAudioFile returns,
    // while the clip comes only with a later tick.
    QCOMPARE(prompts.at(0).at(1).toString(),
             QString("Importing '%1'...").arg(QString::fromStdString(file.filename().string())));
    QTRY_COMPARE_WITH_TIMEOUT(clips.rowCount(), 1, 10000);
    const auto* clip = qobject_cast<ClipViewModel*>(
        clips.data(clips.index(0), ClipListViewModel::clip_role).value<QObject*>());
    QVERIFY(clip != nullptr);
    QCOMPARE(clip->GetTrackRegionStart(), 10.0);
    QCOMPARE(clip->GetSourceAudioId(), QString::fromStdString(file.string()));
    // The limit of 1 ms matters for the MP3 row: one MP3 frame at 44100 Hz is 1152 samples, about
    // 26 ms, so padding counted into the length would show.
    QVERIFY(std::abs(clip->GetSourceAudioDuration() - 1.0) < 0.001);
    QCOMPARE(clip_count(shell, 0), 0u);
    // The clip is on the track before its file has been read to the end. Playing without this wait
    // could give silence where the tone belongs.
    QVERIFY(buffers_complete(prompts, 1));

    // Starts 0.3 s before the clip and ends 0.4 s into it. The tone lasts 1 s, so its end does not
    // come into the readings.
    const std::vector<Heard> heard = listen(shell, 9.7, 10.4);
    QVERIFY(!heard.empty() && heard.back().at >= 10.4);
    // Silent until shortly before 10 s, sounding soon after, as far as the meter's reading on
    // the tick allows.
    for (const Heard& tick : heard) {
      if (tick.at < 9.95) {
        QVERIFY2(tick.level < 0.05f, qPrintable(QString::number(tick.at)));
      }
    }
    // The first loud tick marks the start of the sound. It may lie from 50 ms before to 100 ms
    // after 10 s, since the level and the playhead are only sampled on the tick.
    const auto onset = std::find_if(heard.begin(), heard.end(),
                                    [](const Heard& tick) { return tick.level > 0.5f; });
    QVERIFY(onset != heard.end());
    QVERIFY2(onset->at >= 9.95 && onset->at <= 10.1, qPrintable(QString::number(onset->at)));
  }

  void importsRequestedWithinOneTickLandAtTheirOwnTargets_data() {
    QTest::addColumn<bool>("same_file");
    QTest::newRow("two files") << false;
    QTest::newRow("one file twice") << true;
  }
  void importsRequestedWithinOneTickLandAtTheirOwnTargets() {
    QFETCH(bool, same_file);
    const TemporaryFolder folder("import");
    const auto first = make_tone(folder, "first.wav", 0.5);
    // With the same file twice, the two requests differ in nothing but row and position, so a
    // target looked up by file name alone would mix them up.
    const auto second = same_file ? first : make_tone(folder, "second.wav", 0.75);
    ShellHarness shell(false);
    shell.AddTrack();

    // The event loop does not run between the two calls, so both requests are waiting when the
    // next tick comes.
    shell.project().importAudioFile(url_of(first), 0, 2.0);
    shell.project().importAudioFile(url_of(second), 1, 4.0);

    // Waits for both clips at once, so the test does not depend on which file is finished first.
    QTRY_VERIFY_WITH_TIMEOUT(clip_count(shell, 0) == 1 && clip_count(shell, 1) == 1, 10000);
    const ClipViewModel on_first = first_clip(shell, 0);
    const ClipViewModel on_second = first_clip(shell, 1);
    QCOMPARE(on_first.GetTrackRegionStart(), 2.0);
    QCOMPARE(on_first.GetSourceAudioId(), QString::fromStdString(first.string()));
    QCOMPARE(on_second.GetTrackRegionStart(), 4.0);
    QCOMPARE(on_second.GetSourceAudioId(), QString::fromStdString(second.string()));
    // The end is the start plus the file's length: 4.0 + 0.5 = 4.5 for the shared file, 4.0 + 0.75
    // = 4.75 for the second.
    QCOMPARE(on_second.GetTrackRegionEnd(), same_file ? 4.5 : 4.75);
  }

  void anImportAskedForBeforeOpeningAnotherProjectStaysOut() {
    const TemporaryFolder folder("import");
    const auto file = make_tone(folder, "late.wav", 0.5);
    ShellHarness shell(false);
    QSignalSpy redrawn(&shell.project(), &ProjectViewModel::audioBufferUpdated);

    shell.project().importAudioFile(url_of(file), 0, 1.0);
    // Follows the import with no event loop between, so the file is still on its way when the
    // project is replaced.
    shell.project().resetProject();

    // Waiting for this signal shows that the file did arrive. Without it, the count of 0 below
    // could merely mean that the import was not done yet.
    QVERIFY(redrawn.wait(10000));
    QCOMPARE(redrawn.at(0).at(0).toString(), QString::fromStdString(file.string()));
    QCOMPARE(clip_count(shell, 0), 0u);
    // The late file must not leave an undo step in the new project either.
    QVERIFY(!shell.project().property("canUndo").toBool());
  }

  void anImportToNoTrackIsReportedAndAddsNothing() {
    const TemporaryFolder folder("import");
    const auto file = make_tone(folder, "lost.wav", 0.5);
    ShellHarness shell(false);
    QSignalSpy errors(&shell.project(), &ProjectViewModel::errorMessageOccurred);

    shell.project().importAudioFile(url_of(file), 3, 1.0);

    // Counted right after the call, with no wait: a target without a track is refused at once and
    // not on a later tick.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QString("File Import Failed"));
    // Only the beginning is fixed; the reason after the colon is left open.
    QVERIFY(errors.at(0).at(1).toString().startsWith(
        QString("Failed to import \"%1\": ").arg(QString::fromStdString(file.string()))));
    QCOMPARE(clip_count(shell, 0), 0u);
  }

  void anExportRendersTheMixThroughTheMasterEffects_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("MP3 with chapters") << "MP3";
    QTest::newRow("WAV") << "WAV";
  }
  void anExportRendersTheMixThroughTheMasterEffects() {
    QFETCH(QString, format);
    const TemporaryFolder folder("export");
    const auto output = folder / (format == "MP3" ? "show.mp3" : "show.wav");
    ShellHarness shell;
    QTRY_VERIFY_WITH_TIMEOUT(orvo_audio_engine_get_sample_rate(&shell.engine()) != 0, 10000);
    QSignalSpy prompts(&shell.project(), &ProjectViewModel::promptMessageOccurred);
    QVERIFY(shell.Import(make_tone(folder, "voice.wav", 2.0, 0.5), 0, 0.0));
    QVERIFY(buffers_complete(prompts, 1));
    // Track -1 is the master, and 0 is the position in its row of effects.
    shell.project().loadPlugin("HalvoryFX:Gain", -1, 0);
    // The loader knows plugins by slot id, not by track and position, so the id is looked up
    // first.
    const std::int64_t slot = kelto_controller_get_plugin_slot_id(&shell.model(), -1, 0);
    auto gain = std::dynamic_pointer_cast<BundledEffectInstance>(
        shell.loader().GetLoadedPlugin(static_cast<std::uint64_t>(slot)));
    QVERIFY(gain);
    // Parameter 0 takes decibels here: -6 brings the tone's 0.5 down to about 0.25, the level
    // expected of the WAV below.
    gain->SetParameterFromEditor(0, -6.0);
    // The audio thread takes the mounted Gain on its next block; the export copies what it runs.
    // Once the meter has settled the master reads the Gain's 6 dB below the tone's own level.
    shell.project().startPlayback();
    QTRY_VERIFY_WITH_TIMEOUT(shell.project().GetPlayheadPositionInSeconds() >= 0.5, 10000);
    const float gained = shell.project().property("masterOutputLevelLeftPeak").toFloat();
    shell.project().stopPlayback();
    QVERIFY2(gained > 0.6f && gained < 0.78f, qPrintable(QString::number(gained)));
    ChapterListViewModel chapters;
    chapters.SetProject(&shell.project());
    chapters.addChapterAt(0.0);
    chapters.addChapterAt(1.0);
    const QStringList titles{"Welcome", "News"};
    for (int row = 0; row < 2; ++row) {
      qobject_cast<ChapterViewModel*>(
          chapters.data(chapters.index(row), ChapterListViewModel::chapter_role).value<QObject*>())
          ->changeTitle(titles[row]);
    }
    // Drops the prompts of the import and the playback, so that what is checked from here on comes
    // from the export.
    prompts.clear();

    shell.project().exportAudioFile(url_of(output), format, 44100, 2);

    const QString done =
        QString("Project exported to '%1'.").arg(QString::fromStdString(output.string()));
    // Compares only the beginning, because warnings about chapters may follow the path in the same
    // message.
    QVERIFY(QTest::qWaitFor(
        [&] { return !prompts.isEmpty() && prompts.last().at(1).toString().startsWith(done); },
        30000));
    // Two chapters in a 2 s mix are too short for a podcast app's list; a WAV holds none.
    const QString message = prompts.last().at(1).toString();
    if (format == "MP3") {
      QCOMPARE(prompts.last().at(0).value<PromptMessageTypeClass::Value>(),
               PromptMessageTypeClass::Warn);
      QVERIFY2(message.contains("The chapter \"Welcome\" at 0:00.000 lasts 0:01.000, less than "
                                "10 seconds."),
               qPrintable(message));
    } else {
      QCOMPARE(message, done);
      QCOMPARE(prompts.last().at(0).value<PromptMessageTypeClass::Value>(),
               PromptMessageTypeClass::TransientInfo);
    }
    // -1 is the value for no export under way, so a finished one must not stay at its last
    // progress.
    QCOMPARE(shell.project().property("exportProgress").toDouble(), -1.0);
    if (format == "MP3") {
      // Loglevel error keeps ffprobe's banner away and the JSON goes to standard output. Empty
      // output would make parse throw, so a failed probe does not pass unnoticed.
      const auto probe = nlohmann::json::parse(output_of(
          "ffprobe -v error -show_chapters -show_streams -of json '" + output.string() + "'"));
      QCOMPARE(probe.at("streams").at(0).at("codec_name").get<std::string>(), std::string("mp3"));
      const auto& listed = probe.at("chapters");
      QCOMPARE(listed.size(), 2u);
      QCOMPARE(listed[0].at("tags").at("title").get<std::string>(), std::string("Welcome"));
      QCOMPARE(listed[0].at("start_time").get<std::string>(), std::string("0.000000"));
      QCOMPARE(listed[1].at("tags").at("title").get<std::string>(), std::string("News"));
      QCOMPARE(listed[1].at("start_time").get<std::string>(), std::string("1.000000"));
    } else {
      const std::vector<std::int16_t> samples = halvory::testing::pcm16_of(output);
      // Divided by 2 for the channels and by 44100 for the rate, the count gives seconds; 0.01 s
      // leaves room for 441 frames.
      QVERIFY(std::abs(static_cast<double>(samples.size()) / 2 / 44100 - 2.0) < 0.01);
      // The level once the copy of the Gain is running, from 0.5 s to 1.5 s.
      int loudest = 0;
      // The index counts interleaved values, 88200 to the second, so 44100 is 0.5 s and 3 * 44100
      // is 1.5 s.
      for (std::size_t i = 44100; i < 3 * 44100 && i < samples.size(); ++i) {
        loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
      }
      // 10 to the power of -0.3 is about 0.501, so the peak should be about 0.2506 of full scale,
      // give or take 0.01.
      const double expected = 0.5 * std::pow(10.0, -6.0 / 20.0);
      QVERIFY2(std::abs(loudest / 32767.0 - expected) < 0.01,
               qPrintable(QString::number(loudest / 32767.0)));
    }
  }

  // An export asked for while an imported file is still being read waits for the whole of it,
  // says so, and says so again to a second request instead of ignoring it.
  void anExportWaitsForAnImportStillBeingRead() {
    const TemporaryFolder folder("export");
    const auto output = folder / "show.wav";
    const auto long_mp3 = folder / "long.mp3";
    // Five minutes of tone, long enough to be still in reading when the export is asked for just
    // after the import.
    QVERIFY(run_command("sox -n -r 44100 -c 1 -b 16 '" + (folder / "long.wav").string() +
                        "' synth 300 sine 440 vol 0.5"));
    QVERIFY(run_command("lame --quiet -b 64 '" + (folder / "long.wav").string() + "' '" +
                        long_mp3.string() + "'"));
    ShellHarness shell;
    QTRY_VERIFY_WITH_TIMEOUT(orvo_audio_engine_get_sample_rate(&shell.engine()) != 0, 10000);
    QSignalSpy prompts(&shell.project(), &ProjectViewModel::promptMessageOccurred);
    QSignalSpy finished(&shell.project(), &ProjectViewModel::exportFinished);
    QVERIFY(shell.Import(long_mp3, 0, 0.0));
    // The rest of the test means something only while this holds: with the file already read, the
    // export would start at once.
    QVERIFY(shell.session().IsAudioPending());

    shell.project().exportAudioFile(url_of(output), "WAV", 44100, 1);
    QCOMPARE(prompts.last().at(1).toString(),
             QString("Waiting for audio files to be read before exporting..."));
    // The second request is turned away, not queued, which is why second.wav must not exist at the
    // end.
    shell.project().exportAudioFile(url_of(folder / "second.wav"), "WAV", 44100, 1);
    QCOMPARE(prompts.last().at(1).toString(),
             QString("An export is already waiting for audio files."));

    QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1; }, 60000));
    // The second argument of exportFinished carries the error, so an empty string means success.
    QCOMPARE(finished.at(0).at(1).toString(), QString());
    QVERIFY(!std::filesystem::exists(folder / "second.wav"));
    const std::vector<std::int16_t> samples = halvory::testing::pcm16_of(output);
    // One channel, so samples are frames: at least 299 of the 300 s. This also keeps the
    // subtraction in the loop below from going under zero, as size() is unsigned.
    QVERIFY2(samples.size() >= 299 * 44100, qPrintable(QString::number(samples.size())));
    // Every tenth of a second but the encoder's first frames holds the tone.
    for (std::size_t block = 44100; block + 4410 <= samples.size() - 4410; block += 4410) {
      int loudest = 0;
      for (std::size_t i = block; i < block + 4410; ++i) {
        loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
      }
      // The tone peaks near 16383, and a block of 0.1 s holds 44 full cycles of 440 Hz, so a level
      // of 8000 or less means a stretch exported before it was read.
      QVERIFY2(loudest > 8000, qPrintable(QString("silence at %1 s").arg(block / 44100.0)));
    }
  }

  // The finished export's message names the written file's loudness; a quiet recording is
  // warned of, a loud one is only turned down.
  void aNormalisedExportTellsTheWrittenLoudness_data() {
    QTest::addColumn<double>("speech_db");
    QTest::addColumn<double>("target");
    QTest::addColumn<bool>("warned");
    // The first row must be turned up far enough to need the limiter and gets the warning; the
    // second is only turned down and gets neither.
    QTest::newRow("quiet speech to -16") << -22.0 << -16.0 << true;
    QTest::newRow("loud speech to -23") << 0.0 << -23.0 << false;
  }
  void aNormalisedExportTellsTheWrittenLoudness() {
    QFETCH(double, speech_db);
    QFETCH(double, target);
    QFETCH(bool, warned);
    const TemporaryFolder folder("normalised");
    const auto source = folder / "speech.wav";
    QVERIFY(make_speech_over_music(source, 44100, 2, 15.0, speech_db, speech_db - 20));
    const auto output = folder / "show.mp3";
    ShellHarness shell;
    QTRY_VERIFY_WITH_TIMEOUT(orvo_audio_engine_get_sample_rate(&shell.engine()) != 0, 10000);
    QVERIFY(shell.Import(source, 0, 0.0));
    QSignalSpy prompts(&shell.project(), &ProjectViewModel::promptMessageOccurred);
    QSignalSpy finished(&shell.project(), &ProjectViewModel::exportFinished);

    // The fields are given by position: path, MP3 or not, rate, channels, then the target with a
    // true peak limit of -1.
    shell.session().Export({output.string(), true, 44100, 2, LoudnessTarget{target, -1}});
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().at(1).toString(), QString());
    const std::optional<LoudnessReport> report = shell.session().LastLoudnessReport();
    // The report's written part is present only if a file was written; a measurement leaves it
    // empty.
    QVERIFY(report && report->written);
    const auto measured = ffmpeg_loudness(output);
    QVERIFY(measured);
    // Two separate checks: the report must agree with ffmpeg's reading of the file within 0.15,
    // while the file may miss the target by up to 0.5. The peak gets 0.1 dB of room over its limit
    // of -1.
    QVERIFY(std::abs(report->written->integrated_lufs - measured->integrated_lufs) <= 0.15);
    QVERIFY(std::abs(measured->integrated_lufs - target) <= 0.5);
    QVERIFY(measured->true_peak_dbtp <= -0.9);

    // One message in the status line: the figures, and what to listen for after them.
    const QString exported =
        QString::fromStdString("Project exported to '" + output.string() + "' at " +
                               describe_loudness(*report->written) + ".");
    // Checks the form of the figures apart from their values, since the expected message is built
    // with the same function and would not show a change of format.
    QVERIFY(QRegularExpression(
                R"(^-\d+\.\d LUFS integrated, -\d\.\d dBTP true peak, \d+\.\d LU range$)")
                .match(QString::fromStdString(describe_loudness(*report->written)))
                .hasMatch());
    QStringList messages;
    std::optional<QVariantList> report_prompt;
    // Searches the whole list instead of taking the last prompt, as others may follow. The
    // messages are gathered so that a failure can show what was said instead.
    for (const auto& prompt : prompts) {
      messages << prompt.at(1).toString();
      if (prompt.at(1).toString().startsWith(exported)) {
        report_prompt = prompt;
      }
    }
    QVERIFY2(report_prompt, qPrintable(messages.join('\n')));
    const auto type = report_prompt->at(0).value<PromptMessageTypeClass::Value>();
    const QString message = report_prompt->at(1).toString();
    if (warned) {
      char gain[16];
      // The plus sign in the format prints the sign of a gain upwards too, so 6.25 would not
      // appear bare but as a number led by +, as in the message.
      std::snprintf(gain, sizeof gain, "%+.1f", report->gain_db);
      QCOMPARE(type, PromptMessageTypeClass::Warn);
      QVERIFY2(message.contains(QString(" The mix was quiet: the gain of %1 dB brings up the "
                                        "noise with the speech.")
                                    .arg(gain)),
               qPrintable(message));
      QVERIFY(report->limiter_engaged);
    } else {
      QCOMPARE(type, PromptMessageTypeClass::Info);
      QCOMPARE(message, exported);
      QVERIFY(report->gain_db < 0 && !report->limiter_engaged);
    }
  }

  // Silence is written as it is, and the message says why.
  void aSilentMixIsExportedWithoutGain() {
    const TemporaryFolder folder("normalised-silence");
    const auto source = folder / "silence.wav";
    // With -n as its input sox makes the sound itself, and trim alone gives 3 s of silence.
    QVERIFY(run_command("sox -n -r 44100 -c 2 -b 16 '" + source.string() + "' trim 0 3"));
    const auto output = folder / "show.wav";
    ShellHarness shell;
    QTRY_VERIFY_WITH_TIMEOUT(orvo_audio_engine_get_sample_rate(&shell.engine()) != 0, 10000);
    QVERIFY(shell.Import(source, 0, 0.0));
    QSignalSpy prompts(&shell.project(), &ProjectViewModel::promptMessageOccurred);
    QSignalSpy finished(&shell.project(), &ProjectViewModel::exportFinished);
    shell.session().Export({output.string(), false, 44100, 2, LoudnessTarget{}});
    QVERIFY(finished.wait(60000));
    const std::optional<LoudnessReport> report = shell.session().LastLoudnessReport();
    QVERIFY(report && report->written);
    QCOMPARE(report->gain_db, 0.0);
    // Silence has no finite loudness, so a gain worked out as target less loudness would not be
    // finite either. That is why the gain must be exactly 0 here.
    QVERIFY(!std::isfinite(report->written->integrated_lufs));
    QVERIFY(!report->limiter_engaged);
    QCOMPARE(prompts.last().at(1).toString(),
             QString::fromStdString("Project exported to '" + output.string() +
                                    "'; the mix is silent, so no gain was applied."));
  }

  // A measurement writes nothing, holds up an export meanwhile and can be cancelled.
  void measuringTheMixWritesNothing() {
    const TemporaryFolder folder("measure");
    const auto source = folder / "speech.wav";
    QVERIFY(make_speech_over_music(source, 44100, 2, 15.0));
    const auto expected = ffmpeg_loudness(source);
    QVERIFY(expected);
    ShellHarness shell;
    QTRY_VERIFY_WITH_TIMEOUT(orvo_audio_engine_get_sample_rate(&shell.engine()) != 0, 10000);
    QVERIFY(shell.Import(source, 0, 0.0));
    QSignalSpy prompts(&shell.project(), &ProjectViewModel::promptMessageOccurred);

    shell.session().MeasureLoudness(44100, 2);
    // Asked for before the event loop runs again, so the measurement is certainly still under way.
    // The request is refused, not kept for later: meanwhile.wav must not appear.
    shell.session().Export({(folder / "meanwhile.wav").string(), false, 44100, 2});
    QCOMPARE(prompts.last().at(1).toString(),
             QString("The loudness is being measured; export once it is done."));
    QVERIFY(QTest::qWaitFor(
        [&] {
          // Measuring and exporting share one progress value, and -1 alone says only that nothing
          // is running. The report is asked for as well, to show that the measurement came to its
          // end.
          return shell.session().ExportProgress() == -1 && shell.session().LastLoudnessReport();
        },
        60000));
    const LoudnessReport report = *shell.session().LastLoudnessReport();
    QVERIFY(!report.written);
    QVERIFY(std::abs(report.mix.integrated_lufs - expected->integrated_lufs) <= 0.1);
    QVERIFY(std::abs(report.mix.true_peak_dbtp - expected->true_peak_dbtp) <= 0.2);
    QVERIFY(!std::filesystem::exists(folder / "meanwhile.wav"));

    // Playing, the master's loudness is read live; stopped, there is none.
    QCOMPARE(shell.session().MasterLoudness().momentary_lufs, Loudness::none);
    shell.project().SetPlayheadPositionInSeconds(0);
    shell.project().startPlayback();
    // Momentary loudness is taken over a window of 400 ms, so after a second of playback the
    // window is filled with sound from the mix.
    QVERIFY(QTest::qWaitFor(
        [&] { return orvo_audio_engine_get_playhead_position(&shell.engine()) > 1.0; }, 10000));
    const LiveLoudness live = shell.session().MasterLoudness();
    QVERIFY2(live.momentary_lufs > -40 && live.momentary_lufs < 0,
             qPrintable(QString::number(live.momentary_lufs)));
    shell.session().StopPlayback();
    QCOMPARE(shell.session().MasterLoudness().short_term_lufs, Loudness::none);

    // Cancelled while it runs, it says so.
    shell.project().resetProject();
    // Placed an hour in, the clip stretches the mix to over 3600 s, so the measurement is still
    // running when it is cancelled.
    QVERIFY(shell.Import(source, 0, 3600.0));
    shell.session().MeasureLoudness(44100, 2);
    // Waits for real progress, so that the cancel meets a measurement that has begun and not one
    // still waiting to start.
    QVERIFY(QTest::qWaitFor([&] { return shell.session().ExportProgress() > 0; }, 60000));
    shell.session().CancelExport();
    QVERIFY(QTest::qWaitFor([&] { return shell.session().ExportProgress() == -1; }, 60000));
    QTRY_COMPARE_WITH_TIMEOUT(prompts.last().at(1).toString(),
                              QString("The loudness measurement was cancelled."), 10000);
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::ImportExportTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "ImportExportTest.moc"
