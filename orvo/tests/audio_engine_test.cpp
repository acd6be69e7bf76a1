// The engine's control side with real files: import through the decoding worker, the update
// records it produces, and the worker's behaviour on bad files.

#include "orvo/engine/audio_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "allocation_counter.h"
#include "fixture_files.h"
#include "orvo/codec/audio_file_decoder.h"
#include "orvo/engine/master_output_cache.h"

namespace orvo {
namespace {

using halvory::testing::run_command;
using halvory::testing::TemporaryFolder;
using namespace engine_update;

// An upper bound for waits on the decoding worker. The loops leave as soon as their condition
// holds, so only a failing test takes this long.
constexpr auto patience = std::chrono::seconds(20);

// Calls update until `done` holds for the updates collected so far; answers them all.
template <typename Done>
std::vector<AudioEngineUpdate> update_until(AudioEngine& engine, Done done) {
  std::vector<AudioEngineUpdate> collected;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done(collected) && std::chrono::steady_clock::now() < deadline) {
    // A whole batch is taken before `done` is asked again, so records that follow the awaited one
    // in the same batch are returned too. Tests that look at back() therefore also check that
    // nothing came after it.
    for (auto& update : engine.update()) {
      collected.push_back(std::move(update));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Asked again because the loop can also end by the deadline. EXPECT does not leave the function,
  // so the caller still gets whatever was collected, possibly nothing.
  EXPECT_TRUE(done(collected)) << "the engine did not get there in time";
  return collected;
}

template <typename Kind>
bool contains(const std::vector<AudioEngineUpdate>& updates) {
  return std::any_of(updates.begin(), updates.end(),
                     [](const auto& u) { return std::holds_alternative<Kind>(u); });
}

template <typename Kind>
std::size_t count(const std::vector<AudioEngineUpdate>& updates) {
  return static_cast<std::size_t>(std::count_if(updates.begin(), updates.end(), [](const auto& u) {
    return std::holds_alternative<Kind>(u);
  }));
}

class AudioEngineTest : public ::testing::Test {
 protected:
  // Writes a 16-bit, 48 kHz sine. The "s" after the number makes sox count the length in samples,
  // so the file has exactly `frames` frames.
  std::filesystem::path make_wav(const std::string& name, int frames, int channels = 2) {
    const auto path = folder / name;
    EXPECT_TRUE(run_command("sox -r 48000 -c " + std::to_string(channels) + " -n -b 16 '" +
                            path.string() + "' synth " + std::to_string(frames) +
                            "s sine 440 gain -3"));
    return path;
  }

  TemporaryFolder folder{"engine"};
  AudioEngine engine;
};

TEST_F(AudioEngineTest, ImportAnnouncesTheBufferFillsItChunkByChunkAndCompletes) {
  // One frame more than a chunk of 16384, so the import has to produce two chunks, the second with
  // a single real frame.
  const auto wav = make_wav("two_chunks.wav", 16385);
  engine.create_buffer_from_file(wav);
  const auto updates = update_until(engine, contains<BufferCompleted>);
  ASSERT_TRUE(std::holds_alternative<BufferCreated>(updates.front()));
  EXPECT_EQ(std::get<BufferCreated>(updates.front()).id, wav.string());
  EXPECT_DOUBLE_EQ(std::get<BufferCreated>(updates.front()).duration, 16385.0 / 48000);
  EXPECT_EQ(count<BufferUpdated>(updates), 2u);
  EXPECT_EQ(std::get<BufferCompleted>(updates.back()).id, wav.string());

  const auto buffer = engine.get_lpcm_data(AudioBufferId(wav));
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->len(), 16385u);
  EXPECT_TRUE(buffer->has_data(1));
  const auto decoder = open_audio_file_decoder(wav);
  // The reference comes from a second decoder on the same file. The comparison is exact, so the
  // import may not alter a single sample value.
  std::vector<float> samples(16385 * 2, 0.0f);
  decoder->read_frames(0, 16385, samples);
  // Decoded samples are interleaved: channel c of frame f is at 2 * f + c. Frame 16384 is the last
  // one and the first of chunk 1, so this also checks the chunk boundary.
  EXPECT_EQ(buffer->get_sample(0, 16384), samples[2 * 16384]);
  EXPECT_EQ(buffer->get_sample(1, 100), samples[2 * 100 + 1]);
  EXPECT_TRUE(engine.get_decimated_data(AudioBufferId(wav), 0, 0.3, 100).has_value());
}

TEST_F(AudioEngineTest, ImportingTheSamePathAgainAnswersAtOnceWithoutDecoding) {
  const auto wav = make_wav("again.wav", 4800);
  engine.create_buffer_from_file(wav);
  update_until(engine, contains<BufferCompleted>);
  engine.create_buffer_from_file(wav);
  // A single update without waiting: the answer must already be there, and it is BufferCreated
  // alone, with the duration 4800 / 48000 = 0.1 s and no chunk or completion records after it.
  const auto updates = engine.update();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_DOUBLE_EQ(std::get<BufferCreated>(updates[0]).duration, 0.1);
  EXPECT_TRUE(engine.update().empty());
}

TEST_F(AudioEngineTest, BadFilesFailWithTheirReasonAndTheEngineGoesOn) {
  std::ofstream(folder / "junk.wav") << "this is not a wave file at all";
  struct Case {
    std::filesystem::path path;
    std::string error;
  };
  // An empty error means that the wording is left open; line by line the loop still demands some
  // text. No voice.ogg is ever written, yet the expected complaint is about the format and not
  // about a missing file.
  const Case cases[] = {{folder / "voice.ogg", "unsupported format"},
                        {folder / "junk.wav", ""},
                        {folder / "missing.mp3", "failed to create MP3 decoder"}};
  for (const auto& c : cases) {
    // The capture has to start before the request and last until the failure has arrived, since
    // the message may be printed at any moment between the two.
    testing::internal::CaptureStdout();
    engine.create_buffer_from_file(c.path);
    const auto updates = update_until(engine, contains<ImportFailed>);
    const std::string printed = testing::internal::GetCapturedStdout();
    const auto& failure = std::get<ImportFailed>(updates.back());
    EXPECT_EQ(failure.path, c.path.string());
    if (!c.error.empty()) {
      EXPECT_EQ(failure.error, c.error);
    }
    EXPECT_FALSE(failure.error.empty());
    EXPECT_NE(printed.find("[ERROR] failed decode file '"), std::string::npos) << printed;
  }
  // After three failures in a row, a normal import on the same engine shows that the worker is
  // still running.
  const auto wav = make_wav("fine.wav", 100);
  engine.create_buffer_from_file(wav);
  update_until(engine, contains<BufferCompleted>);
}

TEST_F(AudioEngineTest, TransportIsInertBeforeTheDeviceAndUpdatesDrain) {
  engine.start_playback();
  EXPECT_TRUE(engine.update().empty());
  engine.stop_playback();
  // Stopping is reported even though nothing was playing, whereas the start above leaves no
  // record. The second update must be empty because each record is handed out once.
  const auto updates = engine.update();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_FALSE(std::get<PlaybackStateChanged>(updates[0]).is_playing);
  EXPECT_TRUE(engine.update().empty());
  EXPECT_FALSE(engine.get_decimated_data(AudioBufferId::master_cache(), 0, 1, 100).has_value());
  EXPECT_EQ(engine.playhead_position(), 0.0);
}

// Waits for the worker's next result.
ImportResult next_result(AudioImporter& importer) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    // try_receive answers at once whether or not there is a result, hence the polling with a short
    // sleep.
    if (auto result = importer.try_receive()) {
      return std::move(*result);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ADD_FAILURE() << "no result from the decoding worker";
  // A stand-by value that lets the function return after a time-out. A caller expecting another
  // kind gets std::bad_variant_access from std::get, which ends its test instead of leaving it
  // waiting.
  return import_result::Failure{};
}

TEST_F(AudioEngineTest, WorkerPadsTheLastChunkAndReportsQuietCompletions) {
  const auto wav = make_wav("mono.wav", 16385, 1);
  // The test drives an importer of its own, so results arrive here one by one and not as engine
  // updates. The engine only lends its collector.
  AudioImporter importer;
  importer.send(import_command::Probe{wav});
  auto info = std::get<import_result::FileInformation>(next_result(importer));
  EXPECT_EQ(info.frame_count, 16385u);
  EXPECT_EQ(info.channel_count, 1);
  auto buffer = DeferredShared<ChunkedLpcmBuffer>::make(engine.collector(), engine.collector(),
                                                        info.id, 1, 48000, 16385);
  importer.send(import_command::Decode{buffer, true});
  // The result for the first chunk is dropped unchecked; the next one must be chunk 1.
  next_result(importer);
  auto last = std::get<import_result::Chunk>(next_result(importer));
  EXPECT_EQ(last.index, 1u);
  ASSERT_EQ(last.chunk->channel_count(), 1u);
  // The one real frame is frame 16384, where the 440 Hz sine is 440 * 16384 / 48000 = 150.19
  // periods in and so well away from zero. The 16383 places after it must be padding.
  EXPECT_NE(last.chunk->get(0, 0), 0.0f);
  for (std::size_t i = 1; i < chunk_length; ++i) {
    ASSERT_EQ(last.chunk->get(0, i), 0.0f) << i;
  }
  // The `true` given to Decode has to come back in the completion record.
  EXPECT_TRUE(std::get<import_result::Completed>(next_result(importer)).quiet);
}

TEST_F(AudioEngineTest, AFileDeletedBetweenProbeAndDecodeFailsWithoutCompletion) {
  const auto wav = make_wav("vanishing.wav", 1000);
  AudioImporter importer;
  importer.send(import_command::Probe{wav});
  const auto info = std::get<import_result::FileInformation>(next_result(importer));
  std::filesystem::remove(wav);
  importer.send(
      import_command::Decode{DeferredShared<ChunkedLpcmBuffer>::make(
                                 engine.collector(), engine.collector(), info.id, 2, 48000, 1000),
                             false});
  EXPECT_TRUE(std::holds_alternative<import_result::Failure>(next_result(importer)));
  importer.send(import_command::Probe{folder / "other.ogg"});  // the worker still answers
  // This result follows directly on the failed decode. Had the worker also sent a Completed for
  // the deleted file, it would be received here and std::get would throw.
  EXPECT_EQ(std::get<import_result::Failure>(next_result(importer)).error, "unsupported format");
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

TEST(AudioEngineCollector, AReleasedHourLongBufferIsFreedWithinOneSecondOfUpdates) {
  AudioEngine engine;
  constexpr std::uint32_t rate = 8000;
  // 3600 * 8000 = 28,800,000 frames make 1758 chunks of 16384. To clear them and the buffer in 125
  // updates, more than 14 objects have to go per update on average.
  auto buffer = DeferredShared<ChunkedLpcmBuffer>::make(
      engine.collector(), engine.collector(), AudioBufferId("/hour.wav"), 1, rate, 3600 * rate);
  for (std::size_t i = 0; i < buffer->number_of_chunks(); ++i) {
    buffer->set(i, LpcmDataChunk({std::vector<float>(chunk_length, 0.5f)}));
  }
  ASSERT_GT(buffer->number_of_chunks(), 1700u);
  // The buffer was never given to the engine, so this drops its last handle.
  buffer.reset();  // as when a project closes: the buffer, then each of its chunks, is queued
  constexpr int updates_per_second = 125;  // the shell's tick is 8 ms
  for (int i = 0; i < updates_per_second; ++i) {
    engine.update();
  }
  EXPECT_FALSE(engine.collector().collect_one()) << "released memory still waits to be freed";
}

TEST(AudioEngineSequences, ASequenceThatDoesNotFitIsSentByTheNextUpdate) {
  AudioEngine engine;
  auto context = engine.create_audio_io_context(48000, 64, 2, 2, nullptr);
  testing::internal::CaptureStdout();
  for (int i = 1; i <= 9; ++i) {  // the audio thread is stalled: the ring holds eight
    // Sequence i gets i channels, so the channel count later tells which sequence is in use.
    std::vector<ChannelSequence> channels(static_cast<std::size_t>(i));
    engine.reset_playback_sequence(PlaybackSequence(std::move(channels)));
  }
  // The text must match in full, so exactly one of the nine pushes may fail, and it is the ninth
  // because nothing has read the ring yet.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[DEBUG] failed to update playback sequence, the ringbuffer was full\n");

  std::vector<AudioFrame> input(64), output(64);
  for (int block = 0; block < 8; ++block) {
    context->process(input, output);  // one sequence taken per quantum: all eight in one block
  }
  // Eight and not nine: the ninth never entered the ring, and the engine holds it until its next
  // update.
  EXPECT_EQ(engine.renderer()->current_sequence()->number_of_channels(), 8u);
  engine.update();  // the ninth goes now
  // The ring is read only while a block is processed, so the sequence sent by update needs one
  // more block to become current.
  context->process(input, output);
  EXPECT_EQ(engine.renderer()->current_sequence()->number_of_channels(), 9u);
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

// While playing, the device fills one cache block per device block, hundreds a second, and the
// collector frees one object per update: drained blocks have to be reused, not released.
TEST(MasterOutputCache, ReusesDrainedBlocksSoNothingPilesUpForTheCollector) {
  // Declared before the cache so that it is destroyed after it.
  DeferredCollector collector;
  MasterOutputCache cache(collector, 48000, 64, 48000 * 10);
  auto peer = cache.audio_thread_peer();
  std::vector<AudioFrame> frames(64);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // A ramp from 0 to 63/64. These values are exact in float, so the checks at the end can
    // compare for equality.
    frames[i].l = static_cast<float>(i) / 64.0f;
  }
  std::uint64_t position = 0;
  for (int update = 0; update < 200; ++update) {
    // Six blocks of 64 frames at 48000 Hz last 8 ms, one tick of updates. All 200 rounds write
    // 76800 frames, well inside the 480000 given to the cache.
    for (int block = 0; block < 6; ++block, position += frames.size()) {
      EXPECT_NO_ALLOCATION(peer.process(frames, position));
    }
    EXPECT_TRUE(cache.update());
  }
  // Zero means that no block was released to the collector during the 200 updates.
  EXPECT_EQ(collector.collect_all(), 0u);
  // `position` is now one past the last frame written, so these two read the last and the first
  // frame of the final block's ramp.
  EXPECT_EQ(cache.buffer()->get_sample(0, position - 1), 63.0f / 64.0f);
  EXPECT_EQ(cache.buffer()->get_sample(0, position - 64), 0.0f);
}

}  // namespace
}  // namespace orvo
