#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "halvory/channel.h"
#include "orvo/buffer/chunked_lpcm_buffer.h"

namespace orvo {

namespace import_command {
// Find out a file's length, rate and channels.
struct Probe {
  std::filesystem::path path;
};
// Decode a file into a registered buffer, chunk by chunk. Quiet decodes (recordings) report no
// completion.
struct Decode {
  DeferredShared<ChunkedLpcmBuffer> buffer;
  bool quiet = false;
  // For a recording: ready once its writer has closed the file, so the decode never reads a
  // header that has no lengths yet.
  std::shared_future<void> file_ready{};
};
}  // namespace import_command

using ImportCommand = std::variant<import_command::Probe, import_command::Decode>;

namespace import_result {
struct FileInformation {
  AudioBufferId id;
  std::uint64_t frame_count = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t channel_count = 0;
};
struct Chunk {
  DeferredShared<ChunkedLpcmBuffer> buffer;
  std::size_t index = 0;
  std::optional<LpcmDataChunk> chunk;  // always set; optional only because it has no default
};
struct Failure {
  std::filesystem::path path;
  std::string error;
};
struct Completed {
  std::filesystem::path path;
  bool quiet = false;
};
}  // namespace import_result

using ImportResult = std::variant<import_result::FileInformation, import_result::Chunk,
                                  import_result::Failure, import_result::Completed>;

// The file-decoding worker thread: probes files and decodes them into chunks of 16384 frames
// with their waveform summaries, one command at a time. The engine sends commands and drains
// results on the control thread without waiting.
class AudioImporter {
 public:
  // Starts the worker; throws std::system_error when it cannot.
  AudioImporter();
  // Closes the command channel; the worker finishes the command in hand and ends.
  ~AudioImporter();
  AudioImporter(const AudioImporter&) = delete;
  AudioImporter& operator=(const AudioImporter&) = delete;

  // False when the worker has ended.
  bool send(ImportCommand command) { return commands_->send(std::move(command)); }
  std::optional<ImportResult> try_receive() { return results_->try_receive(); }
  // Waits at most `timeout`; for callers that may wait, such as tools.
  template <typename Duration>
  std::optional<ImportResult> receive_for(Duration timeout) {
    return results_->receive_for(timeout);
  }

 private:
  std::shared_ptr<halvory::Channel<ImportCommand>> commands_;
  std::shared_ptr<halvory::Channel<ImportResult>> results_;
  std::thread worker_;
};

}  // namespace orvo
