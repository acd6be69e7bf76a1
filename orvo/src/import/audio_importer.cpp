/*
 * Runs one worker thread that takes probe and decode commands from one channel and answers through
 * another. A probe reports a file's properties; a decode sends the file as numbered fixed-size
 * chunks and then Completed, or Failure after an exception. Commands run one at a time in the
 * order received, so a long decode delays those behind it. The chunks of a decode share one arena
 * sized for the whole file, with separate memory as the fallback.
 */
#include "orvo/import/audio_importer.h"

#include <pthread.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "orvo/buffer/sample_arena.h"
#include "orvo/codec/audio_file_decoder.h"
#include "orvo/log.h"

namespace orvo {

namespace {

using ResultChannel = halvory::Channel<ImportResult>;

void probe(const import_command::Probe& command, ResultChannel& results) {
  try {
    const auto decoder = open_audio_file_decoder(command.path);
    results.send(import_result::FileInformation{AudioBufferId(command.path), decoder->frame_count(),
                                                decoder->sample_rate(), decoder->channel_count()});
  } catch (const std::exception& error) {  // DecodeError, or a hostile file's allocation
    results.send(import_result::Failure{command.path, error.what()});
  }
}

// One chunk of the file, de-interleaved into 16384 zero-padded samples per channel: in `arena`
// while it has room (its fresh pages are zero), else in the chunk's own memory.
LpcmDataChunk read_chunk(AudioFileDecoder& decoder, std::uint64_t start, std::uint64_t frames,
                         std::vector<float>& interleaved, SampleArena* arena,
                         const std::shared_ptr<SampleArena>& owner) {
  const std::size_t channels = decoder.channel_count();
  // Zeroes what the previous chunk left and reuses its memory.
  interleaved.assign(static_cast<std::size_t>(frames) * channels, 0.0f);
  decoder.read_frames(start, frames, interleaved);
  // In interleaved stereo, frame 3 of channel 1 is at index 3 * 2 + 1 = 7. Only the first entries,
  // one per frame read, are written, so the list must already be zero for the padding to be
  // silent.
  const auto deinterleave = [&](std::size_t channel, float* list) {
    for (std::size_t frame = 0; frame < frames; ++frame) {
      list[frame] = interleaved[frame * channels + channel];
    }
  };
  if (arena != nullptr) {
    std::vector<std::span<float>> lists;
    for (std::size_t channel = 0; channel < channels; ++channel) {
      lists.push_back(arena->take<float>(chunk_length));
    }
    const auto summary =
        arena->take<DecimatedSample>(DecimatedSamplesMipMap::entries_for(chunk_length));
    // The arena is used only when every channel and the summary got room; one empty span sends the
    // whole chunk to its own memory.
    if (std::none_of(lists.begin(), lists.end(), [](auto list) { return list.empty(); }) &&
        !summary.empty()) {
      for (std::size_t channel = 0; channel < channels; ++channel) {
        deinterleave(channel, lists[channel].data());
      }
      // The spans point into the arena, so its shared pointer goes along with them.
      return LpcmDataChunk(owner, std::move(lists), summary);
    }
  }
  std::vector<std::vector<float>> lists(channels, std::vector<float>(chunk_length, 0.0f));
  for (std::size_t channel = 0; channel < channels; ++channel) {
    deinterleave(channel, lists[channel].data());
  }
  return LpcmDataChunk(std::move(lists));
}

// Room for every chunk of a file of `frames` frames: its samples and its summary.
std::size_t arena_bytes(std::uint64_t frames, std::size_t channels) {
  // Rounds up, so a partly filled last chunk counts in full: 20000 frames need 2 chunks.
  const std::uint64_t chunks = (frames + chunk_length - 1) / chunk_length;
  const std::size_t per_chunk =
      channels * (chunk_length * sizeof(float) + 64) +
      DecimatedSamplesMipMap::entries_for(chunk_length) * sizeof(DecimatedSample) + 64;
  return static_cast<std::size_t>(chunks) * per_chunk;
}

void decode(const import_command::Decode& command, ResultChannel& results) {
  // The file is opened only once this future is ready; a command without one skips the wait.
  if (command.file_ready.valid()) {
    command.file_ready.wait();
  }
  const std::filesystem::path path = command.buffer->id().path();
  try {
    const auto decoder = open_audio_file_decoder(path);
    // The buffer's length sets how much is read, not the decoder's frame count. 20000 frames give
    // an end of 32768 and two chunks, of 16384 and 3616 frames.
    const std::uint64_t frames = command.buffer->len();
    const std::uint64_t end = (frames + chunk_length - 1) / chunk_length * chunk_length;
    const std::shared_ptr<SampleArena> arena =
        SampleArena::create(arena_bytes(frames, decoder->channel_count()));
    std::vector<float> interleaved;
    for (std::uint64_t start = 0; start < end; start += chunk_length) {
      const std::uint64_t count = std::min(frames, start + chunk_length) - start;
      results.send(import_result::Chunk{
          command.buffer, static_cast<std::size_t>(start / chunk_length),
          read_chunk(*decoder, start, count, interleaved, arena.get(), arena)});
    }
    results.send(import_result::Completed{path, command.quiet});
    log_line("[DEBUG] decoding completed for " + path.string() + " for region 0.." +
             std::to_string(frames));
  } catch (const std::exception& error) {
    results.send(import_result::Failure{path, error.what()});
  }
}

}  // namespace

AudioImporter::AudioImporter()
    : commands_(std::make_shared<halvory::Channel<ImportCommand>>()),
      results_(std::make_shared<ResultChannel>()) {
  // The thread holds its own shared pointers to the channels and does not touch this object.
  worker_ = std::thread([commands = commands_, results = results_] {
    pthread_setname_np(pthread_self(), "OrvoFileDecoder");  // Linux allows 15 bytes
    while (std::optional<ImportCommand> command = commands->receive()) {
      std::visit(
          [&](const auto& c) {
            if constexpr (std::is_same_v<std::decay_t<decltype(c)>, import_command::Probe>) {
              probe(c, *results);
            } else {
              decode(c, *results);
            }
          },
          *command);
    }
    log_line("[DEBUG] exiting file decoding thread");
  });
}

AudioImporter::~AudioImporter() {
  // Closing ends the worker's receive loop; a join without it would wait forever.
  commands_->close();
  worker_.join();
}

}  // namespace orvo
