// The engine's C interface driven the way the shell and the audio device layer drive it: import
// real files, hand over a playback sequence, and render device blocks sample-exactly.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "allocation_counter.h"
#include "child_process.h"
#include "fixture_files.h"
#include "orvo.h"

namespace {

using halvory::testing::read_bytes;
using halvory::testing::run_command;
using halvory::testing::TemporaryFolder;

// Both divide evenly: a device block of 256 frames is eight of the engine's 32-frame quanta, and
// 48000 frames make one second.
constexpr double rate = 48000.0;
constexpr uint32_t device_block = 256;

// The 16-bit samples of a WAV file, converted as the engine defines it.
std::vector<float> samples_of(const std::filesystem::path& wav) {
  std::vector<float> samples;
  for (std::int16_t value : halvory::testing::pcm16_of(wav)) {
    // The divisor must match the engine's exactly, because the render test compares floats for
    // equality. Full positive scale, 32767, becomes 1.0.
    samples.push_back(static_cast<float>(value) / 32767.0f);
  }
  return samples;
}

// Holds values copied from a C record, so a test can go on using them after the record and its
// strings are released.
struct Update {
  uint32_t type;
  std::string a_text;
  double b_number;
};

// Gives each test a fresh engine and a folder of its own. updates() drains the engine's queue, and
// import() and render() build on it and on the device callback, so a test reads as the shell's own
// sequence of calls.
class EngineInterface : public ::testing::Test {
 protected:
  void SetUp() override { engine = orvo_audio_engine_create(); }
  void TearDown() override { orvo_audio_engine_release(engine); }

  // Copies out every update of one call, releasing each copy and the list as the shell does.
  std::vector<Update> updates() {
    std::vector<Update> result;
    OrvoAudioEngineUpdates* list = orvo_audio_engine_update(engine);
    for (uint64_t i = 0; i < orvo_audio_engine_updates_get_size(list); ++i) {
      OrvoAudioEngineUpdate* update = orvo_audio_engine_update_copy_at_index(list, i);
      Update copy{update->type, {}, 0.0};
      // Reads a.text just for the types in this range, which relies on their constants being
      // consecutive. In a progress record the same bytes hold a number, and reading them as a
      // pointer would crash.
      if (update->type >= ORVO_UPDATE_BUFFER_CREATED && update->type <= ORVO_UPDATE_IMPORT_FAILED) {
        copy.a_text = update->a.text;
      }
      if (update->type == ORVO_UPDATE_BUFFER_CREATED) {
        copy.b_number = update->b.number;
      }
      result.push_back(copy);
      orvo_audio_engine_update_release(update);
    }
    orvo_audio_engine_updates_release(list);
    return result;
  }

  // Starts an import and polls until the completed update for this path arrives. Other updates
  // taken on the way are discarded, so a test that needs them must poll for itself. FAIL leaves
  // this function only; the calling test carries on.
  void import(const std::filesystem::path& path) {
    orvo_audio_engine_create_buffer_from_file(engine, path.c_str());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const Update& update : updates()) {
        if (update.type == ORVO_UPDATE_BUFFER_COMPLETED && update.a_text == path.string()) {
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "import of " << path << " did not complete";
  }

  // Makes a stereo 16-bit sine whose length is given in frames. The gain of -8 dB puts its peak
  // near 0.4, so two such files add up to at most about 0.8 and stay below full scale.
  std::filesystem::path make_wav(const std::string& name, int frames, int frequency) {
    const auto path = folder / name;
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a path.
    EXPECT_TRUE(run_command("sox -r 48000 -c 2 -n -b 16 '" + path.string() + "' synth " +
                            std::to_string(frames) + "s sine " + std::to_string(frequency) +
                            " gain -8"));
    return path;
  }

  // Renders `frames` frames in device blocks and answers the interleaved left/right output.
  std::vector<float> render(std::size_t frames) {
    // The input is a constant 0.25, so any leak of the microphone side into the output would spoil
    // the exact comparisons and the checks for silence.
    std::vector<float> left(device_block), right(device_block), in_left(device_block, 0.25f);
    float* outputs[] = {left.data(), right.data()};
    const float* inputs[] = {in_left.data()};
    std::vector<float> rendered;
    // Whole blocks are rendered, so the count rounds up: 12000 frames take 47 blocks and give
    // 12032.
    for (std::size_t done = 0; done < frames; done += device_block) {
      orvo_audio_engine_process_audio_io(engine, inputs, 1, outputs, 2, device_block);
      for (uint32_t i = 0; i < device_block; ++i) {
        rendered.push_back(left[i]);
        rendered.push_back(right[i]);
      }
    }
    return rendered;
  }

  TemporaryFolder folder{"engine-interface"};
  // Released in TearDown, which runs before the members are destroyed, so the engine is gone
  // before its folder is.
  OrvoAudioEngine* engine = nullptr;
};

TEST_F(EngineInterface, VersionRecordsAndNeutralAnswersBeforeTheDevice) {
  char* version = orvo_get_version();
  EXPECT_STREQ(version, "0.2.0");
  orvo_c_string_release(version);
  EXPECT_EQ(sizeof(OrvoAudioEngineUpdate), 24u);

  // Stopping an engine that is not playing still queues one update, which gives the list below
  // something to hold.
  orvo_audio_engine_stop_playback(engine);
  OrvoAudioEngineUpdates* unread = orvo_audio_engine_update(engine);
  EXPECT_EQ(orvo_audio_engine_updates_get_size(unread), 1u);
  orvo_audio_engine_updates_release(unread);  // released without copying anything

  // Without a prepared device the rate is 0, gains are 1 and levels are 0, so callers need no
  // special case before the device starts.
  EXPECT_EQ(orvo_audio_engine_get_sample_rate(engine), 0u);
  EXPECT_EQ(orvo_audio_engine_get_input_gain(engine), 1.0f);
  EXPECT_EQ(orvo_audio_engine_get_output_gain_at_index(engine, 3), 1.0f);
  const OrvoLevelPair level = orvo_audio_engine_get_master_output_peak_level(engine);
  EXPECT_EQ(level.left, 0.0f);
  EXPECT_EQ(level.right, 0.0f);
  // Nothing to show is answered with an empty array, not null, and the handle still has to be
  // released.
  OrvoDecimatedSampleArray* none =
      orvo_audio_engine_copy_decimated_samples(engine, "cache:///master", 0, 1, 100);
  EXPECT_EQ(orvo_decimated_sample_array_get_length(none), 0u);
  orvo_decimated_sample_array_release(none);
  OrvoDecimatedSampleArray* unknown =
      orvo_audio_engine_copy_decimated_samples(engine, "/no/such.wav", 0, 1, 100);
  EXPECT_EQ(orvo_decimated_sample_array_get_length(unknown), 0u);
  orvo_decimated_sample_array_release(unknown);

  OrvoPlaybackSequence* sequence = orvo_playback_sequence_create(1);
  // Capturing has to begin before the call, as the warning is printed during it.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(orvo_playback_sequence_add_clip(sequence, 0, "/no/such.wav", engine, 0, 0, 1, 0, 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[WARN] failed to add clip, source buffer not found for id "
            "AudioBufferId(\"/no/such.wav\")\n");
  // The engine takes ownership of the sequence even when it has no use for it, so the test does
  // not release it.
  orvo_audio_engine_take_and_reset_playback_sequence(engine, sequence);  // discarded: no device
}

TEST_F(EngineInterface, ImportReportsTheDurationAndGivesAWaveform) {
  const auto wav = make_wav("a.wav", 24000, 440);
  import(wav);
  // Asking again for a file that is already imported reads nothing anew: a single created update
  // comes back, with the duration 24000 / 48000 = 0.5 s.
  orvo_audio_engine_create_buffer_from_file(engine, wav.c_str());
  const auto again = updates();
  ASSERT_EQ(again.size(), 1u);
  // Written as a number on purpose of the check: it pins the value C callers see for
  // ORVO_UPDATE_BUFFER_CREATED.
  EXPECT_EQ(again[0].type, 2u);
  EXPECT_EQ(again[0].a_text, wav.string());
  EXPECT_DOUBLE_EQ(again[0].b_number, 0.5);

  OrvoDecimatedSampleArray* waveform =
      orvo_audio_engine_copy_decimated_samples(engine, wav.c_str(), 0.0, 0.5, 100);
  // Half a second at 100 columns per second makes 50 columns.
  ASSERT_EQ(orvo_decimated_sample_array_get_length(waveform), 50u);
  // Column 10 spans about 10 ms, more than four periods of the 440 Hz tone, so it must contain
  // values on both sides of zero.
  const OrvoDecimatedSample column = orvo_decimated_sample_array_get_at_index(waveform, 10);
  EXPECT_LT(column.min, 0.0f);
  EXPECT_GT(column.max, 0.0f);
  orvo_decimated_sample_array_release(waveform);
}

TEST_F(EngineInterface, RendersTheMixOfTwoImportedFilesSampleExactly) {
  // Both files are longer than the parts played, so the silence after each clip comes from the
  // clip's end and not from the file's.
  const auto file_a = make_wav("a.wav", 30000, 440);
  const auto file_b = make_wav("b.wav", 40000, 1000);
  import(file_a);
  import(file_b);
  const std::vector<float> a = samples_of(file_a);
  const std::vector<float> b = samples_of(file_b);

  // The device is prepared before the sequence is handed over; without a device the engine
  // discards it.
  orvo_audio_engine_prepare_audio_io(engine, device_block, 1, 2, nullptr, rate);
  EXPECT_EQ(orvo_audio_engine_get_sample_rate(engine), 48000u);
  OrvoPlaybackSequence* sequence = orvo_playback_sequence_create(2);
  // Track 0: file A from its start. Track 1: B from its start, then B from 0.5 s into the file,
  // starting 9.75 frames into the 151st quantum. Ends lie half a frame past a frame.
  const double end_a = 20000.5 / rate;
  // An end at 2400.5 makes frame 2400 the last one heard. The half frame keeps rounding in the
  // seconds from moving that limit.
  const double end_b1 = 2400.5 / rate;
  // 150 quanta of 32 frames are 4800, and 9.75 more lead to 4809.75, so the first whole frame
  // inside the clip is 4810.
  const double start_b2 = 4809.75 / rate;
  const double end_b2 = 9000.5 / rate;
  ASSERT_TRUE(
      orvo_playback_sequence_add_clip(sequence, 0, file_a.c_str(), engine, 0, 0, end_a, 0, 0));
  ASSERT_TRUE(
      orvo_playback_sequence_add_clip(sequence, 1, file_b.c_str(), engine, 0, 0, end_b1, 0, 0));
  ASSERT_TRUE(orvo_playback_sequence_add_clip(sequence, 1, file_b.c_str(), engine, 0.5, start_b2,
                                              end_b2, 0, 0));
  orvo_audio_engine_take_and_reset_playback_sequence(engine, sequence);
  orvo_audio_engine_start_playback(engine);

  // Each clip is heard from its start; B's second clip starts inside its quantum after 10 silent
  // frames.
  const auto expected = [&](std::size_t frame, int side) -> float {
    const float from_a = frame <= 20000 ? a[2 * frame + side] : 0.0f;
    float from_b = 0.0f;
    if (frame <= 2400) {
      from_b = b[2 * frame + side];
    } else if (frame >= 4810 && frame <= 9000) {
      // Half a second into the file is frame 24000, so output frame 4810 reads source frame 24000
      // and frame 9000 reads 28190.
      from_b = b[2 * (24000 + frame - 4810) + side];
    }
    // Adds from zero in track order. Float addition depends on its order, so another grouping
    // could differ in the last bit and fail the exact comparison.
    return 0.0f + from_a + from_b;
  };
  // 22016 frames are exactly 86 device blocks and reach past frame 20000, so the silence after the
  // last clip is compared too.
  const std::vector<float> output = render(22016);
  for (std::size_t frame = 0; frame < 22016; ++frame) {
    // ASSERT stops at the first wrong frame; EXPECT could print tens of thousands of failures for
    // a single shift.
    ASSERT_EQ(output[2 * frame], expected(frame, 0)) << "left of frame " << frame;
    ASSERT_EQ(output[2 * frame + 1], expected(frame, 1)) << "right of frame " << frame;
  }
  EXPECT_NEAR(orvo_audio_engine_get_playhead_position(engine), 22016 / rate, 1e-9);

  // Frame 960 is the start of a quantum and lies within the first clip of both tracks, so the next
  // block must again hold the sum of the two files.
  orvo_audio_engine_set_playhead_position(engine, 960 / rate);  // seek while playing
  const std::vector<float> after_seek = render(device_block);
  for (std::size_t i = 0; i < device_block; ++i) {
    ASSERT_EQ(after_seek[2 * i], 0.0f + a[2 * (960 + i)] + b[2 * (960 + i)]) << i;
  }

  orvo_audio_engine_stop_playback(engine);
  const double stopped_at = orvo_audio_engine_get_playhead_position(engine);
  // A block is still processed after the stop: it must be silent and must not move the playhead.
  for (float sample : render(device_block)) {
    ASSERT_EQ(sample, 0.0f);
  }
  EXPECT_EQ(orvo_audio_engine_get_playhead_position(engine), stopped_at);

  // The master output cache recorded the mix while playing.
  bool cache_updated = false;
  for (const Update& update : updates()) {
    cache_updated = cache_updated || update.type == ORVO_UPDATE_MASTER_CACHE_UPDATED;
  }
  EXPECT_TRUE(cache_updated);
  OrvoDecimatedSampleArray* master =
      orvo_audio_engine_copy_decimated_samples(engine, "cache:///master", 0.0, 0.4, 100);
  // The 22016 frames played last about 0.459 s, so the 0.4 s asked for is covered and gives 40
  // columns at 100 per second.
  EXPECT_EQ(orvo_decimated_sample_array_get_length(master), 40u);
  orvo_decimated_sample_array_release(master);
}

TEST_F(EngineInterface, DeviceMappingGainsAndLevels) {
  orvo_audio_engine_prepare_audio_io(engine, device_block, 1, 4, nullptr, 44100.0);
  EXPECT_EQ(orvo_audio_engine_get_master_output_channel_count(engine), 4u);
  EXPECT_EQ(orvo_audio_engine_get_input_channel_count(engine), 1u);
  orvo_audio_engine_set_output_gain_at_index(engine, 2, 0.5f);
  // The setter takes a fader position and the getter answers the linear gain: 0.5 becomes -30 dB,
  // and 10^(-30/20) is 0.031623.
  EXPECT_NEAR(orvo_audio_engine_get_output_gain_at_index(engine, 2), 0.031623f, 1e-6f);
  orvo_audio_engine_set_output_gain_at_index(engine, 99, 0.5f);  // ignored
  // Index 99 is out of range, so the getter answers the neutral gain and not the value just passed
  // in.
  EXPECT_EQ(orvo_audio_engine_get_output_gain_at_index(engine, 99), 1.0f);
  orvo_audio_engine_set_input_gain(engine, 1.0f);

  std::vector<float> outs[4];
  float* outputs[4];
  for (int c = 0; c < 4; ++c) {
    // Filled with a value no silent output contains, so a buffer the engine left unwritten would
    // show up.
    outs[c].assign(100, 7.0f);
    outputs[c] = outs[c].data();
  }
  const std::vector<float> input(100, 0.5f);
  const float* inputs[] = {input.data()};
  // The block is not a multiple of the 32-frame quantum, and frame 99, checked below, lies in the
  // short last piece.
  orvo_audio_engine_process_audio_io(engine, inputs, 1, outputs, 4, 100);  // 32+32+32+4 frames
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(outs[c][99], 0.0f) << "output " << c;  // stopped: silence, extra outputs zero
  }
  const OrvoLevelPair input_level = orvo_audio_engine_get_input_average_level(engine);
  EXPECT_GT(input_level.left, -60.0f);
  // -60 is the floor of the level readings, so equality here means no signal at all.
  EXPECT_EQ(input_level.right, -60.0f);  // a mono input leaves the right side silent
  EXPECT_EQ(orvo_audio_engine_get_playhead_position(engine), 0.0);  // stopped: the playhead stays

  orvo_audio_engine_stop_audio_io(engine);
  orvo_audio_engine_process_audio_io(engine, inputs, 1, outputs, 4, 100);  // no slot: nothing
  orvo_audio_engine_prepare_audio_io(engine, 128, 2, 2, nullptr, 48000.0);
  // The gain belongs to the engine's state, so it survives stopping the device and preparing
  // another with a different buffer size, rate and channel count.
  EXPECT_NEAR(orvo_audio_engine_get_output_gain_at_index(engine, 2), 0.031623f, 1e-6f);  // kept
  EXPECT_EQ(orvo_audio_engine_get_buffer_size(engine), 128u);
}

// Covers the rule that the audio callback must not allocate, since an allocation can block for
// longer than a block lasts. All buffers are therefore built before the counted calls.
TEST_F(EngineInterface, RenderingSixteenPlayingTracksNeverAllocates) {
  const auto wav = make_wav("voice.wav", 48000, 440);
  import(wav);
  orvo_audio_engine_prepare_audio_io(engine, device_block, 2, 2, nullptr, rate);
  OrvoPlaybackSequence* sequence = orvo_playback_sequence_create(16);
  for (uint64_t track = 0; track < 16; ++track) {
    // Starts are staggered by 1 ms per track, so clips begin at different places within a quantum,
    // and the fades overlap. All sixteen run to 0.9 s, past the roughly 0.53 s rendered below.
    orvo_playback_sequence_add_clip(sequence, track, wav.c_str(), engine, 0.0, 0.001 * track, 0.9,
                                    0.05, 0.05);
  }
  orvo_audio_engine_take_and_reset_playback_sequence(engine, sequence);
  orvo_audio_engine_start_playback(engine);
  // Drains what the setup queued, so the counted blocks start from an empty list.
  updates();

  std::vector<float> left(device_block), right(device_block), in(device_block, 0.1f);
  float* outputs[] = {left.data(), right.data()};
  const float* inputs[] = {in.data(), in.data()};
  for (int block = 0; block < 100; ++block) {
    EXPECT_NO_ALLOCATION(
        orvo_audio_engine_process_audio_io(engine, inputs, 2, outputs, 2, device_block));
  }
  // A level above the floor at the last of the sixteen indexes shows that sound was rendered;
  // counting allocations over silence would prove little.
  EXPECT_GT(orvo_audio_engine_get_output_peak_level_at_index(engine, 15).left, -60.0f);
}

}  // namespace

namespace {

TEST_F(EngineInterface, RecordsTheDeviceInputIntoAFileAndReadsItBack) {
  orvo_audio_engine_prepare_audio_io(engine, device_block, 2, 2, nullptr, rate);
  // The test does not create the recordings folder, so starting the recording has to.
  const auto path = folder / "recordings" / "take.wav";
  // The byte 0xFF cannot occur in UTF-8, so the path is refused and no recording begins.
  EXPECT_FALSE(orvo_audio_engine_start_recording(engine, 0, "bad \xff path"));
  ASSERT_TRUE(orvo_audio_engine_start_recording(engine, 0, path.c_str()));
  EXPECT_TRUE(orvo_audio_engine_is_recording(engine));

  std::vector<float> left(device_block), right(device_block), out_l(device_block),
      out_r(device_block);
  float* outputs[] = {out_l.data(), out_r.data()};
  const float* inputs[] = {left.data(), right.data()};
  constexpr std::size_t blocks = 40;
  for (std::size_t b = 0; b < blocks; ++b) {
    for (uint32_t i = 0; i < device_block; ++i) {
      const std::size_t frame = b * device_block + i;
      // A ramp from -0.5 to 0.499 that repeats every 1000 frames. As 1000 is not a multiple of
      // 256, a lost or repeated block shifts the pattern, and the negated right side exposes
      // swapped channels.
      left[i] = static_cast<float>(frame % 1000) / 1000.0f - 0.5f;
      right[i] = -left[i];
    }
    orvo_audio_engine_process_audio_io(engine, inputs, 2, outputs, 2, device_block);
    // Polled between blocks, as the control thread does while a recording runs.
    updates();
  }
  // Stopping does not mean the file is ready; the updated buffer for its path, awaited below, is
  // the sign that it has been read back.
  orvo_audio_engine_stop_recording(engine);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool read_back = false;
  while (!read_back && std::chrono::steady_clock::now() < deadline) {
    for (const Update& update : updates()) {
      read_back = read_back ||
                  (update.type == ORVO_UPDATE_BUFFER_UPDATED && update.a_text == path.string());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(read_back);
  const std::vector<float> recorded = samples_of(path);
  // 40 blocks of 256 frames are 10240 frames, or 20480 samples for two channels.
  ASSERT_EQ(recorded.size(), 2 * blocks * device_block);
  for (std::size_t frame = 0; frame < blocks * device_block; ++frame) {
    const float input = static_cast<float>(frame % 1000) / 1000.0f - 0.5f;
    // The first frame shows the difference from rounding: -0.5 * 32767 is -16383.5, stored as
    // -16383. Truncation works toward zero on both sides, which is why the right channel is the
    // exact negative.
    const float expected = std::trunc(input * 32767.0f) / 32767.0f;  // 16 bits, truncated
    ASSERT_EQ(recorded[2 * frame], expected) << frame;
    ASSERT_EQ(recorded[2 * frame + 1], -expected) << frame;
  }
}

}  // namespace

namespace {

// The live readout follows the playing master output, starts afresh after a jump, and is minus
// infinity once stopped; a measurement of the same mix agrees with the file's own figures.
TEST_F(EngineInterface, MeasuresTheMixLiveAndOffline) {
  const auto file = make_wav("tone.wav", 48000 * 4, 1000);
  import(file);
  OrvoLoudness expected{};
  // Measured from the file without the engine, so it serves as the reference for both the live and
  // the offline figures.
  ASSERT_TRUE(orvo_measure_file_loudness(file.c_str(), &expected));
  EXPECT_NEAR(expected.integrated_lufs, -8.0, 0.3);  // a 1 kHz sine on both sides at -8 dBFS
  OrvoLoudness none{};
  // A missing file answers false; no exception reaches the caller.
  EXPECT_FALSE(orvo_measure_file_loudness((folder / "nowhere.wav").c_str(), &none));

  orvo_audio_engine_prepare_audio_io(engine, device_block, 1, 2, nullptr, rate);
  OrvoPlaybackSequence* sequence = orvo_playback_sequence_create(1);
  ASSERT_TRUE(orvo_playback_sequence_add_clip(sequence, 0, file.c_str(), engine, 0, 0, 4, 0, 0));
  orvo_audio_engine_take_and_reset_playback_sequence(engine, sequence);
  EXPECT_EQ(orvo_audio_engine_get_master_loudness(engine).momentary_lufs, -INFINITY);
  orvo_audio_engine_start_playback(engine);
  // Each render rounds up to 12032 frames, so the twelve make 144384, just over the 3 s that the
  // short-term loudness looks back.
  for (int tick = 0; tick < 12; ++tick) {  // 3 s, with the control thread's updates between
    render(48000 / 4);
    updates();
  }
  const OrvoLiveLoudness playing = orvo_audio_engine_get_master_loudness(engine);
  EXPECT_NEAR(playing.momentary_lufs, expected.integrated_lufs, 0.2);
  EXPECT_NEAR(playing.short_term_lufs, expected.integrated_lufs, 0.2);
  // The jump lands at 10 s while the clip ends at 4 s. The four blocks rendered next last about 21
  // ms, far less than the 400 ms momentary window, so minus infinity proves that the old sound was
  // dropped at the jump.
  orvo_audio_engine_set_playhead_position(engine, 10.0);  // past the clip: silence
  render(device_block * 4);
  updates();
  EXPECT_EQ(orvo_audio_engine_get_master_loudness(engine).momentary_lufs, -INFINITY);
  orvo_audio_engine_stop_playback(engine);
  EXPECT_EQ(orvo_audio_engine_get_master_loudness(engine).short_term_lufs, -INFINITY);

  OrvoLoudnessReport report{};
  // Playing and the live readout leave no report; one exists only after a measurement.
  EXPECT_FALSE(orvo_audio_engine_copy_loudness_report(engine, &report));
  orvo_audio_engine_measure_loudness(engine, 2, 48000, 256, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool measured = false;
  while (!measured && std::chrono::steady_clock::now() < deadline) {
    // Polls by hand because updates() does not keep the error text, and success is recognised here
    // by its being null.
    OrvoAudioEngineUpdates* list = orvo_audio_engine_update(engine);
    for (uint64_t i = 0; i < orvo_audio_engine_updates_get_size(list); ++i) {
      OrvoAudioEngineUpdate* update = orvo_audio_engine_update_copy_at_index(list, i);
      if (update->type == ORVO_UPDATE_LOUDNESS_MEASURED) {
        EXPECT_EQ(update->a.text, nullptr);
        measured = true;
      }
      orvo_audio_engine_update_release(update);
    }
    orvo_audio_engine_updates_release(list);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(measured);
  ASSERT_TRUE(orvo_audio_engine_copy_loudness_report(engine, &report));
  // Measuring alone writes no file, so the report holds just the mix.
  EXPECT_EQ(report.has_written, 0);
  EXPECT_NEAR(report.mix.integrated_lufs, expected.integrated_lufs, 0.1);
  EXPECT_NEAR(report.mix.true_peak_dbtp, expected.true_peak_dbtp, 0.1);
}

// Waits for EXPORT_FINISHED; answers its path and error ("" for none).
std::pair<std::string, std::string> wait_for_export(OrvoAudioEngine* engine) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    OrvoAudioEngineUpdates* list = orvo_audio_engine_update(engine);
    // Remembered instead of returned at once, so the remaining records and the list are released
    // first.
    std::optional<std::pair<std::string, std::string>> finished;
    for (uint64_t i = 0; i < orvo_audio_engine_updates_get_size(list); ++i) {
      OrvoAudioEngineUpdate* update = orvo_audio_engine_update_copy_at_index(list, i);
      if (update->type == ORVO_UPDATE_EXPORT_FINISHED) {
        // Building a std::string from a null pointer is not allowed, hence the check on each text.
        finished.emplace(update->a.text != nullptr ? update->a.text : "",
                         update->b.text != nullptr ? update->b.text : "");
      }
      orvo_audio_engine_update_release(update);
    }
    orvo_audio_engine_updates_release(list);
    if (finished) {
      return *finished;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // ADD_FAILURE records the failure without returning, which suits a function that has to return a
  // value.
  ADD_FAILURE() << "the export did not finish in time";
  return {};
}

// Copies the text so that the C string can be released here and callers need not free anything.
std::string copy_warnings(OrvoAudioEngine* engine) {
  char* text = orvo_audio_engine_copy_export_warnings(engine);
  std::string copy = text;
  orvo_c_string_release(text);
  return copy;
}

TEST_F(EngineInterface, ExportsAnEpisodeWithItsDetailsAndReportsTheWarnings) {
  const auto file = make_wav("voice.wav", 48000 * 30, 500);
  import(file);
  orvo_audio_engine_prepare_audio_io(engine, device_block, 1, 2, nullptr, rate);
  OrvoPlaybackSequence* sequence = orvo_playback_sequence_create(1);
  ASSERT_TRUE(orvo_playback_sequence_add_clip(sequence, 0, file.c_str(), engine, 0, 0, 30, 0, 0));
  orvo_audio_engine_take_and_reset_playback_sequence(engine, sequence);
  render(device_block);  // the audio thread takes the sequence

  OrvoEpisodeTag* episode = orvo_episode_tag_create();
  // Sets every field once. The empty cover path stands for no image, and 99 is no known field and
  // must be ignored.
  const std::pair<uint32_t, const char*> fields[] = {
      {ORVO_EPISODE_TITLE, "Pilot"},       {ORVO_EPISODE_SHOW, "The Show"},
      {ORVO_EPISODE_NUMBER, "1"},          {ORVO_EPISODE_SEASON, "2"},
      {ORVO_EPISODE_YEAR, "2026"},         {ORVO_EPISODE_DESCRIPTION, "About it."},
      {ORVO_EPISODE_GENRE, "Talk"},        {ORVO_EPISODE_LANGUAGE, "deu"},
      {ORVO_EPISODE_COVER_IMAGE_PATH, ""}, {99, "ignored"}};
  for (const auto& [field, text] : fields) {
    orvo_episode_tag_set_text(episode, field, text);
  }
  // With 30 s of audio the chapters at 0, 12 and 24 s last 12, 12 and 6 s, so only the last one
  // draws the warning about its length.
  OrvoChapterSequence* chapters = orvo_chapter_sequence_create();
  orvo_chapter_sequence_add_chapter_with_details(chapters, "Start", 0.0, "https://example.org",
                                                 (folder / "missing.png").c_str());
  // Null url and image are accepted as absent, and no warning about them is expected.
  orvo_chapter_sequence_add_chapter_with_details(chapters, "Middle", 12.0, nullptr, nullptr);
  orvo_chapter_sequence_add_chapter(chapters, "End", 24.0);
  const auto path = folder / "pilot.mp3";
  // Zeroed first, so everything not set below is unset: channels, rate and block size keep their
  // defaults, and there is no loudness target or substitution map.
  OrvoExportSettings settings{};
  settings.path = path.c_str();
  settings.is_mp3 = 1;
  settings.mp3_bitrate_kbps = 96;
  settings.json_chapters = 1;
  settings.chapters = chapters;
  settings.episode = episode;
  orvo_audio_engine_export(engine, &settings);
  orvo_chapter_sequence_release(chapters);  // copied by the call
  orvo_episode_tag_release(episode);
  const auto [finished_path, error] = wait_for_export(engine);
  EXPECT_EQ(finished_path, path.string());
  EXPECT_EQ(error, "");
  // Compared whole, which also fixes the order of the warnings and the single newline between
  // them.
  EXPECT_EQ(copy_warnings(engine),
            "The chapter \"End\" at 0:24.000 lasts 0:06.000, less than 10 seconds.\n"
            "The image of the chapter \"Start\", " +
                (folder / "missing.png").string() + ", is missing; the export leaves it out.");

  // ffprobe reads the file independently of the engine, so a tag or chapter written in the wrong
  // form is noticed. The show's name appears as the album.
  const auto probed =
      halvory::testing::run_and_capture({"ffprobe", "-v", "error", "-show_format", "-show_streams",
                                         "-show_chapters", "-of", "json", path.string()});
  ASSERT_EQ(probed.exit_status, 0);
  const auto json = nlohmann::json::parse(probed.output);
  const auto& tags = json.at("format").at("tags");
  EXPECT_EQ(tags.at("title"), "Pilot");
  EXPECT_EQ(tags.at("album"), "The Show");
  EXPECT_EQ(tags.at("genre"), "Talk");
  EXPECT_EQ(tags.at("language"), "deu");
  // mp3_vbr is zero, so the 96 kbps asked for is a constant rate and shows up exactly.
  EXPECT_EQ(json.at("streams").at(0).at("bit_rate"), "96000");
  EXPECT_EQ(json.at("chapters").size(), 3u);
  std::ifstream chapters_file(folder / "pilot.chapters.json");
  const auto listed = nlohmann::json::parse(chapters_file);
  ASSERT_EQ(listed.at("chapters").size(), 3u);
  EXPECT_EQ(listed["chapters"][0].at("url"), "https://example.org");
  // The last chapter has no successor to end it, so it ends with the audio at 30 s.
  EXPECT_EQ(listed["chapters"][2].at("endTime"), 30.0);

  // The older call stays a plain export: no details, no warnings, the bit rate as ever.
  const auto plain = folder / "plain.mp3";
  orvo_audio_engine_export_to_file(engine, plain.c_str(), 1, 2, 48000, 256, nullptr, nullptr);
  EXPECT_EQ(wait_for_export(engine).second, "");
  // The warnings belong to the latest export, so those of the first one must be gone.
  EXPECT_EQ(copy_warnings(engine), "");
  const auto plain_probe = halvory::testing::run_and_capture(
      {"ffprobe", "-v", "error", "-show_streams", "-of", "json", plain.string()});
  EXPECT_EQ(nlohmann::json::parse(plain_probe.output).at("streams").at(0).at("bit_rate"), "128000");
  // An ID3v2 tag would open the file with these three letters, so their absence shows that no such
  // tag was written at the front.
  EXPECT_NE(std::string(read_bytes(plain).data(), 3), "ID3");
}

}  // namespace
