/*
 * Condenses a growing recording into min/max buckets for drawing its waveform. process gathers
 * left-channel samples in pending_ and turns each full set of bucket_size_ into one bucket;
 * get_decimated_samples maps a time range to pixel columns from the finished buckets. Samples
 * still pending do not show until their bucket fills.
 */
#include "orvo/recording/recording_audio_decimator.h"

#include <algorithm>
#include <cmath>

namespace orvo {

// About 24 buckets per second: 48000 Hz gives 2000 samples each. The lower limit of 1 avoids a
// zero size at rates under 24.
RecordingAudioDecimator::RecordingAudioDecimator(std::uint32_t sample_rate)
    : bucket_size_(std::max<std::uint64_t>(sample_rate / 24, 1)), sample_rate_(sample_rate) {
  pending_.reserve(bucket_size_);
}

void RecordingAudioDecimator::process(std::span<const AudioFrame> frames) {
  for (const AudioFrame& frame : frames) {
    pending_.push_back(frame.l);
    if (pending_.size() == bucket_size_) {
      DecimatedSample bucket = DecimatedSample::empty_accumulator();
      for (float sample : pending_) {
        bucket.merge(sample, sample);
      }
      buckets_.push_back(bucket);
      pending_.clear();
    }
  }
}

std::vector<DecimatedSample> RecordingAudioDecimator::get_decimated_samples(
    double start, double end, double pixels_per_second) const {
  const double frames_per_pixel = sample_rate_ / pixels_per_second;
  const auto n = static_cast<double>(bucket_size_);
  const std::size_t k = buckets_.size();
  std::vector<DecimatedSample> columns;
  if (std::isnan(frames_per_pixel)) {
    return columns;
  }
  const auto frame_at = [this](double seconds) {
    return saturate_to_samples(std::round(seconds * sample_rate_));
  };
  // One bucket per pixel, as with 24 pixels per second at 48000 Hz, so the buckets are copied
  // unchanged.
  if (frames_per_pixel == n) {
    const std::size_t first = std::min<std::size_t>(frame_at(start) / bucket_size_, k);
    const auto last = std::min<std::size_t>(
        static_cast<std::size_t>(std::ceil(static_cast<double>(frame_at(end)) / n)), k);
    if (first < last) {
      columns.assign(buckets_.begin() + static_cast<std::ptrdiff_t>(first),
                     buckets_.begin() + static_cast<std::ptrdiff_t>(last));
    }
    return columns;
  }
  columns.reserve(saturate_to_samples(std::ceil((end - start) * pixels_per_second)));
  for (std::uint64_t i = 0;; ++i) {
    const double x = start + static_cast<double>(i) / pixels_per_second;
    if (!(x <= end)) {
      break;
    }
    if (k == 0) {
      columns.push_back({0.0f, 0.0f});
      continue;
    }
    const double v = static_cast<double>(frame_at(x));
    // Columns past the last bucket repeat it.
    const auto i0 = std::min<std::size_t>(static_cast<std::size_t>(v / n), k - 1);
    const auto i1 = std::min<std::size_t>(static_cast<std::size_t>(std::ceil(v / n)), k - 1);
    if (i0 == i1) {
      columns.push_back(buckets_[i0]);
      continue;
    }
    // At frame 3000 with 2000 per bucket, i0 is 1, i1 is 2 and t is 1000 / 2000 = 0.5. Equal
    // indices were handled above, so the divisor is not zero.
    const auto t = static_cast<float>((v - n * i0) / (n * i1 - n * i0));
    const DecimatedSample a = buckets_[i0];
    const DecimatedSample b = buckets_[i1];
    columns.push_back({a.min + (b.min - a.min) * t, a.max + (b.max - a.max) * t});
  }
  return columns;
}

}  // namespace orvo
