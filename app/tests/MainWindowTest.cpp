// The real main window on a virtual X display, over a headless Halvory with a JACK dummy device:
// what it shows, and the questions that guard unsaved work, driven by real mouse and key events.

#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <fstream>

#include "MainWindowHarness.h"
#include "TestMain.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

namespace {

using Window = MainWindowHarness;

// Whether the strip of the picture between two heights has more than one colour.
bool has_content(const QImage& image, int top, int bottom) {
  // The top left pixel of the strip is the reference, and one differing pixel is enough. Every
  // second column is looked at, so a line one pixel wide at an odd x goes unnoticed. `bottom`
  // itself is excluded.
  const QRgb first = image.pixel(0, top);
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < image.width(); x += 2) {
      if (image.pixel(x, y) != first) {
        return true;
      }
    }
  }
  return false;
}

// How many items below `root` in the visual tree (delegates are only there) have a name that
// starts with `prefix`.
int items_named_like(QQuickItem* root, const QString& prefix) {
  // Goes by `childItems` rather than QObject children, because delegates hang in the visual tree.
  // `root` itself is not counted, and a match does not end the descent: matches nested in it count
  // as well.
  int count = 0;
  for (QQuickItem* child : root->childItems()) {
    count += (child->objectName().startsWith(prefix) ? 1 : 0) + items_named_like(child, prefix);
  }
  return count;
}

}  // namespace

// Each test builds its own `Window`, so it starts from a new project with one track and leaves
// nothing in memory for the next. Results of events that arrive later are awaited with the QTRY
// macros; plain checks are for what holds at once.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheHeaderTracksAndFooterAndTitlesTheProject() {
    const TemporaryFolder folder("main-window");
    Window main;
    QVERIFY(main.window != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(main.window));
    QCOMPARE(main.window->title(), QString("Halvory"));
    const QImage empty = main.window->grabWindow();
    empty.save(QCoreApplication::applicationDirPath() + "/main-window-empty.png");
    auto* header = main.window->findChild<QQuickItem*>("timeDisplay");
    // The lower edge of the time display in scene coordinates stands for the header's bottom; the
    // strips checked below are measured from it.
    const int header_bottom = static_cast<int>(header->mapToScene({0, header->height()}).y());
    QVERIFY(has_content(empty, 0, header_bottom));
    // A new project's own track, below the ruler.
    QVERIFY(has_content(empty, header_bottom + 40, header_bottom + 180));

    // With the project's own track at index 0, the added one is index 1, where the tone goes.
    main.shell.AddTrack();
    QVERIFY(main.shell.Import(make_tone(folder, "tone.wav", 2.0), 1, 0.0));
    QVERIFY(main.shell.project().saveProjectTo(url_of(folder / "My Show.halvory"), true));
    QTRY_COMPARE(main.window->title(), QString("My Show"));
    main.window->grabWindow().save(QCoreApplication::applicationDirPath() +
                                   "/main-window-project.png");
  }

  // A project file may hold more tracks than the engine has strips: the window shows every one,
  // offers no more, and plays and draws them without reaching for a strip that does not exist.
  void aProjectOfSeventeenTracksLoadsAndPlays() {
    const TemporaryFolder folder("seventeen-tracks");
    KeltoController* model = kelto_controller_create();
    // The current count is passed as the index, so each track is appended. The file is made
    // through a controller of its own, apart from the window's shell.
    while (kelto_controller_get_number_of_tracks(model) < 17) {
      kelto_controller_add_track(model, kelto_controller_get_number_of_tracks(model));
    }
    const auto file = folder / "Seventeen.halvory";
    QVERIFY(kelto_controller_save_project_to(model, file.c_str()));
    kelto_controller_destroy(model);
    Window main;
    QVERIFY(main.activate());

    QCOMPARE(main.shell.project().loadProjectFrom(url_of(file)), ProjectFileIOStateClass::Success);
    // Indexes 0 and 16 are the first and the last of the seventeen tracks, so playing covers both
    // ends of the range.
    QVERIFY(main.shell.Import(make_tone(folder, "first.wav", 1.0), 0, 0.0));
    QVERIFY(main.shell.Import(make_tone(folder, "last.wav", 1.0), 16, 0.0));

    // The two prefixes do not overlap: "trackHeader" does not start with "track-". The counts are
    // awaited since delegates may be created after the load returns.
    QTRY_COMPARE(items_named_like(main.window->contentItem(), "track-"), 17);
    QTRY_COMPARE(items_named_like(main.window->contentItem(), "trackHeader"), 17);
    QVERIFY(main.find("addTrackButton")->property("disabled").toBool());
    QTest::keyClick(main.window, Qt::Key_Space);
    // Both clips end at 1.0 s, so a playhead past 1.2 s shows that playback went through them
    // whole and on beyond their end.
    QTRY_VERIFY_WITH_TIMEOUT(main.shell.project().GetPlayheadPositionInSeconds() > 1.2, 15000);
    // Grabbing renders the window while it plays, which makes the tracks be drawn with the
    // transport running.
    QVERIFY(!main.window->grabWindow().isNull());
    QTest::keyClick(main.window, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!main.shell.project().GetIsPlaying(), 15000);
  }

  // The header's buttons: play and stop, then a take on the armed first track.
  void theHeaderPlaysAndRecords() {
    Window main;
    QVERIFY(main.activate());
    ProjectViewModel& project = main.shell.project();
    // A rate of zero means the engine has no running device yet; transport clicks wait until it
    // has one.
    QTRY_VERIFY_WITH_TIMEOUT(orvo_audio_engine_get_sample_rate(&main.shell.engine()) != 0, 10000);
    const auto track =
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&main.shell.model(), 0));
    // The test arms nothing itself: it relies on a new project's first track being armed, without
    // which the take would have no track to land on.
    QVERIFY(kelto_track_is_armed_for_recording(&main.shell.model(), track));

    main.click("playButton");
    QTRY_VERIFY(project.GetIsPlaying());
    main.click("playButton");
    QTRY_VERIFY(!project.GetIsPlaying());

    main.click("recordButton");
    QTRY_VERIFY(project.GetIsRecording());
    main.click("recordButton");
    QTRY_VERIFY(!project.GetIsRecording());
    QTRY_COMPARE(kelto_controller_get_number_of_clips(&main.shell.model(), track),
                 std::uint64_t(1));
    // Ending the take leaves playback running, so one more click on the play button is needed to
    // stop.
    QVERIFY(project.GetIsPlaying());
    main.click("playButton");
    QTRY_VERIFY(!project.GetIsPlaying());
  }

  void theTimeDisplayShowsThePlayhead_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("shown");
    // 3723.45 s is 1 h (3600) + 2 min (120) + 3.45 s.
    QTest::newRow("an hour and more") << 3723.45 << "01:02:03.450";
    // 1.9996 s is 1999.6 ms, which rounds to 2000 ms. The carry has to reach the seconds; rounding
    // the fraction alone would show 1000 ms.
    QTest::newRow("rounds up into the next second") << 1.9996 << "00:00:02.000";
    // 360000 / 3600 = 100, so the hours field must grow past two digits.
    QTest::newRow("a hundred hours") << 360000.0 << "100:00:00.000";
  }
  void theTimeDisplayShowsThePlayhead() {
    QFETCH(double, seconds);
    QFETCH(QString, shown);
    Window main;
    main.shell.project().SetPlayheadPositionInSeconds(seconds);
    QTRY_COMPARE(main.find("timeDisplay")->property("timeText").toString(), shown);
  }

  void aTransientMessageGoesAfterItsDelayAndOthersStay() {
    Window main;
    QObject* footer = main.find("footer");
    // A short delay of the test's own, set before the message goes out, so the clearing falls well
    // within the wait below.
    footer->setProperty("transientInterval", 50);
    QObject* status = main.find("statusLine");
    emit main.shell.project().promptMessageOccurred(PromptMessageTypeClass::TransientInfo,
                                                    "Project saved.");
    // Read without waiting: the signal is handled before `emit` returns, and a wait could outlast
    // the delay.
    QCOMPARE(status->property("text").toString(), QString("Project saved."));
    QTRY_COMPARE(status->property("text").toString(), QString());

    emit main.shell.project().promptMessageOccurred(PromptMessageTypeClass::Info, "Importing");
    // An idle timer shows that the message will stay, without waiting to see that nothing happens.
    QVERIFY(!main.find("statusHideTimer")->property("running").toBool());
    QCOMPARE(status->property("text").toString(), QString("Importing"));
  }

  // A message of many lines (every missing file of a project) grows the alert to hold it, and
  // the alert stays inside the window with its button below the text.
  void anAlertGrowsWithItsMessageWithinTheWindow() {
    Window main;
    QVERIFY(main.activate());
    QStringList lines{"These audio files could not be loaded:"};
    // Six long lines under the heading make seven, enough to need more than the 200 pixels of
    // height checked below.
    for (int i = 0; i < 6; ++i) {
      lines
          << QString("\"/home/someone/Music/Show/a rather long file name %1.wav\": missing").arg(i);
    }
    emit main.shell.project().errorMessageOccurred("Missing Audio Files", lines.join('\n'));
    QTRY_VERIFY(main.dialogOpen("alertDialog"));
    // A popup is not an item and has no scene position. Its content item's parent is the item that
    // draws the whole box, so the geometry is taken from there.
    auto* content = qobject_cast<QQuickItem*>(
        main.find("alertDialog")->property("contentItem").value<QObject*>());
    QQuickItem* dialog = content != nullptr ? content->parentItem() : nullptr;
    QQuickItem* button = main.item("confirmButton", main.find("alertDialog"));
    QVERIFY(dialog != nullptr && button != nullptr);
    const QRectF box = dialog->mapRectToScene(QRectF(0, 0, dialog->width(), dialog->height()));
    QVERIFY2(box.height() > 200, qPrintable(QString::number(box.height())));
    QVERIFY(box.top() >= 0 && box.bottom() <= main.window->height());
    // Mapped to the scene like `box`, so the two rectangles can be compared directly.
    const QRectF pressable =
        button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    QVERIFY(box.contains(pressable));
    main.click("confirmButton", main.find("alertDialog"));
    QTRY_VERIFY(!main.dialogOpen("alertDialog"));
  }

  // New Project over unsaved changes, answered each way.
  void unsavedChangesAreAskedAbout_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("save_fails");
    QTest::addColumn<bool>("project_replaced");
    QTest::addColumn<bool>("file_has_edit");
    // The last two columns tell the outcomes apart: saving puts the edit in the file and replaces
    // the project, a failed save or a cancel keeps the project, and continuing replaces it while
    // the file stays as it was.
    QTest::newRow("save") << "confirmButton" << false << true << true;
    QTest::newRow("save fails") << "confirmButton" << true << false << false;
    QTest::newRow("continue without saving") << "cancelButton" << false << true << false;
    QTest::newRow("cancel") << "abortButton" << false << false << false;
  }
  void unsavedChangesAreAskedAbout() {
    QFETCH(QString, answer);
    QFETCH(bool, save_fails);
    QFETCH(bool, project_replaced);
    QFETCH(bool, file_has_edit);
    const TemporaryFolder folder("main-window");
    // The project gets a subfolder so that this can be swapped for a file later while the
    // temporary folder itself remains.
    const auto show_folder = folder / "shows";
    std::filesystem::create_directory(show_folder);
    const QUrl saved = url_of(show_folder / "Show.halvory");
    Window main;
    QVERIFY(main.activate());
    // Saving first gives the project a path, so the dialog's save needs no file dialog. The track
    // added next is the unsaved edit.
    QVERIFY(main.shell.project().saveProjectTo(saved, true));
    main.shell.AddTrack();
    const auto tracks = kelto_controller_get_number_of_tracks(&main.shell.model());
    if (save_fails) {
      // The project's folder became a file: the save cannot be written.
      std::filesystem::remove_all(show_folder);
      std::ofstream(show_folder) << "in the way";
    }

    QTest::keyClick(main.window, Qt::Key_N, Qt::ControlModifier);
    QTRY_VERIFY(main.dialogOpen("unsavedChangesDialog"));
    main.click(answer.toUtf8().constData(), main.find("unsavedChangesDialog"));
    QTRY_VERIFY(!main.dialogOpen("unsavedChangesDialog"));

    // The edited project has two tracks and a new one has one, so a changed count means that the
    // project was replaced.
    QCOMPARE(kelto_controller_get_number_of_tracks(&main.shell.model()) != tracks,
             project_replaced);
    QCOMPARE(main.shell.project().GetProjectLoadPath() == saved, !project_replaced);
    QCOMPARE(main.dialogOpen("alertDialog"), save_fails);
    if (save_fails) {
      QCOMPARE(main.find("alertDialog")->property("title").toString(),
               QString("Save Project Error"));
    }
    // After a failed save there is no file to read back, since its folder's name now belongs to a
    // plain file.
    if (!save_fails) {
      // A separate controller reads the file from disk, so the check does not depend on what the
      // window holds in memory. A result of 0 is a successful load.
      KeltoController* reread = kelto_controller_create();
      QCOMPARE(kelto_controller_load_project_from(reread, saved.toLocalFile().toUtf8()), 0u);
      QCOMPARE(kelto_controller_get_number_of_tracks(reread) == tracks, file_has_edit);
      kelto_controller_destroy(reread);
    }
  }

  void aSaveOverAnExistingFileAsksFirst_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("replace") << "confirmButton" << true;
    QTest::newRow("cancel") << "abortButton" << false;
  }
  void aSaveOverAnExistingFileAsksFirst() {
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    const TemporaryFolder folder("main-window-replace");
    const auto earlier = folder / "Show.halvory";
    // This text is not a project, so whether the file loads later tells if it was replaced.
    std::ofstream(earlier) << "an earlier show";
    Window main;
    QVERIFY(main.activate());
    main.shell.AddTrack();

    // Set before the shortcut, because the dialog takes its selection as it opens. The project has
    // no path yet, so Ctrl+S asks for one.
    main.chooseInFileDialog("saveDialog", url_of(earlier));
    QTest::keyClick(main.window, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(main.acceptFileDialog("saveDialog"));
    QTRY_VERIFY(main.dialogOpen("replaceDialog"));
    QCOMPARE(main.find("replaceDialog")->property("message").toString(),
             QString("\"Show.halvory\" already exists.\nDo you want to replace it?"));
    main.click(answer.toUtf8().constData(), main.find("replaceDialog"));
    QTRY_VERIFY(!main.dialogOpen("replaceDialog"));

    QCOMPARE(main.shell.project().GetProjectLoadPath() == url_of(earlier), replaced);
    KeltoController* reread = kelto_controller_create();
    // Loading returns 0 for a real project and something else for the earlier text, so this must
    // agree with `replaced`.
    QCOMPARE(kelto_controller_load_project_from(reread, earlier.c_str()) == 0, replaced);
    kelto_controller_destroy(reread);
    if (!replaced) {
      // Reads the file whole: after a cancel it must hold the earlier text to the byte, not merely
      // still exist.
      std::ifstream kept(earlier);
      QCOMPARE(std::string(std::istreambuf_iterator<char>(kept), {}),
               std::string("an earlier show"));
    }
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::MainWindowTest,
                        vorrand::vexal::testing::Display::Xvfb)
#include "MainWindowTest.moc"
