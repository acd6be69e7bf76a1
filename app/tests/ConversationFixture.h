#pragma once

#include <QObject>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ShellHarness.h"
#include "session/ProjectSession.h"

namespace vorrand::vexal::testing {

inline constexpr int conversation_rate = 48000;
inline constexpr double conversation_keep = 0.5;

// The notices of pause searches.
struct PauseListener : SessionObserver {
  std::vector<std::string> ends;  // PausesFound's detail, one per search
  std::vector<double> progress;
  void WillChange(const ProjectChange&) override {}
  void DidChange(const ProjectChange&) override {}
  void Notice(const SessionNotice& notice) override;
};

// A span of the timeline in frames.
struct Span {
  long from, to;
  double start() const { return static_cast<double>(from) / conversation_rate; }
  double end() const { return static_cast<double>(to) / conversation_rate; }
};

// A two-voice conversation made with espeak-ng and sox, with pauses of known lengths: a test
// class's base, whose initTestCase makes it with MakeConversation().
class ConversationFixture : public QObject {
  Q_OBJECT

 protected:
  using Path = std::filesystem::path;

  void MakeConversation();

  std::optional<halvory::testing::TemporaryFolder> folder_;
  Path voice_a_, voice_b_, project_;
  long length_ = 0;  // frames of each voice's file
  // Where the voices are both silent for a known time, and where only the first pauses while
  // the second speaks.
  Span shared_[2]{};
  Span answer_{};
  double second_chapter_ = 0, third_chapter_ = 0;

  // The utterance's frames at 48 kHz, mono, 16 bits.
  long say(const std::string& text, const Path& file);
  // A voice: each utterance placed at its frame, silence elsewhere, `length_` frames in all.
  bool place(const Path& voice, const std::vector<std::pair<Path, long>>& parts,
             const std::vector<long>& lengths);

  // A session of its own, the project open and its audio read.
  struct Opened {
    PauseListener listener;
    ProjectSession session;
    Opened();
  };
  std::unique_ptr<Opened> open(const Path& project = {});
  // Searches and waits for the end; answers the end's detail.
  static std::string search(Opened& opened, const PauseSearch& what);
  // Waits for the end of the search started when `ends` searches had ended; answers its detail.
  static std::string search_end(Opened& opened, std::size_t ends);
};

}  // namespace vorrand::vexal::testing
