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

#include "HalvoryCliFixture.h"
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

constexpr int rate = 48000;
constexpr double keep = 0.5;

// The notices of pause searches.
struct Listener : SessionObserver {
  std::vector<std::string> ends;  // PausesFound's detail, one per search
  std::vector<double> progress;
  void WillChange(const ProjectChange&) override {}
  void DidChange(const ProjectChange&) override {}
  void Notice(const SessionNotice& notice) override {
    if (notice.kind == SessionNotice::Kind::PausesFound) {
      ends.push_back(notice.detail);
    } else if (notice.kind == SessionNotice::Kind::PauseSearchProgress) {
      progress.push_back(notice.progress);
    }
  }
};

// A span of the timeline in frames.
struct Span {
  long from, to;
  double start() const { return static_cast<double>(from) / rate; }
  double end() const { return static_cast<double>(to) / rate; }
};

bool on_a_frame(double seconds) {
  const double frames = seconds * rate;
  return std::abs(frames - std::round(frames)) < 1e-6;
}

}  // namespace

class TighteningTest : public QObject {
  Q_OBJECT

  std::optional<TemporaryFolder> folder_;
  fs::path voice_a_, voice_b_, project_;
  long length_ = 0;  // frames of each voice's file
  // Where the voices are both silent for a known time, and where only the first pauses while
  // the second speaks.
  Span shared_[2]{};
  Span answer_{};
  double second_chapter_ = 0, third_chapter_ = 0;

  // The utterance's frames at 48 kHz, mono, 16 bits.
  long say(const std::string& text, const fs::path& file) {
    const std::string spoken = file.string() + ".espeak.wav";
    if (!run_command("espeak-ng -w '" + spoken + "' '" + text + "'") ||
        !run_command("sox '" + spoken + "' -r 48000 -c 1 -b 16 '" + file.string() + "'")) {
      return 0;
    }
    return static_cast<long>(pcm16_of(file).size());
  }

  // A voice: each utterance placed at its frame, silence elsewhere, `length_` frames in all.
  bool place(const fs::path& voice, const std::vector<std::pair<fs::path, long>>& parts,
             const std::vector<long>& lengths) {
    std::string mix = "sox -D -m";
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const fs::path padded = voice.string() + "." + std::to_string(i) + ".wav";
      if (!run_command("sox '" + parts[i].first.string() + "' '" + padded.string() + "' pad " +
                       std::to_string(parts[i].second) + "s " +
                       std::to_string(length_ - parts[i].second - lengths[i]) + "s")) {
        return false;
      }
      mix += " -v 1 '" + padded.string() + "'";
    }
    if (parts.size() == 1) {
      mix = "sox '" + voice.string() + ".0.wav'";
    }
    return run_command(mix + " '" + voice.string() + "'");
  }

  // A session of its own, the project open and its audio read.
  struct Opened {
    Listener listener;
    ProjectSession session{plugin_list_persistence_file_url().toLocalFile().toStdString()};
  };
  std::unique_ptr<Opened> open(const fs::path& project = {}) {
    auto opened = std::make_unique<Opened>();
    opened->session.SetObserver(&opened->listener);
    if (opened->session.Open((project.empty() ? project_ : project).string()) !=
        open_result::success) {
      return nullptr;
    }
    ProjectSession& session = opened->session;
    bool read = false;
    [&] {
      QTRY_VERIFY_WITH_TIMEOUT((session.Tick(), !session.IsAudioPending()), 20000);
      read = true;
    }();
    return read ? std::move(opened) : nullptr;
  }
  // Searches and waits for the end; answers the end's detail.
  static std::string search(Opened& opened, const PauseSearch& what) {
    const std::size_t ends = opened.listener.ends.size();
    if (!opened.session.FindPauses(what)) {
      return "refused";
    }
    return search_end(opened, ends);
  }
  // Waits for the end of the search started when `ends` searches had ended; answers its detail.
  static std::string search_end(Opened& opened, std::size_t ends) {
    ProjectSession& session = opened.session;
    [&] { QTRY_VERIFY_WITH_TIMEOUT((session.Tick(), !session.IsFindingPauses()), 20000); }();
    return opened.listener.ends.size() == ends + 1 ? opened.listener.ends.back() : "no end";
  }

 private slots:
  void initTestCase() {
    folder_.emplace("tightening");
    const fs::path u1 = *folder_ / "u1.wav", u2 = *folder_ / "u2.wav", u3 = *folder_ / "u3.wav";
    const fs::path b1 = *folder_ / "b1.wav";
    const long l1 = say("Welcome to the show.", u1), l2 = say("Today we talk about bread.", u2);
    const long l3 = say("Yes, sourdough.", u3), lb = say("Really?", b1);
    QVERIFY(l1 > 0 && l2 > 0 && l3 > 0 && lb > 0);
    // The first voice: a pause of 2 s both share, one of 0.6 s + the answer + 0.6 s that only
    // it has, one of 1.6 s both share again; half a second of silence at either end.
    const long a1 = rate / 2, a2 = a1 + l1 + 2 * rate, answer = a2 + l2 + rate * 6 / 10;
    const long a3 = answer + lb + rate * 6 / 10, a4 = a3 + l3 + rate * 16 / 10;
    length_ = a4 + l1 + rate / 2;
    shared_[0] = {a1 + l1, a2};
    shared_[1] = {a3 + l3, a4};
    answer_ = {answer, answer + lb};
    voice_a_ = *folder_ / "first voice.wav";
    voice_b_ = *folder_ / "second voice.wav";
    QVERIFY(place(voice_a_, {{u1, a1}, {u2, a2}, {u3, a3}, {u1, a4}}, {l1, l2, l3, l1}));
    QVERIFY(place(voice_b_, {{b1, answer}}, {lb}));
    QCOMPARE(static_cast<long>(pcm16_of(voice_a_).size()), length_);

    // The project: a track per voice, chapters at 0 and where the second and the last
    // sentences start.
    ProjectSession maker(plugin_list_persistence_file_url().toLocalFile().toStdString());
    KeltoController& model = maker.model();
    const auto first =
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, 0));
    const std::uint64_t second = kelto_controller_add_track(&model, 1);
    const double seconds = static_cast<double>(length_) / rate;
    kelto_controller_add_clip(&model, first, voice_a_.c_str(), seconds, 0, seconds, 0, seconds);
    kelto_controller_add_clip(&model, second, voice_b_.c_str(), seconds, 0, seconds, 0, seconds);
    second_chapter_ = static_cast<double>(a2) / rate;
    third_chapter_ = static_cast<double>(a4) / rate;
    for (const double at : {0.0, second_chapter_, third_chapter_}) {
      kelto_controller_add_chapter(&model, at);
    }
    project_ = *folder_ / "Conversation.halvory";
    QVERIFY(maker.Save(project_.string()));
  }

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

  void commandLineTightensAndItsExportIsTheSameCutsMadeBySox() {
    const fs::path tight = *folder_ / "Tight.halvory";
    const QByteArray original = bytes_of(project_);
    const CliRun run = run_cli({"tighten", q(project_), q(tight)});
    QVERIFY2(run.exit_code == 0, qPrintable(run.err));
    QCOMPARE(bytes_of(project_), original);
    QVERIFY2(run.out.contains("Saved ") && run.out.count(" saved ") == 2, qPrintable(run.out));

    // The same search as the command line's, for the cuts' frames.
    const auto opened = open();
    QVERIFY(opened);
    QCOMPARE(search(*opened, {}), std::string());
    std::vector<Span> kept;
    long from = 0;
    for (const Pause& pause : opened->session.FoundPauses()) {
      const long cut_from = std::lround((pause.start + keep / 2) * rate);
      const long cut_to = std::lround((pause.start + pause.length - keep / 2) * rate);
      kept.push_back({from, cut_from});
      from = cut_to;
    }
    kept.push_back({from, length_});
    QCOMPARE(kept.size(), std::size_t{3});

    // Each voice's kept parts joined end to end, the two mixed at unit gain without dither.
    std::string mix = "sox -D -m";
    for (const fs::path& voice : {voice_a_, voice_b_}) {
      std::string join = "sox";
      for (std::size_t i = 0; i < kept.size(); ++i) {
        const fs::path part = voice.string() + ".kept" + std::to_string(i) + ".wav";
        QVERIFY(run_command("sox '" + voice.string() + "' '" + part.string() + "' trim " +
                            std::to_string(kept[i].from) + "s " +
                            std::to_string(kept[i].to - kept[i].from) + "s"));
        join += " '" + part.string() + "'";
      }
      const fs::path joined = voice.string() + ".joined.wav";
      QVERIFY(run_command(join + " '" + joined.string() + "'"));
      mix += " -v 1 '" + joined.string() + "'";
    }
    const fs::path expected_wav = *folder_ / "expected.wav";
    QVERIFY(run_command(mix + " '" + expected_wav.string() + "'"));

    const fs::path exported_wav = *folder_ / "tight.wav";
    const CliRun exported = run_cli({"export", q(tight), q(exported_wav), "--format", "wav",
                                     "--rate", "48000", "--channels", "1"});
    QVERIFY2(exported.exit_code == 0, qPrintable(exported.err));
    const std::vector<std::int16_t> ours = wav_samples(exported_wav);
    const std::vector<std::int16_t> expected = pcm16_of(expected_wav);
    // The renderer finishes the step of 32 frames it is in.
    QVERIFY2(ours.size() >= expected.size() && ours.size() < expected.size() + 32,
             qPrintable(QString("%1 against %2").arg(ours.size()).arg(expected.size())));

    // Equal, but for rounding, except within the fades at each cut, where ours is the same
    // sample faded; there no step is larger than sox's plus what a 10 ms fade adds to a sample
    // under the threshold (about 180 steps of 16 bits, over 480 frames).
    std::vector<long> cuts_out;
    long at = 0;
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
      at += kept[i].to - kept[i].from;
      cuts_out.push_back(at);
    }
    const long fade_reach = rate * 12 / 1000;  // 10 ms, and the 1 ms the clips are kept apart
    int largest_outside = 0;
    for (long i = 0; i < static_cast<long>(expected.size()); ++i) {
      const bool near_cut = std::any_of(cuts_out.begin(), cuts_out.end(),
                                        [&](long c) { return std::abs(i - c) <= fade_reach; });
      const int difference = std::abs(ours[i] - expected[i]);
      if (near_cut) {
        QVERIFY2(difference <= std::abs(expected[i]) + 1,
                 qPrintable(QString("frame %1: %2, sox %3").arg(i).arg(ours[i]).arg(expected[i])));
      } else {
        largest_outside = std::max(largest_outside, difference);
      }
    }
    QVERIFY2(largest_outside <= 1, qPrintable(QString::number(largest_outside)));
    for (const long c : cuts_out) {
      int ours_step = 0, sox_step = 0;
      for (long i = c - 2 * fade_reach; i < c + 2 * fade_reach; ++i) {
        ours_step = std::max(ours_step, std::abs(ours[i + 1] - ours[i]));
        sox_step = std::max(sox_step, std::abs(expected[i + 1] - expected[i]));
      }
      QVERIFY2(ours_step <= sox_step + 2,
               qPrintable(QString("at %1: step %2, sox %3").arg(c).arg(ours_step).arg(sox_step)));
    }
  }

  void commandLineRefusesBadValuesAndWritesNothing() {
    const fs::path output = *folder_ / "Refused.halvory";
    const fs::path existing = *folder_ / "Existing.halvory";
    QVERIFY(run_command("cp '" + project_.string() + "' '" + existing.string() + "'"));
    struct Case {
      QStringList arguments;
      int exit_code;
      const char* message;
    };
    const QString p = q(project_), o = q(output);
    const Case cases[] = {
        {{"tighten", p, o, "--threshold", "3"}, 2, "--threshold must be a level in dBFS below 0"},
        {{"tighten", p, o, "--threshold", "loud"}, 2, "--threshold must be"},
        {{"tighten", p, o, "--keep", "-0.1"}, 2, "--keep must be a length in seconds above 0"},
        {{"tighten", p, o, "--keep", "0"}, 2, "--keep must be a length in seconds above 0"},
        {{"tighten", p, o, "--keep", "1", "--min-pause", "0.8"}, 2, "must be shorter than"},
        {{"tighten", p, o, "--min-pause", "0"}, 2, "--min-pause must be"},
        {{"tighten", p, o, "--selected-track", "3"}, 2, "must be a track from 1 to 2, not 3"},
        {{"tighten", p, o, "--selected-track", "0"}, 2, "must be a track number from 1"},
        {{"tighten", p, p}, 8, "it is the project file"},
        {{"tighten", p, q(existing)}, 11, "exists; use --force"},
        {{"tighten", p}, 2, "tighten takes a PROJECT and an OUTPUT"},
        {{"info", p, "--keep", "0.2"}, 2, "are for tighten"},
    };
    for (const Case& c : cases) {
      const CliRun run = run_cli(c.arguments);
      QVERIFY2(run.exit_code == c.exit_code && run.err.contains(c.message),
               qPrintable(c.arguments.join(' ') + ": " + QString::number(run.exit_code) + " " +
                          run.err));
      QVERIFY(!fs::exists(output));
      QVERIFY(!has_partial_files(*folder_));
    }
    QCOMPARE(bytes_of(existing), bytes_of(project_));

    // Found on one track alone, its pauses (one around the other's answer) are cut from both.
    const CliRun alone =
        run_cli({"tighten", p, q(existing), "--selected-track", "1", "--force", "--keep", "0.4"});
    QVERIFY2(alone.exit_code == 0, qPrintable(alone.err));
    QVERIFY2(alone.out.count(" saved ") == 3 && alone.out.contains("track 1 alone"),
             qPrintable(alone.out));
    const CliRun info = run_cli({"info", q(existing)});
    QVERIFY2(info.out.contains("1. Untitled Track: 4 clip(s)") &&
                 info.out.contains("2. Untitled Track: 4 clip(s)"),
             qPrintable(info.out));
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::TighteningTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "TighteningTest.moc"
