/*
 * Holds a recording as fixed-length chunks in separate slots, so that parts can arrive, be
 * replaced or be dropped while the rest stays readable. Readers load a slot's handle and keep it
 * for as long as they touch the samples; an empty slot reads as silence. Writers take a chunk out,
 * copy it if another handle still shares it, change it and store it back. Waveform columns come
 * from the left channel: raw samples for narrow ranges, the chunks' min/max summaries for wide
 * ones. Those summaries must be regenerated after samples change.
 */
#include "orvo/buffer/chunked_lpcm_buffer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace orvo {

namespace {

// Rounds up, so a partly filled last chunk gets its own slot: 0 frames need none, chunk_length + 1
// frames need two.
std::size_t chunks_for(std::uint64_t length) {
  return static_cast<std::size_t>((length + chunk_length - 1) / chunk_length);
}

}  // namespace

ChunkedLpcmBuffer::ChunkedLpcmBuffer(DeferredCollector& collector, AudioBufferId id,
                                     std::uint16_t channel_count, std::uint32_t sample_rate,
                                     std::uint64_t length)
    : collector_(collector),
      id_(std::move(id)),
      length_(length),
      chunks_(chunks_for(length)),
      sample_rate_(sample_rate),
      channel_count_(channel_count) {}

// A rate of 0 answers 0 rather than dividing by it.
double ChunkedLpcmBuffer::duration_in_seconds() const {
  return sample_rate_ == 0 ? 0.0 : static_cast<double>(length_) / sample_rate_;
}

float ChunkedLpcmBuffer::get_sample(std::uint16_t channel, std::uint64_t frame) const {
  if (frame >= length_) {
    return 0.0f;
  }
  const DeferredShared<LpcmDataChunk> chunk = chunks_[frame / chunk_length].load();
  return chunk ? chunk->get(channel, frame % chunk_length) : 0.0f;
}

void ChunkedLpcmBuffer::get_region(std::uint16_t channel, std::uint64_t first,
                                   std::span<float> destination) const {
  // Each pass covers the part of the request that lies in one chunk, so a slot is loaded once per
  // run and not once per sample. A read of 25 frames starting 10 before a chunk's end makes runs
  // of 10 and 15. Whatever a run cannot supply is zeroed, so the destination is filled completely.
  std::size_t written = 0;
  while (written < destination.size()) {
    const std::uint64_t frame = first + written;
    const std::uint64_t in_chunk = frame % chunk_length;
    const auto run = static_cast<std::size_t>(
        std::min<std::uint64_t>(destination.size() - written, chunk_length - in_chunk));
    const auto out = destination.subspan(written, run);
    const DeferredShared<LpcmDataChunk> chunk =
        frame < length_ ? chunks_[frame / chunk_length].load() : DeferredShared<LpcmDataChunk>();
    // Samples exist up to the buffer's length and the end of the chunk's channel.
    std::size_t available = 0;
    if (chunk && channel < chunk->channel_count()) {
      const auto& samples = chunk->channel(channel);
      const std::uint64_t in_buffer = length_ > frame ? length_ - frame : 0;
      available = static_cast<std::size_t>(std::min<std::uint64_t>(
          {run, in_buffer, samples.size() > in_chunk ? samples.size() - in_chunk : 0}));
      std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(in_chunk), available, out.begin());
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(available), out.end(), 0.0f);
    written += run;
  }
}

bool ChunkedLpcmBuffer::has_data(std::size_t chunk_index) const {
  return chunks_[chunk_index].has_value();
}

// A buffer of length 0 has no slots and counts as complete.
bool ChunkedLpcmBuffer::is_complete() const {
  for (std::size_t index = 0; index < chunks_.size(); ++index) {
    if (!has_data(index)) {
      return false;
    }
  }
  return true;
}

void ChunkedLpcmBuffer::set(std::size_t chunk_index, LpcmDataChunk chunk) {
  chunks_[chunk_index].store(DeferredShared<LpcmDataChunk>::make(collector_, std::move(chunk)));
}

void ChunkedLpcmBuffer::drop(std::size_t chunk_index) {
  chunks_[chunk_index].take();
}

// Writes samples from frame `first` on, lengthening the buffer if they run past its end, and
// answers the indices of the chunks visited. Summaries are not rebuilt here: call
// generate_decimated_data for those indices, or wide waveform ranges keep showing the old levels.
std::vector<std::size_t> ChunkedLpcmBuffer::fill_channel(std::uint16_t channel, std::uint64_t first,
                                                         std::span<const float> samples) {
  const std::uint64_t end = first + samples.size();
  const std::size_t needed = chunks_for(end);
  if (length_ < end) {
    while (chunks_.size() < needed) {
      chunks_.emplace_back();
    }
    length_ = end;
  }
  std::vector<std::size_t> written;
  for (std::size_t c = static_cast<std::size_t>(first / chunk_length); c < needed; ++c) {
    // Taking the handle out gives up the slot's own reference; otherwise the slot itself would
    // keep the chunk from being unique and each write would copy it.
    DeferredShared<LpcmDataChunk> chunk = chunks_[c].take();
    if (!chunk) {
      chunk = DeferredShared<LpcmDataChunk>::make(
          collector_, std::vector<std::vector<float>>{std::vector<float>(chunk_length, 0.0f)});
    } else if (chunk.get_if_unique() == nullptr) {
      chunk = DeferredShared<LpcmDataChunk>::make(collector_, *chunk);  // still read elsewhere
    }
    LpcmDataChunk& target = *chunk.get_if_unique();
    const std::uint64_t chunk_start = c * chunk_length;
    // Clips the write to this chunk: the first may start midway and the last may end early.
    const std::uint64_t from = std::max(first, chunk_start);
    const std::uint64_t to = std::min(end, chunk_start + chunk_length);
    for (std::uint64_t frame = from; frame < to; ++frame) {
      target.set(channel, static_cast<std::size_t>(frame - chunk_start), samples[frame - first]);
    }
    chunks_[c].store(std::move(chunk));
    written.push_back(c);
  }
  return written;
}

void ChunkedLpcmBuffer::generate_decimated_data(std::size_t chunk_index) {
  DeferredShared<LpcmDataChunk> chunk = chunks_[chunk_index].take();
  if (!chunk) {
    return;
  }
  if (chunk.get_if_unique() == nullptr) {
    chunk = DeferredShared<LpcmDataChunk>::make(collector_, *chunk);
  }
  chunk.get_if_unique()->generate_decimated_data();
  chunks_[chunk_index].store(std::move(chunk));
}

// Answers the lowest and highest left-channel sample in [start, end); `end` must not be below
// `start`, as the width is unsigned. An empty range gives the empty accumulator, whose minimum
// exceeds its maximum.
DecimatedSample ChunkedLpcmBuffer::get_min_max_for_region(std::uint64_t start,
                                                          std::uint64_t end) const {
  if (end - start < DecimatedSamplesMipMap::smallest_factor) {
    DecimatedSample result = DecimatedSample::empty_accumulator();
    for (std::uint64_t frame = start; frame < end; ++frame) {
      const float sample = get_sample(0, frame);
      result.merge(sample, sample);
    }
    return result;
  }
  const std::uint64_t width = end - start;
  // Picks the largest power of two below the width, within the limits of smallest_factor and
  // chunk_length. A width of 300 gives 512 halved to 256, so at most three entries are read if the
  // limits allow that level.
  const std::uint64_t level =
      width > chunk_length
          ? chunk_length
          : std::max(std::bit_ceil(width) / 2, DecimatedSamplesMipMap::smallest_factor);
  // Widens the range to whole entries, so neighbouring samples may count too: at level 256, 100 to
  // 400 becomes 0 to 512. Capping `end` first keeps the rounding from overflowing.
  start = start / level * level;
  end = (std::min(end, std::numeric_limits<std::uint64_t>::max() - level) + level - 1) / level *
        level;

  // Starting from zero makes missing chunks count as silence, and the result therefore includes 0.
  DecimatedSample result{0.0f, 0.0f};
  const std::uint64_t first_chunk = start / chunk_length;
  const std::uint64_t last_chunk =
      std::min<std::uint64_t>((end - 1) / chunk_length + 1, chunks_.size());
  for (std::uint64_t c = first_chunk; c < last_chunk; ++c) {
    const DeferredShared<LpcmDataChunk> chunk = chunks_[c].load();
    const auto* entries = chunk ? chunk->left_channel_decimated_samples().level(level) : nullptr;
    if (entries == nullptr) {
      continue;
    }
    const std::uint64_t chunk_start = c * chunk_length;
    const std::uint64_t from = (start > chunk_start ? start - chunk_start : 0) / level;
    const std::uint64_t to = std::min<std::uint64_t>(
        (std::min(end, chunk_start + chunk_length) - chunk_start) / level, entries->size());
    for (std::uint64_t i = from; i < to; ++i) {
      result.merge((*entries)[i]);
    }
  }
  return result;
}

std::vector<DecimatedSample> ChunkedLpcmBuffer::get_decimated_data_for_region(
    double start, double end, double pixels_per_second) const {
  // One column per pixel, with a part pixel rounded up. Bounds are floored and ceiled so that no
  // frame falls between columns: at 10.5 frames per pixel from 0, the first two cover 0 to 11 and
  // 10 to 21.
  const PositionInSamples count = saturate_to_samples(std::ceil((end - start) * pixels_per_second));
  const double frames_per_pixel = sample_rate_ / pixels_per_second;
  const double first_frame = start * sample_rate_;
  std::vector<DecimatedSample> columns;
  // The reservation is capped so that a huge count does not claim its memory up front.
  columns.reserve(static_cast<std::size_t>(std::min<PositionInSamples>(count, 1 << 20)));
  for (PositionInSamples i = 0; i < count; ++i) {
    const double column_start = static_cast<double>(i) * frames_per_pixel + first_frame;
    columns.push_back(
        get_min_max_for_region(saturate_to_samples(std::floor(column_start)),
                               saturate_to_samples(std::ceil(frames_per_pixel + column_start))));
  }
  return columns;
}

}  // namespace orvo
