// The command line's test projects and the running of halvory-cli.

#include "HalvoryCliFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cstring>

#include "hosting/bundled_effect_instance.h"
#include "loudness_fixtures.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

QString cli_program() {
  return QCoreApplication::applicationDirPath() + "/halvory-cli";
}

// The exit code stays -1 and both texts stay empty when the program cannot start, crashes or runs
// out of time, so a test that compares the exit code fails in each case. The second wait lets the
// killed process end before its QProcess is destroyed.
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

// Walks the chunks from byte 12, past the RIFF header, until it meets "data". An odd-sized chunk
// has a padding byte after it, which the step to the next chunk includes.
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
      // The size in the header is not relied on beyond the bytes there are: if it says 1000 but
      // 600 remain, 300 samples are read.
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
  // The hidden flag matters, because the export's temporary file is a hidden one and would
  // otherwise not be listed.
  return !QDir(QString::fromStdString(folder.path().string()))
              .entryList({"*.part"}, QDir::Files | QDir::Hidden)
              .isEmpty();
}

QString q(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

// The new chapter is found again by its start, compared exactly, so the model must keep the value
// as given. Any chapter already at that start would be renamed as well.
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

// A single shell makes all the projects in turn. QVERIFY and QCOMPARE return from this function at
// the first failure, so the later paths then stay empty.
void make_cli_projects(CliProjects& projects, const char* name) {
  projects.folder.emplace(name);
  const TemporaryFolder& folder = *projects.folder;
  projects.show = folder / "Show.halvory";
  projects.window_wav = folder / "window.wav";
  ShellHarness shell;
  shell.AddTrack();
  QVERIFY(shell.Import(make_tone(folder, "voice.wav", 2.0), 0, 0.0));
  // Starting at 0.5 s and lasting 2 s, this clip ends the project at 2.5 s, the length the tests
  // expect.
  QVERIFY(shell.Import(make_tone(folder, "music.wav", 2.0, 0.3), 1, 0.5));
  shell.project().loadPlugin("HalvoryFX:Gain", -1, 0);
  auto gain = std::dynamic_pointer_cast<BundledEffectInstance>(plugin_at(shell, -1, 0));
  QVERIFY(gain);
  gain->SetParameterFromEditor(0, -6.0);
  add_chapter(shell, 0.0, "Welcome");
  add_chapter(shell, 1.25, "The Interview");
  QVERIFY(shell.project().saveProjectTo(url_of(projects.show), true));

  // The program's export of the project as it opens from its file.
  QCOMPARE(shell.project().loadProjectFrom(url_of(projects.show)),
           ProjectFileIOStateClass::Success);
  // The export must wait until the reopened project's audio has been read.
  QVERIFY(QTest::qWaitFor([&] { return !shell.session().IsAudioPending(); }, 10000));
  QVERIFY(shell.PlaysAtLeast(0.1f));  // the sequence and the effects are on the audio side
  QSignalSpy finished(&shell.project(), &ProjectViewModel::exportFinished);
  shell.project().exportAudioFile(url_of(projects.window_wav), "WAV", 44100, 2);
  QVERIFY(finished.wait(60000));
  // The signal carries the written path and an error text, which is empty on success.
  QCOMPARE(finished.first().at(0).toString(), q(projects.window_wav));
  QCOMPARE(finished.first().at(1).toString(), QString());

  // A plugin this system does not know, on the master's second slot.
  std::int64_t new_slot = -1;
  std::int64_t replaced = -1;
  // This builds on the project above, so the saved file holds the known Gain and the unknown
  // plugin together. The slot must be given even though no such plugin can be loaded.
  kelto_controller_mount_plugin(&shell.model(), -1, 1, "VST3:Nowhere-0000", "Nowhere Reverb",
                                nullptr, 0, &new_slot, &replaced);
  QVERIFY(new_slot >= 0);
  projects.missing_plugin = folder / "MissingPlugin.halvory";
  QVERIFY(shell.project().saveProjectTo(url_of(projects.missing_plugin), true));

  // A clip whose file is gone.
  shell.project().resetProject();
  const auto gone = make_tone(folder, "gone.wav", 1.0);
  QVERIFY(shell.Import(gone, 0, 0.0));
  projects.missing_audio = folder / "MissingAudio.halvory";
  QVERIFY(shell.project().saveProjectTo(url_of(projects.missing_audio), true));
  // The file is removed only after the save, since the import needs it.
  std::filesystem::remove(gone);

  // An hour long: a short clip far along the timeline, long enough to interrupt.
  shell.project().resetProject();
  QVERIFY(shell.Import(make_tone(folder, "late.wav", 1.0), 0, 3600.0));
  projects.long_show = folder / "Long.halvory";
  QVERIFY(shell.project().saveProjectTo(url_of(projects.long_show), true));

  // Speech recorded far too quietly, over a quiet music bed.
  shell.project().resetProject();
  const auto quiet = folder / "quiet.wav";
  QVERIFY(halvory::testing::make_speech_over_music(quiet, 44100, 2, 20.0, -22, -42));
  QVERIFY(shell.Import(quiet, 0, 0.0));
  projects.quiet_show = folder / "Quiet.halvory";
  QVERIFY(shell.project().saveProjectTo(url_of(projects.quiet_show), true));
}

}  // namespace vorrand::vexal::testing
