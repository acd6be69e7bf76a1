// Decoding real WAV and MP3 files made by sox and lame, checked against independent references:
// the raw samples sox writes out, and the float output of the mpg123 command-line decoder.

#include "orvo/codec/audio_file_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "fixture_files.h"

namespace orvo {
namespace {

using halvory::testing::read_bytes;
using halvory::testing::run_command;
using halvory::testing::TemporaryFolder;

// Reads the whole file through a new decoder into interleaved samples, frame_count * channel_count
// of them.
std::vector<float> decode_all(const std::filesystem::path& path) {
  const auto decoder = open_audio_file_decoder(path);
  std::vector<float> samples(decoder->frame_count() * decoder->channel_count(), 0.0f);
  decoder->read_frames(0, decoder->frame_count(), samples);
  return samples;
}

// The file's samples as sox reads them out raw, converted as the engine defines it.
std::vector<float> expected_wav_samples(const std::filesystem::path& wav, int bits, bool is_float) {
  const auto raw = wav.string() + ".raw";
  // 8-bit WAV data is stored unsigned, but sox is asked for signed output at every integer width,
  // so one sign extension below serves them all.
  const std::string encoding = is_float ? "floating-point" : "signed-integer";
  EXPECT_TRUE(run_command("sox '" + wav.string() + "' -t raw -e " + encoding + " -b " +
                          std::to_string(bits) + " -L '" + raw + "'"));
  const std::vector<char> bytes = read_bytes(raw);
  const std::size_t width = static_cast<std::size_t>(bits) / 8;
  std::vector<float> samples(bytes.size() / width);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Unsigned bytes, because a negative char would widen to a value with all its upper bits set
    // and spoil the OR below.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i * width;
    if (is_float) {
      // The raw bytes are little-endian (-L), so copying them straight into a float relies on a
      // little-endian host.
      std::memcpy(&samples[i], p, 4);
      continue;
    }
    std::int64_t value = 0;
    for (std::size_t b = 0; b < width; ++b) {
      value |= static_cast<std::int64_t>(p[b]) << (8 * b);
    }
    // With 16 bits, 0xFFFF is 65535; its top bit shifts down to 1, and 65535 - 65536 = -1. For
    // 0x7FFF the top bit is 0 and nothing is subtracted.
    value -= (value >> (bits - 1)) << bits;  // sign-extend
    // Up to 24 bits the divisor is the largest positive value, so 32767 becomes exactly 1.0 while
    // -32768 falls slightly below -1.0. At 32 bits the scale is 2^-31, applied in double so that
    // the value is rounded to float only once.
    switch (bits) {
      case 8:
        samples[i] = static_cast<float>(value) / 127.0f;
        break;
      case 16:
        samples[i] = static_cast<float>(value) / 32767.0f;
        break;
      case 24:
        samples[i] = static_cast<float>(value) / 8388607.0f;
        break;
      default:
        samples[i] = static_cast<float>(static_cast<double>(value) * std::ldexp(1.0, -31));
    }
  }
  return samples;
}

class AudioFileDecoderTest : public ::testing::Test {
 protected:
  TemporaryFolder folder{"decoder"};
};

TEST_F(AudioFileDecoderTest, WavSamplesEqualTheDefinedConversionExactly) {
  struct Case {
    int bits;
    bool is_float;
    int channels;
    int rate;
  };
  const Case cases[] = {{8, false, 1, 44100},  {16, false, 2, 44100}, {16, false, 1, 48000},
                        {24, false, 2, 48000}, {32, false, 2, 44100}, {32, true, 2, 48000},
                        {32, true, 1, 44100}};
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.bits) + (c.is_float ? "f" : "i") + "_" +
                             std::to_string(c.channels) + "_" + std::to_string(c.rate) + ".wav";
    SCOPED_TRACE(name);
    const auto wav = folder / name;
    // This is how the file itself is stored, unlike the raw export above: WAV keeps 8-bit samples
    // unsigned and wider integers signed.
    const std::string encoding = c.is_float    ? "floating-point"
                                 : c.bits == 8 ? "unsigned-integer"
                                               : "signed-integer";
    // With two channels sox puts 440 Hz in the first and 1000 Hz in the second, so swapped
    // channels would not compare equal.
    ASSERT_TRUE(run_command("sox -r " + std::to_string(c.rate) + " -c " +
                            std::to_string(c.channels) + " -n -b " + std::to_string(c.bits) +
                            " -e " + encoding + " '" + wav.string() +
                            "' synth 20000s sine 440 sine 1000 gain -1"));
    const auto decoder = open_audio_file_decoder(wav);
    EXPECT_EQ(decoder->frame_count(), 20000u);
    EXPECT_EQ(decoder->sample_rate(), static_cast<std::uint32_t>(c.rate));
    EXPECT_EQ(decoder->channel_count(), c.channels);
    EXPECT_EQ(decode_all(wav), expected_wav_samples(wav, c.bits, c.is_float));
  }
}

// A mono 32-bit float WAV file holding `samples` as they are, written field by field.
void write_float_wav(const std::filesystem::path& path, const std::vector<float>& samples) {
  std::ofstream out(path, std::ios::binary);
  // Both helpers write the value's bytes in host order, which gives a valid WAV file only on a
  // little-endian machine.
  const auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * sizeof(float));
  out.write("RIFF", 4);
  // The size counts everything after the first eight bytes: 4 for "WAVE", 8 + 16 for the format
  // chunk and 8 for the data header make 36. Five samples add 20 bytes, giving 56.
  u32(36 + data_bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(3);  // IEEE float
  u16(1);
  u32(48000);
  // Bytes per second, then bytes per frame: one channel of four bytes at 48000 Hz.
  u32(48000 * 4);
  u16(4);
  u16(32);
  out.write("data", 4);
  u32(data_bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), data_bytes);
}

TEST_F(AudioFileDecoderTest, NonFiniteFloatSamplesDecodeAsSilence) {
  const auto wav = folder / "poisoned.wav";
  const float inf = std::numeric_limits<float>::infinity();
  // The finite values on either side must come through unchanged, so only the bad samples may be
  // replaced and not the whole block.
  write_float_wav(wav, {0.5f, std::nanf(""), inf, -inf, -0.25f});
  EXPECT_EQ(decode_all(wav), (std::vector<float>{0.5f, 0.0f, 0.0f, 0.0f, -0.25f}));
}

TEST_F(AudioFileDecoderTest, ReadsFromAnyStartFrameAndZeroFillsPastTheEnd) {
  const auto wav = folder / "short.wav";
  ASSERT_TRUE(run_command("sox -r 48000 -c 2 -n -b 16 '" + wav.string() + "' synth 100s sine 300"));
  const auto all = decode_all(wav);
  const auto decoder = open_audio_file_decoder(wav);
  std::vector<float> tail(2 * 40, 0.0f);
  // The file ends at frame 100, so only 20 of the 40 frames exist. They fill tail[0..39] and match
  // all[160..199], as frame 80 starts at 2 * 80; the other 40 values must be zero.
  decoder->read_frames(80, 40, tail);
  for (std::size_t i = 0; i < 40; ++i) {
    EXPECT_EQ(tail[i], all[160 + i]) << i;
  }
  for (std::size_t i = 40; i < 80; ++i) {
    EXPECT_EQ(tail[i], 0.0f) << i;
  }
}

TEST_F(AudioFileDecoderTest, Mp3MatchesTheMpg123DecoderSampleForSampleAtTheEncodersLength) {
  struct Case {
    const char* name;
    int channels;
    int rate;
    const char* lame_options;
  };
  const Case cases[] = {{"cbr_stereo", 2, 44100, "-b 128"},
                        {"vbr_stereo", 2, 48000, "-V 4"},
                        {"cbr_mono", 1, 44100, "-b 64 -m m"},
                        {"vbr_mono", 1, 48000, "-V 6 -m m"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto wav = folder / (std::string(c.name) + ".wav");
    const auto mp3 = folder / (std::string(c.name) + ".mp3");
    const auto reference = folder / (std::string(c.name) + ".f32");
    // Not a multiple of the 1152 samples in an MPEG-1 Layer III frame, and the encoder adds delay
    // and padding of its own. The frame count can only come out at 50000 if the decoder trims both
    // ends.
    constexpr int frames = 50000;
    ASSERT_TRUE(run_command("sox -r " + std::to_string(c.rate) + " -c " +
                            std::to_string(c.channels) + " -n -b 16 '" + wav.string() + "' synth " +
                            std::to_string(frames) + "s sine 440 gain -6"));
    ASSERT_TRUE(run_command("lame --quiet " + std::string(c.lame_options) + " '" + wav.string() +
                            "' '" + mp3.string() + "'"));
    ASSERT_TRUE(
        run_command("mpg123 -q -e f32 -s '" + mp3.string() + "' > '" + reference.string() + "'"));
    const std::vector<char> bytes = read_bytes(reference);
    std::vector<float> expected(bytes.size() / sizeof(float));
    std::memcpy(expected.data(), bytes.data(), expected.size() * sizeof(float));

    const auto decoder = open_audio_file_decoder(mp3);
    EXPECT_EQ(decoder->frame_count(), static_cast<std::uint64_t>(frames));
    EXPECT_EQ(decoder->channel_count(), c.channels);
    EXPECT_EQ(decoder->sample_rate(), static_cast<std::uint32_t>(c.rate));
    const auto decoded = decode_all(mp3);
    // Checked with ASSERT first, so a wrong length is reported by itself and not as a failed
    // comparison of 50000 or more samples.
    ASSERT_EQ(decoded.size(), expected.size());
    EXPECT_EQ(decoded, expected);

    // A read that starts in the middle gives the same samples (sample-exact seeking).
    std::vector<float> middle(1000 * c.channels, 0.0f);
    // Frame 30011 lies 59 samples into an MPEG frame, as 26 * 1152 = 29952, so the decoder has to
    // discard samples to land on it.
    decoder->read_frames(30011, 1000, middle);
    EXPECT_TRUE(std::equal(middle.begin(), middle.end(), decoded.begin() + 30011 * c.channels));
  }
}

TEST_F(AudioFileDecoderTest, ExtensionsAreMatchedInAnyCaseAndOthersAreUnsupported) {
  const auto upper = folder / "LOUD.WAV";
  ASSERT_TRUE(run_command("sox -r 8000 -c 1 -n -b 16 '" + upper.string() + "' synth 10s sine 300"));
  EXPECT_EQ(open_audio_file_decoder(upper)->frame_count(), 10u);
  const auto mixed = folder / "mixed.Mp3";
  ASSERT_TRUE(run_command("lame --quiet '" + upper.string() + "' '" + mixed.string() + "'"));
  EXPECT_EQ(open_audio_file_decoder(mixed)->channel_count(), 1u);
  // EXPECT_THROW would check only the exception's type; the catch block is needed to compare the
  // message. FAIL is reached only when nothing was thrown.
  try {
    open_audio_file_decoder(folder / "voice.ogg");
    FAIL() << "an ogg file was opened";
  } catch (const DecodeError& error) {
    EXPECT_STREQ(error.what(), "unsupported format");
  }
}

TEST_F(AudioFileDecoderTest, BrokenFilesFailWithAnError) {
  const auto good = folder / "good.wav";
  ASSERT_TRUE(
      run_command("sox -r 48000 -c 2 -n -b 16 '" + good.string() + "' synth 1000s sine 300"));
  const std::vector<char> bytes = read_bytes(good);
  const auto write = [&](const std::string& name, std::vector<char> content) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a decoder opens it.
    std::ofstream(folder / name, std::ios::binary).write(content.data(), content.size());
    return folder / name;
  };
  std::vector<char> zero_channels = bytes;
  // The offset is 12 bytes of RIFF header, 8 of chunk header and 2 of format tag; the count takes
  // two bytes.
  zero_channels[22] = 0;  // the format chunk's channel count
  zero_channels[23] = 0;
  std::vector<char> not_riff = bytes;
  std::memcpy(not_riff.data(), "JUNK", 4);
  // Thirty bytes end inside the format chunk, whose body runs from 20 to 36. The noise file
  // repeats 0x55, which never has two set bits in a row, so no MPEG frame sync can be found in it.
  const std::filesystem::path broken[] = {
      write("truncated.wav", std::vector<char>(bytes.begin(), bytes.begin() + 30)),
      write("zero_channels.wav", zero_channels),
      write("not_riff.wav", not_riff),
      write("empty.mp3", {}),
      write("noise.mp3", std::vector<char>(4096, '\x55')),
      folder / "missing.wav",
  };
  for (const auto& path : broken) {
    // The error has to come from opening the file; no sample is read.
    EXPECT_THROW(open_audio_file_decoder(path), DecodeError) << path;
  }
}

}  // namespace
}  // namespace orvo
