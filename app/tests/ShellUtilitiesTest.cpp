// The shell's small utilities: the log line format, the view context's helpers, the start-up
// argument, the conversion of owned library texts and the choice of how windows are drawn.

#include <QtTest>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "TestMain.h"
#include "shell/DrawingChoice.h"
#include "shell/QmlLogger.h"
#include "shell/QmlViewContext.h"
#include "support/AppLocations.h"
#include "support/OwningCString.h"
#include "support/StartupArgument.h"
#include "viewmodels/RefreshGate.h"

namespace vorrand::vexal::testing {

namespace {

// What the logger writes to one of the standard streams for one message.
std::string logged(FILE* stream, QtMsgType type, const QMessageLogContext& context,
                   const QString& message) {
  // Captures at the level of the file descriptor: the stream's descriptor is pointed at a file
  // while the logger runs, then pointed back, and the file is read. This catches the output
  // however the logger writes to the stream.
  const halvory::testing::TemporaryFolder folder("shell-log");
  const auto path = folder / "stream.txt";
  // Text still buffered from earlier would otherwise end up in the captured file.
  std::fflush(stream);
  // The duplicate keeps the real target open, so that it can be put back afterwards.
  const int saved = ::dup(::fileno(stream));
  FILE* capture = std::fopen(path.c_str(), "w");
  ::dup2(::fileno(capture), ::fileno(stream));
  qml_logger(type, context, message);
  // Must come before the descriptor is restored, or the buffered message would go to the real
  // stream and the file would stay empty.
  std::fflush(stream);
  ::dup2(saved, ::fileno(stream));
  ::close(saved);
  std::fclose(capture);
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Counts the calls of the release function below. It lives outside the test because a plain
// function has no state of its own, and the test sets it to 0 before use.
int released = 0;
void count_release(char* text) {
  ++released;
  // Matches the array new with which the test makes its text.
  delete[] text;
}

}  // namespace

// The tests call the utilities directly with fixed inputs and need no window, project or audio
// device. The ones with a _data partner run once per row of its table.
class ShellUtilitiesTest : public QObject {
  Q_OBJECT

 private slots:
  void theLoggerTagsEachLevelAndNamesTheSource_data() {
    QTest::addColumn<int>("type");
    // Debug and info messages belong on standard output, warnings and critical ones on standard
    // error.
    QTest::addColumn<bool>("to_stdout");
    QTest::addColumn<QString>("tag");
    QTest::newRow("debug") << int(QtDebugMsg) << true << "[DEBUG]";
    QTest::newRow("info") << int(QtInfoMsg) << true << "[INFO]";
    QTest::newRow("warning") << int(QtWarningMsg) << false << "[WARN]";
    QTest::newRow("critical") << int(QtCriticalMsg) << false << "[ERROR]";
  }
  void theLoggerTagsEachLevelAndNamesTheSource() {
    QFETCH(int, type);
    QFETCH(bool, to_stdout);
    QFETCH(QString, tag);
    // The arguments are file, line, function and category. The category does not appear in the
    // expected line, which for the first row is "[DEBUG] hello (Track.qml:12, onClicked)".
    const QMessageLogContext context("Track.qml", 12, "onClicked", "qml");
    FILE* stream = to_stdout ? stdout : stderr;
    FILE* other = to_stdout ? stderr : stdout;
    const auto type_value = static_cast<QtMsgType>(type);
    QCOMPARE(logged(stream, type_value, context, "hello"),
             tag.toStdString() + " hello (Track.qml:12, onClicked)\n");
    // The message is logged a second time to see that the other stream receives nothing.
    QCOMPARE(logged(other, type_value, context, "hello"), std::string());
  }

  void aMessageWithoutASourceStillHasItsParentheses() {
    const QMessageLogContext nowhere;
    QCOMPARE(logged(stderr, QtWarningMsg, nowhere, "text"), std::string("[WARN] text (:0)\n"));
  }

  void theViewContextNamesFilesAndKeys() {
    const QmlViewContext context;
    QCOMPARE(context.getFileName(QString("/a/b/My Show.halvory")), QString("My Show"));
    // Only the last suffix is cut off, so "archive.tar.gz" keeps its ".tar".
    QCOMPARE(context.getFileName(QString("/a/archive.tar.gz")), QString("archive.tar"));
    QCOMPARE(context.getFileName(QUrl::fromLocalFile("/a/b/Show.halvory")), QString("Show"));
    QCOMPARE(context.getFileNameWithExtension("/a/b/Show.halvory"), QString("Show.halvory"));
    // Key names come back unchanged, and their case is kept as well.
    for (const QString& key : QStringList{"Ctrl", "ctrl", "Shift"}) {
      QCOMPARE(context.platformSpecificKeyName(key), key);
    }
    QCOMPARE(context.portableFontPointSize(16), 12.0);
  }

  // Qt's own save dialog hands back a typed name as a path without a scheme.
  void aChosenFileBecomesAFileUrl_data() {
    QTest::addColumn<QUrl>("chosen");
    QTest::addColumn<QUrl>("used");
    // Parsed as a URL, this text ends its path at "#" and takes "2.halvory" as the fragment. The
    // expected URL has the whole name in its path, so the conversion must put the fragment back.
    QTest::newRow("path without a scheme")
        << QUrl("/music/My Show #2.halvory") << QUrl::fromLocalFile("/music/My Show #2.halvory");
    QTest::newRow("file URL") << QUrl::fromLocalFile("/music/a.wav")
                              << QUrl::fromLocalFile("/music/a.wav");
    // A relative name is passed through and gets no file scheme.
    QTest::newRow("relative name") << QUrl("a.wav") << QUrl("a.wav");
  }
  void aChosenFileBecomesAFileUrl() {
    QFETCH(QUrl, chosen);
    QFETCH(QUrl, used);
    QCOMPARE(local_file_url(chosen), used);
  }

  void theStartupArgumentIsMadeAbsolute() {
    // The first entry is the program itself. A missing argument and an empty one both give an
    // empty result, and a relative one is resolved against the current folder.
    QCOMPARE(startup_project_argument({"Halvory"}), QString());
    QCOMPARE(startup_project_argument({"Halvory", ""}), QString());
    QCOMPARE(startup_project_argument({"Halvory", "/a/Show.halvory"}), QString("/a/Show.halvory"));
    QCOMPARE(startup_project_argument({"Halvory", "Show.halvory"}),
             QDir::current().absoluteFilePath("Show.halvory"));
  }

  // Mesa's CPU drivers and a machine without OpenGL draw with the software scene graph unless
  // HALVORY_RENDERER says otherwise; a value it does not know keeps the machine's choice.
  void theDrawingFollowsTheDriverAndTheOverride_data() {
    QTest::addColumn<QByteArray>("override_value");
    QTest::addColumn<bool>("has_gl");
    // Used only when has_gl is true. Without OpenGL the function gets no value at all, which is
    // different from a driver with an empty name.
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<bool>("software");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<QString>("described");
    const QString llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
    const QString gpu = "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)";
    QTest::newRow("llvmpipe") << QByteArray() << true << llvmpipe << true << false
                              << "Drawing: software (" + llvmpipe + ")";
    QTest::newRow("softpipe") << QByteArray() << true << "softpipe" << true << false
                              << "Drawing: software (softpipe)";
    QTest::newRow("swrast") << QByteArray() << true << "Software Rasterizer" << true << false
                            << "Drawing: software (Software Rasterizer)";
    QTest::newRow("no OpenGL") << QByteArray() << false << QString() << true << false
                               << "Drawing: software (no OpenGL)";
    QTest::newRow("a GPU") << QByteArray() << true << gpu << false << false
                           << "Drawing: OpenGL (" + gpu + ")";
    QTest::newRow("opengl over llvmpipe") << QByteArray("opengl") << true << llvmpipe << false
                                          << false << "Drawing: OpenGL (" + llvmpipe + ")";
    // The override is matched without regard to case: "Software" works and gives no warning.
    QTest::newRow("software over a GPU") << QByteArray("Software") << true << gpu << true << false
                                         << "Drawing: software (" + gpu + ")";
    // A known value that cannot be met: without OpenGL the drawing stays with software, and a
    // warning says so.
    QTest::newRow("opengl without OpenGL") << QByteArray("opengl") << false << QString() << true
                                           << true << "Drawing: software (no OpenGL)";
    QTest::newRow("an unknown value, a GPU")
        << QByteArray("vulkan") << true << gpu << false << true << "Drawing: OpenGL (" + gpu + ")";
    QTest::newRow("an unknown value, llvmpipe") << QByteArray("fast") << true << llvmpipe << true
                                                << true << "Drawing: software (" + llvmpipe + ")";
  }
  void theDrawingFollowsTheDriverAndTheOverride() {
    QFETCH(QByteArray, override_value);
    QFETCH(bool, has_gl);
    QFETCH(QString, renderer);
    QFETCH(bool, software);
    QFETCH(bool, warns);
    QFETCH(QString, described);
    const DrawingChoice choice =
        decide_drawing(override_value, has_gl ? std::optional(renderer) : std::nullopt);
    QCOMPARE(choice.software, software);
    QCOMPARE(choice.Describe(), described);
    QCOMPARE(!choice.warning.isEmpty(), warns);
    if (warns) {
      // The warning must quote the value as it was set, for example "HALVORY_RENDERER=vulkan".
      QVERIFY2(choice.warning.contains("HALVORY_RENDERER=" + override_value),
               qPrintable(choice.warning));
    }
  }

  void thePlayheadAndMetersRefreshAtTheDisplaysPace_data() {
    QTest::addColumn<bool>("software");
    QTest::addColumn<double>("display");
    QTest::addColumn<double>("rate");
    // With OpenGL the display's rate is used as it is, and an unknown rate, given as 0, counts as
    // 60 Hz. Software drawing is held to 30 Hz, but a slower display keeps its own pace, so 24 Hz
    // stays 24.
    QTest::newRow("OpenGL, 60 Hz") << false << 60.0 << 60.0;
    QTest::newRow("OpenGL, 144 Hz") << false << 144.0 << 144.0;
    QTest::newRow("OpenGL, rate unknown") << false << 0.0 << 60.0;
    QTest::newRow("software, 60 Hz") << true << 60.0 << 30.0;
    QTest::newRow("software, 24 Hz") << true << 24.0 << 24.0;
  }
  void thePlayheadAndMetersRefreshAtTheDisplaysPace() {
    QFETCH(bool, software);
    QFETCH(double, display);
    QFETCH(double, rate);
    DrawingChoice choice;
    choice.software = software;
    QCOMPARE(refresh_rate(choice, display), rate);
  }

  // An 8 ms tick for one second, and a pause of a second after it.
  void theRefreshGateKeepsToItsRate_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("refreshes");
    // A rate of 0 sets no limit, so each of the 125 ticks refreshes; 125 * 8 ms make the one
    // second.
    QTest::newRow("every tick") << 0.0 << 125;
    // The period of 33.3 ms is no multiple of 8 ms. Waiting a full period from each actual refresh
    // would stretch it to 40 ms and give 25 in a second, so reaching 30 takes a gate that makes up
    // for the late ticks.
    QTest::newRow("30 Hz") << 30.0 << 30;
    QTest::newRow("60 Hz") << 60.0 << 60;
    // At 500 Hz the period is 2 ms, shorter than a tick, and the count is still at most one per
    // tick.
    QTest::newRow("faster than the tick") << 500.0 << 125;
  }
  void theRefreshGateKeepsToItsRate() {
    QFETCH(double, rate);
    QFETCH(int, refreshes);
    RefreshGate gate;
    gate.SetRate(rate);
    // The times are computed from a fixed start and handed to the gate, so the test neither sleeps
    // nor depends on the speed of the machine.
    const RefreshGate::Clock::time_point start{std::chrono::hours(1)};
    int count = 0;
    for (int tick = 0; tick < 125; ++tick) {
      count += gate.Due(start + std::chrono::milliseconds(8 * tick)) ? 1 : 0;
    }
    QCOMPARE(count, refreshes);
    // The first tick after a pause refreshes, and the one right after it waits its turn.
    const auto later = start + std::chrono::seconds(2);
    // The last tick was at 992 ms, so about a second has passed. The refreshes missed in it must
    // not be made up for, or the tick 8 ms later would be due at 30 and 60 Hz too.
    QVERIFY(gate.Due(later));
    // 8 ms later a refresh is due only without a limit or with a period under 8 ms, that is above
    // 125 Hz: true for 0 and 500, false for 30 and 60.
    QCOMPARE(gate.Due(later + std::chrono::milliseconds(8)), rate == 0 || rate > 125);
  }

  void ownedTextsAreCopiedAndReleasedOnce() {
    released = 0;
    // Three letters and the terminator. The helper takes ownership, so the test does not free the
    // text itself.
    char* text = new char[4];
    std::strcpy(text, "abc");
    QCOMPARE(q_string_from_owning_c_string(text, count_release), QString("abc"));
    QCOMPARE(q_string_from_owning_c_string(nullptr, count_release), QString());
    // The count stays at 1 after the second call, so the release function is not called for null.
    QCOMPARE(released, 1);
  }
};

}  // namespace vorrand::vexal::testing

// These tests show no windows, so the offscreen platform is enough.
HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::ShellUtilitiesTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "ShellUtilitiesTest.moc"
