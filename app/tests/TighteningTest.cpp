// Tightening a two-voice conversation made with espeak-ng: the pause search through the session,
// shortening the pauses both voices share in one undo step, and halvory-cli tighten, whose
// project exports to what sox makes of the same cuts.

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ConversationFixture.h"
#include "ShellHarness.h"
#include "TestMain.h"
#include "hosting/plugin_catalogue_files.h"
#include "session/ProjectSession.h"

namespace vorrand::vexal::testing {

namespace {

namespace fs = std::filesystem;
using halvory::testing::pcm16_of;
using halvory::testing::run_command;
using halvory::testing::TemporaryFolder;

constexpr int rate = conversation_rate;
constexpr double keep = conversation_keep;

bool on_a_frame(double seconds) {
  const double frames = seconds * rate;
  return std::abs(frames - std::round(frames)) < 1e-6;
}

}  // namespace

class TighteningTest : public ConversationFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { MakeConversation(); }

  void findsTheSharedPausesAndLeavesThoseOfOneVoice() {
    const auto opened = open();
    QVERIFY(opened);
    ProjectSession& session = opened->session;
    QCOMPARE(search(*opened, {}), std::string());
    const std::vector<Pause> together = session.FoundPauses();
    QCOMPARE(together.size(), std::size_t{2});
    for (std::size_t i = 0; i < 2; ++i) {
      const Pause& pause = together[i];
      // It holds the silence made (but for the 10 ms window where the sound starts or ends),
      // and no more than what espeak-ng fades out at a sentence's end and in at the next one's.
      constexpr double window = 0.010;
      QVERIFY2(pause.start <= shared_[i].start() + window &&
                   shared_[i].end() <= pause.start + pause.length + window,
               qPrintable(QString("%1 + %2").arg(pause.start).arg(pause.length)));
      QVERIFY(shared_[i].start() - pause.start < 0.5);
      QVERIFY(pause.start + pause.length - shared_[i].end() < 0.1);
      QVERIFY(on_a_frame(pause.start) && on_a_frame(pause.length));
    }
    QVERIFY(!opened->listener.progress.empty());
    QCOMPARE(opened->listener.progress.back(), 1.0);

    // The first voice alone also pauses around the answer.
    const auto first = kelto_controller_get_track_id_at_index(&session.model(), 0);
    QCOMPARE(search(*opened, {.track_id = first}), std::string());
    const std::vector<Pause> alone = session.FoundPauses();
    QCOMPARE(alone.size(), std::size_t{3});
    QVERIFY(alone[1].start <= answer_.start() && answer_.end() <= alone[1].start + alone[1].length);

    // Refused: a track that is not there, or a search while one runs; a cancelled one ends.
    QVERIFY(!session.FindPauses({.track_id = 999}));
    QVERIFY(session.FindPauses({}));
    QVERIFY(!session.FindPauses({}));
    session.CancelPauseSearch();
    QVERIFY(!session.IsFindingPauses());
    QCOMPARE(opened->listener.ends.back(), std::string("cancelled"));
    QCOMPARE(session.FoundPauses(), alone);

    // A fader at a quarter plays the answer 45 dB down, under the threshold: heard that way,
    // the voices together pause around it too.
    const auto second = kelto_controller_get_track_id_at_index(&session.model(), 1);
    session.Apply(edit::SetOutputGain{static_cast<std::uint64_t>(second), 0.25});
    QCOMPARE(search(*opened, {}), std::string());
    QCOMPARE(session.FoundPauses().size(), std::size_t{3});
    QVERIFY(session.FoundPauses()[1].start <= answer_.start());
    QCOMPARE(session.FoundPausesRevision(), session.SoundRevision());

    // Selecting or naming changes no sound; an edit or an undo does, and a search it ran
    // during finds nothing.
    const std::uint64_t revision = session.SoundRevision();
    session.Apply(edit::SelectTrack{static_cast<std::uint64_t>(second)});
    session.Apply(edit::RenameTrack{static_cast<std::uint64_t>(second), "Guest"});
    QCOMPARE(session.SoundRevision(), revision);
    std::size_t ends = opened->listener.ends.size();
    QVERIFY(session.FindPauses({}));
    session.Apply(edit::InsertSilence{1, 1});
    QCOMPARE(session.SoundRevision(), revision + 1);
    QCOMPARE(search_end(*opened, ends),
             std::string("The project changed while searching: search again."));
    QVERIFY(session.FoundPauses().empty());
    QCOMPARE(session.FoundPausesRevision(), revision);
    ends = opened->listener.ends.size();
    QVERIFY(session.FindPauses({}));
    session.Apply(edit::Undo{});
    QCOMPARE(session.SoundRevision(), revision + 2);
    QCOMPARE(search_end(*opened, ends),
             std::string("The project changed while searching: search again."));
    QCOMPARE(search(*opened, {}), std::string());
    QCOMPARE(session.FoundPausesRevision(), revision + 2);
    QCOMPARE(session.FoundPauses().size(), std::size_t{3});
  }

  void refusesToSearchAudioThatCannotBeRead() {
    // The conversation with a third track whose file is gone.
    const fs::path broken = *folder_ / "Broken.halvory";
    {
      const auto opened = open();
      QVERIFY(opened);
      KeltoController& model = opened->session.model();
      const std::uint64_t third = kelto_controller_add_track(&model, 2);
      const fs::path gone = *folder_ / "gone.wav";
      kelto_controller_add_clip(&model, third, gone.c_str(), 5, 0, 5, 1, 6);
      QVERIFY(opened->session.Save(broken.string()));
    }
    const auto opened = open(broken);
    QVERIFY(opened);
    ProjectSession& session = opened->session;
    QCOMPARE(session.MissingAudio().size(), std::size_t{1});
    QCOMPARE(search(*opened, {}),
             std::string("Some audio files could not be read: relink them first."));
    QVERIFY(session.FoundPauses().empty());

    // Unheard, the track does not count.
    session.Apply(edit::ToggleMute{
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&session.model(), 2))});
    QCOMPARE(search(*opened, {}), std::string());
    QCOMPARE(session.FoundPauses().size(), std::size_t{2});
  }

  void shortensTheSharedPausesToTheFrameInOneUndoStep() {
    const auto opened = open();
    QVERIFY(opened);
    ProjectSession& session = opened->session;
    KeltoController& model = session.model();
    QCOMPARE(search(*opened, {}), std::string());
    const std::vector<Pause> pauses = session.FoundPauses();
    QCOMPARE(pauses.size(), std::size_t{2});
    const ProjectState before = project_state(model);

    const ProjectChange change = session.Apply(edit::ShortenPauses{pauses, keep});
    QVERIFY(change.all_clips && change.chapters && change.undo);

    // Each voice is three clips: up to the first cut, between the cuts, after the second.
    const double saved[2] = {time_saved(pauses[0], keep), time_saved(pauses[1], keep)};
    const double cut[2] = {pauses[0].start + keep / 2, pauses[1].start + keep / 2};
    for (std::uint64_t row = 0; row < 2; ++row) {
      const auto track =
          static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, row));
      QCOMPARE(kelto_controller_get_number_of_clips(&model, track), std::uint64_t{3});
      std::vector<KeltoAudioRegion> placed, source;
      for (std::uint64_t i = 0; i < 3; ++i) {
        const auto clip =
            static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&model, track, i));
        placed.push_back(kelto_clip_get_track_region(&model, clip));
        source.push_back(kelto_clip_get_source_region(&model, clip));
        QVERIFY(on_a_frame(placed.back().from_sec) && on_a_frame(source.back().from_sec));
      }
      std::sort(placed.begin(), placed.end(),
                [](auto a, auto b) { return a.from_sec < b.from_sec; });
      std::sort(source.begin(), source.end(),
                [](auto a, auto b) { return a.from_sec < b.from_sec; });
      QCOMPARE(placed[0].to_sec, cut[0]);
      QCOMPARE(placed[1].from_sec, cut[0]);
      QVERIFY(std::abs(source[1].from_sec - (cut[0] + saved[0])) < 1e-9);
      QCOMPARE(placed[1].to_sec, placed[2].from_sec);
      QVERIFY(std::abs(placed[2].from_sec - (cut[1] - saved[0])) < 1e-9);
      QVERIFY(std::abs(source[2].from_sec - (cut[1] + saved[1])) < 1e-9);
    }
    // The chapters after each cut moved up by what it saved.
    const auto chapter_at = [&](std::uint64_t index) {
      return kelto_chapter_from_sec(
          &model,
          static_cast<std::uint64_t>(kelto_controller_get_chapter_id_at_index(&model, index)));
    };
    QCOMPARE(chapter_at(0), 0.0);
    QVERIFY(std::abs(chapter_at(1) - (second_chapter_ - saved[0])) < 1e-9);
    QVERIFY(std::abs(chapter_at(2) - (third_chapter_ - saved[0] - saved[1])) < 1e-9);

    QVERIFY(session.Apply(edit::Undo{}).undo);
    QCOMPARE(project_state(model), before);
    QVERIFY(!kelto_controller_can_undo(&model));
  }

  void deletingAndInsertingTimeThroughTheSessionAreOneUndoStepEach() {
    const auto opened = open();
    QVERIFY(opened);
    ProjectSession& session = opened->session;
    KeltoController& model = session.model();
    const ProjectState before = project_state(model);
    const double seconds = static_cast<double>(length_) / rate;
    const auto ends = [&] {
      std::vector<double> found;
      for (std::uint64_t row = 0; row < 2; ++row) {
        const auto track =
            static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, row));
        double end = 0;
        for (std::uint64_t i = 0; i < kelto_controller_get_number_of_clips(&model, track); ++i) {
          const auto clip =
              static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&model, track, i));
          end = std::max(end, kelto_clip_get_track_region(&model, clip).to_sec);
        }
        found.push_back(end);
      }
      return found;
    };
    const auto second_chapter = [&] {
      return kelto_chapter_from_sec(
          &model, static_cast<std::uint64_t>(kelto_controller_get_chapter_id_at_index(&model, 1)));
    };

    // The second voice has nothing at 1-2 s, yet loses that second as well.
    const ProjectChange deleted = session.Apply(edit::DeleteAndCloseGap{1.0, 2.0});
    QVERIFY(deleted.all_clips && deleted.chapters && deleted.undo);
    QCOMPARE(ends(), (std::vector<double>{seconds - 1, seconds - 1}));
    QCOMPARE(second_chapter(), second_chapter_ - 1);
    session.Apply(edit::Undo{});
    QCOMPARE(project_state(model), before);

    // At a playhead inside both clips: each is split, the later part and chapters move.
    session.MovePlayheadTo(2.5);
    session.Apply(edit::InsertSilence{session.Playhead(), 1.5});
    QCOMPARE(ends(), (std::vector<double>{seconds + 1.5, seconds + 1.5}));
    QCOMPARE(clip_count(model), std::uint64_t{4});
    QCOMPARE(second_chapter(), second_chapter_ + 1.5);
    session.Apply(edit::Undo{});
    QCOMPARE(project_state(model), before);
    QVERIFY(!kelto_controller_can_undo(&model));
  }

  void whileRecordingTheTimeEditsAndTheSearchAreRefused() {
    ShellHarness shell;  // a JACK dummy device, whose inputs are recorded
    ProjectSession& session = shell.session();
    KeltoController& model = session.model();
    QCOMPARE(session.Open(project_.string()), open_result::success);
    QTRY_VERIFY_WITH_TIMEOUT(!session.IsAudioPending(), 20000);
    session.MovePlayheadTo(static_cast<double>(length_) / rate + 1);
    QVERIFY(session.StartRecording((*folder_ / "takes").string()));
    QTRY_VERIFY_WITH_TIMEOUT(session.IsRecording(), 10000);
    const std::uint64_t clips = clip_count(model);
    const auto chapter =
        static_cast<std::uint64_t>(kelto_controller_get_chapter_id_at_index(&model, 1));

    QVERIFY(session.Apply(edit::DeleteAndCloseGap{1, 2}).IsEmpty());
    QVERIFY(session.Apply(edit::InsertSilence{1, 2}).IsEmpty());
    QVERIFY(session.Apply(edit::ShortenPauses{{{1, 3}}, keep}).IsEmpty());
    QVERIFY(!session.FindPauses({}));
    QCOMPARE(clip_count(model), clips);
    QCOMPARE(kelto_chapter_from_sec(&model, chapter), second_chapter_);
    session.StopRecording();
    QTRY_VERIFY_WITH_TIMEOUT(!session.IsRecording(), 10000);
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::TighteningTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "TighteningTest.moc"
