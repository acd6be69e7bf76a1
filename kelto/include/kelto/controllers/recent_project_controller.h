#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelto::controllers {

// The recently used project files, most recent first, kept in a small JSON file. The file is read
// on the first count query; every change is saved at once. UI thread only.
class RecentProjectController {
 public:
  static constexpr std::size_t limit = 10;

  void set_file_path(std::filesystem::path path) { file_path_ = std::move(path); }
  // Loads the file the first time; answers at most `limit`.
  std::size_t number_of_entries();
  // The entry, or none past the end.
  std::optional<std::string> entry_at_index(std::size_t index) const;
  // Moves an existing equal entry (compared byte for byte) or adds the path at the front.
  void insert_or_update(const std::string& path);
  // Removes the first equal entry; saves only when there was one.
  void delete_entry(const std::string& path);
  void clear_all_entries();

 private:
  void load();
  void save() const;

  std::vector<std::string> entries_;
  std::filesystem::path file_path_;
  bool loaded_ = false;
};

}  // namespace kelto::controllers
