#include "orvo/buffer/decimated_sample.h"

#include <bit>
#include <limits>

namespace orvo {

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

  std::vector<DecimatedSample> finest((n + smallest_factor - 1) / smallest_factor,
                                      DecimatedSample::empty_accumulator());
  for (std::size_t i = 0; i < n; ++i) {
    finest[i / smallest_factor].merge(samples[i], samples[i]);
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
