// Exports a project of one clip per given WAV file (one track each) and prints
// "seconds: N" on standard error: the time from starting the export to its finished record.
// With --loudness LUFS the export is normalised (both renderings, the limiter where needed and
// the written file read back and measured); with --measure the mix is only measured, OUTPUT
// unused, and "realtime: N" (the mix's length over the time) follows. Used by bench/run.
// Usage: export_bench [--loudness LUFS | --measure] mp3|wav OUTPUT FILE...

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "orvo/engine/audio_engine.h"

namespace {

using namespace orvo;

// Polls engine.update() about once a millisecond and returns at the first record the predicate
// accepts. Records that don't match are dropped, and so is the rest of the batch after a match.
// There is no time limit, so the predicate has to accept each outcome that can end the wait.
template <typename Done>
void update_until(AudioEngine& engine, Done done) {
  while (true) {
    for (const auto& update : engine.update()) {
      if (done(update)) {
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<double> loudness;
  bool measure = false;
  if (argc > 2 && std::strcmp(argv[1], "--loudness") == 0) {
    loudness = std::atof(argv[2]);
    argc -= 2;
    argv += 2;
  } else if (argc > 1 && std::strcmp(argv[1], "--measure") == 0) {
    measure = true;
    --argc;
    ++argv;
  }
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: export_bench [--loudness LUFS | --measure] mp3|wav OUTPUT FILE...\n");
    return 2;
  }
  const bool mp3 = std::strcmp(argv[1], "mp3") == 0;
  const std::size_t tracks = static_cast<std::size_t>(argc - 3);
  AudioEngine engine;
  ProjectSequence project(tracks);
  for (std::size_t i = 0; i < tracks; ++i) {
    engine.create_buffer_from_file(argv[3 + i]);
    update_until(engine, [](const AudioEngineUpdate& u) {
      return std::holds_alternative<engine_update::BufferCompleted>(u) ||
             std::holds_alternative<engine_update::ImportFailed>(u);
    });
    const auto buffer = engine.get_lpcm_data(AudioBufferId(argv[3 + i]));
    if (!buffer) {
      std::fprintf(stderr, "cannot import %s\n", argv[3 + i]);
      return 1;
    }
    project.track(i).add_clip(
        PlaybackClip{buffer, 0.0, 0.0, buffer->duration_in_seconds(), 0.01, 0.01});
  }
  const std::uint32_t rate = 44100;
  auto context = engine.create_audio_io_context(rate, 256, 2, 2, nullptr);
  engine.reset_playback_sequence(PlaybackSequence::from(std::move(project)));
  std::vector<AudioFrame> input(256), output(256);
  context->process(input, output);

  const double length = engine.renderer()->playback_length();
  const auto started = std::chrono::steady_clock::now();
  if (measure) {
    engine.measure_loudness(2, rate, 256, {});
  } else if (loudness) {
    engine.export_to_file_at_loudness(argv[2], mp3, 2, rate, 256, std::nullopt,
                                      LoudnessTarget{*loudness, -1.0}, {}, {});
  } else {
    engine.export_to_file(argv[2], mp3, 2, rate, 256, std::nullopt, {});
  }
  update_until(engine, [](const AudioEngineUpdate& u) {
    return std::holds_alternative<engine_update::ExportFinished>(u) ||
           std::holds_alternative<engine_update::LoudnessMeasured>(u);
  });
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "seconds: %.4f\n", seconds);
  if (measure) {
    std::fprintf(stderr, "realtime: %.1f\n", length / seconds);
  }
  if (const auto& report = engine.last_loudness_report()) {
    std::fprintf(stderr, "integrated: %.2f\n",
                 report->written ? report->written->integrated_lufs : report->mix.integrated_lufs);
  }
  return 0;
}
