// Loudness in the real main window on a virtual X display with a JACK dummy device: the export
// window's target shapes the file and stays with the project, the Loudness window measures the
// mix as an independent measurer does, and the header reads the loudness while playing.

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <fstream>
#include <sstream>

#include "MenuBarFixture.h"
#include "TestMain.h"
#include "loudness_fixtures.h"

namespace vorrand::vexal::testing {

using halvory::testing::ffmpeg_loudness;
using halvory::testing::make_speech_over_music;
using halvory::testing::TemporaryFolder;

namespace {

// "−18.3 LUFS" → -18.3.
double number_in(QString text) {
  // The minus sign U+2212 becomes an ASCII hyphen before parsing, and the section up to the first
  // space drops the unit. Text that does not start with a number gives 0.0, not an error.
  return text.replace(QChar(0x2212), '-').section(' ', 0, 0).toDouble();
}

// A file that cannot be opened gives an empty string, so a search in the result finds nothing and
// the check fails without an exception.
std::string text_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Eight seconds of speech over a music bed, the speech at `speech_db`, on the first track of the
// active window.
bool open_speech(Window& main, const TemporaryFolder& folder, double speech_db) {
  const auto speech = folder / "speech.wav";
  // The steps build on each other and stop at the first failure: the file has to exist before it
  // is imported, and the window gets focus last so that the keys a test sends next reach it.
  return make_speech_over_music(speech, 44100, 2, 8.0, speech_db) &&
         main.shell.Import(speech, 0, 0.0) && main.activate();
}

}  // namespace

// Every test makes its own folder and window, so no project state passes from one to the next. The
// folder is declared first and therefore outlives the window that uses its files.
class LoudnessWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Each test's main window goes away at its end; without this the application could quit while
  // later tests still need it.
  void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

  // Follows one target from the drop-down to the view model, the exported file and the saved
  // project, and then back from the project to the drop-down.
  void aTargetChosenInTheExportWindowShapesTheFileAndStaysWithTheProject() {
    const TemporaryFolder folder("loudness-export");
    Window main;
    QVERIFY(open_speech(main, folder, -18));
    QQuickWindow* options = secondary_window(main, "exportWindow");
    QTest::keyClick(main.window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(QTest::qWaitForWindowExposed(options));
    choose_in_drop_down(options, "formatMenu", "WAV");
    choose_in_drop_down(options, "channelsMenu", "Stereo");
    // The entry is looked up by its whole text, so it needs the real minus signs; with hyphens no
    // item would match and the wait would time out.
    choose_in_drop_down(options, "loudnessMenu", QString("Podcast (\u221216 LUFS, \u22121 dBTP)"));
    const auto target = main.shell.project().GetLoudness()->Target();
    QVERIFY(target);
    QCOMPARE(target->integrated_lufs, -16.0);
    QCOMPARE(target->true_peak_dbtp, -1.0);

    // The spy is made before the export starts, so that the signal cannot be missed.
    QSignalSpy finished(&main.shell.project(), &ProjectViewModel::exportFinished);
    const auto output = folder / "Episode.wav";
    // The file is set first, the click opens the dialog, and acceptFileDialog() waits for it to
    // show, so no pause is needed in between.
    main.chooseInFileDialog("exportDialog", url_of(output));
    click_centre(item_in(options, "startExportButton"));
    QVERIFY(main.acceptFileDialog("exportDialog"));
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 60000);
    QCOMPARE(finished.at(0).at(1).toString(), QString());
    const auto measured = ffmpeg_loudness(output);
    QVERIFY(measured);
    // Accepts −16.5 to −15.5 LUFS.
    QVERIFY2(std::abs(measured->integrated_lufs + 16.0) <= 0.5,
             qPrintable(QString::number(measured->integrated_lufs)));
    // The peak is a ceiling, so the check is one-sided: −3 dBTP passes, and −0.9 leaves 0.1 dB for
    // the difference between two measurers.
    QVERIFY2(measured->true_peak_dbtp <= -0.9,
             qPrintable(QString::number(measured->true_peak_dbtp)));

    // Saved with the project and shown again once it is opened.
    const QUrl project = url_of(folder / "Show.halvory");
    QVERIFY(main.shell.project().saveProjectTo(project, true));
    // Reading the raw file shows that the target was written, apart from whether loading restores
    // it.
    QVERIFY(text_of(folder / "Show.halvory").find("\"loudness\"") != std::string::npos);
    // The same figures chosen as Custom in this project do not make the saved one custom.
    main.shell.project().GetLoudness()->setPresetIndex(LoudnessViewModel::custom_index);
    QCOMPARE(item_in(options, "loudnessMenu")->property("currentIndex").toInt(),
             LoudnessViewModel::custom_index);
    QCOMPARE(main.shell.project().loadProjectFrom(project), ProjectFileIOStateClass::Success);
    QCOMPARE(item_in(options, "loudnessMenu")->property("currentIndex").toInt(), 1);
    // A reset drops the loaded target too: the menu goes from index 1 back to its first entry.
    main.shell.project().resetProject();
    QCOMPARE(item_in(options, "loudnessMenu")->property("currentIndex").toInt(), 0);
    options->close();
  }

  // Measures one mix twice, in the window and as a file exported without a target, and compares
  // the figures within small tolerances.
  void theLoudnessWindowMeasuresTheMixAsFfmpegDoes() {
    const TemporaryFolder folder("loudness-window");
    Window main;
    QVERIFY(open_speech(main, folder, -6));
    LoudnessViewModel& loudness = *main.shell.project().GetLoudness();
    // While an export runs nothing is measured, and Cancel leaves the export alone.
    {
      // This spy lives in its own block, so the first export does not count towards the second
      // one's spy below.
      QSignalSpy exported(&main.shell.project(), &ProjectViewModel::exportFinished);
      const auto first = folder / "first.wav";
      main.shell.project().exportAudioFile(url_of(first), "WAV", 44100, 2);
      loudness.analyse(44100, 2);
      // Read at once, with no wait, while the export just started is still unfinished.
      QVERIFY(!loudness.GetIsMeasuring());
      loudness.cancel();
      QTRY_VERIFY_WITH_TIMEOUT(exported.count() == 1, 30000);
      QCOMPARE(exported.at(0).at(0).toString(), QString::fromStdString(first.string()));
    }
    QVERIFY(main.chooseFromMenuBar("Control", "Loudness…"));
    QQuickWindow* window = secondary_window(main, "loudnessWindow");
    QTRY_VERIFY(QTest::qWaitForWindowExposed(window));
    choose_in_drop_down(window, "loudnessMenu",
                        QString("Broadcast EBU R128 (\u221223 LUFS, \u22121 dBTP)"));
    click_centre(item_in(window, "analyseLoudnessButton"));
    // The text fills in when the result arrives, and by then the measuring flag must already be
    // down, so the next check does not retry.
    QTRY_VERIFY_WITH_TIMEOUT(!loudness.GetIntegratedText().isEmpty(), 30000);
    QVERIFY(!loudness.GetIsMeasuring());

    // The same mix written as it is, measured by ffmpeg.
    QSignalSpy finished(&main.shell.project(), &ProjectViewModel::exportFinished);
    // With the target left on, the export would be shaped to it and ffmpeg would measure something
    // other than the mix analysed above. The window's own result stays readable after the change.
    loudness.setPresetIndex(LoudnessViewModel::off_index);
    const auto plain = folder / "plain.wav";
    main.shell.project().exportAudioFile(url_of(plain), "WAV", 44100, 2);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 30000);
    const auto measured = ffmpeg_loudness(plain);
    QVERIFY(measured);
    const double integrated = number_in(loudness.GetIntegratedText());
    // The label shows one decimal, so up to 0.05 of this tolerance can be rounding.
    QVERIFY2(std::abs(integrated - measured->integrated_lufs) <= 0.15,
             qPrintable(loudness.GetIntegratedText()));
    QVERIFY2(std::abs(number_in(loudness.GetTruePeakText()) - measured->true_peak_dbtp) <= 0.25,
             qPrintable(loudness.GetTruePeakText()));
    QCOMPARE(loudness.GetGainText(), QString("Choose a loudness target to see the gain it needs."));
    // No new analysis is started: the gain text follows from the measurement already held and the
    // target alone.
    loudness.setPresetIndex(3);
    QVERIFY2(loudness.GetGainText().contains(QString("to \u221223.0 LUFS")),
             qPrintable(loudness.GetGainText()));
    // The gain is the target minus the measured loudness: a mix at −18.3 LUFS needs −23.0 + 18.3 =
    // −4.7. Both texts are rounded to a tenth, so together they can be 0.1 off, hence 0.11.
    QVERIFY2(
        std::abs(number_in(loudness.GetGainText().replace('+', "")) - (-23.0 - integrated)) <= 0.11,
        qPrintable(loudness.GetGainText()));
    window->close();
  }

  void theHeaderReadsTheLoudnessWhilePlaying() {
    const TemporaryFolder folder("loudness-live");
    Window main;
    // Twenty seconds leave time for the three-second short-term window to fill while the tone
    // still plays.
    const auto tone = make_tone(folder, "tone.wav", 20.0);
    const auto expected = ffmpeg_loudness(tone);
    QVERIFY(expected);
    QVERIFY(main.shell.Import(tone, 0, 0.0));
    QVERIFY(main.activate());
    auto* readout = qobject_cast<QQuickItem*>(main.find("loudnessReadout"));
    QVERIFY(readout != nullptr);
    QVERIFY(!readout->isVisible());
    QTest::keyClick(main.window, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(readout->isVisible(), 10000);
    // A steady tone reads as loud as the whole file once the short-term window is full.
    LoudnessViewModel& loudness = *main.shell.project().GetLoudness();
    const auto near_the_file = [&](const QString& text) {
      return std::abs(number_in(text) - expected->integrated_lufs) < 0.5;
    };
    QTRY_VERIFY_WITH_TIMEOUT(near_the_file(loudness.GetShortTermText()), 10000);
    // The momentary window is 0.4 s long, so it is full well before the short-term one and needs
    // no retry.
    QVERIFY2(near_the_file(loudness.GetMomentaryText()), qPrintable(loudness.GetMomentaryText()));
    QTest::keyClick(main.window, Qt::Key_Space);
    QTRY_VERIFY(!readout->isVisible());
  }
};

}  // namespace vorrand::vexal::testing

// The .moc include below is needed because a Q_OBJECT class is defined in this .cpp; its
// meta-object would otherwise be missing at link time.
HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::LoudnessWindowTest,
                        vorrand::vexal::testing::Display::Xvfb)
#include "LoudnessWindowTest.moc"
