/*
 * Checks how a project is turned into JSON text and back, and how ProjectController saves, loads
 * and compares project files. A hand-written document and a project built in code describe the
 * same content: serialising the project must give that text, and parsing the text must give that
 * project. The text also serves as the base for damaged variants, each made by one change, which
 * have to be refused without touching the open project. Tests that need the disk work in a
 * temporary folder of their own, and warnings and errors are read from captured standard output.
 */
#include "kelto/models/project_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "kelto/controllers/project_controller.h"

namespace kelto::models {
namespace {

using controllers::ProjectController;
using controllers::ProjectFileIOState;
using Json = nlohmann::ordered_json;

// Written by hand from the format's rules: member order, two-space indent, one element per
// line, shortest round-trip numbers, Base64 state, no final newline.
constexpr std::string_view golden_text = R"({
  "version": 1,
  "project": {
    "playhead_position_in_seconds": 0.0,
    "master_gain": 0.8,
    "master_plugin_slots": [
      null,
      4,
      null,
      null
    ],
    "pixels_per_second": 24.0
  },
  "tracks": {
    "1": {
      "id": 1,
      "name": "Untitled Track",
      "is_selected": true,
      "is_armed_for_recording": true,
      "is_mute": false,
      "is_solo": false,
      "input_gain": 1.0,
      "output_gain": 1.0,
      "plugin_slots": [
        null,
        null,
        null,
        null
      ]
    }
  },
  "clips": {
    "2": {
      "id": 2,
      "track_id": 1,
      "source_audio_id": "/audio/intro.wav",
      "source_audio_duration": 12.5,
      "source_region": {
        "from_sec": 0.0,
        "to_sec": 12.5
      },
      "track_region": {
        "from_sec": 1.5,
        "to_sec": 14.0
      },
      "fade_in_duration": 0.003,
      "fade_out_duration": 0.5
    }
  },
  "chapters": {
    "3": {
      "id": 3,
      "title": "Intro \"Café\"",
      "from_sec": 1.5
    }
  },
  "plugin_slots": {
    "4": {
      "id": 4,
      "plugin_description_id": "HalvoryFX:Gain",
      "plugin_name": "Gain",
      "plugin_state": "AP8Q",
      "is_bypassed": false
    }
  },
  "track_order": [
    1
  ],
  "increasing_number": 4
})";

// The order of the calls fixes the ids in the golden text: the new project already has track 1,
// then the clip takes 2, the chapter 3 and the plugin slot 4, which is also the saved counter.
// Swapping two calls would break the comparison.
DataSource golden_project() {
  DataSource data = DataSource::new_project();
  data.update_project({project_state::MasterGain{0.8}});
  // The fade-in is left out so that the text shows its default, 0.003, next to a fade-out set to
  // 0.5.
  Clip clip{.id = data.next_id<ClipId>(),
            .track_id = TrackId{1},
            .source_audio_id = "/audio/intro.wav",
            .source_audio_duration = 12.5,
            .source_region = {0.0, 12.5},
            .track_region = {1.5, 14.0},
            .fade_out_duration = 0.5,
            .is_selected = true};  // selection is not saved
  data.add_clip(clip);
  data.add_chapter(
      Chapter{.id = data.next_id<ChapterId>(), .title = "Intro \"Café\"", .from_sec = 1.5});
  // Index 1 is the second master slot, hence the 4 after one null in the text. Three state bytes
  // fill exactly four Base64 characters, so there is no padding.
  data.mount_plugin(PluginSlotOwner::master(), 1, "HalvoryFX:Gain", "Gain", {0x00, 0xFF, 0x10});
  return data;
}

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart, and the test name
    // separates the tests within one program.
    folder_ = std::filesystem::temp_directory_path() /
              ("halvory-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An aborted earlier run may have left a folder with the same name, and its files would upset
    // tests that count or read the contents.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path file(const std::string& name) const { return folder_ / name; }

  static void write(const std::filesystem::path& path, std::string_view text) {
    // Binary mode keeps the bytes as given, which matters for the documents with invalid UTF-8.
    // The temporary stream closes at the end of the statement, so the file is complete when a test
    // loads it.
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string read(const std::filesystem::path& path) {
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // failed comparison.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::filesystem::path folder_;
};

TEST(ProjectFile, SavedTextMatchesTheHandWrittenDocument) {
  // Compared with text that no serialiser produced, so a change of member order, indentation or
  // number format fails here even if the parser would accept it.
  EXPECT_EQ(serialise_project(golden_project(), JsonLayout::Pretty), golden_text);
}

TEST(ProjectFile, CompactLayoutHasNoWhitespaceAndEmptyCollectionsAreBraces) {
  DataSource data = DataSource::new_project();
  // Deleting the only track empties the collections and the track order, but the counter stays at
  // 1 because ids already handed out are not taken back.
  data.delete_track_at_index(0);
  EXPECT_EQ(serialise_project(data, JsonLayout::Compact),
            R"({"version":1,"project":{"playhead_position_in_seconds":0.0,"master_gain":1.0,)"
            R"("master_plugin_slots":[null,null,null,null],"pixels_per_second":24.0},)"
            R"("tracks":{},"clips":{},"chapters":{},"plugin_slots":{},"track_order":[],)"
            R"("increasing_number":1})");
}

TEST(ProjectFile, NonFiniteNumbersAreWrittenAsNullAndDoNotLoad) {
  DataSource data = DataSource::new_project();
  data.add_chapter(Chapter{.id = data.next_id<ChapterId>(),
                           .from_sec = std::numeric_limits<double>::infinity()});
  // JSON has no infinity, so writing succeeds with null in its place, and reading then refuses it
  // because a chapter's start must be a number.
  const std::string text = serialise_project(data, JsonLayout::Compact);
  EXPECT_NE(text.find(R"("from_sec":null)"), std::string::npos);
  EXPECT_THROW(parse_project(text), ProjectFileError);
}

TEST(ProjectFile, ParsingTheGoldenTextRestoresEveryStoredField) {
  const DataSource loaded = parse_project(golden_text);
  DataSource expected = golden_project();
  // Clip selection is missing from the file and loads as false, while the golden project has it
  // set; the expected value must be adjusted before comparing whole projects.
  expected.get_clip(ClipId{2})->is_selected = false;
  EXPECT_EQ(loaded, expected);
  // The sample rate is not part of the file, so it is 0 after loading.
  EXPECT_EQ(loaded.project().sample_rate(), 0u);
}

TEST(ProjectFile, NumbersSurviveARoundTripExactly) {
  DataSource data = DataSource::new_project();
  // These need full precision or extreme exponents: 0.1 + 0.2 differs from 0.3 only in its last
  // digits, and 5e-324 is the smallest positive double. The comparison below is exact, without a
  // tolerance.
  const double awkward[] = {0.1 + 0.2, 1e-300, 123456789.123456789, 5e-324, 1.0 / 3.0, 1e22};
  for (double value : awkward) {
    data.add_chapter(Chapter{.id = data.next_id<ChapterId>(), .from_sec = value});
  }
  const DataSource loaded = parse_project(serialise_project(data, JsonLayout::Pretty));
  EXPECT_EQ(loaded, data);
}

TEST(ProjectFile, OptionalMembersTakeTheirDefaults) {
  // Leaves out the version, the track order, the slot lists, the plugin slots and the fades. It
  // also writes whole numbers where doubles are stored and adds an unknown member, none of which
  // may stop the load.
  const std::string text = R"({"project":{"playhead_position_in_seconds":3,"master_gain":1,)"
                           R"("pixels_per_second":48},)"
                           R"("tracks":{"7":{"id":7,"name":"B","is_selected":false,)"
                           R"("is_armed_for_recording":false,"is_mute":true,"is_solo":false,)"
                           R"("input_gain":1,"output_gain":0.5},)"
                           R"("3":{"id":3,"name":"A","is_selected":true,)"
                           R"("is_armed_for_recording":true,"is_mute":false,"is_solo":false,)"
                           R"("input_gain":1,"output_gain":1}},)"
                           R"("clips":{"9":{"id":9,"track_id":7,"source_audio_id":"a.wav",)"
                           R"("source_audio_duration":4,"source_region":{"from_sec":0,"to_sec":4},)"
                           R"("track_region":{"from_sec":1,"to_sec":5}}},)"
                           R"("chapters":{},"increasing_number":9,"unknown":[1,2]})";
  const DataSource data = parse_project(text);
  EXPECT_EQ(data.version(), 1);
  // Without a saved order the tracks are sorted by id, so 3 comes before 7 although the text lists
  // 7 first.
  EXPECT_EQ(data.track_order(), (std::vector<TrackId>{TrackId{3}, TrackId{7}}));
  EXPECT_EQ(data.get_track(TrackId{7})->plugin_slots, PluginSlotArray{});
  EXPECT_EQ(data.project().master_plugin_slots(), PluginSlotArray{});
  EXPECT_TRUE(data.plugin_slots().empty());
  EXPECT_EQ(data.get_clip(ClipId{9})->fade_in_duration, 0.003);
  EXPECT_EQ(data.get_clip(ClipId{9})->fade_out_duration, 0.003);
  EXPECT_EQ(data.project().pixels_per_second(), 48.0);
  EXPECT_EQ(data.increasing_number(), 9u);
}

TEST(ProjectFile, TheLoudnessTargetIsKeptOnlyWhenSetAndWithinItsRanges) {
  DataSource data = DataSource::new_project();
  EXPECT_EQ(serialise_project(data, JsonLayout::Compact).find("loudness"), std::string::npos);
  EXPECT_EQ(parse_project(serialise_project(data, JsonLayout::Pretty)).project().loudness_target(),
            std::nullopt);

  struct Case {
    LoudnessTarget set;
    LoudnessTarget kept;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Values outside a range move to its nearest end: -80 becomes -40, 3 becomes 0 and a peak of -12
  // becomes -9. NaN has no nearest end and becomes -16. The check follows a full save and load, so
  // it covers the setter and the file together.
  for (const Case& c : {Case{{-19.0, -1.5}, {-19.0, -1.5}}, Case{{-80.0, 3.0}, {-40.0, 0.0}},
                        Case{{nan, -12.0}, {-16.0, -9.0}}}) {
    data.project().set_loudness_target(c.set);
    const DataSource loaded = parse_project(serialise_project(data, JsonLayout::Pretty));
    EXPECT_EQ(loaded.project().loudness_target(), c.kept);
  }
  Json document = Json::parse(golden_text);
  // A value of the wrong type is an error, unlike a number out of range, which is corrected.
  document["project"]["loudness"] = {{"integrated_lufs", "loud"}, {"true_peak_dbtp", -1}};
  EXPECT_THROW(parse_project(document.dump()), ProjectFileError);
}

TEST(ProjectFile, EpisodeAndChapterDetailsAreWrittenLastAndOnlyWhereSet) {
  DataSource data = golden_project();
  // Selection is not saved, so it is cleared here to let the whole project be compared after
  // loading.
  data.get_clip(ClipId{2})->is_selected = false;
  // The url is set and the image is the empty string; only the url may appear in the chapter's
  // record below.
  data.update_chapter(ChapterId{3},
                      {chapter_state::Url{"https://example.org/café"}, chapter_state::Image{""}});
  data.project().set_episode_details(EpisodeDetails{.title = "Pilot",
                                                    .episode_number = "01",
                                                    .year = "MMXXVI",
                                                    .description = "Line one\nline two",
                                                    .cover_image = "/art/cover.png"});
  const std::string text = serialise_project(data, JsonLayout::Pretty);
  const Json document = Json::parse(text);
  // ordered_json keeps members in the order of the text, so the last one here is the last one
  // written.
  EXPECT_EQ(std::prev(document.end()).key(), "episode");
  EXPECT_EQ(document["episode"], Json({{"title", "Pilot"},
                                       {"episode_number", "01"},
                                       {"year", "MMXXVI"},
                                       {"description", "Line one\nline two"},
                                       {"cover_image", "/art/cover.png"}}));
  EXPECT_EQ(document["chapters"]["3"], Json({{"id", 3},
                                             {"title", "Intro \"Café\""},
                                             {"from_sec", 1.5},
                                             {"url", "https://example.org/café"}}));
  EXPECT_EQ(parse_project(text), data);

  // Members this version does not know are passed over.
  Json extended = document;
  extended["episode"]["explicit"] = true;
  extended["chapters"]["3"]["start_image"] = 2;
  EXPECT_EQ(parse_project(extended.dump()), data);

  // Details cleared again, or present with every field empty, leave no trace.
  data.update_chapter(ChapterId{3}, {chapter_state::Url{""}});
  data.project().set_episode_details(EpisodeDetails{});
  // Details with only empty fields count as none at all, which is why the text below equals the
  // golden text again.
  EXPECT_EQ(data.project().episode_details(), std::nullopt);
  EXPECT_EQ(serialise_project(data, JsonLayout::Pretty), golden_text);
  Json empty_details = Json::parse(golden_text);
  empty_details["episode"] = {{"title", ""}, {"genre", ""}};
  EXPECT_EQ(parse_project(empty_details.dump()).project().episode_details(), std::nullopt);
}

TEST(ProjectFile, ASlotIdNamedTwiceKeepsItsFirstPlaceAndLoadsTheOthersEmpty) {
  Json document = Json::parse(golden_text);
  // Slot 4 already stands at master index 1. It is now named at master index 3 and on track 1 as
  // well; the first master place wins and the other two load empty, which leaves exactly the
  // golden project.
  document["project"]["master_plugin_slots"][3] = 4;
  document["tracks"]["1"]["plugin_slots"][0] = 4;
  // The warnings go to standard output, so capturing has to start before the parse.
  testing::internal::CaptureStdout();
  const DataSource loaded = parse_project(document.dump());
  const std::string log = testing::internal::GetCapturedStdout();
  DataSource expected = golden_project();
  expected.get_clip(ClipId{2})->is_selected = false;
  EXPECT_EQ(loaded, expected);
  EXPECT_NE(log.find("[WARN] plugin slot 4 appears more than once in the project file, the master"),
            std::string::npos);
  EXPECT_NE(log.find("track 1 loads it empty"), std::string::npos);
}

TEST(ProjectFile, VersionsBelowTwoLoadAndTwoOrMoreAreRefused) {
  Json document = Json::parse(golden_text);
  // Older numbers, even zero and negative ones, load and are kept as they are rather than raised
  // to 1.
  for (std::int64_t version : {1, 0, -3}) {
    document["version"] = version;
    EXPECT_EQ(parse_project(document.dump()).version(), version);
  }
  // The largest unsigned value does not fit a signed 64-bit integer. Wrapped around it would read
  // as -1 and pass as an old version, so it must be recognised as newer.
  for (Json version : {Json(2), Json(99), Json(std::numeric_limits<std::uint64_t>::max())}) {
    document["version"] = version;
    EXPECT_THROW(parse_project(document.dump()), UnsupportedProjectVersion) << version;
  }
  // A newer file is reported as newer even when the members this version needs are gone.
  EXPECT_THROW(parse_project(R"({"version":2})"), UnsupportedProjectVersion);
}

TEST(ProjectFile, EmptyPluginStateIsAnEmptyString) {
  DataSource data = DataSource::new_project();
  data.mount_plugin(PluginSlotOwner::master(), 0, "HalvoryFX:Limiter", "Limiter", {});
  const std::string text = serialise_project(data, JsonLayout::Compact);
  // Empty state is still written, because a plugin slot without plugin_state is refused on
  // loading.
  EXPECT_NE(text.find(R"("plugin_state":"")"), std::string::npos);
  // The new project's track holds id 1, so the mounted slot has id 2.
  EXPECT_TRUE(parse_project(text).get_plugin_slot(PluginSlotId{2})->plugin_state.empty());
}

// Every malformed document must fail with the open project left exactly as it was.
class MalformedProjectFile : public TempFolder {};

TEST_F(MalformedProjectFile, EveryCaseFailsAndLeavesTheOpenProjectUntouched) {
  // Pairs a readable name with the document text; the name is traced later, so a failure tells
  // which document caused it.
  std::vector<std::pair<std::string, std::string>> cases;
  const Json golden = Json::parse(golden_text);
  // Removes one required member at a time. The version, the track order, the slot lists and the
  // fades are absent from this list because a file may omit them.
  for (const char* pointer : {"/project",
                              "/tracks",
                              "/clips",
                              "/chapters",
                              "/increasing_number",
                              "/project/playhead_position_in_seconds",
                              "/project/master_gain",
                              "/project/pixels_per_second",
                              "/tracks/1/id",
                              "/tracks/1/name",
                              "/tracks/1/is_selected",
                              "/tracks/1/is_armed_for_recording",
                              "/tracks/1/is_mute",
                              "/tracks/1/is_solo",
                              "/tracks/1/input_gain",
                              "/tracks/1/output_gain",
                              "/clips/2/id",
                              "/clips/2/track_id",
                              "/clips/2/source_audio_id",
                              "/clips/2/source_audio_duration",
                              "/clips/2/source_region",
                              "/clips/2/track_region",
                              "/clips/2/source_region/from_sec",
                              "/clips/2/track_region/to_sec",
                              "/chapters/3/id",
                              "/chapters/3/title",
                              "/chapters/3/from_sec",
                              "/plugin_slots/4/id",
                              "/plugin_slots/4/plugin_description_id",
                              "/plugin_slots/4/plugin_name",
                              "/plugin_slots/4/plugin_state",
                              "/plugin_slots/4/is_bypassed"}) {
    Json document = golden;
    const Json::json_pointer path(pointer);
    // For a top-level member the parent pointer is empty and means the whole document, so the same
    // line serves every depth.
    document[path.parent_pointer()].erase(path.back());
    cases.emplace_back(std::string("missing ") + pointer, document.dump());
  }
  // Besides plain type errors these include a slot list of three instead of four, a fractional
  // counter and state that is not valid Base64.
  const std::pair<const char*, Json> wrong_values[] = {
      {"/tracks/1/name", 5},
      {"/tracks/1/is_mute", "no"},
      {"/tracks/1/input_gain", "1.0"},
      {"/clips/2/id", -2},
      {"/clips/2/track_id", 1.5},
      {"/clips/2/source_region", Json::array({0, 1})},
      {"/project/master_gain", nullptr},
      {"/project/master_plugin_slots", Json::array({nullptr, nullptr, nullptr})},
      {"/project/master_plugin_slots/0", "x"},
      {"/tracks/1/plugin_slots", Json::object()},
      {"/track_order", Json::object()},
      {"/track_order/0", -1},
      {"/increasing_number", -1},
      {"/increasing_number", 4.5},
      {"/tracks", Json::array()},
      {"/version", "1"},
      {"/version", 1.5},
      {"/plugin_slots/4/plugin_state", "AP8"},
      {"/plugin_slots/4/plugin_state", "A*8Q"},
      {"/chapters/3/url", 3},
      {"/chapters/3/image", nullptr},
      {"/episode", "Pilot"},
      {"/episode/title", 3},
      {"/episode/cover_image", Json::array()},
  };
  for (const auto& [pointer, value] : wrong_values) {
    Json document = golden;
    // Indexing by pointer creates what is missing on the way, which is how members absent from the
    // golden text, such as the episode title or chapter url, get their wrong value.
    document[Json::json_pointer(pointer)] = value;
    cases.emplace_back(std::string("wrong ") + pointer + " = " + value.dump(), document.dump());
  }
  const std::string text(golden_text);
  // Edits the text itself, for faults that a Json object cannot hold, such as repeated members,
  // invalid UTF-8 or a number too large for a double. It changes the first match only, and a
  // pattern that is not found makes replace throw, so the patterns must follow the golden text's
  // spacing.
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string copy = text;
    copy.replace(copy.find(from), from.size(), to);
    return copy;
  };
  cases.emplace_back("key not decimal", replaced(R"("1": {)", R"("one": {)"));
  cases.emplace_back("negative key", replaced(R"("2": {)", R"("-2": {)"));
  cases.emplace_back("empty key", replaced(R"("3": {)", R"("": {)"));
  // The key becomes 5 while the record inside still says id 2, and the two have to agree.
  cases.emplace_back("key is not the record's id", replaced(R"("2": {)", R"("5": {)"));
  cases.emplace_back("duplicate member",
                     replaced(R"("version": 1,)", R"("version": 1, "version": 1,)"));
  // Adds an empty track 1 before the real one, so the key occurs twice in the same object.
  cases.emplace_back("duplicate track", replaced(R"("tracks": {)", R"("tracks": {"1": {},)"));
  cases.emplace_back("null number", replaced(R"("master_gain": 0.8)", R"("master_gain": null)"));
  cases.emplace_back("huge number", replaced(R"("master_gain": 0.8)", R"("master_gain": 1e400)"));
  cases.emplace_back("huge id",
                     replaced(R"("increasing_number": 4)", R"("increasing_number": 1e30)"));
  cases.emplace_back("not UTF-8", replaced("Café", "Caf\xff"));
  // A parser that recurses for each bracket could exhaust the stack here; the load has to fail in
  // the ordinary way instead.
  cases.emplace_back("deep nesting", std::string(100000, '['));
  // This one is well-formed JSON inside an unknown member. Unknown members are otherwise passed
  // over, yet the depth alone must cause a refusal.
  cases.emplace_back(
      "deep nesting inside",
      replaced(R"("increasing_number": 4)", R"("increasing_number": 4, "x": )" +
                                                std::string(5000, '[') + std::string(5000, ']')));
  // The golden text has no final newline, so the last length removes just the closing brace, and
  // length 0 is an empty file.
  for (std::size_t length : {0ul, 1ul, 100ul, text.size() / 2, text.size() - 1}) {
    cases.emplace_back("truncated to " + std::to_string(length), text.substr(0, length));
  }
  cases.emplace_back("not an object", "[1, 2]");
  cases.emplace_back("null document", "null");

  ProjectController controller;
  // These edits make the open project differ from a new one and give it a history, so a load that
  // reset either would be noticed.
  controller.add_track(1);
  controller.add_new_chapter(2.0);
  const std::string before = serialise_project(controller.data_source(), JsonLayout::Compact);
  // The same controller goes through the whole list, so a change that slipped in with one document
  // would also fail the comparisons after it.
  for (const auto& [name, document] : cases) {
    SCOPED_TRACE(name);
    const auto path = file("bad.halvory");
    write(path, document);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(controller.load_project_from(path), ProjectFileIOState::FileCorrupted);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can only match at the start, so this tests that the
    // output begins with the prefix.
    EXPECT_EQ(printed.rfind("[ERROR] failed to load project: ", 0), 0u) << printed;
    EXPECT_EQ(serialise_project(controller.data_source(), JsonLayout::Compact), before);
    // A failed load keeps the undo history, whereas a successful one starts with an empty history.
    EXPECT_TRUE(controller.can_undo());
  }
  // A file that does not exist gets the same answer as a damaged one.
  EXPECT_EQ(controller.load_project_from(file("missing.halvory")),
            ProjectFileIOState::FileCorrupted);
}

TEST_F(MalformedProjectFile, NewerVersionAnswersAppOutdatedSilently) {
  ProjectController controller;
  controller.add_track(1);
  Json document = Json::parse(golden_text);
  // The document is otherwise valid, so the version alone decides the answer. The two tracks
  // counted below show that the open project stayed.
  document["version"] = 2;
  write(file("new.halvory"), document.dump());
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(controller.load_project_from(file("new.halvory")), ProjectFileIOState::AppOutdated);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(controller.number_of_tracks(), 2u);
}

class SavingProjects : public TempFolder {};

TEST_F(SavingProjects, SaveThenLoadKeepsIdsCounterAndAnswersUnchanged) {
  ProjectController controller;
  controller.reset_project(golden_project());
  controller.deselect_all_clips();  // clip selection is not saved
  // The new track takes id 5, one above the golden project's last id, and the counter has to come
  // back as 5 so that ids are not given out twice.
  controller.add_track(1);
  const auto path = file("nested/folder/show.halvory");  // folders are created
  controller.save_project_to(path);
  EXPECT_EQ(read(path), serialise_project(controller.data_source(), JsonLayout::Pretty));
  EXPECT_FALSE(controller.has_project_changed(path));

  ProjectController reopened;
  ASSERT_EQ(reopened.load_project_from(path), ProjectFileIOState::Success);
  EXPECT_EQ(reopened.data_source().stored(), controller.data_source().stored());
  EXPECT_EQ(reopened.data_source().increasing_number(), 5u);
  EXPECT_FALSE(reopened.can_undo());
  EXPECT_FALSE(reopened.has_project_changed(path));
  // After a load the track sequence is reported as updated, so whoever follows it knows to read it
  // again.
  EXPECT_TRUE(reopened.has_track_sequence_updated());

  // The playhead position and the zoom are saved members, so moving either one counts as a change
  // to the project.
  reopened.move_playhead_position_to(3.0);
  EXPECT_TRUE(reopened.has_project_changed(path));
  reopened.save_project_to(path);
  EXPECT_FALSE(reopened.has_project_changed(path));
  reopened.set_pixels_per_second(100);
  EXPECT_TRUE(reopened.has_project_changed(path));
}

TEST_F(SavingProjects, ChangeCheckSeesTheFileChangeOnDisk) {
  ProjectController controller;
  const auto path = file("show.halvory");
  controller.save_project_to(path);
  EXPECT_FALSE(controller.has_project_changed(path));
  ProjectController other;
  other.add_track(1);
  // Another controller overwrites the file while the first project stays the same. The check must
  // therefore read the disk and not rely on a flag set at the last save.
  other.save_project_to(path);
  EXPECT_TRUE(controller.has_project_changed(path));
  std::filesystem::remove(path);
  // With the file gone there is nothing to compare, and the check throws instead of answering true
  // or false.
  EXPECT_THROW(controller.has_project_changed(path), ProjectFileError);
}

TEST_F(SavingProjects, ChangeCheckWithoutPathComparesWithANewProject) {
  ProjectController controller;
  // A project that has not been saved has no file, so it counts as changed once it differs from a
  // new project.
  EXPECT_FALSE(controller.has_project_changed(std::nullopt));
  controller.add_new_chapter(1.0);
  EXPECT_TRUE(controller.has_project_changed(std::nullopt));
}

TEST_F(SavingProjects, AFailedSaveLeavesThePreviousFileAndNoLeftovers) {
  ProjectController controller;
  const auto path = file("show.halvory");
  controller.save_project_to(path);
  const std::string saved = read(path);

  // The byte 0xff never occurs in valid UTF-8, so serialising fails and the save cannot finish.
  controller.set_track_name(models::TrackId{1}, "bad \xff name");  // cannot be written as JSON
  EXPECT_THROW(controller.save_project_to(path), ProjectFileError);
  EXPECT_EQ(read(path), saved);
  // Counts the entries in the folder: one means that only the earlier file is there and no
  // temporary file stayed behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

TEST_F(SavingProjects, PathsWithoutAFileNameFailWithTheParentText) {
  ProjectController controller;
  try {
    controller.save_project_to("");
    // Reached only if the save does not throw; without it the test would pass without checking the
    // message.
    FAIL() << "saving to the empty path succeeded";
  } catch (const ProjectFileError& error) {
    EXPECT_STREQ(error.what(), "unable to get parent dir of ''");
  }
  // Appending an empty part leaves a trailing separator, so the path has a folder but no file
  // name.
  EXPECT_THROW(controller.save_project_to(file("no-such-file-is-a-folder") / ""), ProjectFileError);
}

TEST_F(SavingProjects, SavingThroughALinkReplacesTheLinkedFile) {
  ProjectController controller;
  const auto real = file("real.halvory");
  const auto link = file("link.halvory");
  write(real, "old");
  std::filesystem::create_symlink(real, link);
  controller.save_project_to(link);
  // The save has to follow the link: replacing the link itself by a regular file would leave the
  // old text in the real file.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read(real), serialise_project(controller.data_source(), JsonLayout::Pretty));
}

}  // namespace
}  // namespace kelto::models
