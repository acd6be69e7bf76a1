/*
 * Reduces samples to a pyramid of minimum/maximum pairs, so that a wide stretch of waveform can be
 * read from a few entries. The finest level folds smallest_factor samples per entry, and each
 * further level merges pairs from the one before. Levels are spans laid end to end, finest first,
 * in the caller's storage or, if that is too small, in an owned vector. Borrowed storage must
 * outlive the map, while a copy owns its entries.
 */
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
  // Whole groups of eight go through the lanes and the rest is merged singly: 20 samples make two
  // groups and four singles. Lanes that saw nothing still hold the empty accumulator, which leaves
  // the final merge unchanged.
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

// Must size the levels just as the constructor lays them out. With 5 × smallest_factor frames
// there are bit_width(5) = 3 levels of 5, 3 and 2 entries, 10 in all; below smallest_factor there
// are none.
std::size_t DecimatedSamplesMipMap::entries_for(std::size_t frames) {
  if (frames < smallest_factor) {
    return 0;
  }
  const std::size_t level_count = std::bit_width(frames / smallest_factor);
  std::size_t total = 0;
  std::size_t size = (frames + smallest_factor - 1) / smallest_factor;
  for (std::size_t level = 0; level < level_count; ++level) {
    total += size;
    size = (size + 1) / 2;
  }
  return total;
}

DecimatedSamplesMipMap::DecimatedSamplesMipMap(std::span<const float> samples,
                                               std::span<DecimatedSample> storage) {
  const std::size_t n = samples.size();
  if (n < smallest_factor) {
    return;
  }
  const std::size_t total = entries_for(n);
  if (storage.size() < total) {
    owned_.resize(total);
    storage = owned_;
  }
  const std::size_t level_count = std::bit_width(n / smallest_factor);
  levels_.reserve(level_count);

  const auto finest = storage.first((n + smallest_factor - 1) / smallest_factor);
  for (std::size_t bucket = 0; bucket < finest.size(); ++bucket) {
    const std::size_t start = bucket * smallest_factor;
    // The last bucket may be shorter than the others.
    finest[bucket] = fold_bucket(samples.subspan(start, std::min(smallest_factor, n - start)));
  }
  levels_.push_back(finest);
  std::size_t used = finest.size();

  while (levels_.size() < level_count) {
    const Level finer = levels_.back();
    const auto coarser = storage.subspan(used, (finer.size() + 1) / 2);
    // The storage may hold zeros or older entries, which would otherwise merge into the new
    // extremes. An odd last entry of the finer level passes up alone.
    std::fill(coarser.begin(), coarser.end(), DecimatedSample::empty_accumulator());
    for (std::size_t i = 0; i < finer.size(); ++i) {
      coarser[i / 2].merge(finer[i]);
    }
    levels_.push_back(coarser);
    used += coarser.size();
  }
}

DecimatedSamplesMipMap::DecimatedSamplesMipMap(const DecimatedSamplesMipMap& other) {
  *this = other;
}

DecimatedSamplesMipMap& DecimatedSamplesMipMap::operator=(const DecimatedSamplesMipMap& other) {
  if (this == &other) {
    return *this;
  }
  // Gathers the levels into one new block, wherever the source kept them. The spans are made only
  // after the vector has its final place and size, because they point into it.
  std::vector<DecimatedSample> owned;
  for (const Level& level : other.levels_) {
    owned.insert(owned.end(), level.begin(), level.end());
  }
  owned_ = std::move(owned);
  levels_.clear();
  std::size_t used = 0;
  for (const Level& level : other.levels_) {
    levels_.push_back(Level(owned_).subspan(used, level.size()));
    used += level.size();
  }
  return *this;
}

// Finds a level by samples per entry: 4 × smallest_factor is index 2. A factor that is no power of
// two, or is beyond the coarsest level, gives null.
const DecimatedSamplesMipMap::Level* DecimatedSamplesMipMap::level(std::uint64_t factor) const {
  if (factor < smallest_factor || !std::has_single_bit(factor)) {
    return nullptr;
  }
  const auto index = static_cast<std::size_t>(std::countr_zero(factor / smallest_factor));
  return index < levels_.size() ? &levels_[index] : nullptr;
}

}  // namespace orvo
