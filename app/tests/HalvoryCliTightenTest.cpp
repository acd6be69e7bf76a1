// halvory-cli tighten on a two-voice conversation made with espeak-ng: the project it writes
// exports to what sox makes of the same cuts, and bad values are refused with nothing written.

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ConversationFixture.h"
#include "HalvoryCliFixture.h"
#include "TestMain.h"

namespace vorrand::vexal::testing {

namespace {

namespace fs = std::filesystem;
using halvory::testing::pcm16_of;
using halvory::testing::run_command;

constexpr int rate = conversation_rate;
constexpr double keep = conversation_keep;

}  // namespace

class HalvoryCliTightenTest : public ConversationFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { MakeConversation(); }

  void commandLineTightensAndItsExportIsTheSameCutsMadeBySox() {
    const fs::path tight = *folder_ / "Tight.halvory";
    const QByteArray original = bytes_of(project_);
    const CliRun run = run_cli({"tighten", q(project_), q(tight)});
    QVERIFY2(run.exit_code == 0, qPrintable(run.err));
    QCOMPARE(bytes_of(project_), original);
    QVERIFY2(run.out.contains("Saved ") && run.out.count(" saved ") == 2, qPrintable(run.out));

    // The same search as the command line's, for the cuts' frames.
    const auto opened = open();
    QVERIFY(opened);
    QCOMPARE(search(*opened, {}), std::string());
    std::vector<Span> kept;
    long from = 0;
    for (const Pause& pause : opened->session.FoundPauses()) {
      const long cut_from = std::lround((pause.start + keep / 2) * rate);
      const long cut_to = std::lround((pause.start + pause.length - keep / 2) * rate);
      kept.push_back({from, cut_from});
      from = cut_to;
    }
    kept.push_back({from, length_});
    QCOMPARE(kept.size(), std::size_t{3});

    // Each voice's kept parts joined end to end, the two mixed at unit gain without dither.
    std::string mix = "sox -D -m";
    for (const fs::path& voice : {voice_a_, voice_b_}) {
      std::string join = "sox";
      for (std::size_t i = 0; i < kept.size(); ++i) {
        const fs::path part = voice.string() + ".kept" + std::to_string(i) + ".wav";
        QVERIFY(run_command("sox '" + voice.string() + "' '" + part.string() + "' trim " +
                            std::to_string(kept[i].from) + "s " +
                            std::to_string(kept[i].to - kept[i].from) + "s"));
        join += " '" + part.string() + "'";
      }
      const fs::path joined = voice.string() + ".joined.wav";
      QVERIFY(run_command(join + " '" + joined.string() + "'"));
      mix += " -v 1 '" + joined.string() + "'";
    }
    const fs::path expected_wav = *folder_ / "expected.wav";
    QVERIFY(run_command(mix + " '" + expected_wav.string() + "'"));

    const fs::path exported_wav = *folder_ / "tight.wav";
    const CliRun exported = run_cli({"export", q(tight), q(exported_wav), "--format", "wav",
                                     "--rate", "48000", "--channels", "1"});
    QVERIFY2(exported.exit_code == 0, qPrintable(exported.err));
    const std::vector<std::int16_t> ours = wav_samples(exported_wav);
    const std::vector<std::int16_t> expected = pcm16_of(expected_wav);
    // The renderer finishes the step of 32 frames it is in.
    QVERIFY2(ours.size() >= expected.size() && ours.size() < expected.size() + 32,
             qPrintable(QString("%1 against %2").arg(ours.size()).arg(expected.size())));

    // Equal, but for rounding, except within the fades at each cut, where ours is the same
    // sample faded; there no step is larger than sox's plus what a 10 ms fade adds to a sample
    // under the threshold (about 180 steps of 16 bits, over 480 frames).
    std::vector<long> cuts_out;
    long at = 0;
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
      at += kept[i].to - kept[i].from;
      cuts_out.push_back(at);
    }
    const long fade_reach = rate * 12 / 1000;  // 10 ms, and the 1 ms the clips are kept apart
    int largest_outside = 0;
    for (long i = 0; i < static_cast<long>(expected.size()); ++i) {
      const bool near_cut = std::any_of(cuts_out.begin(), cuts_out.end(),
                                        [&](long c) { return std::abs(i - c) <= fade_reach; });
      const int difference = std::abs(ours[i] - expected[i]);
      if (near_cut) {
        QVERIFY2(difference <= std::abs(expected[i]) + 1,
                 qPrintable(QString("frame %1: %2, sox %3").arg(i).arg(ours[i]).arg(expected[i])));
      } else {
        largest_outside = std::max(largest_outside, difference);
      }
    }
    QVERIFY2(largest_outside <= 1, qPrintable(QString::number(largest_outside)));
    for (const long c : cuts_out) {
      int ours_step = 0, sox_step = 0;
      for (long i = c - 2 * fade_reach; i < c + 2 * fade_reach; ++i) {
        ours_step = std::max(ours_step, std::abs(ours[i + 1] - ours[i]));
        sox_step = std::max(sox_step, std::abs(expected[i + 1] - expected[i]));
      }
      QVERIFY2(ours_step <= sox_step + 2,
               qPrintable(QString("at %1: step %2, sox %3").arg(c).arg(ours_step).arg(sox_step)));
    }
  }

  void commandLineRefusesBadValuesAndWritesNothing() {
    const fs::path output = *folder_ / "Refused.halvory";
    const fs::path existing = *folder_ / "Existing.halvory";
    QVERIFY(run_command("cp '" + project_.string() + "' '" + existing.string() + "'"));
    struct Case {
      QStringList arguments;
      int exit_code;
      const char* message;
    };
    const QString p = q(project_), o = q(output);
    const Case cases[] = {
        {{"tighten", p, o, "--threshold", "3"}, 2, "--threshold must be a level in dBFS below 0"},
        {{"tighten", p, o, "--threshold", "loud"}, 2, "--threshold must be"},
        {{"tighten", p, o, "--keep", "-0.1"}, 2, "--keep must be a length in seconds above 0"},
        {{"tighten", p, o, "--keep", "0"}, 2, "--keep must be a length in seconds above 0"},
        {{"tighten", p, o, "--keep", "1", "--min-pause", "0.8"}, 2, "must be shorter than"},
        {{"tighten", p, o, "--min-pause", "0"}, 2, "--min-pause must be"},
        {{"tighten", p, o, "--selected-track", "3"}, 2, "must be a track from 1 to 2, not 3"},
        {{"tighten", p, o, "--selected-track", "0"}, 2, "must be a track number from 1"},
        {{"tighten", p, p}, 8, "it is the project file"},
        {{"tighten", p, q(existing)}, 11, "exists; use --force"},
        {{"tighten", p}, 2, "tighten takes a PROJECT and an OUTPUT"},
        {{"info", p, "--keep", "0.2"}, 2, "are for tighten"},
    };
    for (const Case& c : cases) {
      const CliRun run = run_cli(c.arguments);
      QVERIFY2(run.exit_code == c.exit_code && run.err.contains(c.message),
               qPrintable(c.arguments.join(' ') + ": " + QString::number(run.exit_code) + " " +
                          run.err));
      QVERIFY(!fs::exists(output));
      QVERIFY(!has_partial_files(*folder_));
    }
    QCOMPARE(bytes_of(existing), bytes_of(project_));

    // Found on one track alone, its pauses (one around the other's answer) are cut from both.
    const CliRun alone =
        run_cli({"tighten", p, q(existing), "--selected-track", "1", "--force", "--keep", "0.4"});
    QVERIFY2(alone.exit_code == 0, qPrintable(alone.err));
    QVERIFY2(alone.out.count(" saved ") == 3 && alone.out.contains("track 1 alone"),
             qPrintable(alone.out));
    const CliRun info = run_cli({"info", q(existing)});
    QVERIFY2(info.out.contains("1. Untitled Track: 4 clip(s)") &&
                 info.out.contains("2. Untitled Track: 4 clip(s)"),
             qPrintable(info.out));
  }
};

}  // namespace vorrand::vexal::testing

HALVORY_SHELL_TEST_MAIN(vorrand::vexal::testing::HalvoryCliTightenTest,
                        vorrand::vexal::testing::Display::Offscreen)
#include "HalvoryCliTightenTest.moc"
