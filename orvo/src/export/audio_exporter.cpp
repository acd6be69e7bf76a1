#include "orvo/export/audio_exporter.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "export/artwork.h"
#include "export/chapter_tag.h"
#include "export/chapters_json.h"
#include "export/export_encoder.h"
#include "orvo/export/export_checks.h"
#include "orvo/log.h"
#include "orvo/loudness/true_peak_limiter.h"
#include "orvo/realtime/scoped_flush_denormals.h"

namespace orvo {

double loudness_headroom_db(bool is_mp3) {
  // LAME's filtering and quantisation lift inter-sample peaks by a few tenths of a dB.
  return is_mp3 ? 0.5 : 0.1;
}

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

// A file that is removed when it goes, unless it was kept: what a normalised export writes before
// the file takes the output's name.
class PartialFile {
 public:
  explicit PartialFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~PartialFile() { remove(); }
  PartialFile(PartialFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  PartialFile& operator=(PartialFile&& other) noexcept {
    if (this != &other) {
      remove();
      path_ = std::exchange(other.path_, {});
    }
    return *this;
  }
  const std::filesystem::path& path() const { return path_; }
  // Gives the file the name `final_path`; it stays from then on.
  void rename_to(const std::filesystem::path& final_path) {
    std::filesystem::rename(path_, final_path);
    path_.clear();
  }

 private:
  void remove() {
    if (!path_.empty()) {
      std::error_code ignored;
      std::filesystem::remove(path_, ignored);
    }
  }

  std::filesystem::path path_;
};

// Hidden beside the output, with the output's extension kept out of the way of its readers.
std::filesystem::path partial_path_for(const std::filesystem::path& path) {
  return path.parent_path() / ("." + path.filename().string() + ".loudness-partial");
}

double decibels_to_gain(double db) {
  return std::pow(10.0, db / 20.0);
}

// One export or measurement in progress: the offline renderer, its context, and what takes the
// rendered samples (the encoder, the meter, the gain and the limiter).
struct RunningExport {
  enum class Job { plain, measure, normalised };
  Job job = Job::plain;
  int pass = 1;  // of a normalised export: 1 measures, 2 writes
  export_command::Start settings;
  std::shared_ptr<AudioRenderer> renderer;  // the pass's
  std::optional<PartialFile> partial;       // before the encoder: goes after it closed the file
  std::unique_ptr<PipelinedEncoder> encoder;
  std::optional<AudioRendererContext> context;
  std::unique_ptr<ThreadedLoudnessMeter> meter;
  std::optional<TruePeakLimiter> limiter;
  double gain = 1.0;
  LoudnessReport report;
  double length = 0.0;
  std::vector<AudioFrame> input = std::vector<AudioFrame>(render_quantum);
  std::vector<AudioFrame> output = std::vector<AudioFrame>(render_quantum);
  std::vector<float> batch;  // rendered samples not yet handed on
  std::vector<float> limited;
  int steps_since_progress = 0;
  std::vector<std::string> warnings;
};

constexpr int progress_interval = 64;  // steps of 32 frames between progress reports

std::unique_ptr<PipelinedEncoder> open_encoder(const export_command::Start& command,
                                               const std::filesystem::path& path, double length) {
  return std::make_unique<PipelinedEncoder>(
      command.is_mp3 ? open_mp3_encoder(path, command.channel_count, command.sample_rate,
                                        command.mp3_kbps, command.mp3_variable)
                     : open_wav_encoder(path, command.channel_count, command.sample_rate,
                                        most_export_frames(length, command.sample_rate),
                                        command.episode ? &*command.episode : nullptr));
}

bool file_exists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

std::vector<std::string> warnings_for(const export_command::Start& command, double length) {
  const ExportCheckOptions options{command.is_mp3, command.json_chapters,
                                   command.episode ? &*command.episode : nullptr};
  return export_warnings(command.chapters.value_or(ChapterSequence()), length, options,
                         file_exists);
}

// The images the tag and the chapters file take, read and scaled once for both. A missing file
// was already warned of; one that cannot be read is left out with a warning of its own.
TagArtwork read_artwork(const export_command::Start& settings, std::vector<std::string>& warnings) {
  TagArtwork artwork;
  const bool writes_tag = settings.is_mp3;
  if (writes_tag && settings.episode && !settings.episode->cover_image.empty() &&
      file_exists(settings.episode->cover_image)) {
    try {
      artwork.cover = cover_artwork(settings.episode->cover_image);
    } catch (const std::exception& error) {
      warnings.push_back(std::string("The cover image could not be read (") + error.what() +
                         "); the export leaves it out.");
    }
  }
  if (!settings.chapters || !(writes_tag || settings.json_chapters)) {
    return artwork;
  }
  for (const ChapterEntry& entry : settings.chapters->entries()) {
    std::optional<Artwork> image;
    if (!entry.image.empty() && file_exists(entry.image)) {
      try {
        image = chapter_artwork(entry.image);
      } catch (const std::exception& error) {
        warnings.push_back("The image of the chapter \"" + entry.title + "\" could not be read (" +
                           error.what() + "); the export leaves it out.");
      }
    }
    artwork.chapters.push_back(std::move(image));
  }
  return artwork;
}

std::optional<RunningExport> start(export_command::Start& command, ResultChannel& results) {
  RunningExport running;
  running.length = command.renderer->playback_length();
  running.job = command.loudness ? RunningExport::Job::normalised : RunningExport::Job::plain;
  try {
    if (command.loudness) {
      if (!command.writing_renderer) {
        throw std::runtime_error("a normalised export needs a second renderer");
      }
      // Opened now, so that an unwritable place fails at once rather than after the first pass.
      running.partial.emplace(partial_path_for(command.path));
      running.encoder = open_encoder(command, running.partial->path(), running.length);
      running.meter = std::make_unique<ThreadedLoudnessMeter>(command.channel_count >= 2 ? 2 : 1,
                                                              command.sample_rate);
    } else {
      running.encoder = open_encoder(command, command.path, running.length);
    }
  } catch (const std::exception& error) {
    log_line(std::string("[DEBUG] failed to start export: ") + error.what());
    results.send(export_result::FailedToStart{error.what()});
    return std::nullopt;
  }
  running.context.emplace(command.sample_rate, command.block_size, command.channel_count);
  running.renderer = command.renderer;
  running.warnings = warnings_for(command, running.length);
  running.settings = std::move(command);
  log_line("[DEBUG] export started");
  results.send(export_result::Started{});
  return running;
}

std::optional<RunningExport> start(export_command::Measure& command, ResultChannel& results) {
  RunningExport running;
  running.job = RunningExport::Job::measure;
  running.length = command.renderer->playback_length();
  try {
    running.meter = std::make_unique<ThreadedLoudnessMeter>(command.channel_count >= 2 ? 2 : 1,
                                                            command.sample_rate);
  } catch (const std::exception& error) {
    results.send(export_result::Measured{std::nullopt, error.what()});
    return std::nullopt;
  }
  running.settings.channel_count = command.channel_count;
  running.settings.sample_rate = command.sample_rate;
  running.settings.block_size = command.block_size;
  running.context.emplace(command.sample_rate, command.block_size, command.channel_count);
  running.renderer = std::move(command.renderer);
  log_line("[DEBUG] loudness measurement started");
  results.send(export_result::Started{});
  return running;
}

bool is_measuring(const RunningExport& running) {
  return running.job == RunningExport::Job::measure ||
         (running.job == RunningExport::Job::normalised && running.pass == 1);
}

// Hands the rendered samples on: to the meter while measuring, otherwise through the gain and
// the limiter to the encoder. `last` flushes the limiter.
void hand_on(RunningExport& running, bool last) {
  if (is_measuring(running)) {
    running.meter->add(std::exchange(running.batch, {}));
    return;
  }
  if (running.job == RunningExport::Job::plain) {
    running.encoder->encode(std::exchange(running.batch, {}));
    return;
  }
  if (running.gain != 1.0) {
    for (float& sample : running.batch) {
      sample = static_cast<float>(sample * running.gain);
    }
  }
  if (!running.limiter) {
    running.encoder->encode(std::exchange(running.batch, {}));
    return;
  }
  running.limiter->process(running.batch, running.limited);
  running.batch.clear();
  if (last) {
    running.limiter->finish(running.limited);
  }
  running.encoder->encode(std::exchange(running.limited, {}));
}

// Between the passes of a normalised export: the gain from the measurement, and the limiter
// when the gain alone would take the true peak over the ceiling less the headroom.
void begin_writing_pass(RunningExport& running) {
  running.report.mix = running.meter->finish();
  running.meter.reset();
  const LoudnessTarget target = *running.settings.loudness;
  const LoudnessSummary& mix = running.report.mix;
  // Silence stays silence: no gain brings it anywhere.
  running.report.gain_db =
      std::isfinite(mix.integrated_lufs) ? target.integrated_lufs - mix.integrated_lufs : 0.0;
  running.gain = decibels_to_gain(running.report.gain_db);
  const double ceiling = target.true_peak_dbtp - loudness_headroom_db(running.settings.is_mp3);
  if (mix.true_peak_dbtp + running.report.gain_db > ceiling) {
    running.limiter.emplace(running.settings.channel_count >= 2 ? 2 : 1,
                            running.settings.sample_rate, ceiling);
  }
  running.pass = 2;
  running.renderer = running.settings.writing_renderer;
  running.context.emplace(running.settings.sample_rate, running.settings.block_size,
                          running.settings.channel_count);
  running.steps_since_progress = 0;
  log_line("[DEBUG] export measured, writing with a gain of " +
           std::to_string(running.report.gain_db) + " dB" +
           (running.limiter ? " and the limiter" : ""));
}

void finish(RunningExport& running, ResultChannel& results) {
  if (running.job == RunningExport::Job::measure) {
    hand_on(running, true);
    running.report.mix = running.meter->finish();
    log_line("[DEBUG] loudness measured");
    results.send(export_result::Measured{running.report, std::nullopt});
    return;
  }
  std::optional<std::string> error;
  try {
    hand_on(running, true);
    running.encoder->finish();
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  const auto& settings = running.settings;
  const std::filesystem::path& written = running.partial ? running.partial->path() : settings.path;
  const ChapterSequence* chapters = settings.chapters ? &*settings.chapters : nullptr;
  const EpisodeTag* episode = settings.episode ? &*settings.episode : nullptr;
  TagArtwork artwork;
  if (!error && (settings.is_mp3 || settings.json_chapters)) {
    artwork = read_artwork(settings, running.warnings);
  }
  if (!error && settings.is_mp3 && (chapters != nullptr || episode != nullptr)) {
    try {
      write_mp3_tag(written, chapters, episode, artwork);
    } catch (const std::exception& failure) {
      if (!has_tag_content(chapters, episode)) {
        log_line(std::string("[DEBUG] id3 tag not exported: ") + failure.what());
      } else {
        error = failure.what();
      }
    }
  }
  std::optional<LoudnessReport> loudness;
  if (!error && running.partial) {
    try {
      running.report.written = measure_file_loudness(written, settings.is_mp3);
      if (running.limiter) {
        running.report.limiter_engaged = running.limiter->engaged();
        running.report.limited_fraction = running.limiter->limited_fraction();
      }
      running.partial->rename_to(settings.path);
      loudness = running.report;
    } catch (const std::exception& failure) {
      error = failure.what();  // the partial file goes with the running export
    }
  }
  if (!error && settings.json_chapters) {
    try {
      write_chapters_json(settings.published_path.empty() ? settings.path : settings.published_path,
                          chapters != nullptr ? *chapters : ChapterSequence(), artwork.chapters);
    } catch (const std::exception& failure) {
      error = failure.what();
    }
  }
  for (const std::string& warning : running.warnings) {
    log_line("[WARN] export: " + warning);
  }
  log_line(error ? "[ERROR] export completed with error: " + *error : "[DEBUG] export completed");
  results.send(export_result::Completed{settings.path, error, loudness, running.warnings});
}

// Renders one step of 32 frames and hands them on; answers whether the pass reached the end.
bool render_step(RunningExport& running, ResultChannel& results) {
  AudioRenderer& renderer = *running.renderer;
  {
    const ScopedFlushDenormals flush_denormals;  // as on the device: plugins expect it
    renderer.render(running.input, running.output, *running.context);
  }
  const bool stereo = running.settings.channel_count >= 2;
  for (const AudioFrame& frame : running.output) {
    running.batch.push_back(frame.l);
    if (stereo) {
      running.batch.push_back(frame.r);
    }
  }
  const std::size_t channels = stereo ? 2 : 1;
  if (running.batch.size() >= PipelinedEncoder::batch_frames * channels) {
    hand_on(running, false);
  }
  const double position = renderer.playhead_position();
  const bool failed = running.encoder && running.encoder->failed();
  if (position < running.length && !failed) {
    // Progress every 32 frames would be hundreds of thousands of messages per export; the engine
    // reports only the latest one per update anyway.
    if (++running.steps_since_progress == progress_interval) {
      running.steps_since_progress = 0;
      if (running.job == RunningExport::Job::normalised) {
        const double done = running.pass == 1 ? position : running.length + position;
        results.send(export_result::Progress{2 * running.length, done});
      } else {
        results.send(export_result::Progress{running.length, position});
      }
    }
    return false;
  }
  if (running.job == RunningExport::Job::normalised && running.pass == 1 && !failed) {
    hand_on(running, true);
    begin_writing_pass(running);
    return false;
  }
  return true;
}

void cancel(std::optional<RunningExport>& running, ResultChannel& results) {
  const bool measuring = running && running->job == RunningExport::Job::measure;
  running.reset();  // a plain export's partly written file stays; a normalised one's goes
  if (measuring) {
    log_line("[DEBUG] loudness measurement cancelled");
    results.send(export_result::Measured{std::nullopt, "cancelled"});
  } else {
    log_line("[DEBUG] export cancelled");
    results.send(export_result::Cancelled{});
  }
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
      cancel(running, results);
    } else if (command) {
      if (running) {
        log_line("[WARN] aborting an existing export in order to start a new one");
        running.reset();
      }
      running = std::visit(
          [&results](auto& start_command) -> std::optional<RunningExport> {
            if constexpr (std::is_same_v<std::decay_t<decltype(start_command)>,
                                         export_command::Cancel>) {
              return std::nullopt;
            } else {
              return start(start_command, results);
            }
          },
          *command);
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
