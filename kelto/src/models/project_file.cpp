#include "kelto/models/project_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <unordered_set>

#include "models/base64.h"

namespace kelto::models {

namespace {

using ReadJson = nlohmann::json;           // reading: member order does not matter
using WriteJson = nlohmann::ordered_json;  // writing: members in file order

[[noreturn]] void fail(const std::string& message) {
  throw ProjectFileError(message);
}

// ---- Writing -------------------------------------------------------------------------------

// Appends a member without the duplicate search that ordered_json's insertion makes, which
// would turn a map of many clips quadratic. Keys are distinct ids by construction.
void append_member(WriteJson& object, std::string key, WriteJson value) {
  auto& members = object.get_ref<WriteJson::object_t&>();
  static_cast<WriteJson::object_t::Container&>(members).emplace_back(std::move(key),
                                                                     std::move(value));
}

WriteJson slot_array_json(const PluginSlotArray& slots) {
  WriteJson array = WriteJson::array();
  for (const auto& slot : slots) {
    array.push_back(slot ? WriteJson(slot->value) : WriteJson(nullptr));
  }
  return array;
}

WriteJson region_json(const AudioRegion& region) {
  WriteJson object = WriteJson::object();
  object["from_sec"] = region.from_sec;
  object["to_sec"] = region.to_sec;
  return object;
}

WriteJson project_json(const Project& project) {
  WriteJson object = WriteJson::object();
  object["playhead_position_in_seconds"] = project.playhead_position_in_seconds();
  object["master_gain"] = project.master_gain();
  object["master_plugin_slots"] = slot_array_json(project.master_plugin_slots());
  object["pixels_per_second"] = project.pixels_per_second();
  return object;
}

WriteJson track_json(const Track& track) {
  WriteJson object = WriteJson::object();
  object["id"] = track.id.value;
  object["name"] = track.name;
  object["is_selected"] = track.is_selected;
  object["is_armed_for_recording"] = track.is_armed_for_recording;
  object["is_mute"] = track.is_mute;
  object["is_solo"] = track.is_solo;
  object["input_gain"] = track.input_gain;
  object["output_gain"] = track.output_gain;
  object["plugin_slots"] = slot_array_json(track.plugin_slots);
  return object;
}

WriteJson clip_json(const Clip& clip) {
  WriteJson object = WriteJson::object();
  object["id"] = clip.id.value;
  object["track_id"] = clip.track_id.value;
  object["source_audio_id"] = clip.source_audio_id;
  object["source_audio_duration"] = clip.source_audio_duration;
  object["source_region"] = region_json(clip.source_region);
  object["track_region"] = region_json(clip.track_region);
  object["fade_in_duration"] = clip.fade_in_duration;
  object["fade_out_duration"] = clip.fade_out_duration;
  return object;
}

WriteJson chapter_json(const Chapter& chapter) {
  WriteJson object = WriteJson::object();
  object["id"] = chapter.id.value;
  object["title"] = chapter.title;
  object["from_sec"] = chapter.from_sec;
  return object;
}

WriteJson plugin_slot_json(const PluginSlot& slot) {
  WriteJson object = WriteJson::object();
  object["id"] = slot.id.value;
  object["plugin_description_id"] = slot.plugin_description_id;
  object["plugin_name"] = slot.plugin_name;
  object["plugin_state"] = encode_base64(slot.plugin_state);
  object["is_bypassed"] = slot.is_bypassed;
  return object;
}

template <typename Map, typename ToJson>
WriteJson map_json(const Map& map, ToJson to_json) {
  WriteJson object = WriteJson::object();
  object.get_ref<WriteJson::object_t&>().reserve(map.size());
  for (const auto& [id, record] : map) {
    append_member(object, std::to_string(id.value), to_json(record));
  }
  return object;
}

WriteJson document_json(const StoredProject& stored) {
  WriteJson document = WriteJson::object();
  document["version"] = stored.version;
  document["project"] = project_json(stored.project);
  document["tracks"] = map_json(stored.tracks, track_json);
  document["clips"] = map_json(stored.clips, clip_json);
  document["chapters"] = map_json(stored.chapters, chapter_json);
  document["plugin_slots"] = map_json(stored.plugin_slots, plugin_slot_json);
  WriteJson order = WriteJson::array();
  for (TrackId id : stored.track_order) {
    order.push_back(id.value);
  }
  document["track_order"] = std::move(order);
  document["increasing_number"] = stored.increasing_number;
  return document;
}

// ---- Reading -------------------------------------------------------------------------------

constexpr int max_nesting_depth = 32;

// Rejects duplicate members and nesting far deeper than any project has, while parsing.
class StructureGuard {
 public:
  bool operator()(int depth, ReadJson::parse_event_t event, ReadJson& parsed) {
    using Event = ReadJson::parse_event_t;
    if (depth > max_nesting_depth) {
      fail("the document is nested too deeply");
    }
    if (event == Event::object_start) {
      keys_.emplace_back();
    } else if (event == Event::object_end) {
      keys_.pop_back();
    } else if (event == Event::key && !keys_.back().insert(parsed.get<std::string>()).second) {
      fail("duplicate member \"" + parsed.get<std::string>() + "\"");
    }
    return true;
  }

 private:
  std::vector<std::unordered_set<std::string>> keys_;
};

// Reads the members of one JSON object, naming the object in every error.
class ObjectReader {
 public:
  ObjectReader(const ReadJson& json, std::string where) : json_(json), where_(std::move(where)) {
    if (!json_.is_object()) {
      fail(where_ + " must be an object");
    }
  }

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

  std::string where(const char* name) const { return where_ + "." + name; }

  std::uint64_t id(const char* name) const { return read_id(required(name), where(name)); }

  double number(const char* name) const { return read_number(required(name), where(name)); }

  double number_or(const char* name, double fallback) const {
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

  static std::uint64_t read_id(const ReadJson& value, const std::string& where) {
    if (!value.is_number_unsigned()) {
      fail(where + " must be an unsigned integer");
    }
    return value.get<std::uint64_t>();
  }

  static double read_number(const ReadJson& value, const std::string& where) {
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
  PluginSlotArray slots{};
  const ReadJson* value = object.find(name);
  if (value == nullptr) {
    return slots;
  }
  if (!value->is_array() || value->size() != slots.size()) {
    fail(object.where(name) + " must be an array of " + std::to_string(slots.size()));
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const ReadJson& element = (*value)[i];
    if (!element.is_null()) {
      slots[i] = PluginSlotId{ObjectReader::read_id(element, object.where(name))};
    }
  }
  return slots;
}

AudioRegion read_region(const ObjectReader& parent, const char* name) {
  const ObjectReader region(parent.required(name), parent.where(name));
  return {region.number("from_sec"), region.number("to_sec")};
}

Project read_project(const ObjectReader& object) {
  Project project;
  project.set_playhead_position_in_seconds(object.number("playhead_position_in_seconds"));
  project.set_master_gain(object.number("master_gain"));
  project.master_plugin_slots() = read_slot_array(object, "master_plugin_slots");
  project.set_pixels_per_second(object.number("pixels_per_second"));
  return project;
}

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
  };
}

PluginSlot read_plugin_slot(const ObjectReader& object) {
  auto state = decode_base64(object.text("plugin_state"));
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
  if (key.empty() || error != std::errc{} || stop != end) {
    fail(where + " has a member name that is not a decimal id: \"" + key + "\"");
  }
  return id;
}

// Reads one of the id-keyed maps. Each member's name must be its record's id.
template <typename Map, typename ReadRecord>
Map read_map(const ObjectReader& document, const char* name, bool required, ReadRecord read) {
  Map map;
  const ReadJson* json = required ? &document.required(name) : document.find(name);
  if (json == nullptr) {
    return map;
  }
  const ObjectReader members(*json, name);
  for (const auto& [key, value] : json->items()) {
    const std::string where = std::string(name) + "." + key;
    const std::uint64_t id = parse_map_key(key, name);
    auto record = read(ObjectReader(value, where));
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
    return DataSource::current_version;
  }
  if (value->is_number_unsigned()) {
    // Beyond the signed range is still just "newer than this version".
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(value->get<std::uint64_t>(), INT64_MAX));
  }
  if (!value->is_number_integer()) {
    fail("version must be an integer");
  }
  return value->get<std::int64_t>();
}

std::vector<TrackId> read_track_order(const ObjectReader& document) {
  std::vector<TrackId> order;
  const ReadJson* value = document.find("track_order");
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

ReadJson parse_json(std::string_view text) {
  try {
    return ReadJson::parse(text.begin(), text.end(), StructureGuard{});
  } catch (const ReadJson::exception& error) {
    fail(error.what());
  }
}

std::string system_error_text(const std::string& what, const std::filesystem::path& path) {
  return what + " '" + path.string() + "': " + std::strerror(errno);
}

// An open file descriptor that closes itself.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  ~FileDescriptor() { close(); }
  int get() const { return fd_; }
  int close() { return fd_ < 0 ? 0 : ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

void write_all(int fd, std::string_view text, const std::filesystem::path& path) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0) {
      fail(system_error_text("failed to write", path));
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Creates a new file beside `target` whose name no other file has.
std::pair<FileDescriptor, std::filesystem::path> create_temporary_beside(
    const std::filesystem::path& target) {
  std::random_device seed;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::filesystem::path temporary = target;
    temporary.replace_filename("." + target.filename().string() + "." + std::to_string(seed()) +
                               ".tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      return {FileDescriptor(fd), temporary};
    }
    if (errno != EEXIST) {
      fail(system_error_text("failed to create", temporary));
    }
  }
  fail("failed to create a temporary file beside '" + target.string() + "'");
}

void sync_folder(const std::filesystem::path& folder) {
  FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY));
  if (fd.get() >= 0) {
    ::fsync(fd.get());  // best effort: the rename itself already happened
  }
}

}  // namespace

std::string serialise_project(const DataSource& data, JsonLayout layout) {
  try {
    return document_json(data.stored()).dump(layout == JsonLayout::Pretty ? 2 : -1);
  } catch (const WriteJson::exception& error) {
    fail(error.what());
  }
}

DataSource parse_project(std::string_view text) {
  const ReadJson json = parse_json(text);
  const ObjectReader document(json, "the document");
  StoredProject stored;
  stored.version = read_version(document);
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
  return DataSource::restore(std::move(stored));
}

DataSource read_project_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    fail(system_error_text("failed to open", path));
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    fail(system_error_text("failed to read", path));
  }
  return parse_project(text.str());
}

void write_project_file(const DataSource& data, const std::filesystem::path& path) {
  if (path.empty() || !path.has_filename()) {
    fail("unable to get parent dir of '" + path.string() + "'");
  }
  const std::string text = serialise_project(data, JsonLayout::Pretty);
  std::error_code error;
  // Write through a link to the file it names, so the link itself survives.
  const std::filesystem::path target = std::filesystem::is_symlink(path, error)
                                           ? std::filesystem::weakly_canonical(path, error)
                                           : path;
  if (!target.parent_path().empty()) {
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) {
      fail("failed to create '" + target.parent_path().string() + "': " + error.message());
    }
  }

  auto [fd, temporary] = create_temporary_beside(target);
  try {
    write_all(fd.get(), text, temporary);
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
      ::fchmod(fd.get(), existing.st_mode & 07777);  // keep the permissions the user gave it
    }
    if (::fsync(fd.get()) != 0 || fd.close() != 0) {
      fail(system_error_text("failed to write", temporary));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      fail(system_error_text("failed to replace", target));
    }
  } catch (...) {
    std::filesystem::remove(temporary, error);
    throw;
  }
  sync_folder(target.parent_path());
}

}  // namespace kelto::models
