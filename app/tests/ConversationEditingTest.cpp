// Taking time out of a conversation and putting it in, in the real main window with real mouse
// and key events: Delete and Close Gap on a region, Insert Silence at the playhead, and the
// Shorten Silences window; each one undo step.

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "MenuBarFixture.h"
#include "TestMain.h"
#include "TracksAreaFixture.h"

namespace vorrand::vexal::testing {

using halvory::testing::run_command;
using halvory::testing::TemporaryFolder;

namespace {

// A voice of tone bursts: each part is a length in seconds, sounding when positive and silent
// when negative. Stereo, 44.1 kHz, 16-bit, made with sox.
std::filesystem::path make_voice(const TemporaryFolder& folder, const std::string& name,
                                 const std::vector<double>& parts) {
  std::string pieces;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto piece = folder / (name + "-" + std::to_string(i) + ".wav");
    const double seconds = parts[i] < 0 ? -parts[i] : parts[i];
    run_command("sox -n -r 44100 -c 2 -b 16 '" + piece.string() + "' synth " +
                std::to_string(seconds) + " sine 330 vol " + (parts[i] < 0 ? "0" : "0.5"));
    pieces += " '" + piece.string() + "'";
  }
  const auto voice = folder / (name + ".wav");
  run_command("sox" + pieces + " '" + voice.string() + "'");
  return voice;
}

void add_chapter(Area& area, double at) {
  area.main.shell.session().Apply(edit::AddChapter{at});
}

std::vector<double> chapter_starts(Area& area) {
  std::vector<double> starts;
  for (std::uint64_t i = 0; i < area.chapterCount(); ++i) {
    starts.push_back(kelto_chapter_from_sec(&area.main.shell.model(), area.chapter(i)));
  }
  return starts;
}

bool near(const std::vector<Region>& actual, const std::vector<Region>& expected,
          double tolerance) {
  if (actual.size() != expected.size()) {
    return false;
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (std::abs(actual[i].first - expected[i].first) > tolerance ||
        std::abs(actual[i].second - expected[i].second) > tolerance) {
      return false;
    }
  }
  return true;
}

QString regions_text(const std::vector<Region>& regions) {
  QString text;
  for (const auto& [from, to] : regions) {
    text += QString("[%1, %2] ").arg(from).arg(to);
  }
  return text;
}

// The pause list's tick boxes, top to bottom.
std::vector<QQuickItem*> ticks_in(QQuickItem* item) {
  std::vector<QQuickItem*> ticks;
  for (QQuickItem* child : item->childItems()) {
    if (child->objectName() == "pauseTick") {
      ticks.push_back(child);
    }
    const auto below = ticks_in(child);
    ticks.insert(ticks.end(), below.begin(), below.end());
  }
  std::sort(ticks.begin(), ticks.end(), [](QQuickItem* a, QQuickItem* b) {
    return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
  });
  return ticks;
}

}  // namespace

class ConversationEditingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

  // A region over the first two tracks only, from 0.5 s to 1.5 s; every track loses that second.
  void deleteAndCloseGapTakesTheRegionsTimeFromEveryTrack_data() {
    QTest::addColumn<QString>("how");
    for (const char* how : {"shortcut", "Edit menu", "region menu"}) {
      QTest::newRow(how) << how;
    }
  }
  void deleteAndCloseGapTakesTheRegionsTimeFromEveryTrack() {
    QFETCH(QString, how);
    const TemporaryFolder folder("close-gap");
    Area area(folder);
    add_chapter(area, 0.25);
    add_chapter(area, 3.0);
    const ProjectState before = project_state(area.main.shell.model());

    area.drag(area.atTime(0.5, 75), area.atTime(1.5, 225), Qt::AltModifier);
    QVERIFY(area.main.shell.project().GetSelection()->IsRegionShown());
    if (how == "shortcut") {
      QTest::keyClick(area.main.window, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (how == "Edit menu") {
      QVERIFY(area.main.chooseFromMenuBar("Edit", "Delete and Close Gap"));
    } else {
      QTest::mouseClick(area.main.window, Qt::RightButton, {}, area.atTime(1.0, 100));
      QTRY_VERIFY(area.main.item("deleteAndCloseGapItem") != nullptr);
      area.main.click("deleteAndCloseGapItem");
    }
    QTRY_COMPARE(area.clips(0), (std::vector<Region>{{0, 0.5}, {0.5, 1}}));
    QCOMPARE(area.clips(1), (std::vector<Region>{{0.5, 2}}));
    QCOMPARE(area.clips(2), (std::vector<Region>{{1, 3}}));  // not under the region
    QCOMPARE(chapter_starts(area), (std::vector<double>{0.25, 2.0}));
    QVERIFY(!area.main.shell.project().GetSelection()->IsRegionShown());

    QTest::keyClick(area.main.window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(project_state(area.main.shell.model()), before);
  }

  // The playhead inside the first track's clip: that clip splits, the later ones move right.
  void insertSilenceMakesRoomAtThePlayhead() {
    const TemporaryFolder folder("insert-silence");
    Area area(folder);
    add_chapter(area, 2.5);
    area.main.shell.project().SetPlayheadPositionInSeconds(1.5);
    const ProjectState before = project_state(area.main.shell.model());

    QVERIFY(area.main.chooseFromMenuBar("Edit", "Insert Silence…"));
    QQuickWindow* window = secondary_window(area.main, "insertSilenceWindow");
    QTRY_VERIFY(QTest::qWaitForWindowExposed(window));
    type_into(window, "silenceLength", "2");
    click_centre(item_in(window, "insertSilenceButton"));
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(area.clips(0), (std::vector<Region>{{0, 1.5}, {3.5, 4}}));
    QCOMPARE(area.clips(1), (std::vector<Region>{{1, 1.5}, {3.5, 5}}));
    QCOMPARE(area.clips(2), (std::vector<Region>{{4, 6}}));
    QCOMPARE(chapter_starts(area), (std::vector<double>{4.5}));

    QVERIFY(area.main.activate());
    QTest::keyClick(area.main.window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(project_state(area.main.shell.model()), before);
  }

  // Voice A speaks at 0–1, 3–4 and 8–9 s, voice B at 4.5–6 s: the pauses both share are 1–3 and
  // 6–8 s; A's pause from 4 to 8 s is B's answer and stays.
  void theShortenSilencesWindowShortensTheTickedSharedPauses() {
    const TemporaryFolder folder("shorten-silences");
    Area area(folder, false);
    ShellHarness& shell = area.main.shell;
    shell.AddTrack();
    shell.AddTrack();
    QVERIFY(shell.Import(make_voice(folder, "a", {1, -2, 1, -4, 1}), 0, 0.0));
    QVERIFY(shell.Import(make_voice(folder, "b", {-4.5, 1.5, -3}), 1, 0.0));
    add_chapter(area, 8.0);
    const ProjectState before = project_state(shell.model());

    QVERIFY(area.main.chooseFromMenuBar("Clips", "Shorten Silences…"));
    QQuickWindow* window = secondary_window(area.main, "shortenSilencesWindow");
    QTRY_VERIFY(QTest::qWaitForWindowExposed(window));
    click_centre(item_in(window, "findPausesButton"));
    PauseListModel& pauses = *shell.project().GetSilences()->GetPauses();
    QTRY_COMPARE_WITH_TIMEOUT(pauses.rowCount(), 2, 20000);
    QVERIFY(std::abs(pauses.At(0)->start - 1.0) < 0.02 &&
            std::abs(pauses.At(0)->length - 2) < 0.04);
    QVERIFY(std::abs(pauses.At(1)->start - 6.0) < 0.02 &&
            std::abs(pauses.At(1)->length - 2) < 0.04);

    // Muting a voice changes what is heard: the list goes until a search finds it again.
    const auto guest =
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&shell.model(), 1));
    shell.session().Apply(edit::ToggleMute{guest});
    QCOMPARE(pauses.rowCount(), 0);
    QVERIFY(item_in(window, "pauseSummary")->property("text").toString().contains("changed"));
    shell.session().Apply(edit::ToggleMute{guest});
    click_centre(item_in(window, "findPausesButton"));
    QTRY_COMPARE_WITH_TIMEOUT(pauses.rowCount(), 2, 20000);

    // Unticks the second pause in the list with the mouse, then shortens the first.
    QTRY_COMPARE(ticks_in(item_in(window, "pauseList")).size(), std::size_t(2));
    click_centre(ticks_in(item_in(window, "pauseList")).at(1));
    QTRY_COMPARE(pauses.TickedPauses().size(), std::size_t(1));
    QVERIFY(item_in(window, "pauseSummary")->property("text").toString().contains("1 ticked"));
    click_centre(item_in(window, "shortenPausesButton"));

    // 1.5 s went from the middle of the first pause, on both tracks, and from the chapter after.
    QTRY_COMPARE(pauses.rowCount(), 0);
    const auto a = area.clips(0);
    const auto b = area.clips(1);
    QVERIFY2(near(a, {{0, 1.25}, {1.25, 7.5}}, 0.03), qPrintable(regions_text(a)));
    QVERIFY2(near(b, {{0, 1.25}, {1.25, 7.5}}, 0.03), qPrintable(regions_text(b)));
    QVERIFY(std::abs(chapter_starts(area).at(0) - 6.5) < 0.03);
    QVERIFY(item_in(window, "pauseSummary")->property("text").toString().startsWith("Shortened 1"));

    // Closed, and back in the main window, one Ctrl+Z.
    window->close();
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(area.main.activate());
    QTRY_VERIFY(QGuiApplication::focusWindow() == area.main.window);
    QTest::keyClick(area.main.window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(project_state(shell.model()), before);
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::ConversationEditingTest,
                        vorrand::vexal::testing::Display::Xvfb)
#include "ConversationEditingTest.moc"
