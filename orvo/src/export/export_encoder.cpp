#include "export/export_encoder.h"

#include <lame/lame.h>
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "orvo/engine/audio_renderer.h"
#include "orvo/recording/recording_controller.h"

namespace orvo {

namespace {

// One LAME call's whole output must fit in this many bytes; otherwise LAME returns a negative
// count and the encoder throws.
constexpr std::size_t mp3_buffer_size = 1048576;
constexpr std::size_t write_buffer_size = 8192;
// Room for the chunks around the samples: a plain PCM header takes 44 bytes.
constexpr std::uint64_t wav_header_room = 1024;

void create_parent_folders(const std::filesystem::path& path) {
  if (path.empty() || !path.has_filename()) {
    throw std::runtime_error("unable to get parent dir of '" + path.string() + "'");
  }
  if (path.parent_path().empty()) {
    return;  // a bare file name: the working folder, which exists
  }
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) {
    throw std::runtime_error("failed to create '" + path.parent_path().string() +
                             "': " + error.message());
  }
}

class Mp3Encoder final : public ExportEncoder {
 public:
  Mp3Encoder(const std::filesystem::path& path, std::uint16_t channels, std::uint32_t sample_rate,
             std::uint32_t kbps, bool variable)
      : lame_(lame_init()) {
    if (!is_mp3_bitrate(kbps)) {
      if (lame_ != nullptr) {
        lame_close(lame_);
      }
      throw std::runtime_error("unsupported MP3 bit rate: " + std::to_string(kbps) + " kbit/s");
    }
    if (lame_ == nullptr) {
      throw std::runtime_error("failed to create LAME context");
    }
    lame_set_num_channels(lame_, channels);
    lame_set_in_samplerate(lame_, static_cast<int>(sample_rate));
    lame_set_out_samplerate(lame_, static_cast<int>(sample_rate));
    if (variable) {
      // ABR: the chosen rate is the file's mean, so its size is what the rate promises; the
      // Xing/LAME frame still counts the frames for an exact duration.
      lame_set_VBR(lame_, vbr_abr);
      lame_set_VBR_mean_bitrate_kbps(lame_, static_cast<int>(kbps));
    } else {
      lame_set_VBR(lame_, vbr_off);
      lame_set_brate(lame_, static_cast<int>(kbps));
    }
    lame_set_bWriteVbrTag(lame_, 1);
    if (lame_init_params(lame_) < 0) {
      lame_close(lame_);
      throw std::runtime_error("failed to initialize parameters for LAME context");
    }
    try {
      create_parent_folders(path);
      file_ = std::fopen(path.c_str(), "wb+");
      if (file_ == nullptr) {
        throw std::runtime_error("failed to create '" + path.string() + "'");
      }
    } catch (...) {
      lame_close(lame_);
      throw;
    }
    std::setvbuf(file_, nullptr, _IOFBF, write_buffer_size);
    output_.resize(mp3_buffer_size);
  }

  ~Mp3Encoder() override {
    if (file_ != nullptr) {
      std::fclose(file_);  // dropped before the end (cancelled): the partial file stays
      lame_close(lame_);
    }
  }

  void encode(std::span<const float> samples) override {
    const int frames = static_cast<int>(samples.size()) / lame_get_num_channels(lame_);
    // The interleaved call reads left and right pairs, so mono goes through the planar one, with
    // the same samples for both sides.
    const int bytes =
        lame_get_num_channels(lame_) == 1
            ? lame_encode_buffer_ieee_float(lame_, samples.data(), samples.data(), frames,
                                            output_.data(), static_cast<int>(output_.size()))
            : lame_encode_buffer_interleaved_ieee_float(
                  lame_, samples.data(), frames, output_.data(), static_cast<int>(output_.size()));
    // Zero is normal: LAME holds samples back until it has enough for a frame.
    if (bytes < 0) {
      throw std::runtime_error("failed to append to MP3 file: " + std::to_string(bytes));
    }
    append(bytes);
  }

  void finish() override {
    const int bytes = lame_encode_flush(lame_, output_.data(), static_cast<int>(output_.size()));
    if (bytes < 0) {
      throw std::runtime_error("failed to finalize MP3 file write: " + std::to_string(bytes));
    }
    append(bytes);
    // The first frame was reserved for the LAME tag (lengths, encoder delay and padding, which
    // players need for the duration and gapless playback); fill it in now.
    const std::size_t tag = lame_get_lametag_frame(lame_, output_.data(), output_.size());
    // LAME returns 0 when there is no tag, and the needed size when the buffer is too small, in
    // which case nothing was copied.
    if (tag > 0 && tag <= output_.size() && std::fseek(file_, 0, SEEK_SET) == 0) {
      std::fwrite(output_.data(), 1, tag, file_);
    }
    // Buffered bytes may first fail at the flush, and ferror also covers the tag write above.
    const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
    // Clearing file_ keeps the destructor from releasing both handles again, also when the throw
    // below is taken.
    std::fclose(std::exchange(file_, nullptr));
    lame_close(lame_);
    if (!written) {
      throw std::runtime_error("failed to write the MP3 file");
    }
  }

 private:
  void append(int bytes) {
    if (bytes > 0 && std::fwrite(output_.data(), 1, static_cast<std::size_t>(bytes), file_) !=
                         static_cast<std::size_t>(bytes)) {
      throw std::runtime_error("failed to append to MP3 file: write error");
    }
  }

  lame_global_flags* lame_;
  std::FILE* file_ = nullptr;
  std::vector<unsigned char> output_;
};

class WavEncoder final : public ExportEncoder {
 public:
  WavEncoder(const std::filesystem::path& path, std::uint16_t channels, std::uint32_t sample_rate,
             std::uint64_t most_frames, const EpisodeTag* episode) {
    create_parent_folders(path);
    SF_INFO info{};
    info.samplerate = static_cast<int>(sample_rate);
    info.channels = channels;
    // libsndfile's RF64, even downgraded, keeps an extensible header and a JUNK chunk that some
    // readers refuse; it is only for what plain RIFF cannot count.
    const bool rf64 = wav_needs_rf64(most_frames, channels);
    info.format = (rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    file_ = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file_ == nullptr) {
      throw std::runtime_error(sf_strerror(nullptr));
    }
    if (rf64) {
      sf_command(file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    }
    if (episode != nullptr) {
      write_info(*episode);
    }
  }

  ~WavEncoder() override {
    if (file_ != nullptr) {
      sf_close(file_);
    }
  }

  void encode(std::span<const float> samples) override {
    pcm_.resize(samples.size());
    std::transform(samples.begin(), samples.end(), pcm_.begin(), to_pcm16);
    // Cleared so that a nonzero value below comes from this write and not from an earlier call.
    errno = 0;
    if (sf_write_short(file_, pcm_.data(), static_cast<sf_count_t>(pcm_.size())) !=
        static_cast<sf_count_t>(pcm_.size())) {
      // libsndfile's own text for a failed write does not name the cause (a full disk).
      throw std::runtime_error(
          "failed to write the WAV file: " +
          (errno != 0 ? std::generic_category().message(errno) : std::string(sf_strerror(file_))));
    }
  }

  void finish() override {
    // Closing also completes the sizes in the header. The handle is given up even on failure, so
    // the destructor cannot close it twice.
    if (sf_close(std::exchange(file_, nullptr)) != 0) {
      throw std::runtime_error("failed to finish the WAV file");
    }
  }

 private:
  // Set before the first samples, libsndfile writes the strings as a LIST/INFO chunk ahead of
  // the data: INAM title, IART and IPRD the show (artist and album), ICMT description, IGNR
  // genre, ICRD year, ITRK episode number. Season and language have no INFO field.
  void write_info(const EpisodeTag& episode) {
    const std::pair<int, const std::string*> fields[] = {
        {SF_STR_TITLE, &episode.title},
        {SF_STR_ARTIST, &episode.show},
        {SF_STR_ALBUM, &episode.show},
        {SF_STR_COMMENT, &episode.description},
        {SF_STR_GENRE, &episode.genre},
        {SF_STR_DATE, &episode.year},
        {SF_STR_TRACKNUMBER, &episode.episode_number}};
    for (const auto& [field, text] : fields) {
      if (!text->empty() && sf_set_string(file_, field, text->c_str()) != 0) {
        const std::string error = sf_strerror(file_);
        sf_close(std::exchange(file_, nullptr));
        throw std::runtime_error("unable to write the WAV file's INFO chunk: " + error);
      }
    }
  }

  SNDFILE* file_ = nullptr;
  std::vector<std::int16_t> pcm_;
};

}  // namespace

// Counts whole steps, since rendering cannot stop inside one: with 32-frame steps, 1 s at 48000 Hz
// is 1500 steps plus one spare, so 48032 frames. A product that would overflow yields the largest
// value instead.
std::uint64_t most_export_frames(double length, std::uint32_t sample_rate) {
  const PositionInSamples steps =
      saturate_to_samples(std::ceil(length * sample_rate / render_quantum) + 1.0);
  constexpr PositionInSamples most = std::numeric_limits<PositionInSamples>::max();
  return steps > most / render_quantum ? most
                                       : std::max<PositionInSamples>(steps, 1) * render_quantum;
}

bool wav_needs_rf64(std::uint64_t frames, std::uint16_t channels) {
  // RIFF's size field counts the file after its first 8 bytes.
  constexpr std::uint64_t riff_limit = std::uint64_t{0xFFFFFFFF} + 8;
  // A 16-bit stereo frame is 4 bytes, so plain RIFF holds up to 1073741569 frames, about 6.2 hours
  // at 48000 Hz. The limit is divided rather than the frames multiplied, so a huge estimate cannot
  // overflow; counting zero channels as one avoids a division by zero.
  const std::uint64_t bytes_per_frame = std::uint64_t{2} * std::max<std::uint16_t>(channels, 1);
  return frames > (riff_limit - wav_header_room) / bytes_per_frame;
}

bool is_mp3_bitrate(std::uint32_t kbps) {
  return kbps == 64 || kbps == 96 || kbps == 128 || kbps == 160 || kbps == 192;
}

std::unique_ptr<ExportEncoder> open_mp3_encoder(const std::filesystem::path& path,
                                                std::uint16_t channels, std::uint32_t sample_rate,
                                                std::uint32_t kbps, bool variable) {
  return std::make_unique<Mp3Encoder>(path, channels, sample_rate, kbps, variable);
}

std::unique_ptr<ExportEncoder> open_wav_encoder(const std::filesystem::path& path,
                                                std::uint16_t channels, std::uint32_t sample_rate,
                                                std::uint64_t most_frames,
                                                const EpisodeTag* episode) {
  return std::make_unique<WavEncoder>(path, channels, sample_rate, most_frames, episode);
}

}  // namespace orvo
