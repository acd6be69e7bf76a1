// Editing speed on a large project: 16 tracks of 10,000 one-second clips each.

#include <benchmark/benchmark.h>

#include "kelto/controllers/operation_controller.h"

namespace {

using namespace kelto::models;
using namespace kelto::controllers;

constexpr int track_count = 16;
constexpr int clips_per_track = 10'000;

// Source and track regions are equal, so a clip at 5,000 s also reads its source from 5,000 s.
// Every region used here ends before 21,000 s, well within the 36,000 s source. The id comes from
// data, so the clip belongs in that same project.
Clip make_clip(DataSource& data, TrackId track, double from, double to) {
  return Clip{.id = data.next_id<ClipId>(),
              .track_id = track,
              .source_audio_id = "/recordings/interview.wav",
              .source_audio_duration = 36'000,
              .source_region = {from, to},
              .track_region = {from, to}};
}

// Clips meet end to end with a short gap, so a region of n seconds covers about n clips.
DataSource large_project() {
  DataSource data = DataSource::new_project();
  // Starts at 1 because the new project already counts as having one track.
  for (int t = 1; t < track_count; ++t) {
    data.add_track_at_index(Track{.id = data.next_id<TrackId>()}, data.track_order().size());
  }
  // Loops over a copy of the order, so changes add_clip makes to the project cannot disturb the
  // iteration.
  for (TrackId track : std::vector<TrackId>(data.track_order())) {
    for (int i = 0; i < clips_per_track; ++i) {
      data.add_clip(make_clip(data, track, i, i + 0.9));
    }
  }
  return data;
}

void BM_FilterClipsByRegion(benchmark::State& state) {
  const DataSource data = large_project();
  const TrackId track = data.track_order()[7];
  for (auto _ : state) {
    benchmark::DoNotOptimize(data.filter_clips_by_region(track, {4'000, 4'100}));
  }
}
BENCHMARK(BM_FilterClipsByRegion)->Unit(benchmark::kMicrosecond);

void BM_ConsolidateCutting100Clips(benchmark::State& state) {
  OperationController controller(large_project());
  DataSource& data = controller.data_source();
  const TrackId track = data.track_order()[3];
  // The half-second offset puts both ends inside existing clips: 5,000 and 5,100 are overlapped in
  // part, while 5,001 to 5,099 lie wholly beneath.
  const Clip top = make_clip(data, track, 5'000.5, 5'100.5);
  controller.execute(ClipAdd{top});
  for (auto _ : state) {
    controller.execute(ClipConsolidate{top.id});
    state.PauseTiming();
    // Brings the overlap back for the next iteration, outside the timed part. Only the
    // consolidation is undone; the added clip stays, so top.id remains valid.
    controller.undo();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ConsolidateCutting100Clips)->Unit(benchmark::kMicrosecond);

void BM_UndoRedoOf1000ClipBatch(benchmark::State& state) {
  OperationController controller(large_project());
  DataSource& data = controller.data_source();
  const TrackId track = data.track_order()[0];
  Batch batch;
  for (int i = 0; i < 1'000; ++i) {
    // The track's own clips end at 9,999.9 s, so these land on empty timeline: clip 2 runs from
    // 20,002 to 20,002.9 s.
    batch.operations.emplace_back(ClipAdd{make_clip(data, track, 20'000 + i, 20'000.9 + i)});
  }
  controller.execute(std::move(batch));
  for (auto _ : state) {
    // Undo has to come first because the batch is already applied; redo then leaves it applied for
    // the next iteration.
    controller.undo();
    controller.redo();
  }
  // Each iteration takes 1,000 clips out and puts 1,000 back.
  state.SetItemsProcessed(state.iterations() * 2'000);
}
BENCHMARK(BM_UndoRedoOf1000ClipBatch)->Unit(benchmark::kMicrosecond);

}  // namespace
