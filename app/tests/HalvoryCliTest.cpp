// halvory-cli run as a separate program against projects the shell saved: its export equals the
// program's own, and each failure has its message and exit code.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "PublishedTags.h"
#include "RecoveryFixture.h"
#include "ShellHarness.h"
#include "TestMain.h"
#include "hosting/bundled_effect_instance.h"
#include "loudness_fixtures.h"

namespace vorrand::vexal::testing {

using halvory::testing::ffmpeg_loudness;
using halvory::testing::TemporaryFolder;

namespace {

struct CliRun {
  int exit_code = -1;
  QString out;
  QString err;
};

QString cli_program() {
  return QCoreApplication::applicationDirPath() + "/halvory-cli";
}

CliRun run_cli(const QStringList& arguments) {
  QProcess process;
  process.start(cli_program(), arguments);
  CliRun run;
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.exit_code = process.exitCode();
  run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

QByteArray bytes_of(const std::filesystem::path& path) {
  QFile file(QString::fromStdString(path.string()));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The 16-bit samples of a WAV file's data chunk; none for anything else.
std::vector<std::int16_t> wav_samples(const std::filesystem::path& path) {
  const QByteArray bytes = bytes_of(path);
  if (bytes.size() < 12 || !bytes.startsWith("RIFF")) {
    return {};
  }
  qsizetype at = 12;
  while (at + 8 <= bytes.size()) {
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.constData() + at + 4, 4);
    if (bytes.mid(at, 4) == "data") {
      const qsizetype count = std::min<qsizetype>(size, bytes.size() - at - 8) / 2;
      std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
      std::memcpy(samples.data(), bytes.constData() + at + 8, samples.size() * 2);
      return samples;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

bool has_partial_files(const TemporaryFolder& folder) {
  return !QDir(QString::fromStdString(folder.path().string()))
              .entryList({"*.part"}, QDir::Files | QDir::Hidden)
              .isEmpty();
}

QString q(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

void add_chapter(ShellHarness& shell, double start, const char* title) {
  KeltoController& model = shell.model();
  kelto_controller_add_chapter(&model, start);
  for (std::uint64_t i = 0; i < kelto_controller_get_number_of_chapters(&model); ++i) {
    const auto id = static_cast<std::uint64_t>(kelto_controller_get_chapter_id_at_index(&model, i));
    if (kelto_chapter_from_sec(&model, id) == start) {
      kelto_chapter_set_title(&model, id, title);
    }
  }
}

}  // namespace

class HalvoryCliTest : public QObject {
  Q_OBJECT

 private:
  std::optional<TemporaryFolder> folder_;
  std::filesystem::path show_;
  std::filesystem::path window_wav_;
  std::filesystem::path missing_audio_;
  std::filesystem::path missing_plugin_;
  std::filesystem::path long_show_;
  std::filesystem::path quiet_show_;

 private slots:
  // Two tracks, the built-in Gain on the master at -6 dB and two chapters, saved; the program's
  // own export of it, and projects with a missing audio file and a missing plugin.
  void initTestCase() {
    folder_.emplace("halvory-cli");
    const TemporaryFolder& folder = *folder_;
    show_ = folder / "Show.halvory";
    window_wav_ = folder / "window.wav";
    ShellHarness shell;
    shell.AddTrack();
    QVERIFY(shell.Import(make_tone(folder, "voice.wav", 2.0), 0, 0.0));
    QVERIFY(shell.Import(make_tone(folder, "music.wav", 2.0, 0.3), 1, 0.5));
    shell.project().loadPlugin("HalvoryFX:Gain", -1, 0);
    auto gain = std::dynamic_pointer_cast<BundledEffectInstance>(plugin_at(shell, -1, 0));
    QVERIFY(gain);
    gain->SetParameterFromEditor(0, -6.0);
    add_chapter(shell, 0.0, "Welcome");
    add_chapter(shell, 1.25, "The Interview");
    QVERIFY(shell.project().saveProjectTo(url_of(show_), true));

    // The program's export of the project as it opens from its file.
    QCOMPARE(shell.project().loadProjectFrom(url_of(show_)), ProjectFileIOStateClass::Success);
    QVERIFY(QTest::qWaitFor([&] { return !shell.session().IsAudioPending(); }, 10000));
    QVERIFY(shell.PlaysAtLeast(0.1f));  // the sequence and the effects are on the audio side
    QSignalSpy finished(&shell.project(), &ProjectViewModel::exportFinished);
    shell.project().exportAudioFile(url_of(window_wav_), "WAV", 44100, 2);
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().at(0).toString(), q(window_wav_));
    QCOMPARE(finished.first().at(1).toString(), QString());

    // A plugin this system does not know, on the master's second slot.
    std::int64_t new_slot = -1;
    std::int64_t replaced = -1;
    kelto_controller_mount_plugin(&shell.model(), -1, 1, "VST3:Nowhere-0000", "Nowhere Reverb",
                                  nullptr, 0, &new_slot, &replaced);
    QVERIFY(new_slot >= 0);
    missing_plugin_ = folder / "MissingPlugin.halvory";
    QVERIFY(shell.project().saveProjectTo(url_of(missing_plugin_), true));

    // A clip whose file is gone.
    shell.project().resetProject();
    const auto gone = make_tone(folder, "gone.wav", 1.0);
    QVERIFY(shell.Import(gone, 0, 0.0));
    missing_audio_ = folder / "MissingAudio.halvory";
    QVERIFY(shell.project().saveProjectTo(url_of(missing_audio_), true));
    std::filesystem::remove(gone);

    // An hour long: a short clip far along the timeline, long enough to interrupt.
    shell.project().resetProject();
    QVERIFY(shell.Import(make_tone(folder, "late.wav", 1.0), 0, 3600.0));
    long_show_ = folder / "Long.halvory";
    QVERIFY(shell.project().saveProjectTo(url_of(long_show_), true));

    // Speech recorded far too quietly, over a quiet music bed.
    shell.project().resetProject();
    const auto quiet = folder / "quiet.wav";
    QVERIFY(halvory::testing::make_speech_over_music(quiet, 44100, 2, 20.0, -22, -42));
    QVERIFY(shell.Import(quiet, 0, 0.0));
    quiet_show_ = folder / "Quiet.halvory";
    QVERIFY(shell.project().saveProjectTo(url_of(quiet_show_), true));
  }

  void exportEqualsTheProgramsExportSampleForSample() {
    const auto output = *folder_ / "cli.wav";
    const QByteArray project_before = bytes_of(show_);
    const CliRun run = run_cli(
        {"export", q(show_), q(output), "--format", "wav", "--rate", "44100", "--channels", "2"});
    QCOMPARE(run.exit_code, 0);
    QVERIFY2(run.out.contains("Exporting: 100%"), qPrintable(run.out));

    const std::vector<std::int16_t> program = wav_samples(window_wav_);
    const std::vector<std::int16_t> cli = wav_samples(output);
    // The project ends at 2.5 s (the second tone starts at 0.5 s and lasts 2 s); the renderer
    // finishes the step of 32 frames it is in.
    QVERIFY2(program.size() >= 2 * 110250 && program.size() < 2 * (110250 + 32),
             qPrintable(QString::number(program.size())));
    QCOMPARE(cli.size(), program.size());
    const auto difference = std::mismatch(cli.begin(), cli.end(), program.begin());
    std::size_t last = 0;
    int largest = 0;
    for (std::size_t i = 0; i < cli.size(); ++i) {
      if (cli[i] != program[i]) {
        last = i;
        largest = std::max(largest, std::abs(cli[i] - program[i]));
      }
    }
    QVERIFY2(difference.first == cli.end(),
             qPrintable(QString("samples %1 to %2 differ, by up to %3; at 64: %4 here, %5 there")
                            .arg(difference.first - cli.begin())
                            .arg(last)
                            .arg(largest)
                            .arg(cli[64])
                            .arg(program[64])));
    // The master's Gain was restored: the first half second holds the voice at 0.5 less 6 dB.
    const auto loudest = *std::max_element(cli.begin(), cli.begin() + 2 * 22050);
    QVERIFY2(loudest > 0.22 * 32767 && loudest < 0.28 * 32767,
             qPrintable(QString::number(loudest)));
    QCOMPARE(bytes_of(show_), project_before);
    QVERIFY(!has_partial_files(*folder_));
  }

  void mp3ExportCarriesTheChapters() {
    const auto output = *folder_ / "cli.mp3";
    QCOMPARE(run_cli({"export", q(show_), q(output)}).exit_code, 0);
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "chapter=start_time:chapter_tags=title",
                            "-of", "csv=p=0", q(output)});
    QVERIFY(probe.waitForFinished(30000));
    const QString chapters = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    QCOMPARE(chapters.split('\n'), QStringList({"0.000000,Welcome", "1.250000,The Interview"}));
  }

  void infoListsTheProjectsContents() {
    const CliRun run = run_cli({"info", q(show_)});
    QCOMPARE(run.exit_code, 0);
    for (const QString& expected :
         {QString("Length: 0:02.500"), QString("Tracks: 2"), QString("Chapters: 2"),
          QString("0:01.250 The Interview"), QString("effect slot 1: Gain (HalvoryFX:Gain)"),
          q(*folder_ / "music.wav"), QString("Missing audio files: 0"),
          QString("Missing plugins: 0")}) {
      QVERIFY2(run.out.contains(expected), qPrintable(expected + " not in:\n" + run.out));
    }
  }

  // The mix measured as the program's own export of it measures in ffmpeg.
  void infoMeasuresTheLoudnessOfTheMix() {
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
    QVERIFY2(std::abs(peak.toDouble() - expected->true_peak_dbtp) <= 0.2, qPrintable(peak));
    QVERIFY(run.out.contains(" LU\n") && run.out.contains("sample peak: "));
  }

  void infoAsJson() {
    const auto expected = ffmpeg_loudness(window_wav_);
    QVERIFY(expected);
    const CliRun run = run_cli({"info", q(show_), "--json", "--loudness"});
    QCOMPARE(run.exit_code, 0);
    QJsonParseError problem{};
    const QJsonObject info = QJsonDocument::fromJson(run.out.toUtf8(), &problem).object();
    QVERIFY2(problem.error == QJsonParseError::NoError, qPrintable(run.out));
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

    const CliRun missing = run_cli({"info", "--json", q(missing_audio_)});
    QCOMPARE(missing.exit_code, 0);
    const QJsonObject without = QJsonDocument::fromJson(missing.out.toUtf8()).object();
    QCOMPARE(without["missing_audio_files"].toArray().at(0).toString(), q(*folder_ / "gone.wav"));
    QVERIFY(!without.contains("loudness"));
  }

  // The episode's details, a chapter's link, the bit rate and the JSON chapters named after the
  // output, not after the hidden file the export writes first.
  void exportWritesAPublishReadyMp3_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("bit_rate");
    QTest::newRow("96 kbit/s constant") << QStringList{"--bitrate", "96"} << 96000;
    QTest::newRow("mono at its default") << QStringList{"--channels", "1"} << 64000;
    QTest::newRow("192 kbit/s average") << QStringList{"--bitrate=192", "--vbr"} << 0;
  }
  void exportWritesAPublishReadyMp3() {
    QFETCH(QStringList, options);
    QFETCH(int, bit_rate);
    const TemporaryFolder folder("cli-publish");
    const auto project = folder / "Published.halvory";
    {
      ShellHarness shell;
      QCOMPARE(shell.project().loadProjectFrom(url_of(show_)), ProjectFileIOStateClass::Success);
      std::array<std::string, KELTO_EPISODE_FIELD_COUNT> details{};
      details[KELTO_EPISODE_TITLE] = "Pilot";
      details[KELTO_EPISODE_SHOW] = "Halvory Talks";
      shell.project().Apply(edit::SetEpisodeDetails{details});
      const auto second =
          static_cast<std::uint64_t>(kelto_controller_get_chapter_id_at_index(&shell.model(), 1));
      shell.project().Apply(
          edit::SetChapterDetails{second, "The Interview", "https://example.org/interview", ""});
      QVERIFY(shell.project().saveProjectTo(url_of(project), true));
    }
    const auto output = folder / "Episode.mp3";
    const CliRun run =
        run_cli(QStringList{"export", q(project), q(output), "--json-chapters"} + options);
    QCOMPARE(run.exit_code, 0);
    // Both chapters are shorter than 10 s.
    QVERIFY2(run.err.contains("halvory-cli: warning: The chapter \"Welcome\" at 0:00.000 lasts"),
             qPrintable(run.err));
    const QString frames = mutagen_frames(output);
    for (const char* expected :
         {"TIT2=Pilot", "TPE1=Halvory Talks", "CHAP/WXXX=https://example.org/interview"}) {
      QVERIFY2(frames.contains(expected), qPrintable(expected + QString(" in\n") + frames));
    }
    if (bit_rate != 0) {
      QCOMPARE(ffprobe_bit_rate(output), double(bit_rate));
    }
    QVERIFY2(std::abs(ffprobe_seconds(output) - 2.5) < 0.05,
             qPrintable(QString::number(ffprobe_seconds(output))));
    const QJsonObject chapters =
        QJsonDocument::fromJson(bytes_of(folder / "Episode.chapters.json")).object();
    QCOMPARE(chapters["chapters"].toArray().size(), 2);
    QCOMPARE(chapters["chapters"].toArray()[1].toObject()["url"].toString(),
             QString("https://example.org/interview"));

    const CliRun info = run_cli({"info", q(project)});
    QVERIFY2(info.out.contains("Episode:\n  Title: Pilot\n  Show: Halvory Talks\n"),
             qPrintable(info.out));
    QVERIFY2(info.out.contains("The Interview, link https://example.org/interview"),
             qPrintable(info.out));
  }

  void theMp3ChoicesAreRefusedForAWav() {
    const CliRun run =
        run_cli({"export", q(show_), q(*folder_ / "refused.wav"), "--bitrate", "96"});
    QCOMPARE(run.exit_code, 2);
    QVERIFY2(run.err.contains("--bitrate, --vbr and --json-chapters are for MP3 exports"),
             qPrintable(run.err));
  }

  void exportNormalisesTheWrittenFile_data() {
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
    QVERIFY2(std::abs(measured->integrated_lufs - target) <= 0.5,
             qPrintable(QString::number(measured->integrated_lufs)));
    QVERIFY(measured->true_peak_dbtp <= ceiling + 0.1);
    QVERIFY2(
        run.out.contains("Loudness of the written file (target " + QString::number(target, 'f', 1) +
                         " LUFS, " + QString::number(ceiling, 'f', 1) + " dBTP):\n  integrated: "),
        qPrintable(run.out));
    const QString integrated =
        run.out.section("integrated: ", 1, 1).section(" LUFS", 0, 0).trimmed();
    QVERIFY2(std::abs(integrated.toDouble() - measured->integrated_lufs) <= 0.15,
             qPrintable(integrated));
    // About +20 dB for speech recorded this quietly: the limiter takes the peaks, and the user
    // hears of the noise the gain brings up.
    QVERIFY2(run.out.contains("  gain: +2") || run.out.contains("  gain: +1"), qPrintable(run.out));
    QVERIFY2(run.out.contains("  limiter: lowered the peaks in "), qPrintable(run.out));
    QVERIFY2(run.err.contains("halvory-cli: warning: The mix was quiet: the gain of +"),
             qPrintable(run.err));
    QVERIFY(run.out.contains("Exported to " + q(output)));
    QVERIFY(!has_partial_files(*folder_));
  }

  void infoNamesWhatIsMissing() {
    const CliRun audio = run_cli({"info", q(missing_audio_)});
    QCOMPARE(audio.exit_code, 0);
    QVERIFY2(audio.out.contains("Missing audio files: 1\n  " + q(*folder_ / "gone.wav")),
             qPrintable(audio.out));
    const CliRun plugin = run_cli({"info", q(missing_plugin_)});
    QCOMPARE(plugin.exit_code, 0);
    QVERIFY2(plugin.out.contains(
                 "Missing plugins: 1\n  Nowhere Reverb (VST3:Nowhere-0000) on the master, slot 2"),
             qPrintable(plugin.out));
  }

  void failuresHaveTheirMessageAndExitCode_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("message");
    const TemporaryFolder& folder = *folder_;
    const auto write = [&](const char* name, const QByteArray& text) {
      QFile file(q(folder / name));
      const bool written = file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
      return written ? q(folder / name) : QString();
    };
    const QString corrupted = write("Corrupted.halvory", "{ not json");
    const QString newer = write("Newer.halvory", R"({"version": 2})");
    const QString out = q(folder / "out.wav");
    QTest::newRow("bad option") << QStringList{"export", q(show_), out, "--rate", "22050"} << 2
                                << "--rate must be 44100 or 48000";
    QTest::newRow("missing project")
        << QStringList{"export", q(folder / "Nowhere.halvory"), out} << 3 << "no such file";
    QTest::newRow("corrupted project") << QStringList{"export", corrupted, out} << 4
                                       << "the file is damaged or not a Halvory project";
    QTest::newRow("newer project")
        << QStringList{"info", newer} << 5 << "saved by a newer version of Halvory";
    QTest::newRow("missing audio file") << QStringList{"export", q(missing_audio_), out} << 6
                                        << "missing: \"" + q(folder / "gone.wav") + "\"";
    QTest::newRow("missing plugin")
        << QStringList{"export", q(missing_plugin_), out} << 7
        << "missing plugin \"Nowhere Reverb\" (VST3:Nowhere-0000) on the master, slot 2";
    QTest::newRow("output folder missing")
        << QStringList{"export", q(show_), q(folder / "no-folder" / "out.wav")} << 8
        << "does not exist";
    QTest::newRow("output is the project")
        << QStringList{"export", q(show_), q(show_)} << 8 << "it is the project file";
    QTest::newRow("loudness out of range")
        << QStringList{"export", q(show_), out, "--loudness", "-3"} << 2
        << "--loudness must be a loudness in LUFS from -70 to -5, not '-3'";
    QTest::newRow("true peak without a target")
        << QStringList{"export", q(show_), out, "--true-peak", "-1"} << 2
        << "--true-peak needs export --loudness";
  }

  void failuresHaveTheirMessageAndExitCode() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exit_code);
    QFETCH(QString, message);
    const QByteArray project_before = bytes_of(arguments[1].toStdString());
    const CliRun run = run_cli(arguments);
    QCOMPARE(run.exit_code, exit_code);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(bytes_of(arguments[1].toStdString()), project_before);
    QVERIFY(!std::filesystem::exists(*folder_ / "out.wav"));
    QVERIFY(!has_partial_files(*folder_));
  }

  // The autosave a run left: named by info, written out by recover, never over a file unasked.
  void recoverWritesTheAutosavedWork() {
    const TemporaryFolder folder("cli-recover");
    const auto project = folder / "Show.halvory";
    const ProjectState autosaved = leave_autosave(folder, project);
    const QByteArray autosave_bytes = bytes_of(autosave_of(project));
    const auto recovered = folder / "Show (Recovered).halvory";
    const auto named = folder / "Named.halvory";

    const CliRun info = run_cli({"info", q(project)});
    QCOMPARE(info.exit_code, 0);
    QVERIFY2(info.out.contains("Autosave: newer unsaved changes in \"" + q(autosave_of(project))),
             qPrintable(info.out));
    const CliRun first = run_cli({"recover", q(project)});
    QCOMPARE(first.exit_code, 0);
    QCOMPARE(state_of_file(recovered), autosaved);
    std::filesystem::remove(folder / "voice.wav");  // what the recovered file names, kept as is
    const CliRun again = run_cli({"recover", q(project)});
    QCOMPARE(again.exit_code, 11);
    QVERIFY2(again.err.contains("--force"), qPrintable(again.err));
    QCOMPARE(run_cli({"recover", q(project), q(recovered), "--force"}).exit_code, 0);
    QCOMPARE(run_cli({"recover", q(project), q(named)}).exit_code, 0);
    QCOMPARE(state_of_file(named), autosaved);
    QCOMPARE(bytes_of(autosave_of(project)), autosave_bytes);
  }

  void recoverFailuresHaveTheirExitCode_data() {
    QTest::addColumn<QByteArray>("autosave");  // what replaces the autosave; "-" removes it
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no autosave") << QByteArray("-") << 9 << "nothing to recover";
    QTest::newRow("damaged autosave") << QByteArray("{ not json") << 10 << "is damaged";
  }
  void recoverFailuresHaveTheirExitCode() {
    QFETCH(QByteArray, autosave);
    QFETCH(int, exit_code);
    QFETCH(QString, message);
    const TemporaryFolder folder("cli-recover");
    const auto project = folder / "Show.halvory";
    leave_autosave(folder, project);
    if (autosave == "-") {
      std::filesystem::remove(autosave_of(project));
    } else {
      QFile file(q(autosave_of(project)));
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(autosave) > 0);
    }

    const CliRun run = run_cli({"recover", q(project)});

    QCOMPARE(run.exit_code, exit_code);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!std::filesystem::exists(folder / "Show (Recovered).halvory"));
    if (autosave != "-") {
      QCOMPARE(bytes_of(autosave_of(project)), autosave);
    }
  }

  void missingPluginsMayBeAllowed() {
    const auto output = *folder_ / "allowed.wav";
    const CliRun run =
        run_cli({"export", q(missing_plugin_), q(output), "--allow-missing-plugins"});
    QCOMPARE(run.exit_code, 0);
    QVERIFY2(run.err.contains("Nowhere Reverb"), qPrintable(run.err));
    // The slot stays empty; everything else sounds as the program's export.
    QVERIFY(wav_samples(output) == wav_samples(window_wav_));
  }

  void interruptLeavesNoFileUnderTheOutputsName() {
    const auto output = *folder_ / "long.mp3";
    QProcess process;
    process.start(cli_program(), {"export", q(long_show_), q(output)});
    QVERIFY(process.waitForStarted());
    QByteArray seen;
    QVERIFY(QTest::qWaitFor(
        [&] {
          seen += process.readAllStandardOutput();
          return seen.contains("Exporting: ");
        },
        60000));
    QVERIFY(::kill(static_cast<pid_t>(process.processId()), SIGINT) == 0);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 130);
    QVERIFY(!seen.contains("Exporting: 100%"));
    QVERIFY(!std::filesystem::exists(output));
    QVERIFY(!has_partial_files(*folder_));
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::HalvoryCliTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "HalvoryCliTest.moc"
