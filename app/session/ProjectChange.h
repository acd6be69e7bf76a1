#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorrand::vexal {

// What one edit of the project changed, for the views to follow. The first group is what the
// edit may touch, known before it runs; the second is found by comparing the project before and
// after it.
struct ProjectChange {
  bool tracks = false;                      // the track list: added, removed, moved
  bool track_states = false;                // names, selection, arming, mute or solo of tracks
  bool track_gains = false;                 // a track's input or output gain
  bool all_clips = false;                   // the clips of every track
  std::vector<std::int64_t> clip_tracks{};  // the clip lists of these tracks (by id)
  bool clip_states = false;                 // selection, regions or fades, with the same clips
  std::vector<std::int64_t> state_clips{};  // ... of these clips only; empty for every clip
  bool chapters = false;                    // the chapter list
  bool chapter_states = false;              // selection, start or title of chapters
  bool master_gain = false;
  bool episode = false;   // the episode details
  bool reloaded = false;  // another project was opened, or a new one

  bool undo = false;            // whether undo or redo is possible
  bool selection = false;       // whether any clip or any chapter is selected
  bool clipboard = false;       // whether a paste is possible
  bool end_of_project = false;  // where the last clip ends

  // What the edit answered: the id of a new track or clip (-1 for none), a paste's length.
  std::int64_t new_id = -1;
  double length = 0;

  bool TouchesClipsOf(std::int64_t track_id) const;
  bool IsEmpty() const;
  friend bool operator==(const ProjectChange&, const ProjectChange&) = default;
};

// Word from the session that is not an edit: the engine's events, results of long operations and
// messages for the user.
struct SessionNotice {
  enum class Kind {
    PlaybackChanged,
    RecordingChanged,
    BufferUpdated,  // text: the audio file whose reading progressed
    MasterCacheUpdated,
    ExportProgress,  // progress: 0..1, or -1 when no export runs
    ExportFinished,  // text: the file (empty when cancelled), detail: the error
    PluginsChanged,  // the loaded plugins or their slots
    PluginScanFinished,
    NewVersion,    // text: a newer release than detail, the running one
    Error,         // title and text for an alert
    AudioMissing,  // files of the project just opened could not be read; text: each with why
    Info,          // a status line; an empty text clears it
    TransientInfo,
    Warning,
    LoudnessMeasured,     // a measurement ended; detail: the error ("cancelled" when it was)
    PauseSearchProgress,  // progress: 0..1
    PausesFound,          // a pause search ended; detail: the error ("cancelled" when it was)
  };
  Kind kind;
  std::string title{};
  std::string text{};
  std::string detail{};
  double progress = 0;
};

// Who hears of every change and notice: the interface's adaptor, or nobody on the command line.
class SessionObserver {
 public:
  virtual ~SessionObserver() = default;
  // Before an edit runs, with what it may touch; after it, with what it did.
  virtual void WillChange(const ProjectChange& scope) = 0;
  virtual void DidChange(const ProjectChange& change) = 0;
  virtual void Notice(const SessionNotice& notice) = 0;
};

}  // namespace vorrand::vexal
