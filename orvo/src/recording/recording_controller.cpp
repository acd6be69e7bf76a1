#include "orvo/recording/recording_controller.h"

#include <pthread.h>
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>
#include <utility>

#include "orvo/log.h"

namespace orvo {

std::int16_t to_pcm16(float sample) {
  if (std::isnan(sample)) {
    return 0;  // converting NaN to an integer is undefined
  }
  const float scaled = std::clamp(sample * 32767.0f, -32768.0f, 32767.0f);
  return static_cast<std::int16_t>(std::trunc(scaled));
}

namespace {

// The writer thread's state: at most one open 16-bit WAV file.
class RecordingWriter {
 public:
  explicit RecordingWriter(std::shared_ptr<halvory::Channel<RecordingWriteFailure>> failures)
      : failures_(std::move(failures)) {}
  ~RecordingWriter() { close(); }

  void handle(recording_command::Start& command) {
    if (file_ != nullptr) {
      log_line("[WARN] another encoder is active, finalizing it now in order to create a new one");
      close();
    }
    file_ = std::move(command.file);
    path_ = std::move(command.path);
    channel_count_ = std::max<std::uint16_t>(command.channel_count, 1);
    frames_written_ = 0;
    failed_ = false;
  }

  void handle(recording_command::Samples& command) {
    if (file_ == nullptr) {
      return;
    }
    pcm_.resize(command.samples.size());
    std::transform(command.samples.begin(), command.samples.end(), pcm_.begin(), to_pcm16);
    errno = 0;
    const auto count = static_cast<sf_count_t>(pcm_.size());
    const sf_count_t written = sf_write_short(file_.get(), pcm_.data(), count);
    frames_written_ +=
        static_cast<std::uint64_t>(std::max<sf_count_t>(written, 0)) / channel_count_;
    if (written != count) {
      // A full disk: keep what was written as a valid file and stop the take.
      const std::string error =
          errno != 0 ? std::generic_category().message(errno) : sf_strerror(file_.get());
      close();
      failed_ = true;
      failures_->send(RecordingWriteFailure{path_, error, frames_written_});
    }
  }

  void handle(recording_command::Finish& command) {
    const bool had_file = file_ != nullptr;
    close();
    command.closed->set_value();  // also without a file: the reader then finds out for itself
    if (!had_file && !std::exchange(failed_, false)) {
      throw std::runtime_error("unable to finish encoding, no active encoder");
    }
  }

 private:
  void close() { file_.reset(); }  // sf_close writes the final lengths into the header

  std::shared_ptr<halvory::Channel<RecordingWriteFailure>> failures_;
  std::shared_ptr<SNDFILE> file_;
  std::filesystem::path path_;
  std::uint16_t channel_count_ = 1;
  std::uint64_t frames_written_ = 0;
  bool failed_ = false;  // the take ended early; its finish is expected
  std::vector<std::int16_t> pcm_;
};

// Creates the folders and the 16-bit WAV file of a take. Throws std::runtime_error.
std::shared_ptr<SNDFILE> create_recording_file(const std::filesystem::path& path,
                                               std::uint16_t channel_count,
                                               std::uint32_t sample_rate) {
  if (path.empty() || !path.has_filename()) {
    throw std::runtime_error("unable to get parent dir of '" + path.string() + "'");
  }
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) {
    throw std::runtime_error(error.message());
  }
  SF_INFO info{};
  info.samplerate = static_cast<int>(sample_rate);
  info.channels = channel_count;
  // Plain RIFF stops at 4 GiB (under seven hours of stereo): RF64, which stays plain WAV until
  // the take grows past that.
  info.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) {
    throw std::runtime_error(sf_strerror(nullptr));
  }
  sf_command(file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
  return std::shared_ptr<SNDFILE>(file, [](SNDFILE* f) { sf_close(f); });
}

}  // namespace

RecordingController::RecordingController(std::uint32_t sample_rate, std::uint16_t input_channels)
    : ring_(std::make_shared<RecordingRing>(2 * static_cast<std::size_t>(sample_rate))),
      drain_(sample_rate / 5),
      writer_commands_(std::make_shared<halvory::Channel<RecordingCommand>>()),
      writer_failures_(std::make_shared<halvory::Channel<RecordingWriteFailure>>()),
      sample_rate_(sample_rate),
      channel_count_(std::min<std::uint16_t>(input_channels, 2)) {
  writer_ = std::thread([commands = writer_commands_, failures = writer_failures_] {
    pthread_setname_np(pthread_self(), "OrvoFileEncoder");  // Linux allows 15 bytes
    RecordingWriter writer(failures);
    while (std::optional<RecordingCommand> command = commands->receive()) {
      try {
        std::visit([&](auto& c) { writer.handle(c); }, *command);
      } catch (const std::exception& error) {
        log_line(std::string("[ERROR] failed to process command: ") + error.what());
      }
    }
    log_line("[DEBUG] exiting file encoding thread");
  });
}

RecordingController::~RecordingController() {
  writer_commands_->close();
  writer_.join();
}

bool RecordingController::start(const std::filesystem::path& path) {
  std::shared_ptr<SNDFILE> file;
  try {
    file = create_recording_file(path, channel_count_, sample_rate_);
  } catch (const std::exception& error) {
    log_line(std::string("[ERROR] failed to start recording: ") + error.what());
    return false;
  }
  // What is still in the ring belongs to the take this one replaces, or, without one, to a
  // block the audio thread rendered while the last take was stopping.
  take_everything_from_ring();
  writer_commands_->send(recording_command::Start{path, std::move(file), channel_count_});
  active_.emplace(ActiveRecording{path, 0, RecordingAudioDecimator(sample_rate_), false});
  return true;
}

std::optional<RecordingWriteFailure> RecordingController::update() {
  std::optional<RecordingWriteFailure> failure = writer_failures_->try_receive();
  if (failure && active_ && active_->path == failure->path) {
    active_->frame_count = std::min(active_->frame_count, failure->frames_written);
    active_->writer_failed = true;  // the take ends here; what is still in the ring is not written
    return failure;
  }
  take_from_ring();
  return failure;
}

std::size_t RecordingController::take_from_ring() {
  const std::size_t taken = ring_->pop(std::span(drain_));
  if (taken == 0 || !active_ || active_->writer_failed) {
    return taken;
  }
  const auto frames = std::span(drain_).first(taken);
  active_->decimator.process(frames);
  active_->frame_count += taken;
  std::vector<float> samples;
  samples.reserve(taken * channel_count_);
  for (const AudioFrame& frame : frames) {
    samples.push_back(frame.l);
    if (channel_count_ == 2) {
      samples.push_back(frame.r);
    }
  }
  writer_commands_->send(recording_command::Samples{std::move(samples)});
  return taken;
}

void RecordingController::take_everything_from_ring() {
  while (take_from_ring() > 0) {
  }
}

std::optional<FinishedRecording> RecordingController::finish() {
  if (!active_) {
    return std::nullopt;
  }
  // The audio thread has stopped pushing: the frames up to the stop belong to the take.
  take_everything_from_ring();
  auto closed = std::make_shared<std::promise<void>>();
  FinishedRecording finished{active_->path, active_->frame_count, sample_rate_, channel_count_,
                             closed->get_future().share()};
  writer_commands_->send(recording_command::Finish{std::move(closed)});
  active_.reset();
  return finished;
}

const std::optional<std::filesystem::path> RecordingController::active_path() const {
  return active_ ? std::optional(active_->path) : std::nullopt;
}

const RecordingAudioDecimator* RecordingController::live_waveform() const {
  return active_ ? &active_->decimator : nullptr;
}

}  // namespace orvo
