#pragma once

// What the engine interface's opaque handles hold, and helpers the interface files share.

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "orvo.h"
#include "orvo/engine/audio_engine.h"
#include "orvo/export/chapter_sequence.h"
#include "orvo/export/episode_tag.h"
#include "orvo/loudness/loudness_meter.h"

// The interface's view of the device: the audio-thread context and the device's frames in the
// engine's layout, sized for the prepared buffer.
struct OrvoAudioIoSlot {
  std::unique_ptr<orvo::AudioThreadContext> context;
  std::vector<orvo::AudioFrame> input;
  std::vector<orvo::AudioFrame> output;
};

struct OrvoAudioEngine {
  orvo::AudioEngine engine;
  std::unique_ptr<OrvoAudioIoSlot> slot;  // declared last: goes before the engine
};

struct OrvoAudioEngineUpdates {
  std::vector<orvo::AudioEngineUpdate> updates;
};

struct OrvoPlaybackSequence {
  orvo::ProjectSequence sequence;
};

struct OrvoChapterSequence {
  orvo::ChapterSequence chapters;
};

struct OrvoEpisodeTag {
  orvo::EpisodeTag tag;
};

struct OrvoPluginSubstitutionMap {
  std::unordered_map<void*, void*> copies;  // live instance → its copy for an export
};

namespace orvo::ffi {

// The argument as text, or the empty text when it is null or not UTF-8.
std::string_view utf8_or_empty(const char* text);
// The argument as text, or none when it is null or not UTF-8.
std::optional<std::string_view> utf8_argument(const char* text);
// A new C string the caller frees with orvo_c_string_release.
char* copy_out(std::string_view text);
inline OrvoLoudness loudness_out(const LoudnessSummary& summary) {
  return {summary.integrated_lufs, summary.range_lu, summary.true_peak_dbtp,
          summary.sample_peak_dbfs};
}

}  // namespace orvo::ffi
