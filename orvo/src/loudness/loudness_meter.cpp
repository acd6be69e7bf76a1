/*
 * Measures loudness, loudness range and peaks through libebur128, for audio handed in piece by
 * piece or for a whole WAV or MP3 file. measure_file_loudness() decodes the file in steps and
 * passes them to ThreadedLoudnessMeter, which queues each as a shared batch. Its first worker runs
 * one meter over the entire stream, while the others take one channel's true peak of the batches
 * that fall to them. Workers share no meter: finish() closes the queues, joins the threads and
 * only then merges their figures, so add() must come before it.
 */
#include "orvo/loudness/loudness_meter.h"

#include <ebur128.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "codec/mp3_file_reader.h"
#include "codec/wav_file_reader.h"
#include "halvory/channel.h"

namespace orvo {

namespace {

// The library's mode constants overlap (EBUR128_MODE_LRA carries the short-term bit, for one), so
// they are joined with | and never added.
int ebur128_modes(unsigned modes) {
  int mode = EBUR128_MODE_HISTOGRAM;  // bounded memory, whatever the programme's length
  if (modes & LoudnessMeter::momentary) {
    mode |= EBUR128_MODE_M;
  }
  if (modes & LoudnessMeter::short_term) {
    mode |= EBUR128_MODE_S;
  }
  if (modes & LoudnessMeter::integrated) {
    mode |= EBUR128_MODE_I;
  }
  if (modes & LoudnessMeter::range) {
    mode |= EBUR128_MODE_LRA;
  }
  if (modes & LoudnessMeter::sample_peak) {
    mode |= EBUR128_MODE_SAMPLE_PEAK;
  }
  if (modes & LoudnessMeter::true_peak) {
    mode |= EBUR128_MODE_TRUE_PEAK;
  }
  return mode;
}

// Full scale, 1.0, gives 0 dB and 0.5 gives about -6.02 dB; zero has no logarithm and becomes
// none.
double decibels(double magnitude) {
  return magnitude > 0.0 ? 20.0 * std::log10(magnitude) : LoudnessSummary::none;
}

// libebur128 answers -HUGE_VAL for silence, and an error code where a figure is not measured.
double loudness_or_none(int status, double value) {
  return status == EBUR128_SUCCESS && std::isfinite(value) ? value : LoudnessSummary::none;
}

}  // namespace

struct LoudnessMeter::State {
  ebur128_state* meter;
};

LoudnessMeter::LoudnessMeter(std::uint16_t channels, std::uint32_t sample_rate, unsigned modes)
    : state_(new State{ebur128_init(channels, sample_rate, ebur128_modes(modes))}),
      modes_(modes),
      channels_(channels),
      sample_rate_(sample_rate) {
  // The destructor does not run for an object whose constructor throws, so the State is freed
  // here.
  if (state_->meter == nullptr) {
    delete state_;
    throw std::runtime_error("cannot measure loudness of " + std::to_string(channels) +
                             " channel(s) at " + std::to_string(sample_rate) + " Hz");
  }
}

LoudnessMeter::~LoudnessMeter() {
  destroy();
}

// The moved-from meter is left with a null state_, which destroy() accepts but the measuring
// methods dereference: it may only be destroyed or assigned to.
LoudnessMeter::LoudnessMeter(LoudnessMeter&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)),
      modes_(other.modes_),
      channels_(other.channels_),
      sample_rate_(other.sample_rate_) {}

LoudnessMeter& LoudnessMeter::operator=(LoudnessMeter&& other) noexcept {
  // Without this test a self-assignment would destroy the state and then take over the null left
  // behind.
  if (this != &other) {
    destroy();
    state_ = std::exchange(other.state_, nullptr);
    modes_ = other.modes_;
    channels_ = other.channels_;
    sample_rate_ = other.sample_rate_;
  }
  return *this;
}

void LoudnessMeter::destroy() {
  if (state_ != nullptr) {
    ebur128_destroy(&state_->meter);
    delete std::exchange(state_, nullptr);
  }
}

void LoudnessMeter::add(std::span<const float> interleaved) {
  // Whole frames only: seven samples of two channels make three frames, and the seventh is
  // dropped.
  const std::size_t frames = interleaved.size() / channels_;
  if (frames > 0) {
    ebur128_add_frames_float(state_->meter, interleaved.data(), frames);
  }
}

LoudnessSummary LoudnessMeter::summary() const {
  LoudnessSummary summary;
  if (modes_ & integrated) {
    double value = 0.0;
    const int status = ebur128_loudness_global(state_->meter, &value);
    summary.integrated_lufs = loudness_or_none(status, value);
  }
  if (modes_ & range) {
    double value = 0.0;
    // Unlike the loudness figures, a range that fails or is not finite leaves the summary's
    // default in place.
    if (ebur128_loudness_range(state_->meter, &value) == EBUR128_SUCCESS && std::isfinite(value)) {
      summary.range_lu = value;
    }
  }
  // Works for both peak queries, which share a signature and answer in linear magnitude. A channel
  // whose query fails is passed over, and the conversion to decibels comes once, after the
  // maximum.
  const auto loudest = [this](auto peak_of) {
    double loudest = 0.0;
    for (unsigned channel = 0; channel < channels_; ++channel) {
      double value = 0.0;
      if (peak_of(state_->meter, channel, &value) == EBUR128_SUCCESS) {
        loudest = std::max(loudest, value);
      }
    }
    return decibels(loudest);
  };
  if (modes_ & sample_peak) {
    summary.sample_peak_dbfs = loudest(ebur128_sample_peak);
  }
  if (modes_ & true_peak) {
    summary.true_peak_dbtp = loudest(ebur128_true_peak);
  }
  return summary;
}

double LoudnessMeter::momentary_lufs() const {
  double value = 0.0;
  const int status = ebur128_loudness_momentary(state_->meter, &value);
  return loudness_or_none(status, value);
}

// Looks at the latest three seconds. The library reports an error if the meter was built without
// short_term or range, and the result is then none.
double LoudnessMeter::short_term_lufs() const {
  double value = 0.0;
  const int status = ebur128_loudness_shortterm(state_->meter, &value);
  return loudness_or_none(status, value);
}

struct ThreadedLoudnessMeter::Worker {
  // Bounds the memory held when the decoder outruns the measuring. The batch in hand counts too,
  // since `pending` falls only once it is measured.
  static constexpr int max_pending = 16;
  // A true-peak worker measures each batch it takes with a fresh state, led in by the end of the
  // batch before: faded in over its first half, so that the fresh filter rings at no step, and
  // whole over its second, so that the batch's first samples are interpolated from the signal.
  static constexpr std::size_t lead_frames = 128;

  // Several workers read the same samples at once, hence const and shared; the memory goes when
  // the last of them lets go.
  struct Batch {
    std::shared_ptr<const std::vector<float>> samples;
    std::shared_ptr<const std::vector<float>> previous;  // none for the first
  };

  // `channel` picks one channel out of `channels` for a true-peak worker; none takes them all.
  Worker(std::uint16_t channels, std::uint32_t sample_rate, unsigned modes,
         std::optional<std::uint16_t> channel)
      : meter(channel ? 1 : channels, sample_rate, modes),
        sample_rate(sample_rate),
        channels(channels),
        channel(channel),
        thread([this] { run(); }) {}

  ~Worker() {
    if (thread.joinable()) {
      batches.close();
      thread.join();
    }
  }

  void run() {
    pthread_setname_np(pthread_self(), "OrvoLoudness");
    std::vector<float> own;
    while (std::optional<Batch> batch = batches.receive()) {
      if (channel) {
        own.clear();
        if (batch->previous) {
          const std::size_t frames = batch->previous->size() / channels;
          const std::size_t lead = std::min(frames, lead_frames);
          for (std::size_t i = 0; i < lead; ++i) {
            // With a lead of 128 the fade is 0 at i = 0, 0.5 at 32 and 1 from 64 on. A lead of one
            // frame has an empty first half, so the division by lead / 2 is never reached.
            const double fade =
                i < lead / 2 ? 0.5 - 0.5 * std::cos(M_PI * static_cast<double>(i) / (lead / 2))
                             : 1.0;
            // Reads the last `lead` frames: of 1000 frames with a lead of 128, i = 0 takes frame
            // 872.
            own.push_back(static_cast<float>(
                fade * (*batch->previous)[(frames - lead + i) * channels + *channel]));
          }
        }
        const std::size_t frames = batch->samples->size() / channels;
        for (std::size_t f = 0; f < frames; ++f) {
          own.push_back((*batch->samples)[f * channels + *channel]);
        }
        // Starting afresh makes the result independent of which batches this worker had before,
        // which is what lets them be dealt out in turn. The old meter's peak goes with it, so the
        // maximum is kept in true_peak.
        meter = LoudnessMeter(1, sample_rate, LoudnessMeter::true_peak);
        meter.add(own);
        true_peak = std::max(true_peak, meter.summary().true_peak_dbtp);
      } else {
        // One meter for the whole stream, in order: the gating of integrated loudness and the
        // range depend on the entire programme.
        meter.add(*batch->samples);
      }
      --pending;
    }
  }

  // Blocks the caller while the queue is full. Counting before sending keeps the worker from
  // decrementing first and taking `pending` below zero. The limit holds for one sending thread;
  // several could pass the test together.
  void send(Batch batch) {
    while (pending.load() >= max_pending) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ++pending;
    batches.send(std::move(batch));
  }

  LoudnessMeter meter;
  std::uint32_t sample_rate;
  std::uint16_t channels;
  std::optional<std::uint16_t> channel;
  double true_peak = LoudnessSummary::none;  // of a true-peak worker, over its batches
  halvory::Channel<Batch> batches;
  std::atomic<int> pending{0};
  std::thread thread;  // last: starts once the rest is in place
};

ThreadedLoudnessMeter::ThreadedLoudnessMeter(std::uint16_t channels, std::uint32_t sample_rate)
    : channels_(channels) {
  workers_.push_back(std::make_unique<Worker>(
      channels, sample_rate,
      LoudnessMeter::integrated | LoudnessMeter::range | LoudnessMeter::sample_peak, std::nullopt));
  // The true peak costs the most: each channel's is shared out over up to three workers, batch by
  // batch, as the cores allow. Any batch may go to any of them, each measured on its own.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // Leaves one core for the first worker. Stereo on 8 cores gives 7 / 2 = 3 workers per channel,
  // on 4 cores 3 / 2 = 1.
  true_peak_workers_ =
      std::clamp<std::size_t>((cores - 1) / std::max<std::uint16_t>(channels, 1), 1, 3);
  // The order in workers_ matters: after the first, worker 1 + k * channels + c serves channel c
  // on turn k, and add() computes the same index.
  for (std::size_t k = 0; k < true_peak_workers_; ++k) {
    for (std::uint16_t c = 0; c < channels; ++c) {
      workers_.push_back(
          std::make_unique<Worker>(channels, sample_rate, LoudnessMeter::true_peak, c));
    }
  }
}

ThreadedLoudnessMeter::~ThreadedLoudnessMeter() = default;

void ThreadedLoudnessMeter::add(std::vector<float> interleaved) {
  auto batch = std::make_shared<const std::vector<float>>(std::move(interleaved));
  workers_.front()->send({batch, nullptr});
  // With three turns and two channels, batch 4 has turn 1 and goes to workers 3 and 4.
  const std::size_t turn = batches_ % true_peak_workers_;
  for (std::uint16_t c = 0; c < channels_; ++c) {
    workers_[1 + turn * channels_ + c]->send({batch, previous_});
  }
  // Moved only after the sends above have copied the pointer; the next batch takes its lead from
  // it.
  previous_ = std::move(batch);
  ++batches_;
}

// To be called once, as a thread cannot be joined twice. Joining also makes the workers' plain
// fields, meter and true_peak, readable here without a lock.
LoudnessSummary ThreadedLoudnessMeter::finish() {
  previous_.reset();
  for (const auto& worker : workers_) {
    worker->batches.close();
    worker->thread.join();
  }
  LoudnessSummary summary = workers_.front()->meter.summary();
  // The first worker does not measure true peak, so the figure is built from the others alone.
  summary.true_peak_dbtp = LoudnessSummary::none;
  for (std::size_t w = 1; w < workers_.size(); ++w) {
    summary.true_peak_dbtp = std::max(summary.true_peak_dbtp, workers_[w]->true_peak);
  }
  return summary;
}

LoudnessSummary measure_file_loudness(const std::filesystem::path& path, bool is_mp3) {
  std::unique_ptr<AudioFileDecoder> decoder;
  if (is_mp3) {
    decoder = std::make_unique<Mp3FileReader>(path);
  } else {
    decoder = std::make_unique<WavFileReader>(path);
  }
  const std::uint16_t channels = decoder->channel_count();
  ThreadedLoudnessMeter meter(channels, decoder->sample_rate());
  // In frames: a file of 150000 is read as 65536, 65536 and 18928. Each step has a vector of its
  // own because add() takes it over.
  constexpr std::uint64_t step = 65536;
  for (std::uint64_t start = 0; start < decoder->frame_count(); start += step) {
    const std::uint64_t count = std::min(step, decoder->frame_count() - start);
    std::vector<float> samples(count * channels, 0.0f);
    decoder->read_frames(start, count, samples);
    meter.add(std::move(samples));
  }
  return meter.finish();
}

LoudnessSummary measure_file_loudness(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) {
    // std::tolower is undefined for negative values other than EOF, which a plain char may hold,
    // hence the cast to unsigned char.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (extension != ".wav" && extension != ".mp3") {
    throw DecodeError("unsupported format");
  }
  return measure_file_loudness(path, extension == ".mp3");
}

}  // namespace orvo
