// The menu bar of the real main window on a virtual X display: its shortcuts, edits, zoom,
// transport, recent projects, quitting and help pages, over a headless Halvory with a JACK dummy
// device, driven by real key and mouse events.

#include <QDesktopServices>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>

#include "MenuBarFixture.h"
#include "TestMain.h"
#include "viewmodels/ChapterListViewModel.h"
#include "viewmodels/TrackListViewModel.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

namespace {

// Takes the links the program hands to the desktop's browser.
class LinkCatcher : public QObject {
  Q_OBJECT

 public slots:
  // QDesktopServices calls this by name through the meta-object, so it has to be a slot or
  // otherwise invokable.
  void open(const QUrl& url) { opened << url; }

 public:
  QList<QUrl> opened;
};

}  // namespace

// Qt Test runs a test once for each row of its _data() function, and each run builds a new window,
// so rows do not affect each other. Results are mostly polled with the QTRY macros, since the
// window and the engine react through the event loop.
class MenuBarTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Quitting closes the window; the test program goes on with the next window.
    QGuiApplication::setQuitOnLastWindowClosed(false);
  }

  // Each command's key, as Qt Test synthesises it and, for the bracket keys, as the X server
  // delivers it (Shift+[ is a brace there), and what it does to the project: three tracks of
  // 2 s clips from 0, 1 and 2 s, the second track's clip selected, the playhead at 1.5 s.
  void shortcutsChangeTheProject_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // When this is set, the key goes through the X server and the two columns before it are
    // unused.
    QTest::addColumn<QString>("x11_keys");
    QTest::addColumn<int>("clips");
    // −1 leaves the selection unchecked.
    QTest::addColumn<int>("selected");
    QTest::addColumn<double>("playhead_from");
    QTest::addColumn<double>("playhead_to");
    const int ctrl = Qt::ControlModifier;
    const int ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Select All") << int(Qt::Key_A) << ctrl << "" << 3 << 3 << 1.5 << 1.5;
    // The selected clip covers 1–3 s, so the playhead at 1.5 s cuts it in two: 3 clips become 4.
    QTest::newRow("Split Selected at Playhead")
        << int(Qt::Key_T) << ctrl << "" << 4 << -1 << 1.5 << 1.5;
    // At 1.5 s the playhead is inside the first clip (0–2 s) and the second (1–3 s) but before the
    // third, which starts at 2 s: 3 + 2 = 5.
    QTest::newRow("Split All at Playhead")
        << int(Qt::Key_T) << ctrl_shift << "" << 5 << -1 << 1.5 << 1.5;
    QTest::newRow("Seek to Start")
        << int(Qt::Key_BracketLeft) << ctrl_shift << "" << 3 << 1 << 0.0 << 0.0;
    QTest::newRow("Seek to Start as a brace")
        << int(Qt::Key_BraceLeft) << ctrl_shift << "" << 3 << 1 << 0.0 << 0.0;
    QTest::newRow("Seek to Start from X11")
        << 0 << 0 << "ctrl+shift+bracketleft" << 3 << 1 << 0.0 << 0.0;
    // The end of the timeline's content, a pixel before the project's end or later.
    QTest::newRow("Seek to End") << int(Qt::Key_BracketRight) << ctrl_shift << "" << 3 << 1 << 3.9
                                 << 1e9;
    // The last clip ends at 2 + 2 = 4 s; 3.9 allows for the pixel, and 1e9 leaves the upper end
    // open.
    QTest::newRow("Seek to End as a brace")
        << int(Qt::Key_BraceRight) << ctrl_shift << "" << 3 << 1 << 3.9 << 1e9;
    QTest::newRow("Seek to End from X11")
        << 0 << 0 << "ctrl+shift+bracketright" << 3 << 1 << 3.9 << 1e9;
  }
  void shortcutsChangeTheProject() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, x11_keys);
    QFETCH(int, clips);
    QFETCH(int, selected);
    QFETCH(double, playhead_from);
    QFETCH(double, playhead_to);
    const TemporaryFolder folder("menu-bar");
    Window main;
    QVERIFY(main.AddThreeTracksOfAudio(folder));
    KeltoController& model = main.shell.model();
    const auto second =
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, 1));
    // Split Selected needs a selected clip under the playhead, and the seek rows check that this
    // selection survives.
    kelto_controller_select_clip(
        &model,
        static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&model, second, 0)));
    main.shell.project().SetPlayheadPositionInSeconds(1.5);
    QVERIFY(main.activate());

    // Qt Test hands the event straight to the window, while the other way passes through the
    // server's keyboard layout, which decides what Shift+[ becomes.
    if (x11_keys.isEmpty()) {
      QTest::keyClick(main.window, static_cast<Qt::Key>(key),
                      static_cast<Qt::KeyboardModifiers>(modifiers));
    } else {
      QVERIFY(press_on_the_display(x11_keys));
    }

    // Rows that keep 3 clips pass here at once; for them the checks below do the waiting.
    QTRY_COMPARE(clip_count(model), static_cast<std::uint64_t>(clips));
    if (selected >= 0) {
      QTRY_COMPARE(selected_clips(model).size(), static_cast<std::size_t>(selected));
    }
    const auto playhead = [&] { return main.shell.project().GetPlayheadPositionInSeconds(); };
    // The playhead starts at 1.5 s, outside the range of every seek row, so a key that did nothing
    // fails here.
    QTRY_VERIFY2(playhead() >= playhead_from && playhead() <= playhead_to,
                 qPrintable(QString::number(playhead())));
  }

  void shortcutsOpenTheirWindowsAndDialogs_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("opened");
    const int ctrl = Qt::ControlModifier;
    const int ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Export…") << int(Qt::Key_E) << ctrl_shift << "exportWindow";
    QTest::newRow("Preferences") << int(Qt::Key_Comma) << ctrl << "preferencesWindow";
    QTest::newRow("Open…") << int(Qt::Key_O) << ctrl << "openDialog";
    QTest::newRow("Import…") << int(Qt::Key_I) << ctrl << "importDialog";
    // A new project has no file yet, so Save has to ask for one and opens the same dialog as Save
    // As.
    QTest::newRow("Save, untitled") << int(Qt::Key_S) << ctrl << "saveDialog";
    QTest::newRow("Save As…") << int(Qt::Key_S) << ctrl_shift << "saveDialog";
  }
  void shortcutsOpenTheirWindowsAndDialogs() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, opened);
    Window main;
    QVERIFY(main.activate());
    QObject* target = main.find(opened.toUtf8().constData());
    QVERIFY(target != nullptr);
    // Hidden beforehand, so that showing up later can only come from the key.
    QVERIFY(!target->property("visible").toBool());

    QTest::keyClick(main.window, static_cast<Qt::Key>(key),
                    static_cast<Qt::KeyboardModifiers>(modifiers));

    QTRY_VERIFY(target->property("visible").toBool());
  }

  // The clip of the first track selected; each edit by its key, then undone and redone.
  void editShortcutsActOnTheSelectedClips_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("clips_after");
    QTest::addColumn<bool>("can_paste");
    // Copy keeps the 3 clips and the others remove the selected one. Only Copy and Cut leave
    // something to paste.
    QTest::newRow("Copy") << int(Qt::Key_C) << int(Qt::ControlModifier) << 3 << true;
    QTest::newRow("Cut") << int(Qt::Key_X) << int(Qt::ControlModifier) << 2 << true;
    QTest::newRow("Delete with Backspace") << int(Qt::Key_Backspace) << 0 << 2 << false;
    QTest::newRow("Delete with Delete") << int(Qt::Key_Delete) << 0 << 2 << false;
  }
  void editShortcutsActOnTheSelectedClips() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, clips_after);
    QFETCH(bool, can_paste);
    const TemporaryFolder folder("menu-edit");
    Window main;
    QVERIFY(main.AddThreeTracksOfAudio(folder));
    QVERIFY(main.activate());
    // This second view model works on the window's own project, so a selection made through it
    // reaches the window's menu.
    TrackListViewModel tracks;
    tracks.SetProject(&main.shell.project());
    tracks.selectClips(0, 0, 0, -1, SelectionStyleClass::Mono);
    // The key of a disabled action does nothing, so the test waits until the selection has reached
    // the menu.
    QTRY_VERIFY(enabled(main, "copyAction"));
    QVERIFY(!main.shell.project().GetCanPaste());

    QTest::keyClick(main.window, static_cast<Qt::Key>(key),
                    static_cast<Qt::KeyboardModifiers>(modifiers));

    QTRY_COMPARE(clip_count(main.shell.model()), std::uint64_t(clips_after));
    QCOMPARE(main.shell.project().GetCanPaste(), can_paste);
    QCOMPARE(enabled(main, "pasteAction"), can_paste);
    if (can_paste) {
      // A paste while stopped moves the playhead to the end of what it pasted.
      QTest::keyClick(main.window, Qt::Key_V, Qt::ControlModifier);
      // The playhead is at 0 and the pasted clip is 2 s long, so it ends at 2.0.
      QTRY_COMPARE(main.shell.project().GetPlayheadPositionInSeconds(), 2.0);
      // Redo becomes available only after an undo, which the next key performs.
      QVERIFY(!enabled(main, "redoAction"));
      QTest::keyClick(main.window, Qt::Key_Z, Qt::ControlModifier);
      QTRY_VERIFY(enabled(main, "redoAction"));
    } else {
      QTest::keyClick(main.window, Qt::Key_Z, Qt::ControlModifier);
      // Undo brings the removed clip back, from 2 to 3, and redo removes it again.
      QTRY_COMPARE(clip_count(main.shell.model()), std::uint64_t(3));
      QTest::keyClick(main.window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
      QTRY_COMPARE(clip_count(main.shell.model()), std::uint64_t(2));
    }
  }

  // Selecting a chapter deselects the clips; Delete stays available for the chapter.
  void deleteIsEnabledForASelectedChapter() {
    // Goes through the ways a chapter stops being selected: deleting it, deselecting it and
    // undoing its creation. Delete has to be disabled after each.
    Window main;
    QVERIFY(main.activate());
    ChapterListViewModel chapters;
    chapters.SetProject(&main.shell.project());
    chapters.addChapterAt(1.0);
    const auto id =
        static_cast<int>(kelto_controller_get_chapter_id_at_index(&main.shell.model(), 0));
    // Adding a chapter does not select it, so there is nothing to delete yet.
    QVERIFY(!enabled(main, "deleteAction"));
    chapters.selectChapter(id);
    QTRY_VERIFY(enabled(main, "deleteAction"));
    QVERIFY(!enabled(main, "copyAction"));
    QTest::keyClick(main.window, Qt::Key_Delete);
    QTRY_COMPARE(kelto_controller_get_number_of_chapters(&main.shell.model()), 0u);
    // Nothing is left to delete.
    QTRY_VERIFY(!enabled(main, "deleteAction"));
    main.shell.project().undo();
    QTRY_COMPARE(kelto_controller_get_number_of_chapters(&main.shell.model()), 1u);

    // The id read at the start is used again, which relies on undo restoring the chapter under the
    // same id.
    chapters.selectChapter(id);
    QTRY_VERIFY(enabled(main, "deleteAction"));
    chapters.deselectChapter();
    QTRY_VERIFY(!enabled(main, "deleteAction"));
    // A chapter reload (here undoing the new chapter) also tells the menu.
    chapters.selectChapter(id);
    QTRY_VERIFY(enabled(main, "deleteAction"));
    // The first undo took back the deletion; this one takes back the adding, so the selected
    // chapter disappears.
    main.shell.project().undo();
    QTRY_VERIFY(!enabled(main, "deleteAction"));
  }

  void zoomShortcutsChangeTheZoomLevel_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("pixels_per_second");
    // One step is a factor of √2, so two steps double the zoom: from 48, one step in gives about
    // 67.9 pixels per second and one step out about 33.9.
    QTest::newRow("Zoom In") << int(Qt::Key_Equal) << 48 * std::sqrt(2.0);
    QTest::newRow("Zoom Out") << int(Qt::Key_Minus) << 48 / std::sqrt(2.0);
    QTest::newRow("Default Zoom Level") << int(Qt::Key_0) << 24.0;
  }
  void zoomShortcutsChangeTheZoomLevel() {
    QFETCH(int, key);
    QFETCH(double, pixels_per_second);
    Window main;
    QVERIFY(main.activate());
    TimelineViewport& viewport = *main.shell.project().GetViewport();
    // Starts away from the default of 24, so that Ctrl+0 has a change to show.
    viewport.SetPixelsPerSecond(48);

    QTest::keyClick(main.window, static_cast<Qt::Key>(key), Qt::ControlModifier);

    QTRY_VERIFY2(std::abs(viewport.GetPixelsPerSecond() - pixels_per_second) < 1e-3,
                 qPrintable(QString::number(viewport.GetPixelsPerSecond())));
  }

  void spaceAndCtrlRDriveTheTransport() {
    Window main;
    QVERIFY(main.activate());
    ProjectViewModel& project = main.shell.project();
    // The transport is used only once the engine reports a sample rate, which can take a while
    // after start-up.
    QTRY_VERIFY_WITH_TIMEOUT(orvo_audio_engine_get_sample_rate(&main.shell.engine()) != 0, 10000);
    TrackListViewModel tracks;
    tracks.SetProject(&project);
    // Recording gets a track to record to before Ctrl+R is pressed.
    tracks.armTrackForRecording(
        static_cast<int>(kelto_controller_get_track_id_at_index(&main.shell.model(), 0)));
    QObject* play = main.find("playAction");
    QObject* record = main.find("recordAction");
    QCOMPARE(play->property("text").toString(), QString("Play"));
    QCOMPARE(record->property("text").toString(), QString("Start Recording"));

    QTest::keyClick(main.window, Qt::Key_Space);
    QTRY_VERIFY(project.GetIsPlaying());
    QTRY_COMPARE(play->property("text").toString(), QString("Stop"));
    QTest::keyClick(main.window, Qt::Key_Space);
    QTRY_VERIFY(!project.GetIsPlaying());

    QTest::keyClick(main.window, Qt::Key_R, Qt::ControlModifier);
    QTRY_VERIFY(project.GetIsRecording());
    // Recording from a standstill starts playback as well.
    QVERIFY(project.GetIsPlaying());
    QTRY_COMPARE(record->property("text").toString(), QString("Stop Recording"));
    QTest::keyClick(main.window, Qt::Key_R, Qt::ControlModifier);
    QTRY_VERIFY(!project.GetIsRecording());
    // The second Ctrl+R ends the recording only; playback runs on until Space stops it.
    QVERIFY(project.GetIsPlaying());
    QTest::keyClick(main.window, Qt::Key_Space);
    QTRY_VERIFY(!project.GetIsPlaying());
  }

  // Brings every editing action into its enabled state first, then records and checks that the
  // actions, their keys and the device menus are blocked, and that undo and the output device menu
  // come back afterwards.
  void whileRecordingTheEditingItemsAreDisabled() {
    const TemporaryFolder folder("menu-recording");
    Window main;
    QVERIFY(main.AddThreeTracksOfAudio(folder));
    QVERIFY(main.activate());
    ProjectViewModel& project = main.shell.project();
    TrackListViewModel tracks;
    tracks.SetProject(&project);
    tracks.armTrackForRecording(
        static_cast<int>(kelto_controller_get_track_id_at_index(&main.shell.model(), 0)));
    // Every item enabled but for the recording: something to undo, redo, copy and paste.
    project.undo();
    // The copy takes what is selected, so the selection comes first; it also stays in place and
    // keeps Copy, Cut and Delete enabled.
    tracks.selectClips(0, 1, 0, -1, SelectionStyleClass::Mono);
    project.copySelectedClips();
    const char* disabled_while_recording[] = {"importAction",        "exportAction",
                                              "undoAction",          "redoAction",
                                              "copyAction",          "cutAction",
                                              "pasteAction",         "deleteAction",
                                              "selectAllAction",     "selectFromPlayheadAction",
                                              "splitSelectedAction", "splitAllAction",
                                              "seekToStartAction",   "seekToEndAction"};
    // Without this pass an action that was disabled all along would satisfy the check made during
    // recording.
    for (const char* action : disabled_while_recording) {
      QVERIFY2(enabled(main, action), action);
    }
    // Opened before the recording starts, so that its device menus can be seen to change state.
    QTest::keyClick(main.window, Qt::Key_Comma, Qt::ControlModifier);
    QQuickWindow* preferences = secondary_window(main, "preferencesWindow");
    QTRY_VERIFY(preferences->isVisible());
    QVERIFY(item_in(preferences, "outputDeviceMenu")->isEnabled());
    // The preferences window took the focus, and the keys sent later are meant for the main
    // window.
    QVERIFY(main.activate());

    // With the mouse: the keys of the two windows are another test's matter.
    QVERIFY(main.chooseFromMenuBar("Control", "Start Recording"));
    QTRY_VERIFY_WITH_TIMEOUT(project.GetIsRecording(), 10000);

    for (const char* action : disabled_while_recording) {
      QTRY_VERIFY2(!enabled(main, action), action);
    }
    // These two stay enabled because they are how a recording is stopped.
    QVERIFY(enabled(main, "playAction"));
    QVERIFY(enabled(main, "recordAction"));
    QVERIFY(!item_in(preferences, "outputDeviceMenu")->isEnabled());
    QVERIFY(!item_in(preferences, "inputDeviceMenu")->isEnabled());
    // Their keys do nothing either.
    const std::uint64_t clips = clip_count(main.shell.model());
    // The playhead moves on while recording, so it can only be smaller later if the seek to the
    // start went through.
    const double playhead = project.GetPlayheadPositionInSeconds();
    QTest::keyClick(main.window, Qt::Key_Backspace);
    QTest::keyClick(main.window, Qt::Key_BracketLeft, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(clip_count(main.shell.model()), clips);
    QVERIFY(project.GetPlayheadPositionInSeconds() >= playhead);

    // Stopping playback stops the recording with it.
    QVERIFY(main.chooseFromMenuBar("Control", "Stop"));
    QTRY_VERIFY(!project.GetIsRecording());
    // Waits for the menu to follow the end of the recording.
    QTRY_VERIFY(enabled(main, "undoAction"));
    QVERIFY(item_in(preferences, "outputDeviceMenu")->isEnabled());
  }

  // "#", "?" and "%" are part of the file's name, not of a URL.
  void recentProjectsAreListedAndReopened() {
    const TemporaryFolder folder("menu-recent");
    Window main;
    QVERIFY(main.activate());
    QVERIFY(!enabled(main, "reopenLastProjectAction"));
    QVERIFY(!enabled(main, "clearRecentAction"));
    QObject* recent = main.find("openRecentMenu");
    // Without recent projects the menu has 4 entries, and each saved project adds one: 4 + 2 = 6.
    QCOMPARE(recent->property("count").toInt(), 4);
    ProjectViewModel& project = main.shell.project();
    const auto first = folder / "First Show.halvory";
    const auto odd = folder / "Show #2 ?50%.halvory";
    QVERIFY(project.saveProjectTo(url_of(first), true));
    // The extra track tells the two files apart after loading: the first has 1 track, the second
    // 2.
    main.shell.AddTrack();
    QVERIFY(project.saveProjectTo(url_of(odd), true));
    QTRY_VERIFY(enabled(main, "reopenLastProjectAction"));
    QVERIFY(enabled(main, "clearRecentAction"));
    QCOMPARE(recent->property("count").toInt(), 6);
    // Clears the path, so that the one seen after the key must come from reopening.
    project.resetProject();
    QCOMPARE(project.GetProjectLoadPath(), QUrl());

    QTest::keyClick(main.window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    // The project saved last is the one reopened, and its path must come back unchanged, special
    // characters included.
    QTRY_COMPARE(project.GetProjectLoadPath().toLocalFile(), QString::fromStdString(odd.string()));
    QCOMPARE(main.window->title(), QString("Show #2 ?50%"));
    QCOMPARE(kelto_controller_get_number_of_tracks(&main.shell.model()), 2u);

    // The older entry, chosen from the menu with the mouse.
    QVERIFY(main.chooseFromMenuBar("File", "Open Recent"));
    QQuickItem* entry = nullptr;
    // Entries show the full path of their file, and the submenu needs time to open, so the lookup
    // repeats.
    QTRY_VERIFY((entry = visible_item(main.window, "QQuickMenuItem",
                                      QString::fromStdString(first.string()))) != nullptr);
    click_centre(entry);
    QTRY_COMPARE(project.GetProjectLoadPath().toLocalFile(),
                 QString::fromStdString(first.string()));
    QCOMPARE(kelto_controller_get_number_of_tracks(&main.shell.model()), 1u);

    // Triggers the action directly, since only its effect on the list matters here.
    QVERIFY(QMetaObject::invokeMethod(main.find("clearRecentAction"), "trigger"));
    QTRY_COMPARE(recent->property("count").toInt(), 4);
    QVERIFY(!enabled(main, "reopenLastProjectAction"));
    QVERIFY(!enabled(main, "clearRecentAction"));
  }

  void quitGoesThroughTheUnsavedChangesGuard_data() {
    QTest::addColumn<bool>("unsaved");
    // The object name of the button to press; empty when no dialog is expected.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("nothing unsaved") << false << "" << true;
    // Going by the results, `cancelButton` closes the window without saving and `abortButton`
    // keeps it open.
    QTest::newRow("continue without saving") << true << "cancelButton" << true;
    QTest::newRow("cancel") << true << "abortButton" << false;
  }
  void quitGoesThroughTheUnsavedChangesGuard() {
    QFETCH(bool, unsaved);
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    Window main;
    QVERIFY(main.activate());
    if (unsaved) {
      // An added track is enough to count as an unsaved change.
      main.shell.AddTrack();
    }

    QTest::keyClick(main.window, Qt::Key_Q, Qt::ControlModifier);
    if (unsaved) {
      QTRY_VERIFY(main.dialogOpen("unsavedChangesDialog"));
      // The window must stay while the question is open.
      QVERIFY(main.window->isVisible());
      // The dialog is the scope, so a button of the same name elsewhere in the window is not
      // taken.
      main.click(answer.toUtf8().constData(), main.find("unsavedChangesDialog"));
    }

    // `closed` is the expected outcome: true for a window that has gone, false for one still
    // showing.
    QTRY_COMPARE(!main.window->isVisible(), closed);
    QVERIFY(!main.dialogOpen("unsavedChangesDialog"));
  }

  void theHelpItemsOpenTheCommunityPages_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QUrl>("page");
    QTest::newRow("forum") << "Community Forum" << QUrl("https://halvory.org/forum");
    QTest::newRow("issues") << "Report an Issue" << QUrl("https://halvory.org/issues");
  }
  void theHelpItemsOpenTheCommunityPages() {
    QFETCH(QString, entry);
    QFETCH(QUrl, page);
    Window main;
    QVERIFY(main.activate());
    LinkCatcher browser;
    // Links with this scheme now go to `browser` instead of the desktop, so the test opens no real
    // page.
    QDesktopServices::setUrlHandler("https", &browser, "open");

    QVERIFY(main.chooseFromMenuBar("Help", entry));

    // Comparing the whole list also shows that the page was opened just once.
    QTRY_COMPARE(browser.opened, QList<QUrl>{page});
    // The handler is registered for the whole process while `browser` is local, so it is removed
    // before `browser` goes out of scope.
    QDesktopServices::unsetUrlHandler("https");
  }
};

}  // namespace vorrand::vexal::testing

// Both LinkCatcher and MenuBarTest declare Q_OBJECT in this .cpp, so the .moc include below has to
// follow them.
HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::MenuBarTest,
                        vorrand::vexal::testing::Display::Xvfb)
#include "MenuBarTest.moc"
