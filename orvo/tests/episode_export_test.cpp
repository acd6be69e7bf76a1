// Exporting an episode ready to publish: its texts, cover and chapter details in the MP3 file's
// ID3v2.3 tag as mutagen, ffprobe and eyeD3 read them, the WAV file's INFO chunk, the chapters
// file, the MP3 bit rates and the warnings the export reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "child_process.h"
#include "engine_updates.h"
#include "export/artwork.h"
#include "fixture_files.h"
#include "image_fixtures.h"
#include "orvo/engine/audio_engine.h"

namespace orvo {
namespace {

using halvory::testing::read_bytes;
using halvory::testing::run_and_capture;
using halvory::testing::run_command;
using halvory::testing::TemporaryFolder;
using namespace engine_update;

constexpr std::uint32_t rate = 48000;

// Prints what mutagen reads from an MP3 file's ID3 tag as JSON, with frames untranslated (TYER
// stays TYER): the text frames, COMM, APIC (compared with the cover file given), CTOC and each
// CHAP with its embedded frames, each chapter picture saved into the folder given.
constexpr const char* mutagen_dump = R"(
import json, sys
from mutagen.id3 import ID3
tag = ID3(sys.argv[1], translate=False)
cover = open(sys.argv[2], 'rb').read() if sys.argv[2] else b''
out = {'version': list(tag.version), 'text': {}, 'COMM': [], 'APIC': [], 'CTOC': [], 'CHAP': []}
for frame in tag.values():
    if frame.FrameID.startswith('T'):
        out['text'][frame.FrameID] = {'text': [str(t) for t in frame.text],
                                      'encoding': int(frame.encoding)}
    elif frame.FrameID == 'COMM':
        out['COMM'].append({'lang': frame.lang, 'desc': frame.desc, 'text': list(frame.text)})
    elif frame.FrameID == 'APIC':
        out['APIC'].append({'type': int(frame.type), 'mime': frame.mime,
                            'same_bytes': frame.data == cover})
    elif frame.FrameID == 'CTOC':
        out['CTOC'].append({'element_id': frame.element_id,
                            'children': list(frame.child_element_ids)})
    elif frame.FrameID == 'CHAP':
        chapter = {'element_id': frame.element_id, 'start': frame.start_time,
                   'end': frame.end_time}
        for sub in frame.sub_frames.values():
            if sub.FrameID == 'TIT2':
                chapter['TIT2'] = str(sub.text[0])
            elif sub.FrameID == 'WXXX':
                chapter['WXXX'] = {'desc': sub.desc, 'url': sub.url}
            elif sub.FrameID == 'APIC':
                name = sys.argv[3] + '/' + frame.element_id + '.picture'
                open(name, 'wb').write(sub.data)
                chapter['APIC'] = {'mime': sub.mime, 'file': name}
        out['CHAP'].append(chapter)
print(json.dumps(out))
)";

// Runs ffprobe with one extra option, such as "-show_format" or "-show_chapters", next to the
// streams. Output that is not JSON gives a discarded value instead of an exception here; a
// caller's `at` then throws.
nlohmann::json probe(const std::filesystem::path& file, const std::string& what) {
  const auto result = run_and_capture(
      {"ffprobe", "-v", "error", what, "-show_streams", "-of", "json", file.string()});
  EXPECT_EQ(result.exit_status, 0) << file;
  return nlohmann::json::parse(result.output, nullptr, false);
}

// The fixture makes the source file and loads it. A test then picks the length with
// `play_clip_until`, fills a request and passes it to `export_and_wait`, and afterwards reads the
// written files with outside tools.
class EpisodeExportTest : public EngineWithSourceTest {
 protected:
  EpisodeExportTest() : EngineWithSourceTest("episode-export") {}
  // 40 s of sound, 300 Hz in one channel and 450 Hz in the other, made anew for each test. Tests
  // that need less play a shorter clip of it.
  void SetUp() override { LoadSource("voice.wav", "40 sine 300 sine 450 gain -9"); }

  // Exports and waits for the end; answers the error, if any.
  std::optional<std::string> export_and_wait(ExportRequest request) {
    // The export only starts here; its end arrives later as an update, so the result has to be
    // waited for.
    engine.export_episode(std::move(request), {});
    const auto updates = wait_for(
        [](const AudioEngineUpdate& u) { return std::holds_alternative<ExportFinished>(u); });
    // The wait returns the updates seen, with the matching one last. After a time-out the last one
    // is something else, or there is none, and the text returned makes a caller's comparison with
    // nullopt fail.
    if (updates.empty() || !std::holds_alternative<ExportFinished>(updates.back())) {
      return "not finished";
    }
    // nullopt means that no error was reported. A cancelled export ends that way too, so it does
    // not by itself prove that a file was written.
    return std::get<ExportFinished>(updates.back()).error;
  }

  // Three chapters over 40 s: a large PNG, a small JPEG and no image.
  ChapterSequence detailed_chapters() {
    // The two sizes lie on either side of the 1400 px limit: 3000 x 2000 has to be scaled down,
    // 640 x 480 can be taken as it is.
    large_png = folder / "large.png";
    testing::write_png(large_png, testing::gradient(3000, 2000));
    small_jpeg = folder / "small.jpg";
    testing::write_jpeg(small_jpeg, testing::gradient(640, 480));
    ChapterSequence chapters;
    // Only starts are given. A chapter ends where the next one starts and the last one at the end
    // of the project, so these end at 12.5, 25.25 and, with a 40 s clip, 40 s.
    chapters.add_chapter("Welcome", 0.0, "https://example.org/welcome", large_png);
    chapters.add_chapter("Recipe", 12.5, "", small_jpeg);
    chapters.add_chapter("Tasting", 25.25, "https://example.org/t?a=1&b=2");
    return chapters;
  }

  // The genre is left unset so that a test can see the default; tests that want another one set it
  // afterwards. The cup in the title does not exist in Latin-1, so the title needs UTF-16 in the
  // tag.
  static EpisodeTag full_episode(const std::filesystem::path& cover) {
    EpisodeTag episode;
    episode.title = "Crème brûlée ☕";
    episode.show = "Kitchen Talk";
    episode.episode_number = "42";
    episode.season = "3";
    episode.year = "2026";
    episode.description = "We bake, we talk.\nSecond line.";
    episode.language = "fra";
    episode.cover_image = cover;
    return episode;
  }

  // Empty until `detailed_chapters` has run; kept so that a test can compare exported pictures
  // with their sources.
  std::filesystem::path large_png, small_jpeg;
};

// Reads the tag back frame by frame with mutagen and checks that what was given is there and that
// no other text frame is.
TEST_F(EpisodeExportTest, Mp3TagCarriesTheEpisodeAndTheChapterDetailsThatMutagenReads) {
  play_clip_until(40.0);
  const auto cover = folder / "cover.jpg";  // a PNG: the MIME type follows the content
  testing::write_png(cover, testing::gradient(600, 600));
  ExportRequest request;
  request.path = folder / "episode.mp3";
  request.chapters = detailed_chapters();
  request.episode = full_episode(cover);
  ASSERT_EQ(export_and_wait(request), std::nullopt);
  EXPECT_TRUE(engine.last_export_warnings().empty());

  // The script gets the MP3 file, the cover to compare with and the folder for the chapter
  // pictures, which it names after the chapter's element ID, such as "CH2.picture".
  const auto dumped =
      run_and_capture({"/usr/bin/python3", "-c", mutagen_dump, request.path.string(),
                       cover.string(), folder.path().string()});
  ASSERT_EQ(dumped.exit_status, 0) << dumped.output;
  const auto tag = nlohmann::json::parse(dumped.output);
  EXPECT_EQ(tag.at("version"), nlohmann::json::parse("[2, 3, 0]"));
  // The show's name fills both TPE1 and TALB. No genre was given, so TCON holds the default
  // "Podcast".
  const std::map<std::string, std::string> texts = {{"TIT2", "Crème brûlée ☕"},
                                                    {"TPE1", "Kitchen Talk"},
                                                    {"TALB", "Kitchen Talk"},
                                                    {"TRCK", "42"},
                                                    {"TPOS", "3"},
                                                    {"TYER", "2026"},
                                                    {"TCON", "Podcast"},
                                                    {"TLAN", "fra"}};
  // With equal counts and each expected ID found below, there is no room for an unexpected text
  // frame.
  EXPECT_EQ(tag.at("text").size(), texts.size()) << tag.at("text").dump();
  for (const auto& [id, text] : texts) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(tag.at("text").contains(id));
    // An array of exactly one string: a text that was split into several values would not match.
    EXPECT_EQ(tag["text"][id].at("text"), nlohmann::json::array({text}));
    // ID3v2.3 knows Latin-1 (TagLib keeps it for TCON, which it rewrites) and UTF-16.
    EXPECT_LE(tag["text"][id].at("encoding").get<int>(), 1);
  }
  ASSERT_EQ(tag.at("COMM").size(), 1u);
  EXPECT_EQ(tag["COMM"][0].at("lang"), "fra");
  EXPECT_EQ(tag["COMM"][0].at("desc"), "");
  EXPECT_EQ(tag["COMM"][0].at("text"), nlohmann::json::array({"We bake, we talk.\nSecond line."}));
  ASSERT_EQ(tag.at("APIC").size(), 1u);
  // Type 3 is the front cover in ID3v2.
  EXPECT_EQ(tag["APIC"][0].at("type"), 3);
  EXPECT_EQ(tag["APIC"][0].at("mime"), "image/png");
  // The cover goes in byte for byte; it is not encoded again.
  EXPECT_EQ(tag["APIC"][0].at("same_bytes"), true);

  ASSERT_EQ(tag.at("CTOC").size(), 1u);
  EXPECT_EQ(tag["CTOC"][0].at("element_id"), "TOC");
  EXPECT_EQ(tag["CTOC"][0].at("children"), nlohmann::json::parse(R"(["CH1", "CH2", "CH3"])"));
  const auto& listed = tag.at("CHAP");
  ASSERT_EQ(listed.size(), 3u);
  struct Expected {
    const char* id;
    int start, end;
    const char* title;
    const char* url;                    // "" for no WXXX
    int picture_width, picture_height;  // 0 for no APIC
  };
  // Times are in milliseconds, so 25.25 s becomes 25250. The large picture is scaled to a width of
  // 1400, and its height follows: 2000 * 1400 / 3000 = 933.3, hence 933.
  const Expected expected[] = {
      {"CH1", 0, 12500, "Welcome", "https://example.org/welcome", 1400, 933},
      {"CH2", 12500, 25250, "Recipe", "", 640, 480},
      {"CH3", 25250, 40000, "Tasting", "https://example.org/t?a=1&b=2", 0, 0}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.id);
    const auto& chapter = listed[i];
    EXPECT_EQ(chapter.at("element_id"), e.id);
    EXPECT_EQ(chapter.at("start"), e.start);
    EXPECT_EQ(chapter.at("end"), e.end);
    EXPECT_EQ(chapter.at("TIT2"), e.title);
    // A chapter without a link must have no WXXX frame at all, rather than one with an empty
    // address.
    if (*e.url != '\0') {
      EXPECT_EQ(chapter.at("WXXX").at("url"), e.url);
      EXPECT_EQ(chapter.at("WXXX").at("desc"), "");
    } else {
      EXPECT_FALSE(chapter.contains("WXXX"));
    }
    if (e.picture_width == 0) {
      EXPECT_FALSE(chapter.contains("APIC"));
      continue;
    }
    ASSERT_TRUE(chapter.contains("APIC"));
    // Holds for CH1 too, whose source is a PNG: a picture that has to be scaled comes out as JPEG.
    EXPECT_EQ(chapter["APIC"].at("mime"), "image/jpeg");
    const std::filesystem::path picture = chapter["APIC"].at("file").get<std::string>();
    const auto stream = probe(picture, "-show_format").at("streams").at(0);
    // "mjpeg" is ffprobe's name for the codec of a JPEG picture.
    EXPECT_EQ(stream.at("codec_name"), "mjpeg");
    EXPECT_EQ(stream.at("width"), e.picture_width);
    EXPECT_EQ(stream.at("height"), e.picture_height);
  }
  // The JPEG within 1400 px goes as it is.
  EXPECT_EQ(read_bytes(folder / "CH2.picture"), read_bytes(small_jpeg));
}

// Repeats the check with two further readers, since a tag that one library accepts may still be
// read differently by another. It also sets a genre, which must replace the default.
TEST_F(EpisodeExportTest, FfprobeAndEyed3ReadTheSameTextsAndChapters) {
  play_clip_until(40.0);
  const auto cover = folder / "cover.jpg";
  testing::write_jpeg(cover, testing::gradient(300, 300));
  ExportRequest request;
  request.path = folder / "episode.mp3";
  request.chapters = detailed_chapters();
  request.episode = full_episode(cover);
  request.episode->genre = "Food & Drink";
  ASSERT_EQ(export_and_wait(request), std::nullopt);

  const auto probed = probe(request.path, "-show_format");
  const auto chapter_probe = probe(request.path, "-show_chapters");
  const auto& tags = probed.at("format").at("tags");
  // The keys are ffprobe's own names for the frames: TPE1 appears as "artist", TPOS as "disc" and
  // TYER as "date".
  const std::map<std::string, std::string> expected_tags = {
      {"title", "Crème brûlée ☕"},
      {"artist", "Kitchen Talk"},
      {"album", "Kitchen Talk"},
      {"track", "42"},
      {"disc", "3"},
      {"date", "2026"},
      {"genre", "Food & Drink"},
      {"language", "fra"},
      {"comment", "We bake, we talk.\nSecond line."}};
  for (const auto& [key, value] : expected_tags) {
    // A missing key reads as "", so it fails as a mismatch that names the key instead of throwing.
    EXPECT_EQ(tags.value(key, ""), value) << key;
  }
  const auto& chapters = chapter_probe.at("chapters");
  ASSERT_EQ(chapters.size(), 3u);
  // ffprobe prints times as text with six decimals, so they are compared as strings.
  const std::tuple<const char*, const char*, const char*> expected_chapters[] = {
      {"Welcome", "0.000000", "12.500000"},
      {"Recipe", "12.500000", "25.250000"},
      {"Tasting", "25.250000", "40.000000"}};
  for (std::size_t i = 0; i < std::size(expected_chapters); ++i) {
    EXPECT_EQ(chapters[i].at("tags").at("title"), std::get<0>(expected_chapters[i]));
    EXPECT_EQ(chapters[i].at("start_time"), std::get<1>(expected_chapters[i]));
    EXPECT_EQ(chapters[i].at("end_time"), std::get<2>(expected_chapters[i]));
  }

  const auto listed = run_and_capture({"eyeD3", "--no-color", "-v", request.path.string()});
  ASSERT_EQ(listed.exit_status, 0);
  // Pieces of eyeD3's listing, searched for one by one, so other lines and their order do not
  // matter. The picture's size is taken from the cover file, which holds only if the cover is
  // embedded unchanged.
  for (const std::string& line : std::vector<std::string>{
           "ID3 v2.3:", "title: Crème brûlée ☕", "artist: Kitchen Talk", "album: Kitchen Talk",
           "recording date: 2026", "track: 42\t\tgenre: Food & Drink", "disc: 3",
           "Comment: [Description: ] [Lang: fra]\nWe bake, we talk.\nSecond line.",
           "FRONT_COVER Image: [Size: " + std::to_string(read_bytes(cover).size()) +
               " bytes] [Type: image/jpeg]",
           "CTOC (", "CHAP x 3 (", "TLAN ("}) {
    EXPECT_NE(listed.output.find(line), std::string::npos) << line << "\n" << listed.output;
  }
  // eyeD3's command-line listing is checked only for the chapter count, so a short script prints
  // the chapters' values. A chapter without a link prints as None.
  const auto eyed3_chapters = run_and_capture(
      {"/usr/bin/python3", "-c",
       "import eyed3, sys\n"
       "tag = eyed3.load(sys.argv[1]).tag\n"
       "for toc in tag.table_of_contents:\n"
       "    print(toc.element_id.decode(), b' '.join(toc.child_ids).decode(), toc.toplevel)\n"
       "for c in tag.chapters:\n"
       "    print(c.element_id.decode(), c.times.start, c.times.end, c.title, c.user_url)\n",
       request.path.string()});
  EXPECT_EQ(eyed3_chapters.output,
            "TOC CH1 CH2 CH3 True\n"
            "CH1 0 12500 Welcome https://example.org/welcome\n"
            "CH2 12500 25250 Recipe None\n"
            "CH3 25250 40000 Tasting https://example.org/t?a=1&b=2\n");
}

// Checks the JSON chapters file and its images, and that nothing else is left in the export's
// folder.
TEST_F(EpisodeExportTest, JsonChaptersListTheChaptersToTheMillisecondWithTheirImages) {
  play_clip_until(40.0);
  ExportRequest request;
  // Nothing here creates "out", so the export has to. The name has two dots, and only the last
  // extension may go: "show.episode.mp3" gives "show.episode.chapters.json".
  request.path = folder / "out" / "show.episode.mp3";
  request.chapters = detailed_chapters();
  // Tests the rounding: 33.0004 s must be written as 33.0, both as this chapter's start and as the
  // end of "Tasting" before it.
  request.chapters->add_chapter("Sub-millisecond", 33.0004);
  request.json_chapters = true;
  ASSERT_EQ(export_and_wait(request), std::nullopt);

  const auto json_path = folder / "out" / "show.episode.chapters.json";
  std::ifstream file(json_path);
  ASSERT_TRUE(file.good()) << json_path;
  const auto chapters_file = nlohmann::json::parse(file);
  EXPECT_EQ(chapters_file.at("version"), "1.2.0");
  const auto& chapters = chapters_file.at("chapters");
  ASSERT_EQ(chapters.size(), 4u);
  struct Expected {
    double start, end;
    const char* title;
    const char* url;  // "" for none
    const char* img;  // "" for none
  };
  // Images are numbered by chapter, counted from 1. The first one ends in .jpg although its source
  // is a PNG.
  const Expected expected[] = {
      {0.0, 12.5, "Welcome", "https://example.org/welcome", "show.episode.chapter-1.jpg"},
      {12.5, 25.25, "Recipe", "", "show.episode.chapter-2.jpg"},
      {25.25, 33.0, "Tasting", "https://example.org/t?a=1&b=2", ""},
      {33.0, 40.0, "Sub-millisecond", "", ""}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    const auto& chapter = chapters[i];
    SCOPED_TRACE(chapter.dump());
    ASSERT_TRUE(chapter.at("startTime").is_number());
    ASSERT_TRUE(chapter.at("endTime").is_number());
    // The tolerance is far below the 0.0004 s that rounding removes, so an unrounded start would
    // fail.
    EXPECT_NEAR(chapter["startTime"].get<double>(), e.start, 1e-9);
    EXPECT_NEAR(chapter["endTime"].get<double>(), e.end, 1e-9);
    EXPECT_EQ(chapter.at("title"), e.title);
    // An absent field reads as "", which is how the table marks a chapter without a link or an
    // image.
    EXPECT_EQ(chapter.value("url", ""), e.url);
    EXPECT_EQ(chapter.value("img", ""), e.img);
    if (*e.img != '\0') {
      const auto image = folder / "out" / e.img;
      const auto stream = probe(image, "-show_format").at("streams").at(0);
      EXPECT_EQ(stream.at("codec_name"), "mjpeg");
      EXPECT_LE(stream.at("width").get<int>(), 1400);
      EXPECT_LE(stream.at("height").get<int>(), 1400);
    }
  }
  // The second image is within 1400 px and is copied unchanged.
  EXPECT_EQ(read_bytes(folder / "out" / "show.episode.chapter-2.jpg"), read_bytes(small_jpeg));
  // Only the chapters file and its images beside the audio: no partial file stays.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "out")) {
    names.insert(entry.path().filename().string());
  }
  // Compares the whole folder, so a file too many fails just as a missing one does.
  EXPECT_EQ(names,
            (std::set<std::string>{"show.episode.mp3", "show.episode.chapters.json",
                                   "show.episode.chapter-1.jpg", "show.episode.chapter-2.jpg"}));
}

// One export is stopped and one is refused; neither may leave a chapters file or a chapter image
// behind.
TEST_F(EpisodeExportTest, ACancelledOrFailedExportLeavesNoChaptersFile) {
  play_clip_until(40.0);
  struct Case {
    const char* name;
    std::filesystem::path path;
    bool cancel;
  };
  const Case cases[] = {
      {"cancelled", folder / "cancelled.mp3", true},
      {"unsupported bit rate", folder / "failed.mp3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportRequest request;
    request.path = c.path;
    request.chapters = detailed_chapters();
    request.json_chapters = true;
    // 100 kbit/s is not one of the MP3 format's bit rates, so this request must end with an error.
    request.mp3_kbps = c.cancel ? 128 : 100;
    engine.export_episode(request, {});
    // Cancelled right after the start, with no wait for an update in between.
    if (c.cancel) {
      engine.cancel_export();
    }
    const auto updates = wait_for(
        [](const AudioEngineUpdate& u) { return std::holds_alternative<ExportFinished>(u); });
    ASSERT_TRUE(std::holds_alternative<ExportFinished>(updates.back()));
    const auto& finished = std::get<ExportFinished>(updates.back());
    // Only the failure carries an error; a cancelled export finishes without one.
    EXPECT_EQ(finished.error.has_value(), !c.cancel);
    // The names come from the audio file's stem, so "cancelled.mp3" would have given
    // "cancelled.chapters.json" and "cancelled.chapter-1.jpg".
    EXPECT_FALSE(std::filesystem::exists(folder / (c.path.stem().string() + ".chapters.json")));
    EXPECT_FALSE(std::filesystem::exists(folder / (c.path.stem().string() + ".chapter-1.jpg")));
  }
}

// Exports the same 10 s at five constant and three variable rates and compares what ffprobe
// reports with what was asked for.
TEST_F(EpisodeExportTest, Mp3BitRatesAreWhatFfprobeReadsWithTheDurationKept) {
  play_clip_until(10.0);
  struct Case {
    std::uint32_t kbps;
    bool variable;
  };
  const Case cases[] = {{64, false},  {96, false}, {128, false}, {160, false},
                        {192, false}, {64, true},  {128, true},  {192, true}};
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.kbps) + (c.variable ? "-vbr" : "-cbr");
    SCOPED_TRACE(name);
    ExportRequest request;
    request.path = folder / (name + ".mp3");
    request.mp3_kbps = c.kbps;
    request.mp3_variable = c.variable;
    request.channel_count = 2;
    ChapterSequence chapters;  // a tag in front, which the duration must not count
    chapters.add_chapter("All", 0.0);
    request.chapters = chapters;
    ASSERT_EQ(export_and_wait(request), std::nullopt);
    const auto probed = probe(request.path, "-show_format");
    const auto& stream = probed.at("streams").at(0);
    const double duration = std::stod(probed.at("format").at("duration").get<std::string>());
    // An MP3 frame holds 1152 samples, 24 ms at 48 kHz, so the tolerance leaves room for about two
    // frames of padding.
    EXPECT_NEAR(duration, 10.0, 0.05);
    const auto bytes = read_bytes(request.path);
    // The tag here is small, so the first audio frame lies within the first 8192 bytes; the
    // minimum keeps the range inside a shorter file.
    const std::string text(bytes.begin(),
                           bytes.begin() + std::min<std::size_t>(bytes.size(), 8192));
    // The frame LAME reserved for its tag was filled in: "Info" for CBR, "Xing" otherwise.
    EXPECT_NE(text.find(c.variable ? "Xing" : "Info"), std::string::npos);
    EXPECT_NE(text.find("LAME3.100"), std::string::npos);
    if (c.variable) {
      // An average rate: the audio's size over its duration stays near the chosen rate.
      const double kbps = std::stod(stream.at("bit_rate").get<std::string>()) / 1000.0;
      // A quarter either way: for 64 kbit/s, anything from 48 to 80 passes.
      EXPECT_NEAR(kbps, c.kbps, c.kbps * 0.25);
    } else {
      // ffprobe gives the rate as text in bits per second, so 128 must read as "128000".
      EXPECT_EQ(stream.at("bit_rate"), std::to_string(c.kbps * 1000));
    }
  }
}

// Compares a WAV file with texts to two without, one of which has an episode that holds nothing
// but a cover.
TEST_F(EpisodeExportTest, WavCarriesTheTextsInAnInfoChunkOnlyWhenThereAreAny) {
  play_clip_until(2.0);
  struct Case {
    const char* name;
    std::optional<EpisodeTag> episode;
    const char* layout;
    std::map<std::string, std::string> tags;
  };
  EpisodeTag texts = full_episode("");
  texts.genre = "Talk";
  EpisodeTag no_text;
  no_text.cover_image = "/nowhere/cover.png";  // a WAV file takes no picture
  // A chunk ID has four characters, so "fmt " brings its own space and two appear in the layout.
  // LIST has to stand before the samples. Season and language are set in `texts` but are not
  // expected among the tags.
  const Case cases[] = {
      {"details",
       texts,
       "RIFF WAVE fmt  LIST data",
       {{"title", "Crème brûlée ☕"},
        {"artist", "Kitchen Talk"},
        {"album", "Kitchen Talk"},
        {"comment", "We bake, we talk.\nSecond line."},
        {"genre", "Talk"},
        {"date", "2026"},
        {"track", "42"}}},
      {"no details", std::nullopt, "RIFF WAVE fmt  data", {}},
      {"no texts", no_text, "RIFF WAVE fmt  data", {}},
  };
  std::vector<std::vector<std::int16_t>> samples;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportRequest request;
    request.path = folder / (std::string(c.name) + ".wav");
    // The flag selects the format; the tests that leave it alone get an MP3 file.
    request.is_mp3 = false;
    request.episode = c.episode;
    ASSERT_EQ(export_and_wait(request), std::nullopt);
    EXPECT_EQ(halvory::testing::riff_layout(request.path), c.layout);
    const auto probed = probe(request.path, "-show_format");
    std::map<std::string, std::string> tags;
    // ffprobe leaves out the "tags" object when a file has none, so an empty one stands in for it.
    const auto probed_tags = probed.at("format").value("tags", nlohmann::json::object());
    for (const auto& [key, value] : probed_tags.items()) {
      tags[key] = value.get<std::string>();
    }
    EXPECT_EQ(tags, c.tags);
    // Kept in the order of the cases: index 0 is the file with the INFO chunk, index 1 the one
    // without.
    samples.push_back(halvory::testing::pcm16_of(request.path));
  }
  // The INFO chunk changes nothing of the samples.
  EXPECT_EQ(samples[0], samples[1]);
  // Two empty lists would be equal as well, so there must be samples to compare.
  EXPECT_GT(samples[0].size(), 0u);
}

// Covers two ways an image can fail, a file that is not there and one that is no picture, and a
// chapter that never had one.
TEST_F(EpisodeExportTest, MissingImagesAreLeftOutWithAWarningAndTheExportSucceeds) {
  play_clip_until(40.0);
  ExportRequest request;
  request.path = folder / "missing.mp3";
  ChapterSequence chapters;
  chapters.add_chapter("Welcome", 0.0, "", folder / "gone.png");
  chapters.add_chapter("Talk", 15.0, "", folder / "broken.jpg");
  chapters.add_chapter("Bye", 30.0);
  // Written after the chapter was added, which is early enough because the export comes later. The
  // temporary stream closes at the end of the statement, so the text is on disk by then.
  std::ofstream(folder / "broken.jpg") << "not a picture";
  request.chapters = chapters;
  request.episode = full_episode(folder / "no-cover.jpg");
  request.json_chapters = true;
  ASSERT_EQ(export_and_wait(request), std::nullopt);
  // The list is compared whole and in order: the cover first, then the chapters. The JSON chapters
  // refer to the same images, yet each problem is reported once, and "Bye", which has no image,
  // gives no warning.
  const std::vector<std::string> expected = {
      "The cover image " + (folder / "no-cover.jpg").string() +
          " is missing; the export leaves it out.",
      "The image of the chapter \"Welcome\", " + (folder / "gone.png").string() +
          ", is missing; the export leaves it out.",
      "The image of the chapter \"Talk\" could not be read ('" + (folder / "broken.jpg").string() +
          "': not a JPEG or PNG image); the export leaves it out."};
  EXPECT_EQ(engine.last_export_warnings(), expected);

  // The empty second argument tells the script that there is no cover to compare with.
  const auto dumped = run_and_capture(
      {"/usr/bin/python3", "-c", mutagen_dump, request.path.string(), "", folder.path().string()});
  ASSERT_EQ(dumped.exit_status, 0);
  const auto tag = nlohmann::json::parse(dumped.output);
  EXPECT_TRUE(tag.at("APIC").empty());
  // Leaving out an image must not cost the chapter its CHAP frame.
  ASSERT_EQ(tag.at("CHAP").size(), 3u);
  for (const auto& chapter : tag["CHAP"]) {
    EXPECT_FALSE(chapter.contains("APIC")) << chapter.dump();
  }
  std::ifstream file(folder / "missing.chapters.json");
  const auto chapters_file = nlohmann::json::parse(file);
  for (const auto& chapter : chapters_file.at("chapters")) {
    // The field is left out altogether, so a reader of the JSON file is not sent to an image that
    // does not exist.
    EXPECT_FALSE(chapter.contains("img")) << chapter.dump();
  }
  EXPECT_EQ(chapters_file["chapters"].size(), 3u);
}

// Checks which inputs bring a tag about at all and which frames each of them adds.
TEST_F(EpisodeExportTest, Mp3TagHoldsOnlyWhatWasGiven) {
  play_clip_until(2.0);
  EpisodeTag title_only;
  title_only.title = "Only a title";
  ChapterSequence one_chapter;
  one_chapter.add_chapter("One", 0.0);
  struct Case {
    const char* name;
    std::optional<ChapterSequence> chapters;
    std::optional<EpisodeTag> episode;
    bool tagged;
    std::vector<std::string> frames;  // the frame IDs mutagen reads, in order
  };
  // Empty chapters and an empty episode count as nothing given and make no tag. The default genre
  // comes along with a title but is not written for chapters alone, so the last case has no TCON.
  const Case cases[] = {
      {"nothing", std::nullopt, std::nullopt, false, {}},
      {"empty details", ChapterSequence(), EpisodeTag(), false, {}},
      {"a title", std::nullopt, title_only, true, {"TIT2", "TCON"}},
      {"a chapter", one_chapter, EpisodeTag(), true, {"CTOC", "CHAP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportRequest request;
    request.path = folder / (std::string(c.name) + ".mp3");
    request.chapters = c.chapters;
    request.episode = c.episode;
    ASSERT_EQ(export_and_wait(request), std::nullopt);
    // An ID3v2 tag starts the file with the letters "ID3"; without a tag the MP3 audio starts
    // there directly.
    EXPECT_EQ(std::string(read_bytes(request.path).data(), 3) == "ID3", c.tagged);
    // mutagen raises an error for a file without an ID3 tag, so the untagged files are not given
    // to it.
    if (c.tagged) {
      const auto listed = run_and_capture(
          {"/usr/bin/python3", "-c",
           "import sys\nfrom mutagen.id3 import ID3\n"
           "print(' '.join(f.FrameID for f in ID3(sys.argv[1], translate=False).values()))",
           request.path.string()});
      std::string expected;
      // Joins the IDs with single spaces, as the script prints them, so the order of the frames is
      // checked too.
      for (const std::string& frame : c.frames) {
        expected += (expected.empty() ? "" : " ") + frame;
      }
      EXPECT_EQ(listed.output, expected + "\n");
    }
  }
}

// A CTOC frame stores its number of entries in one byte, so 255 is the most it can list.
TEST_F(EpisodeExportTest, TheTableOfContentsListsTheFirst255ChaptersWithAWarning) {
  play_clip_until(30.0);
  ChapterSequence chapters;
  // 300 chapters 0.1 s apart: the last one starts at 29.9 s, still inside the 30 s clip.
  for (int n = 0; n < 300; ++n) {
    chapters.add_chapter("Chapter " + std::to_string(n + 1), n * 0.1);
  }
  ExportRequest request;
  request.path = folder / "many.mp3";
  request.chapters = chapters;
  ASSERT_EQ(export_and_wait(request), std::nullopt);
  const auto& warnings = engine.last_export_warnings();
  // Searched for instead of compared with the whole list, so other warnings would not fail the
  // test.
  EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                      "There are 300 chapters; the MP3 file's table of contents lists only the "
                      "first 255."),
            warnings.end());
  const auto dumped = run_and_capture(
      {"/usr/bin/python3", "-c", mutagen_dump, request.path.string(), "", folder.path().string()});
  ASSERT_EQ(dumped.exit_status, 0);
  const auto tag = nlohmann::json::parse(dumped.output);
  ASSERT_EQ(tag.at("CTOC").size(), 1u);
  const auto& children = tag["CTOC"][0].at("children");
  ASSERT_EQ(children.size(), 255u);
  EXPECT_EQ(children.front(), "CH1");
  EXPECT_EQ(children.back(), "CH255");
  // The chapters after the 255th get no CHAP frame either, so the tag holds none that the table of
  // contents does not list.
  EXPECT_EQ(tag.at("CHAP").size(), 255u);
}

// With a loudness target the export also has to bring the level to the target; tags, bit rate and
// chapters must come through that unchanged, in both formats.
TEST_F(EpisodeExportTest, ALoudnessTargetKeepsTheDetailsAndTheChaptersFile) {
  play_clip_until(40.0);
  struct Case {
    const char* name;
    bool is_mp3;
  };
  for (const Case c : {Case{"normalised-mp3.mp3", true}, Case{"normalised-wav.wav", false}}) {
    SCOPED_TRACE(c.name);
    ExportRequest request;
    request.path = folder / c.name;
    request.is_mp3 = c.is_mp3;
    request.mp3_kbps = 160;
    request.chapters = detailed_chapters();
    request.episode = full_episode("");
    request.json_chapters = true;
    request.loudness = LoudnessTarget{-16.0, -1.0};
    ASSERT_EQ(export_and_wait(request), std::nullopt);
    // Both optionals are checked before they are read: first the report, then the measurement of
    // the written file inside it.
    ASSERT_TRUE(engine.last_loudness_report().has_value());
    ASSERT_TRUE(engine.last_loudness_report()->written.has_value());
    // The measured loudness may miss the target by half a unit, so -16.5 to -15.5 passes.
    EXPECT_NEAR(engine.last_loudness_report()->written->integrated_lufs, -16.0, 0.5);
    const auto probed = probe(request.path, "-show_format");
    EXPECT_EQ(probed.at("format").at("tags").at("title"), "Crème brûlée ☕");
    // Bit rate and embedded chapters are checked for the MP3 file only; the chapters file below is
    // expected beside both formats.
    if (c.is_mp3) {
      EXPECT_EQ(probed.at("streams").at(0).at("bit_rate"), "160000");
      EXPECT_EQ(probe(request.path, "-show_chapters").at("chapters").size(), 3u);
    }
    const auto chapters_path = folder / (request.path.stem().string() + ".chapters.json");
    std::ifstream file(chapters_path);
    ASSERT_TRUE(file.good()) << chapters_path;
    EXPECT_EQ(nlohmann::json::parse(file).at("chapters").size(), 3u);
  }
}

}  // namespace
}  // namespace orvo
