// A long session against a real JACK server with the dummy back end (48 kHz, 64 frames, real-time
// priority where allowed): the device drives the engine while this thread drains the engine's
// notifications every 8 ms, as the interface does, and every 50 ms hands over a new playback
// sequence, changes gains and mounts or unmounts a built-in effect; it also seeks, records a few
// seconds and re-imports files. At the end it prints the callbacks' durations against the
// block's, the JACK server's missed deadlines, the allocations and frees made inside
// the callbacks, and the heap at every ten-second cycle after a warm-up. It exits 1 when the audio
// thread allocated or freed, more than one block in 10,000 overran, or the heap grew by more
// than 5 %.
//
// Usage: soak_bench SECONDS WORK_FOLDER AUDIO_FILE...

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "allocation_counter.h"
#include "hosting/audio_connection.h"
#include "hosting/bundled_effects.h"
#include "hosting/process_plugin.h"
#include "jack_server.h"
#include "orvo.h"

namespace {

using namespace vorrand::vexal;
using Clock = std::chrono::steady_clock;

constexpr int sample_rate = 48000;
constexpr int block_size = 64;
constexpr auto step = std::chrono::milliseconds(50);
constexpr auto heartbeat = std::chrono::milliseconds(8);
constexpr int steps_per_cycle = 200;  // ten seconds; memory is compared at cycle starts
constexpr double timeline_seconds = 30.0;
// Playback first runs straight through the timeline, without seeks or recordings (the master
// cache skips what plays while recording), so that the cache covers it all; the next cycle makes
// the first recording. Memory is measured from the cycle after that on.
constexpr int straight_play_cycles = 3;
constexpr int warm_up_cycles = straight_play_cycles + 1;

// Written by the audio thread only; read by the control thread.
struct CallbackFigures {
  std::atomic<std::int64_t> longest_ns{0};
  std::atomic<std::int64_t> total_ns{0};
  std::atomic<std::int64_t> over_budget{0};
  std::atomic<std::int64_t> blocks{0};
  std::atomic<std::int64_t> allocations{0};
  std::atomic<std::int64_t> frees{0};
  std::atomic<int> scheduling_policy{-1};

  void record(std::int64_t took, std::int64_t budget, std::size_t new_allocations,
              std::size_t new_frees) {
    if (took > longest_ns.load(std::memory_order_relaxed)) {
      longest_ns.store(took, std::memory_order_relaxed);
    }
    if (took > budget) {
      over_budget.fetch_add(1, std::memory_order_relaxed);
    }
    total_ns.fetch_add(took, std::memory_order_relaxed);
    allocations.fetch_add(static_cast<std::int64_t>(new_allocations), std::memory_order_relaxed);
    frees.fetch_add(static_cast<std::int64_t>(new_frees), std::memory_order_relaxed);
    blocks.fetch_add(1, std::memory_order_relaxed);
  }
};

void record_scheduling_policy(CallbackFigures& figures) {
  if (figures.scheduling_policy.load(std::memory_order_relaxed) < 0) {
    int policy = 0;
    sched_param parameters{};
    pthread_getschedparam(pthread_self(), &policy, &parameters);
    figures.scheduling_policy.store(policy, std::memory_order_relaxed);
  }
}

AudioCallback measured_engine_callback(OrvoAudioEngine* engine, CallbackFigures& figures) {
  return AudioCallback(
      [engine](double rate, int block, int inputs, int outputs, int, int) {
        orvo_audio_engine_prepare_audio_io(engine, static_cast<uint32_t>(block),
                                           static_cast<uint32_t>(inputs),
                                           static_cast<uint32_t>(outputs), process_plugin, rate);
      },
      [engine, &figures](const float* const* in, int in_count, float* const* out, int out_count,
                         int frames) {
        record_scheduling_policy(figures);
        const auto started = Clock::now();
        // Counts on this thread from its first block until it ends, so that what JUCE and JACK
        // do around this call (the rest of the device callback) is counted too. The C++ runtime
        // allocates once to register the counter's destructor for the thread's end; the counts
        // start after that.
        static thread_local halvory::testing::AllocationCounter whole_thread;
        static thread_local std::size_t seen_allocations = whole_thread.allocations();
        static thread_local std::size_t seen_frees = whole_thread.frees();
        orvo_audio_engine_process_audio_io(engine, in, static_cast<uint64_t>(in_count), out,
                                           static_cast<uint64_t>(out_count),
                                           static_cast<uint64_t>(frames));
        const std::int64_t took = (Clock::now() - started) / std::chrono::nanoseconds(1);
        figures.record(took, std::int64_t{frames} * 1'000'000'000 / sample_rate,
                       whole_thread.allocations() -
                           std::exchange(seen_allocations, whole_thread.allocations()),
                       whole_thread.frees() - std::exchange(seen_frees, whole_thread.frees()));
      },
      [engine] { orvo_audio_engine_stop_audio_io(engine); }, [](const std::string&) {});
}

struct Memory {
  std::size_t heap_bytes;
  std::size_t resident_bytes;
};

Memory memory_now() {
  const struct mallinfo2 heap = mallinfo2();
  std::size_t pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return {heap.uordblks + heap.hblkhd, resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE))};
}

// The control thread's side of the session: the instances it owns, the buffers it knows, and one
// step of changes.
class SoakSession {
 public:
  SoakSession(OrvoAudioEngine* engine, std::vector<std::string> files, std::string recording_path)
      : engine_(engine), files_(std::move(files)), recording_path_(std::move(recording_path)) {}

  void import_all() {
    for (const auto& file : files_) {
      orvo_audio_engine_create_buffer_from_file(engine_, file.c_str());
    }
  }

  void run_step(int index) {
    swap_sequence();
    change_gains();
    const int phase = index % steps_per_cycle;
    if (phase % 2 == 0) {
      toggle_random_effect();
    }
    const bool straight_play = index < straight_play_cycles * steps_per_cycle;
    if (phase % 10 == 5 && !straight_play) {
      orvo_audio_engine_set_playhead_position(engine_, random_seconds(timeline_seconds - 1.0));
    }
    if (phase % 40 == 10) {
      const auto& file = files_[static_cast<std::size_t>(index / 40) % files_.size()];
      orvo_audio_engine_create_buffer_from_file(engine_, file.c_str());
    }
    if (phase == 20 && !straight_play) {
      orvo_audio_engine_start_recording(engine_, random_index(16), recording_path_.c_str());
    }
    if (phase == 80) {
      orvo_audio_engine_stop_recording(engine_);
    }
  }

  // Takes every effect out and waits until the engine has handed all of them back, including
  // those unmounted earlier and still on their way.
  void unmount_everything() {
    orvo_audio_engine_unmount_all_plugins(engine_);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!owned_.empty() && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      drain_updates();
    }
    // One the engine never handed back may still be in the audio thread's hands: leave it.
    for (auto& entry : owned_) {
      static_cast<void>(entry.second.release());
    }
    owned_.clear();
    mounted_.clear();
  }

  void drain_updates() {
    OrvoAudioEngineUpdates* updates = orvo_audio_engine_update(engine_);
    for (uint64_t i = 0; i < orvo_audio_engine_updates_get_size(updates); ++i) {
      OrvoAudioEngineUpdate* update = orvo_audio_engine_update_copy_at_index(updates, i);
      if (update->type == ORVO_UPDATE_BUFFER_CREATED) {  // a buffer can be played from now on
        known_buffers_.insert(update->a.text);
      } else if (update->type == ORVO_UPDATE_PLUGIN_RETURNED) {
        returned(update->a.handle);
      }
      orvo_audio_engine_update_release(update);
    }
    orvo_audio_engine_updates_release(updates);
  }

 private:
  double random_seconds(double below) {
    return std::uniform_real_distribution<double>(0.0, below)(random_);
  }
  uint64_t random_index(uint64_t count) {
    return std::uniform_int_distribution<uint64_t>(0, count - 1)(random_);
  }

  void swap_sequence() {
    OrvoPlaybackSequence* sequence = orvo_playback_sequence_create(16);
    for (uint64_t track = 0; track < 16 && !known_buffers_.empty(); ++track) {
      auto buffer = known_buffers_.begin();
      std::advance(buffer, static_cast<long>(random_index(known_buffers_.size())));
      const double start = random_seconds(timeline_seconds / 2);
      orvo_playback_sequence_add_clip(sequence, track, buffer->c_str(), engine_, random_seconds(2),
                                      start, start + 1.0 + random_seconds(10), 0.1, 0.1);
    }
    orvo_audio_engine_take_and_reset_playback_sequence(engine_, sequence);
  }

  void change_gains() {
    orvo_audio_engine_set_output_gain_at_index(engine_, random_index(16),
                                               static_cast<float>(random_seconds(1.0)));
    orvo_audio_engine_set_master_output_gain(engine_,
                                             0.5f + static_cast<float>(random_seconds(0.5)));
  }

  // Mounts a fresh built-in effect into a random slot of a random strip, or takes one out.
  void toggle_random_effect() {
    const int64_t channel = static_cast<int64_t>(random_index(17)) - 1;  // -1: the master
    const uint64_t slot = random_index(4);
    const auto key = std::make_pair(channel, slot);
    if (mounted_.count(key) != 0) {
      orvo_audio_engine_unmount_plugin_at_slot(engine_, channel, slot);
      mounted_.erase(key);
      return;
    }
    std::unique_ptr<AbstractPluginInstance> effect = new_effect(random_index(4));
    effect->Prepare(orvo_audio_engine_get_sample_rate(engine_), 2,
                    static_cast<int>(orvo_audio_engine_get_buffer_size(engine_)));
    orvo_audio_engine_mount_plugin_at_slot(engine_, channel, slot, effect.get());
    mounted_[key] = effect.get();
    owned_[effect.get()] = std::move(effect);
  }

  static std::unique_ptr<AbstractPluginInstance> new_effect(uint64_t kind) {
    switch (kind) {
      case 0:
        return std::make_unique<BundledCompressorInstance>();
      case 1:
        return std::make_unique<BundledGainInstance>();
      case 2:
        return std::make_unique<BundledLimiterInstance>();
      default:
        return std::make_unique<BundledNoiseGateInstance>();
    }
  }

  void returned(void* handle) {
    owned_.erase(handle);
    std::erase_if(mounted_, [handle](const auto& entry) { return entry.second == handle; });
  }

  OrvoAudioEngine* engine_;
  std::vector<std::string> files_;
  std::string recording_path_;
  std::set<std::string> known_buffers_;
  std::map<std::pair<int64_t, uint64_t>, void*> mounted_;
  std::map<void*, std::unique_ptr<AbstractPluginInstance>> owned_;
  std::mt19937_64 random_{20261214};
};

double mebibytes(std::size_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Heap and resident memory at the start of every cycle after the warm-up, when every buffer, the
// recording and the master cache over the whole timeline exist once.
struct MemoryTrace {
  std::vector<Memory> at_cycle_start;
};

struct SoakResult {
  MemoryTrace memory;
  int jack_xruns = 0;
  double stolen_seconds = 0;
};

// Time the hypervisor gave this machine's cores to other guests, summed over all cores: a callback
// that overran while this grew may have waited for its core rather than worked.
double stolen_seconds_so_far() {
  std::ifstream stat("/proc/stat");
  std::string cpu;
  std::uint64_t user, nice, system, idle, iowait, irq, softirq, steal = 0;
  stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
  return static_cast<double>(steal) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

SoakResult run_session(int seconds, const std::string& folder,
                       const std::vector<std::string>& files, CallbackFigures& figures) {
  SoakResult result;
  const double stolen_before = stolen_seconds_so_far();
  OrvoAudioEngine* engine = orvo_audio_engine_create();
  {
    AudioConnection connection(measured_engine_callback(engine, figures));
    SoakSession session(engine, files, folder + "/recording.wav");
    session.import_all();
    orvo_audio_engine_start_playback(engine);
    const int steps = seconds * 1000 / static_cast<int>(step.count());
    auto next = Clock::now();
    for (int index = 0; index < steps; ++index) {
      if (index % steps_per_cycle == 0 && index >= warm_up_cycles * steps_per_cycle) {
        result.memory.at_cycle_start.push_back(memory_now());
      }
      session.run_step(index);
      next += step;
      // Between changes the engine's notifications are drained at the interface's heartbeat.
      for (auto tick = Clock::now() + heartbeat; tick < next; tick += heartbeat) {
        std::this_thread::sleep_until(tick);
        session.drain_updates();
      }
      std::this_thread::sleep_until(next);
    }
    result.jack_xruns = connection.GetXRunCount();
    session.unmount_everything();
    connection.Stop();
  }
  orvo_audio_engine_release(engine);
  result.stolen_seconds = stolen_seconds_so_far() - stolen_before;
  return result;
}

// Prints the report; answers whether the session showed a fault.
bool report(int seconds, const CallbackFigures& figures, const SoakResult& result) {
  const double block_ms = 1000.0 * block_size / sample_rate;
  const auto ms = [](const std::atomic<std::int64_t>& ns) {
    return static_cast<double>(ns.load()) / 1e6;
  };
  const auto blocks = static_cast<double>(std::max<std::int64_t>(figures.blocks.load(), 1));
  std::printf("soak: %d s at %d Hz, %d-frame blocks (%.3f ms)\n", seconds, sample_rate, block_size,
              block_ms);
  std::printf("device thread: %s\n", figures.scheduling_policy.load() == SCHED_FIFO
                                         ? "real-time (SCHED_FIFO)"
                                         : "normal scheduling");
  std::printf("blocks: %lld, JACK xruns: %d, time stolen by the hypervisor: %.2f s\n",
              static_cast<long long>(figures.blocks.load()), result.jack_xruns,
              result.stolen_seconds);
  std::printf("callback time: mean %.3f ms, longest %.3f ms (%.1f %% of the block), %lld over\n",
              ms(figures.total_ns) / blocks, ms(figures.longest_ns),
              100.0 * ms(figures.longest_ns) / block_ms,
              static_cast<long long>(figures.over_budget.load()));
  std::printf("audio-thread allocations: %lld, frees: %lld\n",
              static_cast<long long>(figures.allocations.load()),
              static_cast<long long>(figures.frees.load()));
  const auto& trace = result.memory.at_cycle_start;
  std::printf("heap in use at each cycle start from %d s (MiB):",
              warm_up_cycles * steps_per_cycle / 20);
  for (const Memory& memory : trace) {
    std::printf(" %.1f", mebibytes(memory.heap_bytes));
  }
  std::printf("\nresident: %.1f MiB at start, %.1f MiB at end\n",
              mebibytes(trace.front().resident_bytes), mebibytes(trace.back().resident_bytes));
  const bool heap_grew =
      trace.back().heap_bytes > trace.front().heap_bytes + trace.front().heap_bytes / 20;
  // A lone overrun in tens of thousands of blocks is left to the machine; more is a fault.
  const bool overran = figures.over_budget.load() > figures.blocks.load() / 10000;
  const bool faulty =
      figures.allocations.load() != 0 || figures.frees.load() != 0 || overran || heap_grew;
  std::printf("%s\n", faulty ? "FAILED" : "passed");
  return faulty;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: soak_bench SECONDS WORK_FOLDER AUDIO_FILE...\n");
    return 2;
  }
  const int seconds = std::max(std::atoi(argv[1]), 60);  // the warm-up and two cycles after it
  halvory::testing::JackServer server(sample_rate, block_size, true);
  if (!server.running()) {
    std::fprintf(stderr, "jackd with the dummy back end did not start\n");
    return 1;
  }
  CallbackFigures figures;
  const SoakResult result =
      run_session(seconds, argv[2], std::vector<std::string>(argv + 3, argv + argc), figures);
  return report(seconds, figures, result) ? 1 : 0;
}
