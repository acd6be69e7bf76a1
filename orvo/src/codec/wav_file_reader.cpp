#include "codec/wav_file_reader.h"

#include "orvo/log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace orvo {

namespace {

// Bits per integer sample, 0 for float samples; throws for anything the engine does not read.
int bits_per_sample(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return 8;
    case SF_FORMAT_PCM_16:
      return 16;
    case SF_FORMAT_PCM_24:
      return 24;
    case SF_FORMAT_PCM_32:
      return 32;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
      return 0;
    default:
      throw DecodeError("unsupported WAV sample format");
  }
}

// The engine's conversion of samples given left-aligned in 32 bits by the library. The choice of
// width is made once per block, so that each loop is a plain conversion.
void convert_integer_samples(std::span<const int> left_aligned, int bits, std::span<float> out) {
  // The shift undoes the left alignment and the division scales by the largest positive value. A
  // 16-bit sample of 16384 arrives as 1073741824, shifts back to 16384 and gives about 0.500015.
  // The most negative value lands just below -1: -128 / 127 is about -1.008.
  const auto convert = [&](auto sample_of) {
    for (std::size_t i = 0; i < left_aligned.size(); ++i) {
      out[i] = sample_of(left_aligned[i]);
    }
  };
  switch (bits) {
    case 8:
      convert([](int v) { return static_cast<float>(v >> 24) / 127.0f; });
      break;
    case 16:
      convert([](int v) { return static_cast<float>(v >> 16) / 32767.0f; });
      break;
    case 24:
      convert([](int v) { return static_cast<float>(v >> 8) / 8388607.0f; });
      break;
    case 32:
      // The product is computed in double and rounded to float once, since a float cannot hold all
      // 32 bits.
      convert([](int v) { return static_cast<float>(v * 0x1p-31); });
      break;
    default:
      break;
  }
}

}  // namespace

WavFileReader::WavFileReader(const std::filesystem::path& path) {
  file_ = sf_open(path.c_str(), SFM_READ, &info_);
  if (file_ == nullptr) {
    // There is no handle to ask after a failed open, so the library's global error text is used.
    throw DecodeError(sf_strerror(nullptr));
  }
  // The destructor does not run when a constructor throws, so the file has to be closed here.
  try {
    const int container = info_.format & SF_FORMAT_TYPEMASK;
    if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX && container != SF_FORMAT_RF64) {
      throw DecodeError("not a RIFF WAVE file");
    }
    // channel_count() narrows to 16 bits, and the sample rate is a divisor below.
    if (info_.channels <= 0 || info_.channels > std::numeric_limits<std::uint16_t>::max() ||
        info_.samplerate <= 0) {
      throw DecodeError("invalid channel count or sample rate");
    }
    bits_ = bits_per_sample(info_.format);
  } catch (...) {
    sf_close(file_);
    throw;
  }
  const double seconds = static_cast<double>(info_.frames) / info_.samplerate;
  std::ostringstream line;
  line << "[DEBUG] WAV decoder created: channels " << info_.channels << ", sample rate "
       << info_.samplerate << ", bits per sample " << (bits_ == 0 ? 32 : bits_)
       << ", sample format " << (bits_ == 0 ? "Float" : "Int") << ", duration " << seconds
       << " seconds";
  log_line(line.str());
}

WavFileReader::~WavFileReader() {
  sf_close(file_);
  log_line("[DEBUG] WAV decoder dropped");
}

void WavFileReader::read_frames(std::uint64_t start, std::uint64_t count,
                                std::span<float> interleaved) {
  // Reads that follow each other (a chunk's pieces) need no seek.
  if (start != next_ && sf_seek(file_, static_cast<sf_count_t>(start), SEEK_SET) < 0) {
    next_ = unknown_position;
    throw DecodeError(std::string("failed to seek in WAV file: ") + sf_strerror(file_));
  }
  next_ = unknown_position;
  const auto frames = static_cast<sf_count_t>(count);
  if (bits_ == 0) {
    const sf_count_t read = sf_readf_float(file_, interleaved.data(), frames);  // the rest stays 0
    next_ = read == frames ? start + count : unknown_position;
    // A NaN or infinity in a file would silence the track's strip for good.
    std::replace_if(
        interleaved.begin(), interleaved.end(), [](float v) { return !std::isfinite(v); }, 0.0f);
    return;
  }
  integer_samples_.resize(std::max(integer_samples_.size(), interleaved.size()));
  const sf_count_t read = sf_readf_int(file_, integer_samples_.data(), frames);
  next_ = read == frames ? start + count : unknown_position;
  const auto values = static_cast<std::size_t>(std::max<sf_count_t>(read, 0)) *
                      static_cast<std::size_t>(info_.channels);
  convert_integer_samples(std::span<const int>(integer_samples_).first(values), bits_, interleaved);
}

}  // namespace orvo
