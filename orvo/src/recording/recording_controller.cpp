#include "orvo/recording/recording_controller.h"

#include <pthread.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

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
  ~RecordingWriter() { close(); }

  void handle(recording_command::Start& command) {
    if (file_ != nullptr) {
      log_line("[WARN] another encoder is active, finalizing it now in order to create a new one");
      close();
    }
    if (command.path.empty() || !command.path.has_filename()) {
      throw std::runtime_error("unable to get parent dir of '" + command.path.string() + "'");
    }
    std::error_code error;
    std::filesystem::create_directories(command.path.parent_path(), error);
    if (error) {
      throw std::runtime_error(error.message());
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(command.sample_rate);
    info.channels = command.channel_count;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    file_ = sf_open(command.path.c_str(), SFM_WRITE, &info);
    if (file_ == nullptr) {
      throw std::runtime_error(sf_strerror(nullptr));
    }
  }

  void handle(recording_command::Samples& command) {
    if (file_ == nullptr) {
      return;
    }
    pcm_.resize(command.samples.size());
    std::transform(command.samples.begin(), command.samples.end(), pcm_.begin(), to_pcm16);
    sf_write_short(file_, pcm_.data(), static_cast<sf_count_t>(pcm_.size()));
  }

  void handle(recording_command::Finish& command) {
    const bool had_file = file_ != nullptr;
    close();
    command.closed->set_value();  // also without a file: the reader then finds out for itself
    if (!had_file) {
      throw std::runtime_error("unable to finish encoding, no active encoder");
    }
  }

 private:
  void close() {
    if (file_ != nullptr) {
      sf_close(file_);  // writes the final lengths into the header
      file_ = nullptr;
    }
  }

  SNDFILE* file_ = nullptr;
  std::vector<std::int16_t> pcm_;
};

}  // namespace

RecordingController::RecordingController(std::uint32_t sample_rate, std::uint16_t input_channels)
    : ring_(std::make_shared<RecordingRing>(2 * static_cast<std::size_t>(sample_rate))),
      drain_(sample_rate / 5),
      writer_commands_(std::make_shared<halvory::Channel<RecordingCommand>>()),
      sample_rate_(sample_rate),
      channel_count_(std::min<std::uint16_t>(input_channels, 2)) {
  writer_ = std::thread([commands = writer_commands_] {
    pthread_setname_np(pthread_self(), "OrvoFileEncoder");  // Linux allows 15 bytes
    RecordingWriter writer;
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

void RecordingController::start(const std::filesystem::path& path) {
  writer_commands_->send(recording_command::Start{path, channel_count_, sample_rate_});
  active_.emplace(ActiveRecording{path, 0, RecordingAudioDecimator(sample_rate_)});
}

void RecordingController::update() {
  const std::size_t taken = ring_->pop(std::span(drain_));
  if (taken == 0) {
    return;
  }
  const auto frames = std::span(drain_).first(taken);
  if (active_) {
    active_->decimator.process(frames);
    active_->frame_count += taken;
  }
  std::vector<float> samples;
  samples.reserve(taken * channel_count_);
  for (const AudioFrame& frame : frames) {
    samples.push_back(frame.l);
    if (channel_count_ == 2) {
      samples.push_back(frame.r);
    }
  }
  writer_commands_->send(recording_command::Samples{std::move(samples)});
}

std::optional<FinishedRecording> RecordingController::finish() {
  if (!active_) {
    return std::nullopt;
  }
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
