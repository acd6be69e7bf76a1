// The export, preferences and About windows that the menu bar of the real main window opens, on
// a virtual X display, over a headless Halvory with a JACK dummy device, driven by real key and
// mouse events.

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ExportedAudio.h"
#include "MenuBarFixture.h"
#include "TestMain.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

// Each test builds its own window, so no project state carries over from one to the next. A
// secondary window is looked up by object name, opened by shortcut or menu, and then polled with
// the QTRY macros, because showing, scanning and exporting finish while the event loop runs.
class SecondaryWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls this once, before the first test.
  void initTestCase() {
    // A window that closes does not quit the test program; it goes on with the next window.
    QGuiApplication::setQuitOnLastWindowClosed(false);
  }

  // Through the export window's choices and the export file dialog, as the user goes.
  void theExportWindowChoicesMakeTheFile_data() {
    // An empty format means that no menu is touched. Only the format is tested for that, so a row
    // must give either all three choices or none.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("channels");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("the defaults") << ""
                                  << ""
                                  << ""
                                  << "mp3";
    QTest::newRow("stereo WAV at 48 kHz") << "WAV"
                                          << "48000"
                                          << "Stereo"
                                          << "wav";
  }
  void theExportWindowChoicesMakeTheFile() {
    QFETCH(QString, format);
    QFETCH(QString, rate);
    QFETCH(QString, channels);
    QFETCH(QString, suffix);
    // Declared before the window, so it is destroyed after it and outlives the shell that uses its
    // files.
    const TemporaryFolder folder("menu-export");
    Window main;
    QVERIFY(main.shell.Import(make_tone(folder, "voice.wav", 2.0), 0, 0.0));
    QVERIFY(main.activate());
    QQuickWindow* options = secondary_window(main, "exportWindow");
    QTest::keyClick(main.window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(options->isVisible());
    QTRY_VERIFY(QTest::qWaitForWindowExposed(options));
    // The row without choices runs with what the window offers by itself, which the checks below
    // expect to be a mono MP3 at 44.1 kHz.
    if (!format.isEmpty()) {
      choose_in_drop_down(options, "formatMenu", format);
      choose_in_drop_down(options, "sampleRateMenu", rate);
      choose_in_drop_down(options, "channelsMenu", channels);
    }
    // The spy must exist before the export starts, or a quick finish would go uncounted.
    QSignalSpy finished(&main.shell.project(), &ProjectViewModel::exportFinished);
    const auto output = folder / ("Episode." + suffix.toStdString());
    // The target is set before the button is clicked, and the dialog is accepted further down,
    // once the options window has hidden.
    main.chooseInFileDialog("exportDialog", url_of(output));

    click_centre(item_in(options, "startExportButton"));

    QTRY_VERIFY(!options->isVisible());
    QVERIFY(main.acceptFileDialog("exportDialog"));
    QObject* files = main.find("exportDialog");
    // The dialog has to follow the chosen format: for "wav" the default suffix is "wav" and the
    // single filter is "*.wav".
    QCOMPARE(files->property("defaultSuffix").toString(), suffix);
    QCOMPARE(files->property("nameFilters").toStringList(), QStringList{"*." + suffix});
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 30000);
    // The signal carries the path of the written file first and an error text second, which must
    // be empty here.
    QCOMPARE(finished.at(0).at(0).toString(), QString::fromStdString(output.string()));
    QCOMPARE(finished.at(0).at(1).toString(), QString());
    if (suffix == "mp3") {
      const Mp3 mp3 = read_mp3(output);
      QCOMPARE(mp3.rate, 44100L);
      QCOMPARE(mp3.channels, 1);
      // An MP3 consists of whole frames of 1152 samples, about 26 ms each at 44.1 kHz, so its
      // length seldom matches the source exactly. The check allows 50 ms either way.
      QVERIFY2(std::abs(mp3.seconds - 2.0) < 0.05, qPrintable(QString::number(mp3.seconds)));
    } else {
      const WavFormat wav = read_wav_format(output);
      QCOMPARE(wav.rate, 48000);
      QCOMPARE(wav.channels, 2);
    }

    // The choices stay for the next export.
    QVERIFY(main.activate());
    QTest::keyClick(main.window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(options->isVisible());
    // In the format menu index 0 is WAV and 1 is MP3; in the channels menu 0 is mono and 1 is
    // stereo. The MP3 row therefore expects 1 and 0, the WAV row 0 and 1.
    QCOMPARE(item_in(options, "formatMenu")->property("currentIndex").toInt(),
             suffix == "mp3" ? 1 : 0);
    QCOMPARE(item_in(options, "channelsMenu")->property("currentIndex").toInt(),
             suffix == "mp3" ? 0 : 1);
  }

  // The export waits until the audio of a project just opened is all read: the file holds it
  // to its end.
  void anExportRightAfterOpeningAProjectHoldsAllOfItsAudio() {
    const TemporaryFolder folder("menu-export-open");
    Window main;
    ProjectViewModel& project = main.shell.project();
    // The engine reports a rate of 0 until the device has set one, so the import waits for that.
    QTRY_VERIFY_WITH_TIMEOUT(orvo_audio_engine_get_sample_rate(&main.shell.engine()) != 0, 10000);
    constexpr double seconds = 40.0;
    QVERIFY(main.shell.Import(make_tone(folder, "long.wav", seconds, 0.5), 0, 0.0));
    const QUrl saved = url_of(folder / "Long.halvory");
    // Saving, resetting and loading again makes the project read its audio anew, instead of
    // exporting what the import had already read.
    QVERIFY(project.saveProjectTo(saved, true));
    project.resetProject();
    QSignalSpy finished(&project, &ProjectViewModel::exportFinished);
    const auto output = folder / "long-export.wav";

    QCOMPARE(project.loadProjectFrom(saved), ProjectFileIOStateClass::Success);
    // This is the condition the test depends on: if the audio were already read, the export would
    // have nothing to wait for. The tone is 40 seconds long, which keeps the reading going at this
    // point.
    QVERIFY(project.session().IsAudioPending());
    project.exportAudioFile(url_of(output), "WAV", 44100, 2);

    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 60000);
    QCOMPARE(finished.at(0).at(1).toString(), QString());
    const std::vector<std::int16_t> samples = halvory::testing::pcm16_of(output);
    // The samples of both channels are interleaved, so 40 seconds make 40 * 44100 * 2 = 3528000
    // values, and dividing by 2 and by 44100 gives the seconds back.
    const double length = static_cast<double>(samples.size()) / 2 / 44100;
    QVERIFY2(std::abs(length - seconds) < 0.01, qPrintable(QString::number(length)));
    // Sound from the first second to the last.
    for (const double at : {0.5, seconds / 2, seconds - 0.5}) {
      int loudest = 0;
      // Doubling the frame number gives the index of a left sample: 0.5 s is frame 22050 and index
      // 44100.
      const auto from = static_cast<std::size_t>(at * 44100) * 2;
      // The stretch covers 4410 frames, a tenth of a second or 44 periods of the 440 Hz tone, so
      // it is sure to meet the peak. In a file that ends too early the loop stops at once, the
      // loudest value stays 0 and the check below fails.
      for (std::size_t i = from; i < from + 2 * 4410 && i < samples.size(); ++i) {
        loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
      }
      // A tone at amplitude 0.5 peaks near 16384, and 16384 / 32767 is about 0.5; values between
      // 0.48 and 0.52 pass.
      QVERIFY2(std::abs(loudest / 32767.0 - 0.5) < 0.02,
               qPrintable(QString("at %1 s: %2").arg(at).arg(loudest / 32767.0)));
    }
  }

  void thePreferencesShowTheDeviceAndTheScan() {
    Window main;
    ProjectViewModel& project = main.shell.project();
    // The window started a scan as it came up.
    QVERIFY(project.property("isPluginScanInProgress").toBool());
    QVERIFY(main.activate());
    QCOMPARE(main.find("preferencesAction")->property("text").toString(), QString("Preferences"));
    QTest::keyClick(main.window, Qt::Key_Comma, Qt::ControlModifier);
    QQuickWindow* preferences = secondary_window(main, "preferencesWindow");
    QTRY_VERIFY(preferences->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(preferences));
    QQuickItem* scan = item_in(preferences, "scanPluginsButton");
    // The rows below show values of the device, so the test first waits until its rate has reached
    // the view model.
    QTRY_VERIFY_WITH_TIMEOUT(project.property("samplesPerSecond").toInt() == 44100, 10000);

    // Reads the text beside a row by adding "Value" to the row's name: "sampleRateRow" looks up
    // "sampleRateRowValue".
    const auto value = [&](const char* row) {
      return item_in(preferences, (QByteArray(row) + "Value").constData())
          ->property("text")
          .toString();
    };
    QCOMPARE(value("recordingFormatRow"), QString("WAV, 44.1 kHz, 16 bits per sample"));
    QCOMPARE(value("sampleRateRow"), QString("44100"));
    // 256 frames at 44100 Hz last 5.8 ms. This row is retried because the buffer size may arrive
    // later than the rate.
    QTRY_COMPARE(value("bufferSizeRow"), QString("256 (5.8 ms)"));
    QCOMPARE(value("supportedPluginsRow"), QString("LV2 and VST3"));
    QVERIFY(value("recordingDirectoryRow").endsWith("/Halvory/Recordings/"));
    QCOMPARE(item_in(preferences, "outputDeviceMenu")->property("currentIndex").toInt() >= 0, true);

    // The first scan may have ended during the waits above, so it is cancelled only if it still
    // runs. Either way the button must end up offering a new scan.
    if (project.property("isPluginScanInProgress").toBool()) {
      QCOMPARE(scan->property("label").toString(), QString("Cancel Scan"));
      click_centre(scan);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!project.property("isPluginScanInProgress").toBool(), 30000);
    QCOMPARE(scan->property("label").toString(), QString("Scan Plugins"));

    // The same button starts and cancels. The start must show in the property and the label as
    // soon as the click returns, while a cancelled scan gets time to wind down.
    click_centre(scan);
    QVERIFY(project.property("isPluginScanInProgress").toBool());
    QCOMPARE(scan->property("label").toString(), QString("Cancel Scan"));
    click_centre(scan);
    QTRY_VERIFY_WITH_TIMEOUT(!project.property("isPluginScanInProgress").toBool(), 30000);
  }

  void theAboutWindowShowsTheVersionAndTheDrawing() {
    Window main;
    QVERIFY(main.activate());
    QQuickWindow* about = secondary_window(main, "aboutWindow");
    QVERIFY(!about->isVisible());

    QVERIFY(main.chooseFromMenuBar("Help", "About"));

    QTRY_VERIFY(about->isVisible());
    QCOMPARE(about->title(), QString("About Halvory"));
    QCOMPARE(about->size(), QSize(360, 380));
    QCOMPARE(item_in(about, "versionLine")->property("text").toString(),
             QString("Version %1 (%2)")
                 .arg(ApplicationInfoViewModel::app_version, ApplicationInfoViewModel::app_build));
    // The window draws the way HALVORY_RENDERER asks, or as chosen for this machine, and the
    // About window says which.
    const QByteArray asked = qgetenv("HALVORY_RENDERER");
    const QSGRendererInterface::GraphicsApi api = main.window->rendererInterface()->graphicsApi();
    const QString drawing = item_in(about, "drawingLine")->property("text").toString();
    // With another value, or none, only the general check below applies: one of the two ways of
    // drawing is in use.
    if (asked == "software") {
      QCOMPARE(api, QSGRendererInterface::Software);
    } else if (asked == "opengl") {
      QCOMPARE(api, QSGRendererInterface::OpenGL);
    }
    QVERIFY(api == QSGRendererInterface::Software || api == QSGRendererInterface::OpenGL);
    // Just the start of the line is compared, since the driver named in the parentheses differs
    // between machines.
    QVERIFY2(drawing.startsWith(api == QSGRendererInterface::Software ? "Drawing: software ("
                                                                      : "Drawing: OpenGL ("),
             qPrintable(drawing));
    // Both windows must draw through the same interface, or the line would be wrong for one of
    // them.
    QCOMPARE(about->rendererInterface()->graphicsApi(), api);
    QQuickItem* icon = item_in(about, "aboutIcon");
    QTRY_COMPARE(icon->property("status").toInt(), 1);  // Image.Ready
    QCOMPARE(icon->property("sourceSize").toSize(), QSize(256, 256));
    // Ctrl+W hides it again. On a loaded display the main window can take the focus back just
    // after the About window got it; the key counts only where the focus is.
    QVERIFY(QTest::qWaitFor([&] {
      // The wait repeats this block while it processes events. A round without focus only asks for
      // it, and a later round sends the key.
      if (about->isActive()) {
        QTest::keyClick(about, Qt::Key_W, Qt::ControlModifier);
      } else {
        about->requestActivate();
      }
      return !about->isVisible();
    }));
  }
};

}  // namespace vorrand::vexal::testing

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::SecondaryWindowsTest,
                        vorrand::vexal::testing::Display::Xvfb)
#include "SecondaryWindowsTest.moc"
