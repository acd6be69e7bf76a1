/*
 * Finds the stretches between sounds in which every track stays below a threshold. Search cuts the
 * timeline into windows and groups them in blocks; for each block of a track it renders the clips,
 * fades included, and flags the loud windows. measure_all() shares these tasks among threads, and
 * once they are joined Search::pauses() merges the flags of the tracks and reads the quiet runs
 * from them. PauseFinder runs this on a thread of its own after start(), with atomics for
 * progress, cancelling and completion, while find() returns the result directly to its caller.
 */
#include "orvo/pauses/pause_finder.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "orvo/signals/region_envelope.h"

namespace orvo {

namespace {

// Windows per piece of work: about 1.3 s at 48 kHz, so that a thread's blocks stay in its cache.
constexpr std::size_t windows_per_block = 128;

// The frames a clip sounds in: [first, end) of the timeline at `rate`.
struct FrameSpan {
  std::uint64_t first = 0;
  std::uint64_t end = 0;
};

// Rounding both ends up takes the frames n with start <= n / rate < stop, so clips that touch
// neither share a frame nor leave one out. At rate 10, 0.25 to 0.5 gives [3, 5): frames 3 and 4.
FrameSpan frames_of(double start, double stop, double rate) {
  return {saturate_to_samples(std::ceil(start * rate)),
          saturate_to_samples(std::ceil(stop * rate))};
}

// The sum of squares of a run of samples, with four partial sums so that the loop pipelines.
float sum_of_squares(const float* samples, std::size_t count) {
  float a = 0, b = 0, c = 0, d = 0;
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    a += samples[i] * samples[i];
    b += samples[i + 1] * samples[i + 1];
    c += samples[i + 2] * samples[i + 2];
    d += samples[i + 3] * samples[i + 3];
  }
  // The remainder: of 10 samples the loop above takes 8, and the last two go to `a`.
  for (; i < count; ++i) {
    a += samples[i] * samples[i];
  }
  return (a + b) + (c + d);
}

// One thread's scratch: the track's block (both channels) and one clip's samples.
struct Scratch {
  // Each holds a full block; a shorter last block uses only the front.
  std::vector<float> left, right, clip_left, clip_right;
  explicit Scratch(std::size_t frames)
      : left(frames), right(frames), clip_left(frames), clip_right(frames) {}
};

// The audio's own rate when every clip's file has the same, so that pauses fall on its frames;
// else the timeline's.
double rate_of(const std::vector<PauseTrack>& tracks, std::uint32_t timeline_rate) {
  // Zero stands for no file seen yet. Two files at 44100 under a 48000 timeline give 44100; one at
  // 44100 and one at 48000 give 48000, the timeline's.
  std::uint32_t common = 0;
  for (const PauseTrack& track : tracks) {
    for (const PlaybackClip& clip : track.clips) {
      if (!clip.buffer) {
        continue;
      }
      if (common != 0 && clip.buffer->sample_rate() != common) {
        return timeline_rate == 0 ? 48000 : timeline_rate;
      }
      common = clip.buffer->sample_rate();
    }
  }
  return common != 0 ? common : timeline_rate == 0 ? 48000 : timeline_rate;
}

class Search {
 public:
  // Keeps a reference to the tracks, so they must outlive the search. Members are initialised in
  // the order of their declaration, and window_frames_ needs rate_ before it.
  Search(const std::vector<PauseTrack>& tracks, const PauseSearchSettings& settings)
      : tracks_(tracks),
        rate_(rate_of(tracks, settings.sample_rate)),
        window_frames_(std::max<std::size_t>(
            1, static_cast<std::size_t>(std::lround(PauseFinder::window_seconds * rate_)))),
        threshold_db_(settings.threshold_db),
        min_pause_(settings.min_pause) {
    double end = 0;
    for (const PauseTrack& track : tracks_) {
      for (const PlaybackClip& clip : track.clips) {
        if (clip.buffer && clip.start < clip.end) {
          end = std::max(end, clip.end);
        }
      }
    }
    const std::uint64_t frames = saturate_to_samples(std::ceil(end * rate_));
    // Rounded up, so that a last, partly filled window and block are measured too.
    window_count_ = (frames + window_frames_ - 1) / window_frames_;
    block_count_ = (window_count_ + windows_per_block - 1) / windows_per_block;
    // Bytes and not std::vector<bool>: threads write neighbouring windows at the same time, and
    // packed bits would share memory between them.
    loud_.assign(tracks_.size(), std::vector<std::uint8_t>(window_count_, 0));
  }

  std::size_t task_count() const { return tracks_.size() * block_count_; }

  // Marks the loud windows of one block of one track.
  void measure(std::size_t task, Scratch& scratch) {
    // Tasks run through the blocks of one track, then the next: with 10 blocks, task 23 is block 3
    // of track 2. Without any sounding clip there are no blocks and no tasks, so the division by
    // zero is not reached.
    const std::size_t track_index = task / block_count_;
    const std::size_t block = task % block_count_;
    const PauseTrack& track = tracks_[track_index];
    const std::size_t first_window = block * windows_per_block;
    const std::size_t windows = std::min(windows_per_block, window_count_ - first_window);
    // Written so that NaN is caught as well; it also keeps a zero gain out of the division below.
    if (!(track.gain > 0)) {
      return;  // silent throughout
    }
    const std::uint64_t f0 = static_cast<std::uint64_t>(first_window) * window_frames_;
    const std::size_t frames = windows * window_frames_;
    if (!render(track, f0, frames, scratch)) {
      return;  // no clip sounds here
    }
    // Below the threshold means: mean of the squares of both channels, times the gain squared,
    // below the threshold's power.
    const double power = std::pow(10.0, threshold_db_ / 10.0) / (track.gain * track.gain);
    const auto limit = static_cast<float>(power * 2.0 * static_cast<double>(window_frames_));
    std::uint8_t* loud = loud_[track_index].data() + first_window;
    for (std::size_t w = 0; w < windows; ++w) {
      const std::size_t offset = w * window_frames_;
      const float energy = sum_of_squares(scratch.left.data() + offset, window_frames_) +
                           sum_of_squares(scratch.right.data() + offset, window_frames_);
      loud[w] = energy >= limit ? 1 : 0;
    }
  }

  // Reads the flags without a lock, so it may run only after the measuring threads are joined.
  std::vector<FoundPause> pauses() const {
    std::vector<std::uint8_t> loud(window_count_, 0);
    for (const auto& track : loud_) {
      for (std::size_t w = 0; w < window_count_; ++w) {
        // Levels are not added up across tracks: two that each stay just under the threshold leave
        // the window quiet.
        loud[w] |= track[w];
      }
    }
    // Sound shorter than a few windows (a click, a tap on the microphone) ends no pause.
    for (std::size_t w = 0; w < window_count_;) {
      std::size_t end = w;
      while (end < window_count_ && loud[end] != 0) {
        ++end;
      }
      if (end - w < PauseFinder::shortest_sound_windows) {
        std::fill(loud.begin() + static_cast<std::ptrdiff_t>(w),
                  loud.begin() + static_cast<std::ptrdiff_t>(end), 0);
      }
      // The window at `end` is quiet or past the last one, so it can be skipped. From a quiet
      // window the run is empty and this steps on by one.
      w = end + 1;
    }
    // Half a second at 48 kHz with windows of 480 frames needs 50. The small subtraction keeps a
    // rounding error just above 50 from making it 51.
    const auto min_windows = std::max<std::size_t>(
        1, static_cast<std::size_t>(
               std::ceil(min_pause_ * rate_ / static_cast<double>(window_frames_) - 1e-9)));
    std::vector<FoundPause> found;
    bool sound_before = false;
    std::size_t quiet_from = 0;
    bool in_quiet = false;
    for (std::size_t w = 0; w < window_count_; ++w) {
      if (loud[w] == 0) {
        if (!in_quiet) {
          in_quiet = true;
          quiet_from = w;
        }
        continue;
      }
      // A pause needs sound on both sides: silence at the start fails sound_before, and silence at
      // the end meets no loud window to close it. For quiet, quiet, loud, quiet, quiet, quiet,
      // loud and a minimum of 3, quiet_from is 3 and w is 6: one pause of three windows.
      if (in_quiet && sound_before && w - quiet_from >= min_windows) {
        const auto frame = static_cast<double>(quiet_from * window_frames_);
        const auto length = static_cast<double>((w - quiet_from) * window_frames_);
        found.push_back({frame / rate_, length / rate_});
      }
      in_quiet = false;
      sound_before = true;
    }
    return found;
  }

 private:
  // Sums the track's clips over timeline frames [f0, f0 + frames) into the scratch block;
  // false when none sounds there.
  bool render(const PauseTrack& track, std::uint64_t f0, std::size_t frames, Scratch& scratch) {
    const std::uint64_t f1 = f0 + frames;
    bool any = false;
    const double rate = rate_;
    for (const PlaybackClip& clip : track.clips) {
      const ChunkedLpcmBuffer* buffer = clip.buffer.get();
      if (buffer == nullptr || !(clip.start < clip.end)) {
        continue;
      }
      const FrameSpan span = frames_of(clip.start, clip.end, rate);
      const std::uint64_t first = std::max(span.first, f0);
      const std::uint64_t end = std::min(span.end, f1);
      if (first >= end) {
        continue;
      }
      // Cleared only when a first clip is found, so a block without clips costs nothing. After
      // false the scratch still holds an earlier block and must not be read.
      if (!any) {
        std::fill(scratch.left.begin(), scratch.left.end(), 0.0f);
        std::fill(scratch.right.begin(), scratch.right.end(), 0.0f);
        any = true;
      }
      const std::size_t count = end - first;
      const std::size_t at = first - f0;
      std::span<float> left(scratch.clip_left.data(), count);
      std::span<float> right(scratch.clip_right.data(), count);
      const double buffer_rate = buffer->sample_rate();
      // A mono file is read into both sides, which doubles its energy and so fits a limit made for
      // two channels.
      const std::uint16_t second_channel = buffer->channel_count() > 1 ? 1 : 0;
      // A clip at 10 s that plays from 2 s of its file has offset -8, so timeline second 11 reads
      // file second 3.
      const double offset = clip.buffer_position - clip.start;  // buffer time minus timeline time
      // At equal rates frames match one to one, so only the first position is computed and the
      // rest follow as one run.
      if (buffer_rate == rate) {
        const PositionInSamples from = saturate_to_samples(
            std::round((static_cast<double>(first) / rate + offset) * buffer_rate));
        buffer->get_region(0, from, left);
        buffer->get_region(second_channel, from, right);
      } else {
        // Otherwise each timeline frame takes the nearest file frame, without interpolation: for a
        // 24 kHz file at 48 kHz, frames 1 and 2 from the file's start both read sample 1.
        for (std::size_t i = 0; i < count; ++i) {
          const double time = static_cast<double>(first + i) / rate + offset;
          const PositionInSamples frame = saturate_to_samples(std::round(time * buffer_rate));
          left[i] = buffer->get_sample(0, frame);
          right[i] = buffer->get_sample(second_channel, frame);
        }
      }
      // The fades: only the frames inside them are weighed.
      const double fade_in_end = clip.start + clip.fade_in;
      const double fade_out_start = clip.end - clip.fade_out;
      // Both fade edges are clamped to [first, end), the part of the clip in this block. A fade-in
      // ending at frame 4800 gives an empty loop in a block that starts at 6144.
      const std::uint64_t rising_end =
          std::min(end, std::max(first, saturate_to_samples(std::ceil(fade_in_end * rate))));
      const std::uint64_t falling_first =
          std::max(first, std::min(end, saturate_to_samples(std::floor(fade_out_start * rate))));
      const auto weigh = [&](std::uint64_t frame) {
        const auto gain = static_cast<float>(RegionEnvelope::calculate_gain_at(
            static_cast<double>(frame) / rate, clip.start, clip.end, fade_in_end, fade_out_start));
        left[frame - first] *= gain;
        right[frame - first] *= gain;
      };
      for (std::uint64_t frame = first; frame < rising_end; ++frame) {
        weigh(frame);
      }
      // Starts after the rising part, since frames where the two fades overlap would otherwise be
      // weighed twice.
      for (std::uint64_t frame = std::max(falling_first, rising_end); frame < end; ++frame) {
        weigh(frame);
      }
      float* out_left = scratch.left.data() + at;
      float* out_right = scratch.right.data() + at;
      // Adds rather than copies, so overlapping clips of one track are judged by their sum.
      for (std::size_t i = 0; i < count; ++i) {
        out_left[i] += left[i];
        out_right[i] += right[i];
      }
    }
    return any;
  }

  const std::vector<PauseTrack>& tracks_;
  double rate_;
  std::size_t window_frames_;
  double threshold_db_;
  double min_pause_;
  std::size_t window_count_ = 0;
  std::size_t block_count_ = 0;
  std::vector<std::vector<std::uint8_t>> loud_;

 public:
  std::size_t frames_per_block() const { return windows_per_block * window_frames_; }
};

// Zero asks for a choice made here: at least two, which also covers hardware_concurrency()
// answering 0 when it cannot tell.
unsigned threads_for(unsigned asked) {
  if (asked != 0) {
    return asked;
  }
  return std::max(2u, std::thread::hardware_concurrency());
}

// Runs the search's tasks on `thread_count` threads; false when cancelled on the way.
bool measure_all(Search& search, unsigned thread_count, std::atomic<std::size_t>& done,
                 const std::atomic<bool>& cancelled) {
  std::atomic<std::size_t> next{0};
  const std::size_t total = search.task_count();
  const auto work = [&] {
    Scratch scratch(search.frames_per_block());
    // The shared counter gives each task to exactly one thread, and a thread that finishes early
    // simply takes more. Cancelling is noticed between tasks, so a block already begun is
    // completed.
    for (std::size_t task = next++; task < total; task = next++) {
      if (cancelled.load(std::memory_order_relaxed)) {
        return;
      }
      search.measure(task, scratch);
      // Relaxed is enough, as this count only serves progress; the joins below are what make the
      // flags visible to the caller.
      done.fetch_add(1, std::memory_order_relaxed);
    }
  };
  std::vector<std::thread> helpers;
  // Counts from 1 because the calling thread works too: 3 tasks and 8 threads allowed start 2
  // helpers.
  for (unsigned i = 1; i < std::min<std::size_t>(thread_count, std::max<std::size_t>(total, 1));
       ++i) {
    helpers.emplace_back([&] {
      pthread_setname_np(pthread_self(), "OrvoPauses");
      work();
    });
  }
  work();
  for (std::thread& helper : helpers) {
    helper.join();
  }
  return !cancelled.load(std::memory_order_relaxed);
}

}  // namespace

PauseFinder::PauseFinder(std::vector<PauseTrack> tracks, PauseSearchSettings settings)
    : tracks_(std::move(tracks)), settings_(settings) {}

// Cancelling first keeps the wait short. The join is required: the thread uses this object, and
// destroying a joinable std::thread ends the program.
PauseFinder::~PauseFinder() {
  cancel();
  if (thread_.joinable()) {
    thread_.join();
  }
}

void PauseFinder::start() {
  // The thread stays joinable after run() has ended, so a second start() does nothing even then.
  if (thread_.joinable()) {
    return;
  }
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "OrvoPauses");
    run(0);
  });
}

double PauseFinder::progress() const {
  if (is_finished()) {
    return 1.0;
  }
  // Until run() has stored the total it may be 0; the divisor is then 1, and progress reads 0.
  return std::min(1.0, static_cast<double>(done_.load(std::memory_order_relaxed)) /
                           static_cast<double>(std::max<std::size_t>(total_.load(), 1)));
}

void PauseFinder::run(unsigned thread_count) {
  Search search(tracks_, settings_);
  total_.store(search.task_count());
  if (measure_all(search, threads_for(thread_count), done_, cancelled_)) {
    pauses_ = search.pauses();
  }
  // Stored last, with release order: a thread that sees it through an acquiring load also sees
  // pauses_ complete. It is set after cancelling too, with pauses_ left as it was, so that waiting
  // for the end does not hang.
  finished_.store(true, std::memory_order_release);
}

std::vector<FoundPause> PauseFinder::find(const std::vector<PauseTrack>& tracks,
                                          const PauseSearchSettings& settings,
                                          unsigned thread_count) {
  Search search(tracks, settings);
  std::atomic<std::size_t> done{0};
  // Never set, so measure_all() runs to the end and its result needs no check.
  const std::atomic<bool> cancelled{false};
  measure_all(search, threads_for(thread_count), done, cancelled);
  return search.pauses();
}

}  // namespace orvo
