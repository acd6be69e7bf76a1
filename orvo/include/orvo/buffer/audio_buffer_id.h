#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace orvo {

// Names an engine buffer by the path of the file it was read from (or recorded into). Paths are
// compared component by component, so "a//b" and "a/b" name the same buffer.
class AudioBufferId {
 public:
  AudioBufferId() = default;
  explicit AudioBufferId(std::filesystem::path path) : path_(std::move(path)) {}

  // The id of the master output cache.
  static AudioBufferId master_cache() { return AudioBufferId("cache:///master"); }

  const std::filesystem::path& path() const { return path_; }
  std::string get() const { return path_.string(); }

  friend bool operator==(const AudioBufferId& a, const AudioBufferId& b) {
    return a.path_ == b.path_;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace orvo

template <>
struct std::hash<orvo::AudioBufferId> {
  std::size_t operator()(const orvo::AudioBufferId& id) const noexcept {
    return std::filesystem::hash_value(id.path());
  }
};
