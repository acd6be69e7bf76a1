// halvory-cli's loudness and publishing, run as a separate program against projects the shell
// saved: the mix measured as ffmpeg measures the program's own export, normalised exports, the
// episode's details, the bit rate and the JSON chapters read back by independent readers.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <array>
#include <cmath>

#include "HalvoryCliFixture.h"
#include "PublishedTags.h"
#include "TestMain.h"
#include "loudness_fixtures.h"

namespace vorrand::vexal::testing {

using halvory::testing::ffmpeg_loudness;
using halvory::testing::TemporaryFolder;

// The projects are made once and then only read. A test that needs a changed project saves a copy
// in a folder of its own, so the order of the tests doesn't matter.
class HalvoryCliPublishTest : public CliProjectsTest {
  Q_OBJECT

 private slots:
  // Qt Test runs this before all the others and skips them if it fails, so they can take the
  // projects as made.
  void initTestCase() { make_cli_projects(projects_, "halvory-cli-publish"); }

  // The mix measured as the program's own export of it measures in ffmpeg.
  void infoMeasuresTheLoudnessOfTheMix() {
    // ffmpeg reads the WAV file the shell exported, while halvory-cli measures the mix straight
    // from the project. The two agree only if both render the same audio.
    const auto expected = ffmpeg_loudness(window_wav_);
    QVERIFY(expected);
    const CliRun run = run_cli({"info", "--loudness", q(show_)});
    QCOMPARE(run.exit_code, 0);
    QVERIFY2(run.out.contains("Tracks: 2"), qPrintable(run.out));
    QVERIFY2(run.out.contains("Loudness (44100 Hz, stereo):\n  integrated: "), qPrintable(run.out));
    const QString integrated =
        run.out.section("integrated: ", 1, 1).section(" LUFS", 0, 0).trimmed();
    QVERIFY2(std::abs(integrated.toDouble() - expected->integrated_lufs) <= 0.1,
             qPrintable(integrated + " vs " + QString::number(expected->integrated_lufs)));
    const QString peak = run.out.section("true peak: ", 1, 1).section(" dBTP", 0, 0).trimmed();
    // The true peak is an estimate between samples that depends on the oversampling filter, so it
    // is allowed more room than the loudness.
    QVERIFY2(std::abs(peak.toDouble() - expected->true_peak_dbtp) <= 0.2, qPrintable(peak));
    QVERIFY(run.out.contains(" LU\n") && run.out.contains("sample peak: "));
  }

  void infoAsJson() {
    const auto expected = ffmpeg_loudness(window_wav_);
    QVERIFY(expected);
    const CliRun run = run_cli({"info", q(show_), "--json", "--loudness"});
    QCOMPARE(run.exit_code, 0);
    QJsonParseError problem{};
    // The whole standard output is parsed, so any other line printed there would make it invalid
    // JSON and fail the test.
    const QJsonObject info = QJsonDocument::fromJson(run.out.toUtf8(), &problem).object();
    QVERIFY2(problem.error == QJsonParseError::NoError, qPrintable(run.out));
    // The music starts at 0.5 s and lasts 2 s.
    QCOMPARE(info["length_seconds"].toDouble(), 2.5);
    const QJsonArray tracks = info["tracks"].toArray();
    QCOMPARE(tracks.size(), 2);
    QCOMPARE(tracks[1].toObject()["clips"].toArray()[0].toObject()["file"].toString(),
             q(*folder_ / "music.wav"));
    QCOMPARE(info["master"].toObject()["effects"].toArray()[0].toObject()["id"].toString(),
             QString("HalvoryFX:Gain"));
    QCOMPARE(info["chapters"].toArray()[1].toObject()["title"].toString(),
             QString("The Interview"));
    QCOMPARE(info["missing_audio_files"].toArray().size(), 0);
    const QJsonObject loudness = info["loudness"].toObject();
    QCOMPARE(loudness["channels"].toInt(), 2);
    QVERIFY(std::abs(loudness["integrated_lufs"].toDouble() - expected->integrated_lufs) <= 0.1);
    QVERIFY(loudness["true_peak_dbtp"].isDouble() && loudness["range_lu"].isDouble());

    // A missing audio file is reported in the list and is no failure: the exit code stays 0. This
    // run doesn't ask for the loudness, so the key must be absent and not merely empty.
    const CliRun missing = run_cli({"info", "--json", q(missing_audio_)});
    QCOMPARE(missing.exit_code, 0);
    const QJsonObject without = QJsonDocument::fromJson(missing.out.toUtf8()).object();
    QCOMPARE(without["missing_audio_files"].toArray().at(0).toString(), q(*folder_ / "gone.wav"));
    QVERIFY(!without.contains("loudness"));
  }

  // The episode's details, a chapter's link, the bit rate and the JSON chapters named after the
  // output, not after the hidden file the export writes first.
  void exportWritesAPublishReadyMp3_data() {
    // A bit rate of 0 means that it isn't compared, as an average-rate file has no exact figure to
    // expect. The mono row passes no bit rate and so pins the default of 64 kbit/s.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("bit_rate");
    QTest::newRow("96 kbit/s constant") << QStringList{"--bitrate", "96"} << 96000;
    QTest::newRow("mono at its default") << QStringList{"--channels", "1"} << 64000;
    QTest::newRow("192 kbit/s average") << QStringList{"--bitrate=192", "--vbr"} << 0;
  }

  // The episode's details, a chapter's link, the bit rate and the JSON chapters named after the
  // output, not after the hidden file the export writes first.
  void exportWritesAPublishReadyMp3() {
    QFETCH(QStringList, options);
    QFETCH(int, bit_rate);
    const TemporaryFolder folder("cli-publish");
    const auto project = folder / "Published.halvory";
    {
      // The shell lives only in this block, so it is closed and the project is on disk before
      // halvory-cli opens it.
      ShellHarness shell;
      QCOMPARE(shell.project().loadProjectFrom(url_of(show_)), ProjectFileIOStateClass::Success);
      std::array<std::string, KELTO_EPISODE_FIELD_COUNT> details{};
      details[KELTO_EPISODE_TITLE] = "Pilot";
      details[KELTO_EPISODE_SHOW] = "Halvory Talks";
      shell.project().Apply(edit::SetEpisodeDetails{details});
      // Index 1 is the chapter at 1.25 s, "The Interview". The edit keeps its title and adds the
      // link.
      const auto second =
          static_cast<std::uint64_t>(kelto_controller_get_chapter_id_at_index(&shell.model(), 1));
      shell.project().Apply(
          edit::SetChapterDetails{second, "The Interview", "https://example.org/interview", ""});
      QVERIFY(shell.project().saveProjectTo(url_of(project), true));
    }
    const auto output = folder / "Episode.mp3";
    const CliRun run =
        run_cli(QStringList{"export", q(project), q(output), "--json-chapters"} + options);
    // The warning about short chapters goes to standard error and must not turn the export into a
    // failure.
    QCOMPARE(run.exit_code, 0);
    // Both chapters are shorter than 10 s.
    QVERIFY2(run.err.contains("halvory-cli: warning: The chapter \"Welcome\" at 0:00.000 lasts"),
             qPrintable(run.err));
    const QString frames = mutagen_frames(output);
    // The frames are read by mutagen, so a mistake in the program's own tag code cannot hide
    // itself. The link has to sit inside the chapter's frame, not at the top level of the tag.
    for (const char* expected :
         {"TIT2=Pilot", "TPE1=Halvory Talks", "CHAP/WXXX=https://example.org/interview"}) {
      QVERIFY2(frames.contains(expected), qPrintable(expected + QString(" in\n") + frames));
    }
    if (bit_rate != 0) {
      QCOMPARE(ffprobe_bit_rate(output), double(bit_rate));
    }
    // An MP3 is made of whole frames, about 26 ms each at 44.1 kHz, so its length only comes close
    // to 2.5 s.
    QVERIFY2(std::abs(ffprobe_seconds(output) - 2.5) < 0.05,
             qPrintable(QString::number(ffprobe_seconds(output))));
    // The name comes from the output, with ".chapters.json" in place of ".mp3".
    const QJsonObject chapters =
        QJsonDocument::fromJson(bytes_of(folder / "Episode.chapters.json")).object();
    QCOMPARE(chapters["chapters"].toArray().size(), 2);
    QCOMPARE(chapters["chapters"].toArray()[1].toObject()["url"].toString(),
             QString("https://example.org/interview"));

    // The details are read once more from the project itself, which shows that they were saved and
    // not just exported.
    const CliRun info = run_cli({"info", q(project)});
    QVERIFY2(info.out.contains("Episode:\n  Title: Pilot\n  Show: Halvory Talks\n"),
             qPrintable(info.out));
    QVERIFY2(info.out.contains("The Interview, link https://example.org/interview"),
             qPrintable(info.out));
  }

  void theMp3ChoicesAreRefusedForAWav() {
    const CliRun run =
        run_cli({"export", q(show_), q(*folder_ / "refused.wav"), "--bitrate", "96"});
    // Options that don't fit the output's kind end with exit code 2, and the message names all
    // three although only one was given.
    QCOMPARE(run.exit_code, 2);
    QVERIFY2(run.err.contains("--bitrate, --vbr and --json-chapters are for MP3 exports"),
             qPrintable(run.err));
  }

  void exportNormalisesTheWrittenFile_data() {
    // The rows also cover both ways of giving a value, "--loudness -16" and "--loudness=-19". In
    // the first, the negative number must not be taken for an option. The first row leaves out the
    // ceiling and so pins its default of -1 dBTP.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("ceiling");
    QTest::newRow("stereo MP3 at -16")
        << "normalised.mp3" << QStringList{"--loudness", "-16"} << -16.0 << -1.0;
    QTest::newRow("mono WAV at -19")
        << "normalised.wav" << QStringList{"--loudness=-19", "--true-peak", "-2", "--channels", "1"}
        << -19.0 << -2.0;
  }

  void exportNormalisesTheWrittenFile() {
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(double, target);
    QFETCH(double, ceiling);
    const auto output = *folder_ / name.toStdString();
    const CliRun run = run_cli(QStringList{"export", q(quiet_show_), q(output)} + options);
    QCOMPARE(run.exit_code, 0);
    const auto measured = ffmpeg_loudness(output);
    QVERIFY(measured);
    // The target is checked on the written file with ffmpeg, so what encoding changes is included.
    // Half a LU is allowed for the loudness and 0.1 dB for the peak.
    QVERIFY2(std::abs(measured->integrated_lufs - target) <= 0.5,
             qPrintable(QString::number(measured->integrated_lufs)));
    QVERIFY(measured->true_peak_dbtp <= ceiling + 0.1);
    // Both figures are printed with one decimal: for the first row, "target -16.0 LUFS, -1.0
    // dBTP".
    QVERIFY2(
        run.out.contains("Loudness of the written file (target " + QString::number(target, 'f', 1) +
                         " LUFS, " + QString::number(ceiling, 'f', 1) + " dBTP):\n  integrated: "),
        qPrintable(run.out));
    const QString integrated =
        run.out.section("integrated: ", 1, 1).section(" LUFS", 0, 0).trimmed();
    // The printed loudness must be that of the finished file. Being near the target would not be
    // enough, so it is compared with ffmpeg's figure and more tightly than the target was.
    QVERIFY2(std::abs(integrated.toDouble() - measured->integrated_lufs) <= 0.15,
             qPrintable(integrated));
    // About +20 dB for speech recorded this quietly: the limiter takes the peaks, and the user
    // hears of the noise the gain brings up.
    QVERIFY2(run.out.contains("  gain: +2") || run.out.contains("  gain: +1"), qPrintable(run.out));
    // Raising the quiet speech this far would push its peaks over the ceiling, so the limiter has
    // to report that it worked. The noise warning goes to standard error and leaves the exit code
    // at 0.
    QVERIFY2(run.out.contains("  limiter: lowered the peaks in "), qPrintable(run.out));
    QVERIFY2(run.err.contains("halvory-cli: warning: The mix was quiet: the gain of +"),
             qPrintable(run.err));
    QVERIFY(run.out.contains("Exported to " + q(output)));
    // The output was written to the shared folder, so a temporary file left behind by this export
    // would show up here.
    QVERIFY(!has_partial_files(*folder_));
  }
};

}  // namespace vorrand::vexal::testing

// Nothing here looks at a window, so the offscreen platform is enough for the shell that makes the
// projects.
HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::HalvoryCliPublishTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "HalvoryCliPublishTest.moc"
