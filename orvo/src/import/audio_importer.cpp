#include "orvo/import/audio_importer.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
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

// Where one chunk's samples and summary go: in the file's arena, or (lists empty, when the
// arena had no room) in the chunk's own memory.
struct ChunkStorage {
  std::vector<std::span<float>> lists;
  std::span<DecimatedSample> summary;
};

// Room for every chunk of a file of `frames` frames: its samples and its summary.
std::size_t arena_bytes(std::uint64_t frames, std::size_t channels) {
  // Rounds up, so a partly filled last chunk counts in full: 20000 frames need 2 chunks.
  const std::uint64_t chunks = (frames + chunk_length - 1) / chunk_length;
  const std::size_t per_chunk =
      channels * (chunk_length * sizeof(float) + 64) +
      DecimatedSamplesMipMap::entries_for(chunk_length) * sizeof(DecimatedSample) + 64;
  return static_cast<std::size_t>(chunks) * per_chunk;
}

// Each chunk's place in `arena`, taken in order before any is decoded, so that chunks decoded
// on several threads land where one thread would have put them. Nothing is touched yet: the
// pages are cleared by the kernel on the thread that first writes them.
std::vector<ChunkStorage> reserve(SampleArena* arena, std::size_t chunks, std::size_t channels) {
  std::vector<ChunkStorage> storage(chunks);
  if (arena == nullptr) {
    return storage;
  }
  for (auto& place : storage) {
    std::vector<std::span<float>> lists;
    for (std::size_t channel = 0; channel < channels; ++channel) {
      lists.push_back(arena->take<float>(chunk_length));
    }
    const auto summary =
        arena->take<DecimatedSample>(DecimatedSamplesMipMap::entries_for(chunk_length));
    if (std::none_of(lists.begin(), lists.end(), [](auto list) { return list.empty(); }) &&
        !summary.empty()) {
      place = ChunkStorage{std::move(lists), summary};
    }
  }
  return storage;
}

// Frames [start, start + frames) as interleaved floats, zero past what the file holds.
void read_interleaved(AudioFileDecoder& decoder, std::uint64_t start, std::uint64_t frames,
                      std::vector<float>& interleaved) {
  interleaved.assign(static_cast<std::size_t>(frames) * decoder.channel_count(), 0.0f);
  decoder.read_frames(start, frames, interleaved);
}

// One chunk's lists being filled: its places in the arena, or (when the arena had no room) its
// own memory. Either starts zero, which pads the last chunk.
class ChunkUnderway {
 public:
  ChunkUnderway(ChunkStorage place, std::size_t channels, std::shared_ptr<SampleArena> arena)
      : arena_(std::move(arena)), lists_(std::move(place.lists)), summary_(place.summary) {
    if (lists_.empty()) {
      own_.assign(channels, std::vector<float>(chunk_length, 0.0f));
      lists_.assign(own_.begin(), own_.end());
    }
  }
  // De-interleaves `interleaved` into the lists from frame `offset`.
  void fill(std::size_t offset, std::span<const float> interleaved) {
    const std::size_t channels = lists_.size();
    const std::size_t frames = interleaved.size() / channels;
    for (std::size_t channel = 0; channel < channels; ++channel) {
      float* list = lists_[channel].data() + offset;
      for (std::size_t frame = 0; frame < frames; ++frame) {
        list[frame] = interleaved[frame * channels + channel];
      }
    }
  }
  // The chunk with its summary.
  LpcmDataChunk finish() && {
    return own_.empty() ? LpcmDataChunk(std::move(arena_), std::move(lists_), summary_)
                        : LpcmDataChunk(std::move(own_));
  }

 private:
  std::shared_ptr<SampleArena> arena_;
  std::vector<std::span<float>> lists_;
  std::span<DecimatedSample> summary_;
  std::vector<std::vector<float>> own_;
};

// The cores this process may run on, at most two: four threads measured 10-20 % faster than two
// for half again the CPU time and more page faults of their own, as the work is bound by the
// kernel clearing pages and by memory bandwidth.
std::size_t decoding_threads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cores = sched_getaffinity(0, sizeof(set), &set) == 0
                        ? CPU_COUNT(&set)
                        : static_cast<int>(std::thread::hardware_concurrency());
  return static_cast<std::size_t>(std::clamp(cores, 1, 2));
}

// What one decoding job shares between its threads.
struct DecodeJob {
  DecodeJob(const import_command::Decode& c, ResultChannel& r) : command(c), results(r) {}

  const import_command::Decode& command;
  ResultChannel& results;
  std::uint64_t frames = 0;
  std::size_t channels = 0;
  std::shared_ptr<SampleArena> arena;
  std::vector<ChunkStorage> storage;
  std::mutex mutex;
  std::optional<std::string> failure;  // the first error of any thread

  bool failure_seen() {
    std::lock_guard lock(mutex);
    return failure.has_value();
  }
  void fail(const std::exception& error) {
    std::lock_guard lock(mutex);
    if (!failure) {
      failure = error.what();
    }
  }
  std::uint64_t frames_in(std::size_t chunk) const {
    const std::uint64_t start = chunk * chunk_length;
    return std::min(frames, start + chunk_length) - start;
  }
  // Each chunk is started once, by one thread; its place moves into it, so that the thread
  // allocates nothing for it.
  ChunkUnderway start(std::size_t chunk) {
    return ChunkUnderway(std::move(storage[chunk]), channels, arena);
  }
  // The chunk from its interleaved samples.
  void send(std::size_t chunk, std::span<const float> interleaved) {
    ChunkUnderway underway = start(chunk);
    underway.fill(0, interleaved);
    results.send(import_result::Chunk{command.buffer, chunk, std::move(underway).finish()});
  }
  // The chunk read in pieces of `piece_length` frames, through a small buffer that stays in the
  // cache and costs few page faults.
  LpcmDataChunk read(AudioFileDecoder& decoder, std::size_t chunk, std::vector<float>& piece) {
    constexpr std::uint64_t piece_length = 4096;
    ChunkUnderway underway = start(chunk);
    const std::uint64_t frames = frames_in(chunk);
    for (std::uint64_t offset = 0; offset < frames; offset += piece_length) {
      read_interleaved(decoder, chunk * chunk_length + offset,
                       std::min(piece_length, frames - offset), piece);
      underway.fill(static_cast<std::size_t>(offset), piece);
    }
    return std::move(underway).finish();
  }
};

// Chunks [first, last) read, de-interleaved and sent one after another on this thread.
void decode_stretch(DecodeJob& job, AudioFileDecoder& decoder, std::size_t first,
                    std::size_t last) {
  std::vector<float> piece;
  for (std::size_t chunk = first; chunk < last; ++chunk) {
    job.results.send(
        import_result::Chunk{job.command.buffer, chunk, job.read(decoder, chunk, piece)});
  }
}

// Lets threads that finish chunks in any order send them in the file's order.
class Turns {
 public:
  // False once stopped.
  bool wait_for(std::size_t chunk) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || next_ == chunk; });
    return !stopped_;
  }
  void pass(std::size_t chunks) {
    {
      std::lock_guard lock(mutex_);
      next_ += chunks;
    }
    changed_.notify_all();
  }
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;
  bool stopped_ = false;
};

// A file that can be read anywhere: each of `threads` threads opens it and takes every
// threads-th group of chunks, reading, de-interleaving and summarising it alongside the others;
// the groups are sent in order. A group fills about one huge page of the arena, so that two
// threads seldom fault on the same page.
void decode_in_turns(DecodeJob& job, AudioFileDecoder& decoder, std::size_t threads) {
  const std::size_t chunks = job.storage.size();
  const std::size_t group =
      std::max<std::size_t>(1, (std::size_t{2} << 20) / arena_bytes(chunk_length, job.channels));
  threads = std::min(threads, (chunks + group - 1) / group);
  Turns turns;
  const auto take_turns = [&](AudioFileDecoder& reader, std::size_t part) {
    std::vector<float> piece;
    std::vector<LpcmDataChunk> finished;
    for (std::size_t first = part * group; first < chunks; first += threads * group) {
      const std::size_t last = std::min(chunks, first + group);
      finished.clear();
      for (std::size_t chunk = first; chunk < last; ++chunk) {
        finished.push_back(job.read(reader, chunk, piece));
      }
      if (!turns.wait_for(first)) {
        return;
      }
      for (std::size_t chunk = first; chunk < last; ++chunk) {
        job.results.send(
            import_result::Chunk{job.command.buffer, chunk, std::move(finished[chunk - first])});
      }
      turns.pass(last - first);
    }
  };
  const auto run = [&](auto&& work) {
    try {
      work();
    } catch (const std::exception& error) {
      job.fail(error);
      turns.stop();
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads);
  for (std::size_t first = 1; first < threads && !job.failure_seen(); ++first) {
    run([&] {
      helpers.emplace_back([&, first] {
        run([&] {
          const auto own = open_audio_file_decoder(job.command.buffer->id().path());
          take_turns(*own, first);
        });
      });
    });  // a thread that cannot start fails the import rather than ending the process
  }
  run([&] { take_turns(decoder, 0); });
  for (auto& helper : helpers) {
    helper.join();
  }
}

// A file read best from start to end (MP3): this thread decodes, a second one de-interleaves
// into the arena (taking its page faults) and builds the summaries. A few blocks of several
// chunks go round between them, so that neither allocates and they seldom wait for each other.
void decode_in_order(DecodeJob& job, AudioFileDecoder& decoder) {
  constexpr std::size_t chunks_per_block = 4;
  const std::size_t chunks = job.storage.size();
  halvory::Channel<std::pair<std::size_t, std::vector<float>>> decoded;  // (first chunk, samples)
  halvory::Channel<std::vector<float>> spare;
  for (int block = 0; block < 3; ++block) {
    spare.send({});
  }
  std::thread finisher([&] {
    while (auto block = decoded.receive()) {
      const std::span<const float> samples = block->second;
      const std::size_t first = block->first;
      try {
        for (std::size_t chunk = first; chunk < std::min(chunks, first + chunks_per_block);
             ++chunk) {
          job.send(chunk, samples.subspan((chunk - first) * chunk_length * job.channels,
                                          job.frames_in(chunk) * job.channels));
        }
      } catch (const std::exception& error) {
        job.fail(error);
        spare.close();  // the decoding loop stops at its next block
        return;
      }
      spare.send(std::move(block->second));
    }
  });
  try {
    for (std::size_t first = 0; first < chunks; first += chunks_per_block) {
      auto block = spare.receive();
      if (!block) {
        break;
      }
      const std::uint64_t start = first * chunk_length;
      read_interleaved(decoder, start,
                       std::min(job.frames, start + chunks_per_block * chunk_length) - start,
                       *block);
      decoded.send({first, std::move(*block)});
    }
  } catch (const std::exception& error) {
    job.fail(error);
  }
  decoded.close();
  finisher.join();
}

void decode(const import_command::Decode& command, ResultChannel& results) {
  if (command.file_ready.valid()) {
    command.file_ready.wait();
  }
  const std::filesystem::path path = command.buffer->id().path();
  DecodeJob job(command, results);
  try {
    const auto decoder = open_audio_file_decoder(path);
    job.frames = command.buffer->len();
    job.channels = decoder->channel_count();
    const auto chunks = static_cast<std::size_t>((job.frames + chunk_length - 1) / chunk_length);
    job.arena = SampleArena::create(arena_bytes(job.frames, job.channels));
    job.storage = reserve(job.arena.get(), chunks, job.channels);
    const std::size_t threads = std::min(decoding_threads(), chunks);
    if (threads <= 1) {
      decode_stretch(job, *decoder, 0, chunks);
    } else if (decoder->reads_anywhere_cheaply()) {
      decode_in_turns(job, *decoder, threads);
    } else {
      decode_in_order(job, *decoder);
    }
  } catch (const std::exception& error) {
    job.fail(error);
  }
  if (job.failure) {
    results.send(import_result::Failure{path, *job.failure});
    return;
  }
  results.send(import_result::Completed{path, command.quiet});
  log_line("[DEBUG] decoding completed for " + path.string() + " for region 0.." +
           std::to_string(job.frames));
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
