// Work left by a run that ended without saving, offered when its project opens in the real
// window: recovered, or kept aside for the saved version; an unreadable autosave kept and named.

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QtTest>

#include <chrono>
#include <fstream>

#include "MainWindowHarness.h"
#include "RecoveryFixture.h"
#include "TestMain.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

namespace {

using Window = MainWindowHarness;

// The autosave's copies kept under a dated name beside it.
QStringList kept_copies(const std::filesystem::path& project) {
  const QDir folder(QString::fromStdString(project.parent_path().string()));
  const QString stem = QString::fromStdString(project.stem().string());
  // The space after the stem tells the copies from the live autosave: ".Show 2026-10-01
  // 10-00-00.halvory.autosave" matches, ".Show.halvory.autosave" does not. QDir::Hidden is needed
  // because the names start with a dot.
  return folder.entryList({"." + stem + " *.halvory.autosave"}, QDir::Files | QDir::Hidden);
}

// An untitled project has no folder of its own, so its autosave lies in the application's data
// folder, under a name without a leading dot.
QString untitled_autosave() {
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
         "/Auto Saves/Untitled Project.halvory.autosave";
}

// Opens `project` the way `how` names: from the command line, or File → Open….
void open_by(Window& main, const QString& how, const std::filesystem::path& project) {
  // Emits the start-up signal directly, so no second process is needed to stand for a command
  // line.
  if (how == "command line") {
    emit main.shell.project().startedWith(url_of(project));
    return;
  }
  main.chooseInFileDialog("openDialog", url_of(project));
  QTest::keyClick(main.window, Qt::Key_O, Qt::ControlModifier);
  QVERIFY(main.acceptFileDialog("openDialog"));
}

// Waits for the question, presses the button and waits until the dialog has closed, so callers can
// check the result straight away. A failed check returns from this helper only, not from the test
// that called it.
void answer(Window& main, const char* button) {
  QTRY_VERIFY(main.dialogOpen("recoverDialog"));
  QCOMPARE(main.find("recoverDialog")->property("title").toString(),
           QString("Recover Unsaved Changes?"));
  // The button is searched for inside this dialog, so one of the same name elsewhere is not
  // pressed.
  main.click(button, main.find("recoverDialog"));
  QTRY_VERIFY(!main.dialogOpen("recoverDialog"));
}

QString alert_message(Window& main) {
  return main.find("alertDialog")->property("message").toString();
}

}  // namespace

// Most tests first leave files as an earlier run would, then open a fresh window on them. What the
// model holds is compared with states taken before that window existed.
class RecoveryTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs the test below once for each way of opening, so both must lead to the same question and
  // the same result.
  void recoverOpensTheAutosavedWorkUnsaved_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("command line") << "command line";
    QTest::newRow("open dialog") << "open dialog";
  }
  void recoverOpensTheAutosavedWorkUnsaved() {
    QFETCH(QString, how);
    const TemporaryFolder folder("recovery");
    const auto project = folder / "Show.halvory";
    // The shell that wrote these files is gone when this returns, so the window below acts as the
    // next run.
    const ProjectState autosaved = leave_autosave(folder, project);
    Window main;
    QVERIFY(main.activate());

    open_by(main, how, project);
    answer(main, "confirmButton");

    // The load path is the project's and not the autosave's, so the Ctrl+S below writes to
    // Show.halvory itself.
    QCOMPARE(main.shell.project().GetProjectLoadPath(), url_of(project));
    QCOMPARE(project_state(main.shell.model()), autosaved);
    QVERIFY(main.shell.project().hasUnsavedChanges());
    // Recovered work is now in the window, so no dated copy is set aside.
    QVERIFY(kept_copies(project).isEmpty());
    // The file dialog's window took the keyboard focus; without a window manager it stays away.
    QVERIFY(main.activate());
    QTest::keyClick(main.window, Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY(!main.shell.project().hasUnsavedChanges());
    // Read back from disk by a separate model: the file that held the older version now holds the
    // recovered one.
    QCOMPARE(state_of_file(project), autosaved);
  }

  void openSavedVersionKeepsTheAutosaveAndSaysWhere() {
    const TemporaryFolder folder("recovery");
    const auto project = folder / "Show.halvory";
    const ProjectState autosaved = leave_autosave(folder, project);
    // Taken before the window opens. It has one track and no chapter, while the autosaved state
    // has a second track and a chapter.
    const ProjectState saved = state_of_file(project);
    Window main;
    QVERIFY(main.activate());

    open_by(main, "command line", project);
    answer(main, "cancelButton");

    QCOMPARE(project_state(main.shell.model()), saved);
    QVERIFY(!main.shell.project().hasUnsavedChanges());
    // The autosave is moved, not duplicated: its old name is free and exactly one dated copy
    // exists.
    QVERIFY(!std::filesystem::exists(autosave_of(project)));
    const QStringList kept = kept_copies(project);
    QCOMPARE(kept.size(), 1);
    const auto copy = project.parent_path() / kept.front().toStdString();
    // The copy is still a complete project file that opens to the autosaved state.
    QCOMPARE(state_of_file(copy), autosaved);
    QTRY_VERIFY(main.dialogOpen("alertDialog"));
    QVERIFY2(alert_message(main).contains(QString::fromStdString(copy.string())),
             qPrintable(alert_message(main)));
    // The autosave of this session no longer meets the kept copy.
    main.shell.AddTrack();
    main.shell.project().PerformAutoSave();
    // The new autosave goes under the live name, so the list of dated copies stays as it was.
    QCOMPARE(kept_copies(project), kept);
  }

  void anUnreadableAutosaveIsKeptAndReported() {
    const TemporaryFolder folder("recovery");
    const auto project = folder / "Show.halvory";
    // Only the saved file's state matters here, since the autosave is overwritten next.
    const ProjectState saved = [&] {
      leave_autosave(folder, project);
      return state_of_file(project);
    }();
    // Replaces the autosave with JSON cut off inside a string, which cannot be parsed.
    std::ofstream(autosave_of(project), std::ios::trunc) << "{\"tracks\": [damaged";
    Window main;
    QVERIFY(main.activate());

    open_by(main, "command line", project);

    QTRY_VERIFY(main.dialogOpen("alertDialog"));
    // Checked after the alert is up; any earlier, the question might merely not have opened yet.
    QVERIFY(!main.dialogOpen("recoverDialog"));
    QCOMPARE(main.find("alertDialog")->property("title").toString(),
             QString("Autosave Unreadable"));
    QCOMPARE(project_state(main.shell.model()), saved);
    const QStringList kept = kept_copies(project);
    QCOMPARE(kept.size(), 1);
    QVERIFY2(alert_message(main).contains(kept.front()), qPrintable(alert_message(main)));
    std::ifstream copy(project.parent_path() / kept.front().toStdString());
    // The damaged content must survive byte for byte, since the copy is all that remains of that
    // work.
    QCOMPARE(std::string(std::istreambuf_iterator<char>(copy), {}),
             std::string("{\"tracks\": [damaged"));
  }

  // Kept copies stay until the user deletes them; Preferences names the old ones with their size.
  void crashCopiesOlderThanThirtyDaysAreListedInPreferences() {
    const TemporaryFolder folder("recovery");
    Window main;
    QVERIFY(main.activate());
    QVERIFY(main.shell.project().saveProjectTo(url_of(folder / "Show.halvory"), true));
    // Writes a file of the given size and sets its modification time back from now, so its age
    // does not depend on the day the test runs.
    const auto write = [&](const char* name, int bytes, int days_old) {
      std::ofstream(folder / name) << std::string(static_cast<std::size_t>(bytes), 'x');
      std::filesystem::last_write_time(
          folder / name,
          std::filesystem::file_time_type::clock::now() - std::chrono::days(days_old));
      return folder / name;
    };
    // Of these three only this one is both a dated copy and older than 30 days: the next is 1 day
    // old, and the last is old but has the live name. Hence the count of 1 below.
    const auto old_copy = write(".Show 2026-10-01 10-00-00.halvory.autosave", 1500, 40);
    write(".Show 2026-12-14 10-00-00.halvory.autosave", 10, 1);
    write(".Show.halvory.autosave", 10, 40);  // the live autosave is no kept copy

    QTRY_COMPARE(main.shell.project().GetApplicationInfo()->oldCrashCopies().size(), 1);
    const QVariantMap copy =
        main.shell.project().GetApplicationInfo()->oldCrashCopies().front().toMap();
    QCOMPARE(copy["path"].toString(), QString::fromStdString(old_copy.string()));
    // Formatted with the same locale call as the expected text in the window, so the check holds
    // in any language.
    QCOMPARE(copy["size"].toString(), QLocale().formattedDataSize(1500));
    QVERIFY(QMetaObject::invokeMethod(main.find("preferencesWindow"), "show"));
    QTRY_VERIFY(visible_item(qobject_cast<QQuickWindow*>(main.find("preferencesWindow")),
                             "QQuickText",
                             copy["size"].toString() + "  " + copy["path"].toString()) != nullptr);
  }

  // Both files of a project moved: Locate… one in the Missing Audio Files window, the other
  // follows by name; one Undo brings both paths back.
  void locatingOneMovedFileRelinksTheOtherInOneUndoStep() {
    const TemporaryFolder folder("recovery");
    const auto moved = folder / "moved";
    Window main;
    QVERIFY(main.activate());
    // The second file is imported into track index 1, which has to exist first.
    main.shell.AddTrack();
    QVERIFY(main.shell.Import(make_tone(folder, "voice.wav", 3.0), 0, 0.0));
    QVERIFY(main.shell.Import(make_tone(folder, "bed.wav", 3.0), 1, 0.5));
    const QUrl project = url_of(folder / "Show.halvory");
    QVERIFY(main.shell.project().saveProjectTo(project, true));
    std::filesystem::create_directory(moved);
    // Moved after saving, so the project file still names the old places.
    for (const char* name : {"voice.wav", "bed.wav"}) {
      std::filesystem::rename(folder / name, moved / name);
    }
    auto* window = qobject_cast<QQuickWindow*>(main.find("missingAudioWindow"));
    QVERIFY(window != nullptr);

    QCOMPARE(main.shell.project().loadProjectFrom(project), ProjectFileIOStateClass::Success);
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 10000);
    // A click before the window is on screen goes nowhere.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(main.shell.project().GetMissingAudio()->GetFiles().size(), 2);
    const ProjectState before = project_state(main.shell.model());
    QQuickItem* locate = nullptr;
    QTRY_VERIFY((locate = main.item("locateButton", window)) != nullptr);
    // The order of the rows is not fixed, so the test reads which file the first row stands for
    // and then picks the moved file of that name.
    const QString name = locate->parentItem()->property("modelData").toMap()["name"].toString();
    main.chooseInFileDialog("locateDialog", url_of(moved / name.toStdString()));
    click_centre(locate);
    QVERIFY(main.acceptFileDialog("locateDialog"));

    // The window closes by itself once no file is missing, though only one was located by hand.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
    QVERIFY(main.shell.session().MissingAudio().empty());
    // The moved folder appears once for each clip's path, so 2 means that both clips were
    // relinked.
    QCOMPARE(project_state(main.shell.model()).text.count(QString::fromStdString(moved.string())),
             2);
    QVERIFY(main.activate());
    QTest::keyClick(main.window, Qt::Key_Z, Qt::ControlModifier);
    // One Ctrl+Z restores the state from before the relink, and both files count as missing again.
    QTRY_COMPARE(project_state(main.shell.model()), before);
    QCOMPARE(main.shell.session().MissingAudio().size(), 2u);
  }

  // At start-up without a project: the untitled project's autosave, each way.
  void theUntitledAutosaveIsOfferedAtStartUp_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("recovered");
    QTest::newRow("recover") << "confirmButton" << true;
    QTest::newRow("open saved version") << "cancelButton" << false;
  }
  void theUntitledAutosaveIsOfferedAtStartUp() {
    QFETCH(QString, button);
    QFETCH(bool, recovered);
    const TemporaryFolder folder("recovery");
    ProjectState autosaved;
    {
      // The inner scope ends this shell before the window opens; its state is taken while the
      // model still exists.
      ShellHarness shell(false);
      shell.AddTrack();
      shell.project().PerformAutoSave();
      autosaved = project_state(shell.model());
    }
    QVERIFY(QFileInfo::exists(untitled_autosave()));
    Window main;
    QVERIFY(main.activate());

    // An empty URL stands for a start without a project.
    emit main.shell.project().startedWith(QUrl());
    // The temporary byte array lives until the end of this statement, so the pointer stays valid
    // throughout the call.
    answer(main, button.toUtf8().constData());

    QCOMPARE(main.shell.project().GetProjectLoadPath(), QUrl());
    // Compares the equality with the flag, so the declined row also requires that the states
    // differ.
    QCOMPARE(project_state(main.shell.model()) == autosaved, recovered);
    QCOMPARE(main.shell.project().hasUnsavedChanges(), recovered);
    // Recovering leaves the autosave in place while the work is unsaved. Declining moves it to a
    // dated copy, so 0 or 1 copies are expected below.
    QCOMPARE(QFileInfo::exists(untitled_autosave()), recovered);
    const QDir autosaves = QFileInfo(untitled_autosave()).absoluteDir();
    const QStringList kept =
        autosaves.entryList({"Untitled Project *.halvory.autosave"}, QDir::Files);
    QCOMPARE(kept.size(), recovered ? 0 : 1);
    for (const QString& name : kept) {
      QVERIFY(alert_message(main).contains(name));
      QFile::remove(autosaves.filePath(name));
    }
    // These files lie outside the temporary folder, so they are removed by hand; left behind, they
    // would be offered in the next row.
    QFile::remove(untitled_autosave());
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::RecoveryTest,
                        vorrand::vexal::testing::Display::Xvfb)
#include "RecoveryTest.moc"
