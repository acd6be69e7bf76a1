// The decoding worker's chunks, decoded on as many threads as the process may use, against one
// decoder reading the whole file on this thread: real WAV and MP3 files made by sox and lame,
// long enough for a WAV file's chunks to be shared among threads, and short ones that are not.

#include "orvo/import/audio_importer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "orvo/codec/audio_file_decoder.h"

namespace orvo {
namespace {

using halvory::testing::run_command;
using halvory::testing::TemporaryFolder;

// Waits up to 30 seconds, so a stuck worker fails the test instead of hanging it. ASSERT macros
// cannot be used in a function that returns a value, so this records the failure and returns a
// Failure, which none of the callers accept as the result they expect.
ImportResult next_result(AudioImporter& importer) {
  if (auto result = importer.receive_for(std::chrono::seconds(30))) {
    return std::move(*result);
  }
  ADD_FAILURE() << "no result from the decoding worker";
  return import_result::Failure{};
}

TEST(AudioImporterTest, ChunksArriveInOrderWithTheSamplesOfOneDecoderReadingTheWholeFile) {
  struct Case {
    const char* name;
    const char* sox_format;    // how sox writes the source
    const char* lame_options;  // null for a WAV file
    int channels;
    int rate;
    std::uint64_t frames;
  };
  const std::uint64_t chunk = chunk_length;
  // The lengths cover both kinds of ending: 70 * chunk fills its last chunk exactly, while chunk +
  // 1 leaves a single frame in the second one.
  const Case cases[] = {
      {"stereo16.wav", "-b 16", nullptr, 2, 44100, 50 * chunk + 123},
      {"mono24.wav", "-b 24", nullptr, 1, 48000, 70 * chunk},
      {"float.wav", "-b 32 -e floating-point", nullptr, 2, 48000, chunk + 1},
      {"short.wav", "-b 16", nullptr, 2, 44100, 1000},
      {"vbr_stereo.mp3", "-b 16", "-V 4", 2, 44100, 11 * chunk + 7},
      {"cbr_mono.mp3", "-b 16", "-b 64 -m m", 1, 48000, 4 * chunk},
  };
  TemporaryFolder folder{"importer"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = folder / c.name;
    // An MP3 is encoded from a WAV beside it, such as vbr_stereo.mp3.wav; for a WAV case the
    // source is the tested file itself.
    const auto source = c.lame_options ? folder / (std::string(c.name) + ".wav") : file;
    // The s suffix makes sox count the length in samples, not seconds. In stereo each channel gets
    // its own tone, so swapped channels would show up.
    ASSERT_TRUE(run_command("sox -r " + std::to_string(c.rate) + " -c " +
                            std::to_string(c.channels) + " -n " + c.sox_format + " '" +
                            source.string() + "' synth " + std::to_string(c.frames) +
                            "s sine 300 sine 1234 gain -3"));
    if (c.lame_options) {
      ASSERT_TRUE(run_command("lame --quiet " + std::string(c.lame_options) + " '" +
                              source.string() + "' '" + file.string() + "'"));
    }
    const auto reference = open_audio_file_decoder(file);
    // Taken from the decoder and not from the case, because MP3 encoding can change the length.
    const std::uint64_t frames = reference->frame_count();
    const std::size_t channels = reference->channel_count();
    std::vector<float> expected(frames * channels, 0.0f);
    reference->read_frames(0, frames, expected);

    // Declared before the importer and the buffer, so it is destroyed after both.
    DeferredCollector collector;
    AudioImporter importer;
    importer.send(import_command::Probe{file});
    const auto info = std::get<import_result::FileInformation>(next_result(importer));
    ASSERT_EQ(info.frame_count, frames);
    auto buffer = DeferredShared<ChunkedLpcmBuffer>::make(
        collector, collector, info.id, info.channel_count, info.sample_rate, info.frame_count);
    importer.send(import_command::Decode{buffer, false});
    for (std::size_t index = 0; index < buffer->number_of_chunks(); ++index) {
      auto result = next_result(importer);
      auto* received = std::get_if<import_result::Chunk>(&result);
      ASSERT_NE(received, nullptr);
      // Chunks may be decoded in parallel, but they have to be delivered in index order.
      ASSERT_EQ(received->index, index);
      // The last chunk has full length too, even when the file ends inside it.
      ASSERT_EQ(received->chunk->size(), chunk_length);
      buffer->set(index, std::move(*received->chunk));
    }
    EXPECT_TRUE(std::holds_alternative<import_result::Completed>(next_result(importer)));

    // Sized for whole chunks, so the region read also includes the padding after the last frame.
    std::vector<float> channel(buffer->number_of_chunks() * chunk_length);
    for (std::uint16_t ch = 0; ch < channels; ++ch) {
      buffer->get_region(ch, 0, channel);
      std::size_t differing = 0;
      for (std::uint64_t frame = 0; frame < frames; ++frame) {
        // Samples must match exactly, without a tolerance. The reference is interleaved: frame 5
        // of channel 1 in stereo is at 5 * 2 + 1 = 11. Counting the differences gives one report
        // per channel.
        differing += channel[frame] != expected[frame * channels + ch];
      }
      EXPECT_EQ(differing, 0u) << "channel " << ch;
      for (std::size_t frame = frames; frame < channel.size(); ++frame) {
        ASSERT_EQ(channel[frame], 0.0f) << "padding at " << frame;
      }
    }
  }
}

}  // namespace
}  // namespace orvo
