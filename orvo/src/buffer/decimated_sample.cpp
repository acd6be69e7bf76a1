#include "orvo/buffer/decimated_sample.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace orvo {

namespace {

// The fold of one bucket's samples. Eight independent minima and maxima, one per lane, let the
// compiler use vector instructions; a NaN never enters them, as in DecimatedSample::merge.
DecimatedSample fold_bucket(std::span<const float> samples) {
  constexpr std::size_t lanes = 8;
  const DecimatedSample empty = DecimatedSample::empty_accumulator();
  std::array<float, lanes> lows, highs;
  lows.fill(empty.min);
  highs.fill(empty.max);
  std::size_t i = 0;
  for (; i + lanes <= samples.size(); i += lanes) {
    for (std::size_t lane = 0; lane < lanes; ++lane) {
      const float sample = samples[i + lane];
      lows[lane] = sample < lows[lane] ? sample : lows[lane];
      highs[lane] = sample > highs[lane] ? sample : highs[lane];
    }
  }
  DecimatedSample bucket = empty;
  for (; i < samples.size(); ++i) {
    bucket.merge(samples[i], samples[i]);
  }
  for (std::size_t lane = 0; lane < lanes; ++lane) {
    bucket.merge(lows[lane], highs[lane]);
  }
  return bucket;
}

}  // namespace

DecimatedSample DecimatedSample::empty_accumulator() {
  constexpr float largest = std::numeric_limits<float>::max();
  return {largest, -largest};
}

DecimatedSamplesMipMap::DecimatedSamplesMipMap(std::span<const float> samples) {
  const std::size_t n = samples.size();
  if (n < smallest_factor) {
    return;
  }
  const std::size_t level_count = std::bit_width(n / smallest_factor);
  levels_.reserve(level_count);

  std::vector<DecimatedSample> finest((n + smallest_factor - 1) / smallest_factor);
  for (std::size_t bucket = 0; bucket < finest.size(); ++bucket) {
    const std::size_t start = bucket * smallest_factor;
    finest[bucket] = fold_bucket(samples.subspan(start, std::min(smallest_factor, n - start)));
  }
  levels_.push_back(std::move(finest));

  while (levels_.size() < level_count) {
    const auto& finer = levels_.back();
    std::vector<DecimatedSample> coarser((finer.size() + 1) / 2,
                                         DecimatedSample::empty_accumulator());
    for (std::size_t i = 0; i < finer.size(); ++i) {
      coarser[i / 2].merge(finer[i]);
    }
    levels_.push_back(std::move(coarser));
  }
}

const std::vector<DecimatedSample>* DecimatedSamplesMipMap::level(std::uint64_t factor) const {
  if (factor < smallest_factor || !std::has_single_bit(factor)) {
    return nullptr;
  }
  const auto index = static_cast<std::size_t>(std::countr_zero(factor / smallest_factor));
  return index < levels_.size() ? &levels_[index] : nullptr;
}

}  // namespace orvo
