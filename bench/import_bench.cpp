// Decodes one file the way an import does (the decoding worker: probe, then chunks of 16384
// frames with their waveform summaries) and prints on standard error how long it took, the
// process's peak resident memory and the size of the file's samples as floats. Used by bench/run
// to compare against the command-line decoders, with the page faults and system time of the
// import itself.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <variant>

#include "orvo/import/audio_importer.h"

namespace {

orvo::ImportResult next(orvo::AudioImporter& importer) {
  // Polled every millisecond, as the engine's updates take them, rather than spinning on a core
  // or being woken for every chunk.
  while (true) {
    if (auto result = importer.try_receive()) {
      return std::move(*result);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: import_bench FILE\n");
    return 2;
  }
  orvo::DeferredCollector collector;
  orvo::AudioImporter importer;
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const auto started = std::chrono::steady_clock::now();
  importer.send(orvo::import_command::Probe{argv[1]});
  auto info = next(importer);
  const auto* file = std::get_if<orvo::import_result::FileInformation>(&info);
  if (file == nullptr) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  auto buffer = orvo::DeferredShared<orvo::ChunkedLpcmBuffer>::make(
      collector, collector, file->id, file->channel_count, file->sample_rate, file->frame_count);
  importer.send(orvo::import_command::Decode{buffer, false});
  std::size_t chunks = 0;
  while (true) {
    auto result = next(importer);
    if (auto* chunk = std::get_if<orvo::import_result::Chunk>(&result)) {
      buffer->set(chunk->index, std::move(*chunk->chunk));
      ++chunks;
    } else if (!std::holds_alternative<orvo::import_result::Completed>(result)) {
      std::fprintf(stderr, "decoding failed\n");
      return 1;
    } else {
      break;
    }
    collector.collect_all();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "seconds: %.4f (%zu chunks)\n", seconds, chunks);
  std::fprintf(stderr, "peak_bytes: %lld\n", static_cast<long long>(usage.ru_maxrss) * 1024);
  // The import's own page faults and kernel time, without those of the program's start.
  std::fprintf(stderr, "faults: %ld\n",
               (usage.ru_minflt + usage.ru_majflt) - (before.ru_minflt + before.ru_majflt));
  const auto seconds_of = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  std::fprintf(stderr, "system_seconds: %.4f\n",
               seconds_of(usage.ru_stime) - seconds_of(before.ru_stime));
  std::fprintf(stderr, "float_bytes: %llu\n",
               static_cast<unsigned long long>(file->frame_count * file->channel_count * 4));
  return 0;
}
