// The real Halvory program on a virtual X display with a JACK dummy device: it starts, opens the
// project named on its command line, logs no warnings and exits cleanly when asked to.

#include <QProcess>
#include <QtTest>

#include <csignal>

#include "TestMain.h"
#include "jack_server.h"
#include "kelto.h"

namespace vorrand::vexal::testing {

namespace {

// Warnings and errors in the log; a first run's missing settings files are not among them.
QStringList qt_warnings(const QString& log) {
  QStringList warnings;
  for (const QString& line : log.split('\n')) {
    if (line.startsWith("[WARN]") || line.startsWith("[ERROR]") || line.startsWith("[FATAL]")) {
      warnings << line;
    }
  }
  return warnings;
}

}  // namespace

class ProgramStartTest : public QObject {
  Q_OBJECT

 private slots:
  void startsOpensTheNamedProjectAndExitsCleanly() {
    const halvory::testing::TemporaryFolder folder("program-start");
    KeltoController* model = kelto_controller_create();
    kelto_controller_add_track(model, 0);
    QVERIFY(kelto_controller_save_project_to(model, (folder / "Show.halvory").c_str()));
    kelto_controller_destroy(model);
    const halvory::testing::JackServer jack(44100, 256);
    QVERIFY(jack.running());

    QProcess halvory;
    halvory.setWorkingDirectory(QString::fromStdString(folder.path().string()));
    // A relative name, as typed in a terminal.
    halvory.start(QCoreApplication::applicationDirPath() + "/Halvory", {"Show.halvory"});
    QVERIFY(halvory.waitForStarted());
    QString out;
    QVERIFY(QTest::qWaitFor(
        [&] {
          out += QString::fromUtf8(halvory.readAllStandardOutput());
          return out.contains("project opened: file://" +
                              QString::fromStdString((folder / "Show.halvory").string()));
        },
        30000));
    QVERIFY(out.contains("[INFO] main window shown"));

    ::kill(static_cast<pid_t>(halvory.processId()), SIGTERM);
    QVERIFY(halvory.waitForFinished(20000));
    out += QString::fromUtf8(halvory.readAllStandardOutput());
    const QString errors = QString::fromUtf8(halvory.readAllStandardError());
    QCOMPARE(halvory.exitStatus(), QProcess::NormalExit);
    // A sanitizer's report is the likeliest reason for another status: show it.
    QVERIFY2(halvory.exitCode() == 0, qPrintable(errors.right(20000)));
    QVERIFY(out.contains("application about to exit with status code 0\n"));
    QVERIFY2(qt_warnings(out + errors).isEmpty(), qPrintable(qt_warnings(out + errors).join("\n")));
  }

  // HALVORY_RENDERER chooses how the program draws, and the log says which; a value it does not
  // know is named on stderr and the program draws as it would have chosen.
  void theRendererVariableChoosesTheDrawing_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("drawing");
    QTest::addColumn<bool>("complains");
    QTest::newRow("software") << "software"
                              << "Drawing: software (" << false;
    QTest::newRow("opengl") << "opengl"
                            << "Drawing: OpenGL (" << false;
    QTest::newRow("an unknown value") << "vulkan" << QString() << true;
  }
  void theRendererVariableChoosesTheDrawing() {
    QFETCH(QString, value);
    QFETCH(QString, drawing);
    QFETCH(bool, complains);
    const halvory::testing::TemporaryFolder folder("program-drawing");
    const halvory::testing::JackServer jack(44100, 256);
    QVERIFY(jack.running());
    QProcess halvory;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HALVORY_RENDERER", value);
    halvory.setProcessEnvironment(environment);
    halvory.setWorkingDirectory(QString::fromStdString(folder.path().string()));
    halvory.start(QCoreApplication::applicationDirPath() + "/Halvory", {"--new"});
    QVERIFY(halvory.waitForStarted());
    QString out;
    QVERIFY(QTest::qWaitFor(
        [&] {
          out += QString::fromUtf8(halvory.readAllStandardOutput());
          return out.contains("[INFO] main window shown");
        },
        30000));
    ::kill(static_cast<pid_t>(halvory.processId()), SIGTERM);
    QVERIFY(halvory.waitForFinished(20000));
    const QString errors = QString::fromUtf8(halvory.readAllStandardError());
    QCOMPARE(halvory.exitCode(), 0);
    const qsizetype shown = out.indexOf("Drawing: ");
    QVERIFY2(shown >= 0, qPrintable(out));
    if (!drawing.isEmpty()) {
      QVERIFY2(out.mid(shown).startsWith(drawing), qPrintable(out.mid(shown, 80)));
    }
    QCOMPARE(errors.contains("HALVORY_RENDERER=" + value + " is neither"), complains);
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::ProgramStartTest,
                        vorrand::vexal::testing::Display::Xvfb)
#include "ProgramStartTest.moc"
