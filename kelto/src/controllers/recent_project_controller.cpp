/*
 * Keeps a list of recently opened project paths, newest first, in a JSON file. The list is read
 * when number_of_entries is first called, and changes to it are written back at once. Failures to
 * read or write are logged and not reported to the caller.
 */
#include "kelto/controllers/recent_project_controller.h"
#include <filesystem>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "file_io.h"
#include "kelto/log.h"

namespace kelto::controllers {

std::size_t RecentProjectController::number_of_entries() {
  if (!loaded_) {
    load();
  }
  // The list in memory may grow past limit; the cap applies here and in save.
  return std::min(entries_.size(), limit);
}

// Looks only in memory. Loading happens in number_of_entries, so that has to be called first.
std::optional<std::string> RecentProjectController::entry_at_index(std::size_t index) const {
  if (index >= entries_.size()) {
    return std::nullopt;
  }
  return entries_[index];
}

void RecentProjectController::insert_or_update(const std::string& path) {
  // A known path moves to the front instead of appearing twice: adding c to a, b, c gives c, a, b.
  if (auto it = std::find(entries_.begin(), entries_.end(), path); it != entries_.end()) {
    entries_.erase(it);
  }
  entries_.insert(entries_.begin(), path);
  save();
}

void RecentProjectController::delete_entry(const std::string& path) {
  auto it = std::find(entries_.begin(), entries_.end(), path);
  if (it == entries_.end()) {
    return;
  }
  entries_.erase(it);
  save();
}

void RecentProjectController::clear_all_entries() {
  entries_.clear();
  save();
}

void RecentProjectController::load() {
  // Set before reading, so a missing or damaged file is tried once and not on every call.
  loaded_ = true;
  std::error_code ignored;
  if (!std::filesystem::exists(file_path_, ignored)) {
    return;  // a first run: no project opened yet
  }
  std::string text;
  std::optional<std::string> error = read_file_contents(file_path_, text);
  if (!error) {
    try {
      entries_ = nlohmann::json::parse(text).get<std::vector<std::string>>();
    } catch (const nlohmann::json::exception& failure) {
      error = failure.what();
    }
  }
  if (error) {
    log_line("[Error] failed to load recent files list " + *error);
  }
}

void RecentProjectController::save() const {
  const std::size_t count = std::min(entries_.size(), limit);
  // The parentheses matter: with braces the JSON library could wrap the list in a second array.
  const nlohmann::json list(std::vector<std::string>(
      entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(count)));
  std::optional<std::string> error;
  try {
    error = replace_file_contents(file_path_, list.dump(2));
  } catch (const nlohmann::json::exception& failure) {
    error = failure.what();  // an entry that is not UTF-8
  }
  if (error) {
    log_line("[Error] failed to save recent files list " + *error);
  }
}

}  // namespace kelto::controllers
