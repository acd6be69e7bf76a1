#pragma once

// What the kelto interface's opaque handles hold, and the conversions every function shares.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelto.h"
#include "kelto/controllers/project_controller.h"

struct KeltoController {
  kelto::controllers::ProjectController controller;
};

struct KeltoU64Vector {
  std::vector<std::uint64_t> values;
};

struct KeltoAudioBufferList {
  std::vector<std::string> texts;
};

struct KeltoPluginSlotList {
  struct Entry {
    std::int64_t track_id;  // -1 for the master
    std::uint64_t position;
    std::uint64_t slot_id;
  };
  std::vector<Entry> entries;
};

namespace kelto::ffi {

// The argument as text, or none when it is null or not UTF-8.
std::optional<std::string_view> utf8_argument(const char* text);
// The same for a text that may be left out: null reads as the empty text.
inline std::optional<std::string_view> optional_utf8_argument(const char* text) {
  return text == nullptr ? std::optional(std::string_view()) : utf8_argument(text);
}

// A copy the caller frees with kelto_c_string_release; a text holding a NUL becomes the empty
// text, since a C string cannot carry it.
char* copy_out(std::string_view text);

inline constexpr std::int64_t none = -1;

template <typename Id>
std::int64_t id_or_none(const std::optional<Id>& id) {
  return id ? static_cast<std::int64_t>(id->value) : none;
}

inline std::int64_t index_or_none(const std::optional<std::size_t>& index) {
  return index ? static_cast<std::int64_t>(*index) : none;
}

inline models::PluginSlotOwner owner_of(std::int64_t owner) {
  return owner < 0 ? models::PluginSlotOwner::master()
                   : models::PluginSlotOwner::of_track(
                         models::TrackId{static_cast<std::uint64_t>(owner)});
}

}  // namespace kelto::ffi
