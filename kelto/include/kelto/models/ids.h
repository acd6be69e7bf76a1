#pragma once

#include <compare>
#include <cstdint>
#include <functional>

namespace kelto::models {

// A typed wrapper around one unsigned 64-bit identifier. Every kind is drawn from the project's
// single counter, so values are unique across kinds; the tag only keeps the kinds apart in code.
template <typename Tag>
struct Id {
  std::uint64_t value = 0;

  constexpr Id() = default;
  constexpr explicit Id(std::uint64_t v) : value(v) {}

  friend constexpr auto operator<=>(Id, Id) = default;
};

using TrackId = Id<struct TrackTag>;
using ClipId = Id<struct ClipTag>;
using ChapterId = Id<struct ChapterTag>;
using PluginSlotId = Id<struct PluginSlotTag>;

}  // namespace kelto::models

template <typename Tag>
struct std::hash<kelto::models::Id<Tag>> {
  std::size_t operator()(kelto::models::Id<Tag> id) const noexcept {
    return std::hash<std::uint64_t>{}(id.value);
  }
};
