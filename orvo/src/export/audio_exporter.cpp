#include "orvo/export/audio_exporter.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/chapter_tag.h"
#include "export/export_encoder.h"
#include "orvo/log.h"
#include "orvo/realtime/scoped_flush_denormals.h"

namespace orvo {

namespace {

using ResultChannel = halvory::Channel<ExportResult>;

// Encodes on a thread of its own, so that encoding one stretch overlaps with rendering the next.
// Samples travel in batches; rendering waits while too many are pending.
class PipelinedEncoder {
 public:
  static constexpr std::size_t batch_frames = 4096;

  explicit PipelinedEncoder(std::unique_ptr<ExportEncoder> encoder)
      : encoder_(std::move(encoder)), thread_([this] { run(); }) {}
  // Stops without finishing the file (a cancelled export keeps what was written).
  ~PipelinedEncoder() {
    if (thread_.joinable()) {
      dropped_ = true;
      batches_.close();
      thread_.join();
    }
  }

  void encode(std::vector<float> batch) {
    while (pending_.load() >= max_pending) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ++pending_;
    batches_.send(std::move(batch));
  }

  // Whether a batch failed to encode or write (a full disk); nothing after it is encoded.
  bool failed() const { return failed_.load(); }

  // Encodes what is pending, then flushes and closes the file. Throws std::runtime_error with
  // the first failure, after closing the file with what was written.
  void finish() {
    batches_.close();
    thread_.join();
    if (failure_) {
      try {
        encoder_->finish();
      } catch (const std::exception&) {
        // the first failure is the one to report
      }
      throw std::runtime_error(*failure_);
    }
    encoder_->finish();
  }

 private:
  static constexpr int max_pending = 16;

  void run() {
    pthread_setname_np(pthread_self(), "OrvoExportCodec");
    while (std::optional<std::vector<float>> batch = batches_.receive()) {
      if (!dropped_ && !failure_) {
        try {
          encoder_->encode(*batch);
        } catch (const std::exception& error) {
          failure_ = error.what();  // read by finish() only after the join
          failed_ = true;
        }
      }
      --pending_;
    }
  }

  std::unique_ptr<ExportEncoder> encoder_;
  halvory::Channel<std::vector<float>> batches_;
  std::atomic<int> pending_{0};
  std::atomic<bool> dropped_{false};
  std::atomic<bool> failed_{false};
  std::optional<std::string> failure_;  // the codec thread's until it is joined
  std::thread thread_;
};

// One export in progress: the offline renderer, its context and the encoder.
struct RunningExport {
  export_command::Start settings;
  std::unique_ptr<PipelinedEncoder> encoder;
  std::optional<AudioRendererContext> context;
  double length = 0.0;
  std::vector<AudioFrame> input = std::vector<AudioFrame>(render_quantum);
  std::vector<AudioFrame> output = std::vector<AudioFrame>(render_quantum);
  std::vector<float> batch;  // rendered samples not yet handed to the encoder
  int steps_since_progress = 0;
};

constexpr int progress_interval = 64;  // steps of 32 frames between progress reports

std::optional<RunningExport> start(export_command::Start& command, ResultChannel& results) {
  RunningExport running;
  running.length = command.renderer->playback_length();
  try {
    running.encoder = std::make_unique<PipelinedEncoder>(
        command.is_mp3 ? open_mp3_encoder(command.path, command.channel_count, command.sample_rate)
                       : open_wav_encoder(command.path, command.channel_count, command.sample_rate,
                                          most_export_frames(running.length, command.sample_rate)));
  } catch (const std::exception& error) {
    log_line(std::string("[DEBUG] failed to start export: ") + error.what());
    results.send(export_result::FailedToStart{error.what()});
    return std::nullopt;
  }
  running.context.emplace(command.sample_rate, command.block_size, command.channel_count);
  running.settings = std::move(command);
  log_line("[DEBUG] export started");
  results.send(export_result::Started{});
  return running;
}

void finish(RunningExport& running, ResultChannel& results) {
  std::optional<std::string> error;
  try {
    running.encoder->encode(std::move(running.batch));
    running.encoder->finish();
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  const auto& settings = running.settings;
  if (!error && settings.chapters && settings.is_mp3) {
    try {
      write_chapter_tag(settings.path, *settings.chapters);
    } catch (const std::exception& failure) {
      if (settings.chapters->entries().empty()) {
        log_line(std::string("[DEBUG] id3 tag not exported: ") + failure.what());
      } else {
        error = failure.what();
      }
    }
  }
  log_line(error ? "[ERROR] export completed with error: " + *error : "[DEBUG] export completed");
  results.send(export_result::Completed{settings.path, error});
}

// Renders one step of 32 frames and hands them to the encoder; answers whether the end is reached.
bool render_step(RunningExport& running, ResultChannel& results) {
  AudioRenderer& renderer = *running.settings.renderer;
  {
    const ScopedFlushDenormals flush_denormals;  // as on the device: plugins expect it
    renderer.render(running.input, running.output, *running.context);
  }
  for (const AudioFrame& frame : running.output) {
    running.batch.push_back(frame.l);
    if (running.settings.channel_count >= 2) {
      running.batch.push_back(frame.r);
    }
  }
  const std::size_t channels = running.settings.channel_count >= 2 ? 2 : 1;
  if (running.batch.size() >= PipelinedEncoder::batch_frames * channels) {
    running.encoder->encode(std::exchange(running.batch, {}));
  }
  const double position = renderer.playhead_position();
  if (position < running.length && !running.encoder->failed()) {
    // Progress every 32 frames would be hundreds of thousands of messages per export; the engine
    // reports only the latest one per update anyway.
    if (++running.steps_since_progress == progress_interval) {
      running.steps_since_progress = 0;
      results.send(export_result::Progress{running.length, position});
    }
    return false;
  }
  return true;
}

void run(halvory::Channel<ExportCommand>& commands, ResultChannel& results) {
  std::optional<RunningExport> running;
  while (true) {
    std::optional<ExportCommand> command =
        running ? commands.try_receive() : commands.receive_for(std::chrono::milliseconds(100));
    if (!command && commands.is_finished()) {
      log_line("[DEBUG] exiting audio exporting thread");
      return;
    }
    if (command && std::holds_alternative<export_command::Cancel>(*command)) {
      running.reset();  // the partly written file stays
      log_line("[DEBUG] export cancelled");
      results.send(export_result::Cancelled{});
    } else if (command) {
      if (running) {
        log_line("[WARN] aborting an existing export in order to start a new one");
        running.reset();
      }
      running = start(std::get<export_command::Start>(*command), results);
    }
    if (running && render_step(*running, results)) {
      finish(*running, results);
      running.reset();
    }
  }
}

}  // namespace

AudioExporter::AudioExporter()
    : commands_(std::make_shared<halvory::Channel<ExportCommand>>()),
      results_(std::make_shared<ResultChannel>()) {
  worker_ = std::thread([commands = commands_, results = results_] {
    pthread_setname_np(pthread_self(), "OrvoAudioExport");  // Linux allows 15 bytes
    run(*commands, *results);
  });
}

AudioExporter::~AudioExporter() {
  commands_->close();
  worker_.join();
}

}  // namespace orvo
