/*
 * Speaks a short conversation of two voices into WAV files with espeak-ng and sox, saves it as a
 * project, and runs pause searches on it. MakeConversation has to come first: it sets the project
 * path and records, in samples, where the shared pauses and the answer lie. After that open loads
 * a session with its listener attached, and search ticks that session until the listener has heard
 * the end.
 */
#include "ConversationFixture.h"

#include <QtTest>

#include "hosting/plugin_catalogue_files.h"

namespace vorrand::vexal::testing {

namespace fs = std::filesystem;
using halvory::testing::pcm16_of;
using halvory::testing::run_command;

namespace {

constexpr int rate = conversation_rate;

}  // namespace

// Every finished search adds one entry to `ends`, which search_end counts on.
void PauseListener::Notice(const SessionNotice& notice) {
  if (notice.kind == SessionNotice::Kind::PausesFound) {
    ends.push_back(notice.detail);
  } else if (notice.kind == SessionNotice::Kind::PauseSearchProgress) {
    progress.push_back(notice.progress);
  }
}

ConversationFixture::Opened::Opened()
    : session(plugin_list_persistence_file_url().toLocalFile().toStdString()) {}

// Returns the length in samples, or 0 when either tool fails.
long ConversationFixture::say(const std::string& text, const Path& file) {
  const std::string spoken = file.string() + ".espeak.wav";
  if (!run_command("espeak-ng -w '" + spoken + "' '" + text + "'") ||
      !run_command("sox '" + spoken + "' -r 48000 -c 1 -b 16 '" + file.string() + "'")) {
    return 0;
  }
  return static_cast<long>(pcm16_of(file).size());
}

// Pads each part with silence to `length_` samples, then mixes them. `length_` must be set before,
// and lengths[i] belongs to parts[i].
bool ConversationFixture::place(const Path& voice, const std::vector<std::pair<Path, long>>& parts,
                                const std::vector<long>& lengths) {
  // -D turns dithering off, which would add noise to the silence.
  std::string mix = "sox -D -m";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const fs::path padded = voice.string() + "." + std::to_string(i) + ".wav";
    if (!run_command("sox '" + parts[i].first.string() + "' '" + padded.string() + "' pad " +
                     std::to_string(parts[i].second) + "s " +
                     std::to_string(length_ - parts[i].second - lengths[i]) + "s")) {
      return false;
    }
    // Without -v 1 sox would lower each input's volume when mixing.
    mix += " -v 1 '" + padded.string() + "'";
  }
  // Mixing needs at least two inputs, so a lone part is just copied.
  if (parts.size() == 1) {
    mix = "sox '" + voice.string() + ".0.wav'";
  }
  return run_command(mix + " '" + voice.string() + "'");
}

std::unique_ptr<ConversationFixture::Opened> ConversationFixture::open(const Path& project) {
  auto opened = std::make_unique<Opened>();
  opened->session.SetObserver(&opened->listener);
  if (opened->session.Open((project.empty() ? project_ : project).string()) !=
      open_result::success) {
    return nullptr;
  }
  ProjectSession& session = opened->session;
  bool read = false;
  // On a timeout the QTRY macro does a bare return, which this function's return type forbids; the
  // lambda takes it and `read` stays false.
  [&] {
    QTRY_VERIFY_WITH_TIMEOUT((session.Tick(), !session.IsAudioPending()), 20000);
    read = true;
  }();
  return read ? std::move(opened) : nullptr;
}

std::string ConversationFixture::search(Opened& opened, const PauseSearch& what) {
  // Counted before the search starts, so an end reported during FindPauses itself is not missed.
  const std::size_t ends = opened.listener.ends.size();
  if (!opened.session.FindPauses(what)) {
    return "refused";
  }
  return search_end(opened, ends);
}

std::string ConversationFixture::search_end(Opened& opened, std::size_t ends) {
  ProjectSession& session = opened.session;
  [&] { QTRY_VERIFY_WITH_TIMEOUT((session.Tick(), !session.IsFindingPauses()), 20000); }();
  return opened.listener.ends.size() == ends + 1 ? opened.listener.ends.back() : "no end";
}

void ConversationFixture::MakeConversation() {
  folder_.emplace("tightening");
  const fs::path u1 = *folder_ / "u1.wav", u2 = *folder_ / "u2.wav", u3 = *folder_ / "u3.wav";
  const fs::path b1 = *folder_ / "b1.wav";
  const long l1 = say("Welcome to the show.", u1), l2 = say("Today we talk about bread.", u2);
  const long l3 = say("Yes, sourdough.", u3), lb = say("Really?", b1);
  QVERIFY(l1 > 0 && l2 > 0 && l3 > 0 && lb > 0);
  // The first voice: a pause of 2 s both share, one of 0.6 s + the answer + 0.6 s that only
  // it has, one of 1.6 s both share again; half a second of silence at either end.
  const long a1 = rate / 2, a2 = a1 + l1 + 2 * rate, answer = a2 + l2 + rate * 6 / 10;
  // Multiplying before dividing matters: 6 / 10 alone would be 0 in whole numbers.
  const long a3 = answer + lb + rate * 6 / 10, a4 = a3 + l3 + rate * 16 / 10;
  length_ = a4 + l1 + rate / 2;
  // Pairs hold the first silent sample and the one where speech resumes, so this pause is 2 * rate
  // long.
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
  // Relies on a new session already having a track at index 0.
  const auto first = static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, 0));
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

}  // namespace vorrand::vexal::testing
