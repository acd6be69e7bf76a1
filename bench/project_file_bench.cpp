// Saving, loading and the autosave change check on a large podcast project: 16 tracks of 500
// clips, 100 chapters and 20 plugin slots holding 4 KiB of state each.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "kelto/controllers/project_controller.h"
#include "kelto/models/project_file.h"

namespace {

using namespace kelto::models;
using kelto::controllers::ProjectController;

DataSource large_project() {
  DataSource data = DataSource::new_project();
  // The new project is counted as the first track, so 15 more make 16.
  for (int t = 1; t < 16; ++t) {
    data.add_track_at_index(Track{.id = data.next_id<TrackId>()}, data.track_order().size());
  }
  for (TrackId track : std::vector<TrackId>(data.track_order())) {
    for (int i = 0; i < 500; ++i) {
      // Clips start every 7.25 s and last 6.375 s, which leaves gaps of 0.875 s: clip 2 runs from
      // 14.5 to 20.875 s and reads its source from 14.625 to 21 s. The last one ends at 3,624.25 s
      // in the source, inside its 5,400 s.
      const double start = i * 7.25;
      data.add_clip(Clip{.id = data.next_id<ClipId>(),
                         .track_id = track,
                         .source_audio_id = "/home/host/Music/Halvory/Recordings/episode-042.wav",
                         .source_audio_duration = 5400.0,
                         .source_region = {start + 0.125, start + 6.5},
                         .track_region = {start, start + 6.375}});
    }
  }
  for (int i = 0; i < 100; ++i) {
    data.add_chapter(Chapter{.id = data.next_id<ChapterId>(),
                             .title = "Segment " + std::to_string(i),
                             .from_sec = i * 36.0});
  }
  std::vector<std::uint8_t> state(4096);
  for (std::size_t i = 0; i < state.size(); ++i) {
    // The cast keeps the low eight bits, so byte 9 is 279 - 256 = 23. As 31 is odd, every run of
    // 256 bytes holds each byte value once.
    state[i] = static_cast<std::uint8_t>(i * 31);
  }
  for (int i = 0; i < 20; ++i) {
    // The first 16 plugins fill slot 0 of each track, and the last four go into slot 1 of the
    // first four tracks; i = 17 gives track index 1, slot 1.
    const auto owner = PluginSlotOwner::of_track(data.track_order()[i % 16]);
    data.mount_plugin(owner, static_cast<std::size_t>(i / 16), "HalvoryFX:Compressor", "Compressor",
                      state);
  }
  return data;
}

// The process id keeps simultaneous runs apart. Within one run the benchmarks share this path, so
// each writes the file before using it and removes it at the end.
std::filesystem::path bench_file() {
  return std::filesystem::temp_directory_path() /
         ("halvory-bench-" + std::to_string(::getpid()) + ".halvory");
}

void BM_SaveProject(benchmark::State& state) {
  const DataSource data = large_project();
  const auto path = bench_file();
  for (auto _ : state) {
    write_project_file(data, path);
  }
  // The size must be read before the file is removed. One size serves for all iterations because
  // each wrote the same data.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state) {
  const auto path = bench_file();
  write_project_file(large_project(), path);
  // One controller serves all iterations, so from the second on, a load replaces a project that is
  // already loaded.
  ProjectController controller;
  for (auto _ : state) {
    benchmark::DoNotOptimize(controller.load_project_from(path));
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

// What autosave runs every five seconds: the file on disk is unchanged between checks.
void BM_HasProjectChangedAgainstSavedFile(benchmark::State& state) {
  const auto path = bench_file();
  ProjectController controller;
  controller.reset_project(large_project());
  controller.save_project_to(path);
  // Comes after the save, so the checks run on a controller that has been touched since its file
  // was written.
  controller.move_playhead_position_to(1.0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(controller.has_project_changed(path));
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_HasProjectChangedAgainstSavedFile)->Unit(benchmark::kMillisecond);

// The first check after the file changed on disk, which has to read it.
void BM_HasProjectChangedFirstCheck(benchmark::State& state) {
  const auto path = bench_file();
  const DataSource data = large_project();
  write_project_file(data, path);
  for (auto _ : state) {
    // A new controller per iteration carries nothing over from an earlier check, which keeps each
    // one a first check. Its construction, the handover of the project and its destruction are
    // therefore part of the measured time.
    ProjectController controller;
    controller.reset_project(data);
    benchmark::DoNotOptimize(controller.has_project_changed(path));
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_HasProjectChangedFirstCheck)->Unit(benchmark::kMillisecond);

void BM_HasProjectChangedAgainstNewProject(benchmark::State& state) {
  ProjectController controller;
  controller.reset_project(large_project());
  for (auto _ : state) {
    // With std::nullopt there is no file to compare against, so this case needs no temporary file
    // or cleanup.
    benchmark::DoNotOptimize(controller.has_project_changed(std::nullopt));
  }
}
BENCHMARK(BM_HasProjectChangedAgainstNewProject)->Unit(benchmark::kMillisecond);

}  // namespace
