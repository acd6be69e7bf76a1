// The episode's and the chapters' details in the real main window on a virtual X display: typed
// into their windows, kept as one undo step each, and written into an MP3 that independent
// readers (mutagen, ffprobe) read back, with the chosen bit rate and the JSON chapters beside it.

#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <fstream>

#include "MenuBarFixture.h"
#include "PublishedTags.h"
#include "TestMain.h"
#include "TracksAreaFixture.h"

namespace vorrand::vexal::testing {

using halvory::testing::TemporaryFolder;

namespace {

// Copies the text into a QString before releasing the C string, so the returned value does not
// point into freed memory. An empty field compares equal to QString(), which is how the tests
// check for an unset one.
QString episode_field(KeltoController& model, KeltoEpisodeField field) {
  char* text = kelto_project_copy_episode_field(&model, field);
  const QString value = QString::fromUtf8(text);
  kelto_c_string_release(text);
  return value;
}

QString chapter_url(KeltoController& model, std::uint64_t chapter) {
  char* text = kelto_chapter_copy_url(&model, chapter);
  const QString value = QString::fromUtf8(text);
  kelto_c_string_release(text);
  return value;
}

// The top-level window titled `title`; null when none is shown.
QQuickWindow* shown_window(const QString& title) {
  // Hidden windows are skipped, because a closed window can stay in this list and would otherwise
  // count as shown. A window that has the title but is no QQuickWindow gives null through the
  // cast.
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && window->title() == title) {
      return qobject_cast<QQuickWindow*>(window);
    }
  }
  return nullptr;
}

}  // namespace

// Each slot builds its own folder and Area, so no project state passes from one test to the next.
// The first two go through the detail windows; the third sets the details by edits and follows
// them through the export window into the files on disk.
class PublishDetailsTest : public QObject {
  Q_OBJECT

 private slots:
  // The tests close and reopen windows; without this, Qt could quit the application when the last
  // visible one closes.
  void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

  // Fills three fields and applies them with one button, then undoes, redoes, reopens and cancels,
  // comparing the model and the window's own text field along the way.
  void theEpisodeDetailsWindowKeepsWhatIsTypedAsOneUndoStep() {
    const TemporaryFolder folder("episode-window");
    Area area(folder);
    KeltoController& model = area.main.shell.model();
    QVERIFY(area.main.activate());
    QVERIFY(area.main.chooseFromMenuBar("File", "Episode Details…"));
    QQuickWindow* window = secondary_window(area.main, "episodeDetailsWindow");
    QTRY_VERIFY(QTest::qWaitForWindowExposed(window));
    type_into(window, "episodeTitle", "Pilot");
    type_into(window, "episodeShow", "Halvory Talks");
    type_into(window, "episodeNumber", "1");
    click_centre(item_in(window, "applyEpisodeButton"));
    // The window is hidden, not destroyed: the same pointer is used again below when the menu
    // opens it a second time.
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(episode_field(model, KELTO_EPISODE_TITLE), QString("Pilot"));
    QCOMPARE(episode_field(model, KELTO_EPISODE_SHOW), QString("Halvory Talks"));
    QCOMPARE(episode_field(model, KELTO_EPISODE_NUMBER), QString("1"));

    // The details window had the keyboard, so the main window must be active again before it can
    // receive Ctrl+Z.
    QVERIFY(area.main.activate());
    QTest::keyClick(area.main.window, Qt::Key_Z, Qt::ControlModifier);
    // A single Ctrl+Z has to empty both title and show. If every field were its own undo step, one
    // of them would still hold its text here.
    QCOMPARE(episode_field(model, KELTO_EPISODE_TITLE), QString());
    QCOMPARE(episode_field(model, KELTO_EPISODE_SHOW), QString());
    area.main.shell.project().redo();
    QCOMPARE(episode_field(model, KELTO_EPISODE_SHOW), QString("Halvory Talks"));

    // Opened again, it shows what the project holds.
    QVERIFY(area.main.chooseFromMenuBar("File", "Episode Details…"));
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(item_in(window, "episodeTitleField")->property("text").toString(), QString("Pilot"));
    // What a cancelled visit typed is gone the next time.
    type_into(window, "episodeTitle", "Draft");
    // "Draft" is in the text field but not applied. The next opening has to put "Pilot" back in
    // the field, and the model must not have changed either.
    click_centre(item_in(window, "cancelEpisodeButton"));
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(area.main.chooseFromMenuBar("File", "Episode Details…"));
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(item_in(window, "episodeTitleField")->property("text").toString(), QString("Pilot"));
    QCOMPARE(episode_field(model, KELTO_EPISODE_TITLE), QString("Pilot"));
    window->close();
  }

  // Reaches the window through the marker's context menu, sets title and link together, and
  // expects one undo to take both back.
  void theChapterDetailsWindowSetsTheLinkAsOneUndoStep() {
    const TemporaryFolder folder("chapter-window");
    Area area(folder);
    KeltoController& model = area.main.shell.model();
    QVERIFY(area.main.activate());
    area.main.shell.project().Apply(edit::AddChapter{3.0});
    // The marker may appear only after the event loop has run, so the test polls for it before
    // clicking on it.
    QTRY_VERIFY(area.marker() != nullptr);
    QTest::mouseClick(area.main.window, Qt::RightButton, {}, area.chapterMarker());
    QTRY_VERIFY(area.main.item("chapterDetailsItem", area.marker()) != nullptr);
    area.main.click("chapterDetailsItem", area.marker());
    QQuickWindow* window = nullptr;
    // The assignment inside the condition is repeated at each poll, so `window` ends up holding
    // the window that finally appeared.
    QTRY_VERIFY((window = shown_window("Chapter Details")) != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    type_into(window, "chapterTitle", "Welcome");
    type_into(window, "chapterUrl", "https://example.org/welcome");
    click_centre(item_in(window, "applyChapterDetailsButton"));
    // Looked up by title again and not through `window`, so the check works whether applying hides
    // the window or destroys it.
    QTRY_VERIFY(shown_window("Chapter Details") == nullptr);
    QCOMPARE(area.chapterTitle(), QString("Welcome"));
    QCOMPARE(chapter_url(model, area.chapter()), QString("https://example.org/welcome"));

    // Adding the chapter was a separate edit, so this undo leaves the chapter in place with its
    // former title and an empty link.
    area.main.shell.project().undo();
    QCOMPARE(chapter_url(model, area.chapter()), QString());
    QCOMPARE(area.chapterTitle(), QString("Untitled Chapter"));
  }

  // Sets the project up by edits, chooses the options in the window, exports, and compares the MP3
  // and the JSON file with what was set.
  void anExportFromTheWindowCarriesTheDetailsTheBitRateAndJsonChapters() {
    const TemporaryFolder folder("publish-export");
    Area area(folder);
    ProjectViewModel& project = area.main.shell.project();
    const auto cover = folder / "cover.png";
    QImage picture(1400, 1400, QImage::Format_RGB32);
    picture.fill(QColor("#5063e7"));
    QVERIFY(picture.save(QString::fromStdString(cover.string())));
    // Indexed by the episode field constants; the fields not assigned here stay empty strings.
    std::array<std::string, KELTO_EPISODE_FIELD_COUNT> details{};
    details[KELTO_EPISODE_TITLE] = "Pilot";
    details[KELTO_EPISODE_SHOW] = "Halvory Talks";
    details[KELTO_EPISODE_COVER_IMAGE] = cover.string();
    project.Apply(edit::SetEpisodeDetails{details});
    // Index 1 is the chapter at 1.5 s. It ends where the next one starts, so it lasts 3.0 - 1.5 =
    // 1.5 s, the 0:01.500 that the warning below names.
    for (const double start : {0.0, 1.5, 3.0}) {
      project.Apply(edit::AddChapter{start});
    }
    project.Apply(edit::SetChapterDetails{area.chapter(1), "Middle", "https://example.org/m", ""});

    QVERIFY(area.main.activate());
    QQuickWindow* options = secondary_window(area.main, "exportWindow");
    QTest::keyClick(area.main.window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(QTest::qWaitForWindowExposed(options));
    // What a directory would object to shows before the export starts.
    const QString checks = item_in(options, "exportChecks")->property("text").toString();
    QVERIFY2(
        checks.contains("The chapter \"Middle\" at 0:01.500 lasts 0:01.500, less than 10 seconds."),
        qPrintable(checks));
    choose_in_drop_down(options, "channelsMenu", "Stereo");
    QCOMPARE(project.GetExportOptions()->BitRate(), 128);  // stereo's default
    // Picked after the default has been read, and different from it, so the rate measured in the
    // file shows that the choice reached the encoder.
    choose_in_drop_down(options, "bitRateMenu", "96 kbit/s");
    click_centre(item_in(options, "jsonChaptersBox"));
    QTRY_VERIFY(project.GetExportOptions()->property("jsonChapters").toBool());

    // Connected before the export starts, since a spy does not see signals emitted before it
    // exists.
    QSignalSpy finished(&project, &ProjectViewModel::exportFinished);
    const auto output = folder / "Pilot.mp3";
    area.main.chooseInFileDialog("exportDialog", url_of(output));
    click_centre(item_in(options, "startExportButton"));
    QVERIFY(area.main.acceptFileDialog("exportDialog"));
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 60000);
    // The signal's second argument carries text; a successful export leaves it empty.
    QCOMPARE(finished.at(0).at(1).toString(), QString());

    const QString frames = mutagen_frames(output);
    // The show's name is expected twice, as artist (TPE1) and as album (TALB). The last two
    // entries are frames embedded in the chapter's own CHAP frame.
    for (const char* expected :
         {"TIT2=Pilot", "TPE1=Halvory Talks", "TALB=Halvory Talks", "TCON=Podcast",
          "CHAP/TIT2=Middle", "CHAP/WXXX=https://example.org/m"}) {
      QVERIFY2(frames.contains(expected), qPrintable(expected + QString(" in\n") + frames));
    }
    // Picture type 3 is the front cover. The embedded picture must have as many bytes as the PNG
    // on disk.
    QVERIFY2(frames.contains(QString("APIC=3 image/png %1").arg(std::filesystem::file_size(cover))),
             qPrintable(frames));
    // Allows less than 2000 bit/s either way: 97,999 passes and 98,000 does not. A failed probe
    // reads as 0 and so fails too.
    QVERIFY2(std::abs(ffprobe_bit_rate(output) - 96000) < 2000,
             qPrintable(QString::number(ffprobe_bit_rate(output))));
    // Named after the MP3's stem: Pilot.mp3 gives Pilot.chapters.json. If the file is absent,
    // parsing the unopened stream throws and the test fails.
    std::ifstream json_file(folder / "Pilot.chapters.json");
    const auto json = nlohmann::json::parse(json_file);
    QCOMPARE(QString::fromStdString(json["version"].get<std::string>()), QString("1.2.0"));
    QCOMPARE(json["chapters"].size(), std::size_t(3));
    QCOMPARE(json["chapters"][1]["startTime"].get<double>(), 1.5);
    QCOMPARE(QString::fromStdString(json["chapters"][1]["url"].get<std::string>()),
             QString("https://example.org/m"));
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::PublishDetailsTest,
                        vorrand::vexal::testing::Display::Xvfb)
#include "PublishDetailsTest.moc"
