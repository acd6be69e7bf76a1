// Exports a project of one clip per given WAV file (one track each) and prints
// "seconds: N" on standard error: the time from starting the export to its finished record.
// Used by bench/export_comparison.
// Usage: export_bench mp3|wav OUTPUT FILE...

#include <chrono>
#include <cstdio>
#include <cstring>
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
  if (argc < 4) {
    std::fprintf(stderr, "usage: export_bench mp3|wav OUTPUT FILE...\n");
    return 2;
  }
  // The comparison is exact, so any other word, not just "wav", gives false here.
  const bool mp3 = std::strcmp(argv[1], "mp3") == 0;
  const std::size_t tracks = static_cast<std::size_t>(argc - 3);
  AudioEngine engine;
  ProjectSequence project(tracks);
  for (std::size_t i = 0; i < tracks; ++i) {
    engine.create_buffer_from_file(argv[3 + i]);
    // A failed import must end the wait too; the lookup below then tells the two outcomes apart.
    update_until(engine, [](const AudioEngineUpdate& u) {
      return std::holds_alternative<engine_update::BufferCompleted>(u) ||
             std::holds_alternative<engine_update::ImportFailed>(u);
    });
    // The buffer's id is the same path text that was given to create_buffer_from_file.
    const auto buffer = engine.get_lpcm_data(AudioBufferId(argv[3 + i]));
    if (!buffer) {
      std::fprintf(stderr, "cannot import %s\n", argv[3 + i]);
      return 1;
    }
    // Each clip plays its whole file from time 0 with 10 ms fades, so all tracks sound together.
    project.track(i).add_clip(
        PlaybackClip{buffer, 0.0, 0.0, buffer->duration_in_seconds(), 0.01, 0.01});
  }
  const std::uint32_t rate = 44100;
  auto context = engine.create_audio_io_context(rate, 256, 2, 2, nullptr);
  engine.reset_playback_sequence(PlaybackSequence::from(std::move(project)));
  std::vector<AudioFrame> input(256), output(256);
  // One silent block runs before the clock starts, which keeps the cost of the first process call
  // out of the result.
  context->process(input, output);

  const auto started = std::chrono::steady_clock::now();
  engine.export_to_file(argv[2], mp3, 2, rate, 256, std::nullopt, {});
  update_until(engine, [](const AudioEngineUpdate& u) {
    return std::holds_alternative<engine_update::ExportFinished>(u);
  });
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "seconds: %.4f\n", seconds);
  return 0;
}
