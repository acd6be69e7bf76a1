#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvo {

// One waveform column: the smallest and largest sample under it.
struct DecimatedSample {
  float min = 0.0f;
  float max = 0.0f;

  // Folds one sample or column in. A NaN accumulator is always replaced, so NaN samples are
  // skipped unless everything folded in was NaN.
  void merge(float sample_min, float sample_max) {
    if (sample_min < min || min != min) {
      min = sample_min;
    }
    if (sample_max > max || max != max) {
      max = sample_max;
    }
  }
  void merge(DecimatedSample other) { merge(other.min, other.max); }

  // The start of a raw fold: anything finite replaces it.
  static DecimatedSample empty_accumulator();

  friend bool operator==(const DecimatedSample&, const DecimatedSample&) = default;
};

static_assert(sizeof(DecimatedSample) == 8);

// The waveform summary of one channel: min/max pairs over buckets of 64, 128, 256 … frames, every
// level whose bucket fits in the channel.
class DecimatedSamplesMipMap {
 public:
  static constexpr std::uint64_t smallest_factor = 64;

  using Level = std::span<const DecimatedSample>;

  DecimatedSamplesMipMap() = default;
  // The levels go to `storage` when it holds entries_for(samples.size()) entries, else to the
  // summary's own memory.
  explicit DecimatedSamplesMipMap(std::span<const float> samples,
                                  std::span<DecimatedSample> storage = {});
  // A copy keeps its levels in its own memory.
  DecimatedSamplesMipMap(const DecimatedSamplesMipMap& other);
  DecimatedSamplesMipMap& operator=(const DecimatedSamplesMipMap& other);
  DecimatedSamplesMipMap(DecimatedSamplesMipMap&&) noexcept = default;
  DecimatedSamplesMipMap& operator=(DecimatedSamplesMipMap&&) noexcept = default;

  // The entries of all levels of `frames` samples together.
  static std::size_t entries_for(std::size_t frames);
  // The entries of the level with `factor` frames per bucket, or null when there is none.
  const Level* level(std::uint64_t factor) const;
  std::size_t level_count() const { return levels_.size(); }

 private:
  std::vector<DecimatedSample> owned_;
  std::vector<Level> levels_;  // level k has factor 64 × 2^k
};

}  // namespace orvo
