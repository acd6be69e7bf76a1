/*
 * Measures a file's loudness with ffmpeg and makes speech-over-music WAV files to measure. Both
 * jobs are done by command-line tools, so the code here mostly builds commands and reads their
 * results. The measurement captures ffmpeg's log and picks three figures out of its closing
 * summary. The fixture goes through intermediate files beside the target, which are deleted before
 * returning.
 */
#include "loudness_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string>

#include "child_process.h"
#include "fixture_files.h"

namespace halvory::testing {

std::optional<FfmpegLoudness> ffmpeg_loudness(const std::filesystem::path& audio) {
  // The summary goes to standard error; only what follows "Summary:" holds the totals.
  const ChildOutput run = run_and_capture({"sh", "-c",
                                           "ffmpeg -hide_banner -nostats -i '" + audio.string() +
                                               "' -af ebur128=peak=true -f null - 2>&1"});
  // Searching from the end skips everything logged before the totals; 2>&1 above is what brings
  // the log into the captured output.
  const std::size_t summary = run.output.rfind("Summary:");
  if (run.exit_status != 0 || summary == std::string::npos) {
    return std::nullopt;
  }
  const std::string text = run.output.substr(summary);
  // The number after the labels, found in turn ("-inf" for silence). Parsed by hand: GCC 12's
  // <regex> trips -Wmaybe-uninitialized under the sanitizers, which -Werror makes fatal.
  const auto figure = [&text](std::initializer_list<const char*> labels) -> std::optional<double> {
    std::size_t at = 0;
    for (const char* label : labels) {
      // Each search starts where the previous label ended, so {"True peak:", "Peak:"} takes the
      // "Peak:" below that heading.
      at = text.find(label, at);
      if (at == std::string::npos) {
        return std::nullopt;
      }
      at += std::char_traits<char>::length(label);
    }
    at = text.find_first_not_of(" \t", at);
    if (at == std::string::npos) {
      return std::nullopt;
    }
    if (text.compare(at, 4, "-inf") == 0) {
      return -std::numeric_limits<double>::infinity();
    }
    const char* start = text.c_str() + at;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // strtod stops at the unit, so "-23.0 LUFS" gives -23.0; an unmoved end means no number stood
    // there.
    return end == start ? std::nullopt : std::optional<double>(value);
  };
  const auto integrated = figure({"I:"});
  const auto range = figure({"LRA:"});
  const auto peak = figure({"True peak:", "Peak:"});
  // Silence still passes, since minus infinity is a value; only a figure not found fails the whole
  // measurement.
  if (!integrated || !range || !peak) {
    return std::nullopt;
  }
  return FfmpegLoudness{*integrated, *range, *peak};
}

bool make_speech_over_music(const std::filesystem::path& wav, int rate, int channels,
                            double seconds, double speech_db, double bed_db) {
  const std::string speech = wav.string() + ".speech.wav";
  const std::string shaped = wav.string() + ".shaped.wav";
  const std::string bed = wav.string() + ".bed.wav";
  const std::string r = std::to_string(rate);
  const std::string c = std::to_string(channels);
  const std::string length = std::to_string(seconds);
  // Each step needs the files of those before it, so && stops at the first failure. "repeat 9"
  // plays the speech ten times in all before the trim: 12 seconds of speech can fill up to 120.
  // The "-v 1" on both inputs keeps sox from lowering them when it mixes, so the requested gains
  // hold.
  const bool made =
      run_command("espeak-ng -w '" + speech +
                  "' 'Welcome back to the show. Today we talk about loudness, about levels that "
                  "stay the same from one episode to the next, and about what a listener hears "
                  "when the music comes in under the voice. Stay with us.'") &&
      run_command("sox '" + speech + "' -r " + r + " -c " + c + " -b 16 '" + shaped + "' gain " +
                  std::to_string(speech_db) + " repeat 9 trim 0 " + length + " 2>/dev/null") &&
      run_command("sox -n -r " + r + " -c " + c + " -b 16 '" + bed + "' synth " + length +
                  " sine 196 sine 247 tremolo 0.7 50 gain " + std::to_string(bed_db) +
                  " 2>/dev/null") &&
      run_command("sox -m -v 1 '" + shaped + "' -v 1 '" + bed + "' -b 16 '" + wav.string() +
                  "' 2>/dev/null");
  // Runs after a failure too; removing a file that was never made does no harm.
  std::remove(speech.c_str());
  std::remove(shaped.c_str());
  std::remove(bed.c_str());
  return made;
}

}  // namespace halvory::testing
