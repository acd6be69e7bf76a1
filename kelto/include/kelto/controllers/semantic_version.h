#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelto::controllers {

// A Semantic Versioning 2.0.0 version: major.minor.patch[-pre.release][+build.metadata].
// Ordered by the standard's precedence, then by build metadata (none first, then identifier by
// identifier as pre-release identifiers are), so that the order is total.
class SemanticVersion {
 public:
  SemanticVersion(std::uint64_t major, std::uint64_t minor, std::uint64_t patch)
      : major_(major), minor_(minor), patch_(patch) {}

  // None for text that is not a semantic version.
  static std::optional<SemanticVersion> parse(std::string_view text);

  std::string to_string() const;

  friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
  friend bool operator==(const SemanticVersion& a, const SemanticVersion& b) {
    return (a <=> b) == 0;
  }

 private:
  SemanticVersion() = default;

  std::uint64_t major_ = 0;
  std::uint64_t minor_ = 0;
  std::uint64_t patch_ = 0;
  std::vector<std::string> pre_release_;
  std::vector<std::string> build_;
};

}  // namespace kelto::controllers
