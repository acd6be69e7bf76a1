/*
 * Turns a project into JSON text and back, and moves that text to and from disk. Saving runs from
 * write_project_file through serialise_project to write_document, which hands the records to their
 * own writers over one shared JsonWriter. Loading checks the text's structure, builds a JSON
 * document, reads its parts through ObjectReader into a StoredProject and gives that to
 * DataSource::restore. Broken content and failed file access end in fail, while a newer version
 * has its own exception. The writers and readers must agree on member names.
 */
#include "kelto/models/project_file.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "file_io.h"
#include "kelto/log.h"
#include "models/base64.h"
#include "models/json_writer.h"

namespace kelto::models {

namespace {

using ReadJson = nlohmann::json;  // member order does not matter when reading

// Being noreturn, it can end a branch of a function that has to answer a value, as parse_json and
// StructureCheck::parse_error do.
[[noreturn]] void fail(const std::string& message) {
  throw ProjectFileError(message);
}

// ---- Writing -------------------------------------------------------------------------------

void write_slot_array(JsonWriter& out, const PluginSlotArray& slots) {
  // Each slot gives one element, null when it is free, so that a plugin keeps its position and the
  // array has the length that read_slot_array demands.
  out.begin_array();
  for (const auto& slot : slots) {
    if (slot) {
      out.unsigned_integer(slot->value);
    } else {
      out.null();
    }
  }
  out.end_array();
}

// Optional text members are left out when empty, so that a file without them stays as it was.
void write_text_if_set(JsonWriter& out, const char* name, const std::string& text) {
  if (!text.empty()) {
    out.key(name);
    out.string(text);
  }
}

void write_episode(JsonWriter& out, const EpisodeDetails& details) {
  out.key("episode");
  out.begin_object();
  // read_episode walks the same table, so a field added to episode_fields is both saved and
  // loaded.
  for (const EpisodeField& field : episode_fields) {
    write_text_if_set(out, field.name, details.*field.text);
  }
  out.end_object();
}

void write_region(JsonWriter& out, const AudioRegion& region) {
  out.begin_object();
  out.key("from_sec");
  out.number(region.from_sec);
  out.key("to_sec");
  out.number(region.to_sec);
  out.end_object();
}

void write_project(JsonWriter& out, const Project& project) {
  out.begin_object();
  out.key("playhead_position_in_seconds");
  out.number(project.playhead_position_in_seconds());
  out.key("master_gain");
  out.number(project.master_gain());
  out.key("master_plugin_slots");
  write_slot_array(out, project.master_plugin_slots());
  out.key("pixels_per_second");
  out.number(project.pixels_per_second());
  // The member is left out when no target is set, and read_project takes its absence as no target.
  if (const auto& target = project.loudness_target()) {
    out.key("loudness");
    out.begin_object();
    out.key("integrated_lufs");
    out.number(target->integrated_lufs);
    out.key("true_peak_dbtp");
    out.number(target->true_peak_dbtp);
    out.end_object();
  }
  out.end_object();
}

void write_track(JsonWriter& out, const Track& track) {
  out.begin_object();
  out.key("id");
  out.unsigned_integer(track.id.value);
  out.key("name");
  out.string(track.name);
  out.key("is_selected");
  out.boolean(track.is_selected);
  out.key("is_armed_for_recording");
  out.boolean(track.is_armed_for_recording);
  out.key("is_mute");
  out.boolean(track.is_mute);
  out.key("is_solo");
  out.boolean(track.is_solo);
  out.key("input_gain");
  out.number(track.input_gain);
  out.key("output_gain");
  out.number(track.output_gain);
  out.key("plugin_slots");
  write_slot_array(out, track.plugin_slots);
  out.end_object();
}

// The is_selected flag is not written, unlike a track's, so clip selection does not last across
// saving and loading. The member names must match those in read_clip.
void write_clip(JsonWriter& out, const Clip& clip) {
  out.begin_object();
  out.key("id");
  out.unsigned_integer(clip.id.value);
  out.key("track_id");
  out.unsigned_integer(clip.track_id.value);
  out.key("source_audio_id");
  out.string(clip.source_audio_id);
  out.key("source_audio_duration");
  out.number(clip.source_audio_duration);
  out.key("source_region");
  write_region(out, clip.source_region);
  out.key("track_region");
  write_region(out, clip.track_region);
  out.key("fade_in_duration");
  out.number(clip.fade_in_duration);
  out.key("fade_out_duration");
  out.number(clip.fade_out_duration);
  out.end_object();
}

void write_chapter(JsonWriter& out, const Chapter& chapter) {
  out.begin_object();
  out.key("id");
  out.unsigned_integer(chapter.id.value);
  out.key("title");
  out.string(chapter.title);
  out.key("from_sec");
  out.number(chapter.from_sec);
  write_text_if_set(out, "url", chapter.url);
  write_text_if_set(out, "image", chapter.image);
  out.end_object();
}

void write_plugin_slot(JsonWriter& out, const PluginSlot& slot) {
  out.begin_object();
  out.key("id");
  out.unsigned_integer(slot.id.value);
  out.key("plugin_description_id");
  out.string(slot.plugin_description_id);
  out.key("plugin_name");
  out.string(slot.plugin_name);
  out.key("plugin_state");
  // The state is raw bytes, which JSON text cannot hold as they are. read_plugin_slot decodes them
  // again.
  out.string(encode_base64(slot.plugin_state));
  out.key("is_bypassed");
  out.boolean(slot.is_bypassed);
  out.end_object();
}

// An id-keyed map as an object whose member names are the ids in decimal, in ascending order.
template <typename Map, typename WriteRecord>
void write_map(JsonWriter& out, const char* name, const Map& map, WriteRecord write_record) {
  out.key(name);
  out.begin_object();
  for (const auto& [id, record] : map) {
    // The id stands here and again inside the record, and read_map refuses a file where the two
    // differ.
    out.key(std::to_string(id.value));
    write_record(out, record);
  }
  out.end_object();
}

void write_document(JsonWriter& out, const StoredProject& stored) {
  out.begin_object();
  out.key("version");
  out.integer(stored.version);
  out.key("project");
  write_project(out, stored.project);
  write_map(out, "tracks", stored.tracks, write_track);
  write_map(out, "clips", stored.clips, write_clip);
  write_map(out, "chapters", stored.chapters, write_chapter);
  write_map(out, "plugin_slots", stored.plugin_slots, write_plugin_slot);
  out.key("track_order");
  out.begin_array();
  // The maps are sorted by id, so the order in which the user arranged the tracks has to be saved
  // separately.
  for (TrackId id : stored.track_order) {
    out.unsigned_integer(id.value);
  }
  out.end_array();
  out.key("increasing_number");
  out.unsigned_integer(stored.increasing_number);
  // The details belong to Project but are stored beside "project", not in it. That is why
  // parse_project reads them in a step of its own.
  if (const auto& details = stored.project.episode_details()) {
    write_episode(out, *details);
  }
  out.end_object();
}

// ---- Reading -------------------------------------------------------------------------------

constexpr std::size_t max_nesting_depth = 32;

// A first pass over the text that rejects duplicate members and nesting far deeper than any
// project has, before a document is built from it.
class StructureCheck : public nlohmann::json_sax<ReadJson> {
 public:
  // Plain values have no structure to check. Answering true tells the parser to go on.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    // Names have to be unique within one object, not across the document, so each object gets its
    // own set: {"a": {"a": 1}} passes. end_object drops the set again, which leaves the enclosing
    // object's set at the back.
    keys_.emplace_back();
    return enter();
  }
  bool key(string_t& name) override {
    // insert reports false for a name already in the set, so {"id": 1, "id": 2} fails at the
    // second "id". Without this the built document would silently keep one of the two values.
    if (!keys_.back().insert(name).second) {
      fail("duplicate member \"" + name + "\"");
    }
    return true;
  }
  bool end_object() override {
    keys_.pop_back();
    --depth_;
    return true;
  }
  // An array has no member names, so it counts towards the depth but gets no set.
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& error) override {
    // fail throws, so a syntax error leaves the parser as a ProjectFileError and no answer is
    // needed here.
    fail(error.what());
  }

 private:
  bool enter() {
    // The level is counted before it is compared: 32 open objects and arrays are accepted, and
    // opening one more fails.
    if (++depth_ > max_nesting_depth) {
      fail("the document is nested too deeply");
    }
    return true;
  }

  std::size_t depth_ = 0;
  std::vector<std::unordered_set<std::string>> keys_;
};

// Reads the members of one JSON object, naming the object in every error.
class ObjectReader {
 public:
  // The reader keeps a reference to the JSON value, so the parsed document must outlive it.
  // `where` is the path used in messages, such as "clips.7".
  ObjectReader(const ReadJson& json, std::string where) : json_(json), where_(std::move(where)) {
    // find answers the end for a value that is not an object, so without this check a number or a
    // list would look like an object with all its members absent.
    if (!json_.is_object()) {
      fail(where_ + " must be an object");
    }
  }

  // Null means that the member is absent. A member whose value is JSON null is present, so it does
  // not count as left out and goes on to the type checks.
  const ReadJson* find(const char* name) const {
    auto it = json_.find(name);
    return it == json_.end() ? nullptr : &*it;
  }

  const ReadJson& required(const char* name) const {
    const ReadJson* value = find(name);
    if (value == nullptr) {
      fail(where_ + " has no member \"" + name + "\"");
    }
    return *value;
  }

  // Builds the path of a member: "clips.7" and "track_id" give "clips.7.track_id".
  std::string where(const char* name) const { return where_ + "." + name; }

  std::uint64_t id(const char* name) const { return read_id(required(name), where(name)); }

  double number(const char* name) const { return read_number(required(name), where(name)); }

  double number_or(const char* name, double fallback) const {
    // The fallback stands in for an absent member. One that is there with the wrong type still
    // fails, so that a damaged value is not quietly replaced.
    const ReadJson* value = find(name);
    return value == nullptr ? fallback : read_number(*value, where(name));
  }

  bool boolean(const char* name) const {
    const ReadJson& value = required(name);
    if (!value.is_boolean()) {
      fail(where(name) + " must be true or false");
    }
    return value.get<bool>();
  }

  std::string text(const char* name) const {
    const ReadJson& value = required(name);
    if (!value.is_string()) {
      fail(where(name) + " must be a string");
    }
    return value.get<std::string>();
  }

  // An optional text member; absent reads as the empty text, which is how unset is kept.
  std::string text_or_empty(const char* name) const {
    return find(name) == nullptr ? std::string() : text(name);
  }

  static std::uint64_t read_id(const ReadJson& value, const std::string& where) {
    // The parser marks a whole number without a sign as unsigned, so -1, 3.0 and a number too
    // large for 64 bits are all refused as ids.
    if (!value.is_number_unsigned()) {
      fail(where + " must be an unsigned integer");
    }
    return value.get<std::uint64_t>();
  }

  static double read_number(const ReadJson& value, const std::string& where) {
    // Whole numbers are accepted along with fractions, so 1 and 1.0 read the same.
    if (!value.is_number()) {
      fail(where + " must be a number");
    }
    const double number = value.get<double>();
    if (!std::isfinite(number)) {
      fail(where + " is out of range");
    }
    return number;
  }

 private:
  const ReadJson& json_;
  std::string where_;
};

PluginSlotArray read_slot_array(const ObjectReader& object, const char* name) {
  // The slots start out empty, which is also the answer when the member is absent.
  PluginSlotArray slots{};
  const ReadJson* value = object.find(name);
  if (value == nullptr) {
    return slots;
  }
  // The length has to match exactly. A shorter or longer array is an error, not something to pad
  // or cut.
  if (!value->is_array() || value->size() != slots.size()) {
    fail(object.where(name) + " must be an array of " + std::to_string(slots.size()));
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const ReadJson& element = (*value)[i];
    // A null element leaves its slot empty but still uses up its position, so the plugins after it
    // do not move.
    if (!element.is_null()) {
      slots[i] = PluginSlotId{ObjectReader::read_id(element, object.where(name))};
    }
  }
  return slots;
}

AudioRegion read_region(const ObjectReader& parent, const char* name) {
  // The nested reader extends the parent's path, so an error names the full place, such as
  // "clips.7.track_region.to_sec".
  const ObjectReader region(parent.required(name), parent.where(name));
  return {region.number("from_sec"), region.number("to_sec")};
}

// Values go in through the setters, so the limits hold for a loaded file too: a master gain of 3
// loads as 1.0.
Project read_project(const ObjectReader& object) {
  Project project;
  project.set_playhead_position_in_seconds(object.number("playhead_position_in_seconds"));
  project.set_master_gain(object.number("master_gain"));
  project.master_plugin_slots() = read_slot_array(object, "master_plugin_slots");
  project.set_pixels_per_second(object.number("pixels_per_second"));
  if (object.find("loudness") != nullptr) {
    const ObjectReader loudness(object.required("loudness"), object.where("loudness"));
    project.set_loudness_target(
        LoudnessTarget{loudness.number("integrated_lufs"), loudness.number("true_peak_dbtp")});
  }
  return project;
}

// Every member but plugin_slots is required, and a missing one fails with the track's path in the
// message.
Track read_track(const ObjectReader& object) {
  return Track{
      .id = TrackId{object.id("id")},
      .name = object.text("name"),
      .input_gain = object.number("input_gain"),
      .output_gain = object.number("output_gain"),
      .plugin_slots = read_slot_array(object, "plugin_slots"),
      .is_selected = object.boolean("is_selected"),
      .is_armed_for_recording = object.boolean("is_armed_for_recording"),
      .is_mute = object.boolean("is_mute"),
      .is_solo = object.boolean("is_solo"),
  };
}

// The two fades may be absent and then take the default duration. The other members are required.
Clip read_clip(const ObjectReader& object) {
  return Clip{
      .id = ClipId{object.id("id")},
      .track_id = TrackId{object.id("track_id")},
      .source_audio_id = object.text("source_audio_id"),
      .source_audio_duration = object.number("source_audio_duration"),
      .source_region = read_region(object, "source_region"),
      .track_region = read_region(object, "track_region"),
      .fade_in_duration = object.number_or("fade_in_duration", default_fade_duration),
      .fade_out_duration = object.number_or("fade_out_duration", default_fade_duration),
  };
}

Chapter read_chapter(const ObjectReader& object) {
  return Chapter{
      .id = ChapterId{object.id("id")},
      .title = object.text("title"),
      .from_sec = object.number("from_sec"),
      .url = object.text_or_empty("url"),
      .image = object.text_or_empty("image"),
  };
}

// The answer may hold nothing but empty texts. Project::set_episode_details turns such details
// into none.
std::optional<EpisodeDetails> read_episode(const ObjectReader& document) {
  if (document.find("episode") == nullptr) {
    return std::nullopt;
  }
  const ObjectReader object(document.required("episode"), "episode");
  EpisodeDetails details;
  for (const EpisodeField& field : episode_fields) {
    details.*field.text = object.text_or_empty(field.name);
  }
  return details;
}

PluginSlot read_plugin_slot(const ObjectReader& object) {
  auto state = decode_base64(object.text("plugin_state"));
  // The decoded state must be checked before it is moved out below, since text that is not Base64
  // leaves nothing to move.
  if (!state) {
    fail(object.where("plugin_state") + " is not Base64");
  }
  return PluginSlot{
      .id = PluginSlotId{object.id("id")},
      .plugin_description_id = object.text("plugin_description_id"),
      .plugin_name = object.text("plugin_name"),
      .plugin_state = std::move(*state),
      .is_bypassed = object.boolean("is_bypassed"),
  };
}

std::uint64_t parse_map_key(const std::string& key, const std::string& where) {
  std::uint64_t id = 0;
  const char* end = key.data() + key.size();
  const auto [stop, error] = std::from_chars(key.data(), end, id);
  // The whole name has to be consumed: "12a" yields 12 but stops at the "a", and is refused. A
  // sign, a space in front or a number beyond 64 bits fails as well.
  if (key.empty() || error != std::errc{} || stop != end) {
    fail(where + " has a member name that is not a decimal id: \"" + key + "\"");
  }
  return id;
}

// Reads one of the id-keyed maps. Each member's name must be its record's id.
template <typename Map, typename ReadRecord>
Map read_map(const ObjectReader& document, const char* name, bool required, ReadRecord read) {
  Map map;
  // An absent map is an error when it is required and otherwise reads as empty. plugin_slots is
  // the one read as optional.
  const ReadJson* json = required ? &document.required(name) : document.find(name);
  if (json == nullptr) {
    return map;
  }
  const ObjectReader members(*json, name);
  for (const auto& [key, value] : json->items()) {
    const std::string where = std::string(name) + "." + key;
    const std::uint64_t id = parse_map_key(key, name);
    auto record = read(ObjectReader(value, where));
    // The two copies of the id must agree, or the record would be filed under an id that others do
    // not use for it: "7": {"id": 8} fails.
    if (record.id.value != id) {
      fail(where + " holds the record of id " + std::to_string(record.id.value));
    }
    map.emplace(record.id, std::move(record));
  }
  return map;
}

std::int64_t read_version(const ObjectReader& document) {
  const ReadJson* value = document.find("version");
  if (value == nullptr) {
    // A document without a version is taken to be of the current one.
    return DataSource::current_version;
  }
  // This test has to come first, because is_number_integer is true for unsigned numbers too. A
  // plain cast would turn 18446744073709551615 into -1, which would slip past the check for newer
  // versions. Capped, it stays far above it.
  if (value->is_number_unsigned()) {
    // Beyond the signed range is still just "newer than this version".
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(value->get<std::uint64_t>(), INT64_MAX));
  }
  // Negative integers get past this test, while a fraction such as 1.5 or a quoted "1" is refused.
  if (!value->is_number_integer()) {
    fail("version must be an integer");
  }
  return value->get<std::int64_t>();
}

std::vector<TrackId> read_track_order(const ObjectReader& document) {
  std::vector<TrackId> order;
  const ReadJson* value = document.find("track_order");
  // An absent order gives an empty list. The ids are not compared with the tracks here.
  if (value == nullptr) {
    return order;
  }
  if (!value->is_array()) {
    fail("track_order must be an array");
  }
  for (const ReadJson& id : *value) {
    order.emplace_back(ObjectReader::read_id(id, "track_order"));
  }
  return order;
}

// A slot id names one plugin instance, which can run in one place only: the first place in the
// document keeps it, any later one loads empty.
void empty_repeated_slot_ids(StoredProject& stored) {
  // One set serves the master and all the tracks, so a repeat is found across them as well as
  // within one array.
  std::unordered_set<std::uint64_t> seen;
  const auto keep_first = [&seen](PluginSlotArray& slots, const std::string& where) {
    for (auto& slot : slots) {
      if (slot && !seen.insert(slot->value).second) {
        log_line("[WARN] plugin slot " + std::to_string(slot->value) +
                 " appears more than once in the project file, " + where + " loads it empty");
        slot.reset();
      }
    }
  };
  // The master goes first and so wins over any track. The tracks follow in ascending id, not in
  // track_order: an id shared by tracks 3 and 5 stays with track 3.
  keep_first(stored.project.master_plugin_slots(), "the master");
  for (auto& [id, track] : stored.tracks) {
    keep_first(track.plugin_slots, "track " + std::to_string(id.value));
  }
}

// The text is parsed twice: once to check its structure without building anything, then to build
// the document.
ReadJson parse_json(std::string_view text) {
  StructureCheck check;
  // The result needs no check, because StructureCheck reports each problem by throwing.
  ReadJson::sax_parse(text.begin(), text.end(), &check);
  try {
    return ReadJson::parse(text.begin(), text.end());
  } catch (const ReadJson::exception& error) {
    fail(error.what());
  }
}

}  // namespace

// The text is built in memory in full. For 100 clips the reserve comes to 16384 + 51200 = 67584
// bytes, and a longer text still fits by growing.
std::string serialise_project(const DataSource& data, JsonLayout layout) {
  JsonWriter out(layout);
  // Roughly what a clip takes in the pretty layout, so the text grows without copying.
  out.reserve(16 * 1024 + 512 * data.clips().size());
  write_document(out, data.stored());
  return out.take();
}

DataSource parse_project(std::string_view text) {
  // The readers below refer into this document, so it has to live until the last of them is done.
  // What they answer is held by value in `stored`.
  const ReadJson json = parse_json(text);
  const ObjectReader document(json, "the document");
  StoredProject stored;
  stored.version = read_version(document);
  // The version is judged before the other members are read, so that a newer format is reported as
  // such and not as a missing or odd member.
  if (stored.version >= 2) {
    throw UnsupportedProjectVersion("the project was saved by a newer version of Halvory");
  }
  stored.project = read_project(ObjectReader(document.required("project"), "project"));
  stored.tracks = read_map<std::map<TrackId, Track>>(document, "tracks", true, read_track);
  stored.clips = read_map<std::map<ClipId, Clip>>(document, "clips", true, read_clip);
  stored.chapters =
      read_map<std::map<ChapterId, Chapter>>(document, "chapters", true, read_chapter);
  stored.plugin_slots = read_map<std::map<PluginSlotId, PluginSlot>>(document, "plugin_slots",
                                                                     false, read_plugin_slot);
  stored.track_order = read_track_order(document);
  stored.increasing_number = document.id("increasing_number");
  // This must follow the assignment of stored.project above, which would otherwise overwrite the
  // details.
  stored.project.set_episode_details(read_episode(document));
  // Needs the master's slots and the tracks to be read already, and has to run before `stored` is
  // moved into the data source.
  empty_repeated_slot_ids(stored);
  return DataSource::restore(std::move(stored));
}

DataSource read_project_file(const std::filesystem::path& path) {
  std::string text;
  // A value here is the error text, and none means success. Failing to read the file thus gives
  // the same exception type as bad content.
  if (auto error = read_file_contents(path, text)) {
    fail(*error);
  }
  return parse_project(text);
}

void write_project_file(const DataSource& data, const std::filesystem::path& path) {
  // The whole text is made before the file is touched, so a project that cannot be serialised
  // leaves the previous file as it was.
  if (auto error = replace_file_contents(path, serialise_project(data, JsonLayout::Pretty))) {
    fail(*error);
  }
}

}  // namespace kelto::models
