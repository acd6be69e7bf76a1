#include "codec/mp3_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace orvo {

namespace {

void initialise_mpg123_once() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

// Float output at every rate the library decodes, in the file's own channel layout.
void accept_float_output(mpg123_handle* handle) {
  mpg123_format_none(handle);
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i) {
    mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  }
}

}  // namespace

Mp3FileReader::Mp3FileReader(const std::filesystem::path& path) {
  initialise_mpg123_once();
  source_.descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (source_.descriptor < 0 || fstat(source_.descriptor, &status) != 0) {
    if (source_.descriptor >= 0) {
      close(source_.descriptor);
    }
    throw DecodeError("failed to create MP3 decoder");
  }
  source_.size = status.st_size;
  source_.buffer.resize(256 * 1024);
  int error = MPG123_OK;
  handle_ = mpg123_new(nullptr, &error);
  if (handle_ == nullptr) {
    close(source_.descriptor);
    throw DecodeError("failed to create MP3 decoder");
  }
  mpg123_param(handle_, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_FORCE_FLOAT, 0.0);
  accept_float_output(handle_);
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_replace_reader_handle(handle_, &read_source, &seek_source, nullptr) != MPG123_OK ||
      !open_source() || mpg123_scan(handle_) != MPG123_OK ||
      mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
      channels <= 0) {
    mpg123_delete(handle_);
    close(source_.descriptor);
    throw DecodeError("failed to create MP3 decoder");
  }
  const off_t length = mpg123_length(handle_);
  frames_ = length > 0 ? static_cast<std::uint64_t>(length) : 0;
  sample_rate_ = static_cast<std::uint32_t>(rate);
  channels_ = static_cast<std::uint16_t>(channels);
}

Mp3FileReader::~Mp3FileReader() {
  mpg123_close(handle_);
  mpg123_delete(handle_);
  close(source_.descriptor);
}

// Like read(2), from the buffer, refilled at the position when it does not hold it.
mpg123_ssize_t Mp3FileReader::read_source(void* source, void* into, std::size_t bytes) {
  auto& from = *static_cast<Source*>(source);
  auto* out = static_cast<unsigned char*>(into);
  std::size_t done = 0;
  while (done < bytes) {
    const off_t end = from.buffer_start + static_cast<off_t>(from.buffered);
    if (from.position < from.buffer_start || from.position >= end) {
      const ssize_t got =
          pread(from.descriptor, from.buffer.data(), from.buffer.size(), from.position);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got < 0) {
        return done > 0 ? static_cast<mpg123_ssize_t>(done) : -1;
      }
      from.buffer_start = from.position;
      from.buffered = static_cast<std::size_t>(got);
      if (got == 0) {
        break;  // the end of the file
      }
      continue;
    }
    const auto offset = static_cast<std::size_t>(from.position - from.buffer_start);
    const std::size_t count = std::min(bytes - done, from.buffered - offset);
    std::memcpy(out + done, from.buffer.data() + offset, count);
    done += count;
    from.position += static_cast<off_t>(count);
  }
  return static_cast<mpg123_ssize_t>(done);
}

// Like lseek(2); the size is the one the file had when opened.
off_t Mp3FileReader::seek_source(void* source, off_t offset, int whence) {
  auto& from = *static_cast<Source*>(source);
  const off_t base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? from.position
                     : whence == SEEK_END ? from.size
                                          : -1;
  if (base < 0 || base + offset < 0) {
    errno = EINVAL;
    return -1;
  }
  from.position = base + offset;
  return from.position;
}

bool Mp3FileReader::open_source() {
  source_.position = 0;
  return mpg123_open_handle(handle_, &source_) == MPG123_OK;
}

void Mp3FileReader::read_frames(std::uint64_t start, std::uint64_t count,
                                std::span<float> interleaved) {
  seek_exactly(start);
  position_ += decode_into(std::span(interleaved).first(count * channels_));
}

// libmpg123's own seek does not give back the samples a continuous decode gives (after a seek it
// can answer silence), so the decoder is moved by decoding: on from the current position, or from
// the start of a reopened file when going back.
void Mp3FileReader::seek_exactly(std::uint64_t frame) {
  if (frame < position_) {
    mpg123_close(handle_);
    if (!open_source()) {
      throw DecodeError("failed to seek to chunk start when decoding a MP3 file");
    }
    position_ = 0;
  }
  if (position_ == frame) {
    return;  // chunks are read in order, so this is the usual case
  }
  std::vector<float> discard(4096 * channels_);
  while (position_ < frame) {
    const auto frames = std::min<std::uint64_t>(frame - position_, 4096);
    const std::uint64_t decoded = decode_into(std::span(discard).first(frames * channels_));
    if (decoded == 0) {
      throw DecodeError("failed to seek to chunk start when decoding a MP3 file");
    }
    position_ += decoded;
  }
}

// Decodes into `samples` (zero-filled by the caller) and answers the frames decoded; fewer at the
// end of the stream.
std::uint64_t Mp3FileReader::decode_into(std::span<float> samples) {
  auto* out = reinterpret_cast<unsigned char*>(samples.data());
  const std::size_t wanted = samples.size() * sizeof(float);
  std::size_t filled = 0;
  while (filled < wanted) {
    std::size_t done = 0;
    const int result = mpg123_read(handle_, out + filled, wanted - filled, &done);
    filled += done;
    if (result == MPG123_DONE || (result == MPG123_OK && done == 0)) {
      break;  // the rest stays zero
    }
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
      throw DecodeError("failed to decode MP3 chunk: " + std::to_string(mpg123_errcode(handle_)));
    }
  }
  return filled / (channels_ * sizeof(float));
}

}  // namespace orvo
