// halvory-cli run as a separate program against projects the shell saved: its export equals the
// program's own, and each failure has its message and exit code.

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <signal.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "HalvoryCliFixture.h"
#include "RecoveryFixture.h"
#include "ShellHarness.h"
#include "TestMain.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

// Starts the command line program as a child process and judges it from outside, by its exit code,
// its printed text and the files it leaves. The project files are made once and shared, so exports
// write beside them under names of their own and the projects' bytes are compared before and
// after. The two failure tests are tables: Qt Test runs the slot once for each row of the slot
// named with _data. The recover tests work in folders of their own, since they delete or overwrite
// files. The interrupt test starts the process itself, because it must act while the export is
// still running.
class HalvoryCliTest : public CliProjectsTest {
  Q_OBJECT

 private slots:
  void initTestCase() { make_cli_projects(projects_, "halvory-cli"); }

  void exportEqualsTheProgramsExportSampleForSample() {
    const auto output = *folder_ / "cli.wav";
    const QByteArray project_before = bytes_of(show_);
    // Rate and channels are spelled out because the comparison below is sample for sample: both
    // files must hold interleaved stereo at 44100.
    const CliRun run = run_cli(
        {"export", q(show_), q(output), "--format", "wav", "--rate", "44100", "--channels", "2"});
    QCOMPARE(run.exit_code, 0);
    QVERIFY2(run.out.contains("Exporting: 100%"), qPrintable(run.out));

    // Two values make a frame, so 2.5 s is 110250 frames or 220500 values; the bounds below allow
    // fewer than 64 values more.
    const std::vector<std::int16_t> program = wav_samples(window_wav_);
    const std::vector<std::int16_t> cli = wav_samples(output);
    // The project ends at 2.5 s (the second tone starts at 0.5 s and lasts 2 s); the renderer
    // finishes the step of 32 frames it is in.
    QVERIFY2(program.size() >= 2 * 110250 && program.size() < 2 * (110250 + 32),
             qPrintable(QString::number(program.size())));
    // Must come before the comparison: std::mismatch with three iterators reads the program's
    // samples as far as the cli's go, and the loop indexes both with one counter. A failed
    // QCOMPARE leaves the test here.
    QCOMPARE(cli.size(), program.size());
    const auto difference = std::mismatch(cli.begin(), cli.end(), program.begin());
    // These two serve the failure message alone. The loop runs on past the first difference, so
    // the message shows how far the differences reach and how large they get.
    std::size_t last = 0;
    int largest = 0;
    for (std::size_t i = 0; i < cli.size(); ++i) {
      if (cli[i] != program[i]) {
        last = i;
        // The 16-bit samples are promoted to int before the subtraction, so even 32767 less -32768
        // gives 65535 without overflow.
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
    // 6 dB less turns 0.5 into about 0.25, a peak near 8210; the bounds are about 7209 and 9175.
    // Without the Gain the peak would be near 16383. The range of 2 * 22050 values ends where the
    // second tone starts.
    QVERIFY2(loudest > 0.22 * 32767 && loudest < 0.28 * 32767,
             qPrintable(QString::number(loudest)));
    QCOMPARE(bytes_of(show_), project_before);
    QVERIFY(!has_partial_files(*folder_));
  }

  void mp3ExportCarriesTheChapters() {
    const auto output = *folder_ / "cli.mp3";
    // No format is given here, unlike in the WAV test; the output's name ends in .mp3.
    QCOMPARE(run_cli({"export", q(show_), q(output)}).exit_code, 0);
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "chapter=start_time:chapter_tags=title",
                            "-of", "csv=p=0", q(output)});
    // False as well when ffprobe could not be started, so a machine without it fails here and not
    // at the chapter comparison.
    QVERIFY(probe.waitForFinished(30000));
    // ffprobe prints one line for each chapter, the start and the title parted by a comma. Without
    // trimmed() the last newline would give split() an extra, empty entry.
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

  // To info a missing file or plugin is a finding, not a failure: the exit code is 0, where export
  // ends with 6 or 7 for the same two projects.
  void infoNamesWhatIsMissing() {
    const CliRun audio = run_cli({"info", q(missing_audio_)});
    QCOMPARE(audio.exit_code, 0);
    // The line break and the two spaces tie the count to the entry listed right under it.
    QVERIFY2(audio.out.contains("Missing audio files: 1\n  " + q(*folder_ / "gone.wav")),
             qPrintable(audio.out));
    const CliRun plugin = run_cli({"info", q(missing_plugin_)});
    QCOMPARE(plugin.exit_code, 0);
    QVERIFY2(plugin.out.contains(
                 "Missing plugins: 1\n  Nowhere Reverb (VST3:Nowhere-0000) on the master, slot 2"),
             qPrintable(plugin.out));
  }

  // The second argument of a row must be the project, because the test reads the bytes of
  // arguments[1] before and after the run. The message is a part of what goes to standard error,
  // not the whole.
  void failuresHaveTheirMessageAndExitCode_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("message");
    const TemporaryFolder& folder = *folder_;
    // Gives the path of the written file, or an empty string if writing failed. The QFile closes
    // as the lambda returns, so the bytes are in the file before a row uses its path.
    const auto write = [&](const char* name, const QByteArray& text) {
      QFile file(q(folder / name));
      const bool written = file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
      return written ? q(folder / name) : QString();
    };
    const QString corrupted = write("Corrupted.halvory", "{ not json");
    // Well-formed JSON with a higher version number, so it must end with 5 and not with the 4 of
    // the damaged file above.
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
    // Here the output exists already, so the test's check for out.wav says nothing; the comparison
    // of the project's bytes is what shows it was not overwritten.
    QTest::newRow("output is the project")
        << QStringList{"export", q(show_), q(show_)} << 8 << "it is the project file";
    QTest::newRow("loudness out of range")
        << QStringList{"export", q(show_), out, "--loudness", "-3"} << 2
        << "--loudness must be a loudness in LUFS from -70 to -5, not '-3'";
    // The value itself is not what is refused: the option has no meaning without --loudness beside
    // it.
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
    // The rows share one folder, so an out.wav left by one row would fail the rows after it too.
    QVERIFY(!std::filesystem::exists(*folder_ / "out.wav"));
    QVERIFY(!has_partial_files(*folder_));
  }

  // The autosave a run left: named by info, written out by recover, never over a file unasked.
  void recoverWritesTheAutosavedWork() {
    const TemporaryFolder folder("cli-recover");
    const auto project = folder / "Show.halvory";
    // The returned state is what the autosave holds, and so what the recovered files must hold.
    const ProjectState autosaved = leave_autosave(folder, project);
    const QByteArray autosave_bytes = bytes_of(autosave_of(project));
    // The name recover picks when it is given no output: the project's own name with "
    // (Recovered)" added, in the same folder.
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
    // The default name is taken now, so the same command is refused with 11. With --force it goes
    // through, and an unused name needs no --force.
    const CliRun again = run_cli({"recover", q(project)});
    QCOMPARE(again.exit_code, 11);
    QVERIFY2(again.err.contains("--force"), qPrintable(again.err));
    QCOMPARE(run_cli({"recover", q(project), q(recovered), "--force"}).exit_code, 0);
    QCOMPARE(run_cli({"recover", q(project), q(named)}).exit_code, 0);
    QCOMPARE(state_of_file(named), autosaved);
    // Recovering reads the autosave and leaves it in place, byte for byte, even after three
    // successful runs.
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
      // Lives in this block only, so the file is closed and its text written out before the
      // program starts.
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

  // The same project ends with 7 in the failure table; the option turns that into a warning on
  // standard error and exit code 0.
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
          // Each read empties the pipe, so the pieces are gathered: the words waited for may
          // arrive split over two reads.
          seen += process.readAllStandardOutput();
          return seen.contains("Exporting: ");
        },
        60000));
    QVERIFY(::kill(static_cast<pid_t>(process.processId()), SIGINT) == 0);
    QVERIFY(process.waitForFinished(60000));
    // 130 is 128 plus 2, the number of SIGINT, as shells report it. Qt gives a meaningful exit
    // code only for a process that exits normally, so the program has to handle the signal itself.
    QCOMPARE(process.exitCode(), 130);
    // Holds the output read before the signal was sent, so it shows that the export was not yet
    // reported as done by then.
    QVERIFY(!seen.contains("Exporting: 100%"));
    QVERIFY(!std::filesystem::exists(output));
    QVERIFY(!has_partial_files(*folder_));
  }
};

}  // namespace vorrand::vexal::testing

// Q_OBJECT is used in a .cpp file here, so the moc output has to be included after the class.
HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::HalvoryCliTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "HalvoryCliTest.moc"
