// Recovering the work an autosave holds after a run that ended without saving.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "session/ProjectSession.h"

namespace vorrand::vexal {

namespace fs = std::filesystem;

namespace {

constexpr const char* autosave_suffix = ".halvory.autosave";

// "2026-12-15 08-30-00", the local time a file was last written.
std::string modification_stamp(const fs::path& file) {
  std::error_code error;
  const auto written = fs::last_write_time(file, error);
  // If the time cannot be read, the current time is used, so there is always a stamp to build a
  // name from.
  const std::time_t time = std::chrono::system_clock::to_time_t(
      std::chrono::file_clock::to_sys(error ? fs::file_time_type::clock::now() : written));
  std::tm local{};
  localtime_r(&time, &local);
  char text[32];
  // Each field is padded to a fixed width, giving 19 characters. is_kept_name relies on that width
  // to find the stamp again.
  std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
  return text;
}

// The autosave's name with `stamp` before its suffix.
std::string stamped_name(const std::string& autosave_path, const std::string& stamp) {
  const std::string suffix = autosave_suffix;
  std::string name = autosave_path;
  // "song.halvory.autosave" has 21 characters and the suffix 17, so the stamp goes in at 4: "song
  // 2026-12-15 08-30-00.halvory.autosave". The min keeps the unsigned subtraction from wrapping: a
  // name shorter than the suffix gets the stamp at its front.
  name.insert(name.size() - std::min(name.size(), suffix.size()), " " + stamp);
  return name;
}

// Whether `text` from `at` on follows `pattern`, where '9' stands for any digit.
bool follows(const std::string& text, std::size_t at, std::string_view pattern) {
  // Checked first, so the loop never reads past the end of `text`.
  if (text.size() < at + pattern.size()) {
    return false;
  }
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = text[at + i];
    if (pattern[i] == '9' ? (c < '0' || c > '9') : c != pattern[i]) {
      return false;
    }
  }
  return true;
}

// Whether `name` carries the stamp a kept autosave gets: " 2026-12-15 08-30-00" before the
// suffix, perhaps with a copy number " (2)" after it. Matched by hand: <regex> trips
// -Wmaybe-uninitialized under the sanitizers, which -Werror makes fatal.
bool is_kept_name(const std::string& name) {
  constexpr std::string_view stamp = " 9999-99-99 99-99-99";
  const std::string_view suffix = autosave_suffix;
  // The shortest name accepted is the 20 characters of the stamp plus the suffix. This also
  // guarantees that `end - 1` below is a valid index.
  if (name.size() < stamp.size() + suffix.size() || !name.ends_with(suffix)) {
    return false;
  }
  // `end` is where the stamp has to stop. For "song 2026-12-15 08-30-00 (2).halvory.autosave" it
  // begins at 28, just after the ')'; the walk back over the digits leaves `open` at 26, and `end`
  // becomes 24, so the stamp is compared from 4.
  std::size_t end = name.size() - suffix.size();
  if (name[end - 1] == ')') {
    std::size_t open = end - 1;
    while (open > 0 && name[open - 1] >= '0' && name[open - 1] <= '9') {
      --open;
    }
    // Refuses "()" without a digit, and a number not preceded by " (". The `open < 2` test
    // protects the two reads before it.
    if (open == end - 1 || open < 2 || name[open - 1] != '(' || name[open - 2] != ' ') {
      return false;
    }
    end = open - 2;
  }
  // The length is tested again because cutting off a copy number may leave too little room for a
  // stamp. Whatever stands before the stamp is not looked at.
  return end >= stamp.size() && follows(name, end - stamp.size(), stamp);
}

using Model = std::unique_ptr<KeltoController, decltype(&kelto_controller_destroy)>;

// Loads into a controller of its own, so the session's project stays untouched. A model is
// returned even when loading fails: look at `result` before using it.
Model model_of(const std::string& file, std::uint64_t& result) {
  Model model(kelto_controller_create(), &kelto_controller_destroy);
  result = kelto_controller_load_project_from(model.get(), file.c_str());
  return model;
}

// A `than` whose time cannot be read, such as a deleted project file, counts as older. Equal times
// are not newer.
bool is_newer(const std::string& file, const std::string& than) {
  std::error_code error;
  const auto written = fs::last_write_time(file, error);
  const auto other = fs::last_write_time(than, error);
  return error || written > other;
}

}  // namespace

// Decides whether an autosave is worth offering. An empty state means there is nothing to recover:
// no file, no later than the project, or the same content. It is loaded before the times are
// compared, so a damaged autosave is reported even when it is older than the project.
LeftAutosave ProjectSession::FindLeftAutosave(const std::string& project_path,
                                              const std::string& autosave_path) {
  std::error_code error;
  if (!fs::is_regular_file(autosave_path, error)) {
    return {};
  }
  std::uint64_t result = 0;
  const Model autosave = model_of(autosave_path, result);
  if (result != open_result::success) {
    return {LeftAutosave::State::Unreadable, autosave_path};
  }
  // An untitled project has no file to compare times with, so only the content decides.
  const bool untitled = project_path.empty();
  if (!untitled && !is_newer(autosave_path, project_path)) {
    return {};
  }
  // An empty path compares with a new project.
  if (!kelto_controller_has_project_changed(autosave.get(), project_path.c_str())) {
    return {};
  }
  return {LeftAutosave::State::Newer, autosave_path};
}

// Opens the autosave as the session's project. If that fails, its path is not marked as written by
// this session.
std::uint64_t ProjectSession::Recover(const std::string& autosave_path) {
  const std::uint64_t result = Open(autosave_path);
  if (result == open_result::success) {
    // It holds this work now: the autosave timer may overwrite it.
    autosaves_written_.insert(autosave_path);
  }
  return result;
}

// Renames the autosave to a stamped name that is_kept_name recognizes, and returns that name. On
// failure it returns nothing, and the autosave keeps its old name.
std::optional<std::string> ProjectSession::KeepAutosaveAside(const std::string& autosave_path) {
  const std::string stamp = modification_stamp(autosave_path);
  std::string name = stamped_name(autosave_path, stamp);
  std::error_code error;
  // A free name has to be found first, because a rename replaces an existing file. The second
  // autosave with the same stamp gets " (2)", the next " (3)".
  for (int copy = 2; fs::exists(name, error); ++copy) {
    name = stamped_name(autosave_path, stamp + " (" + std::to_string(copy) + ")");
  }
  fs::rename(autosave_path, name, error);
  if (error) {
    return std::nullopt;
  }
  return name;
}

// Lists the autosaves set aside longer ago than `age`, judged by their last write, oldest first.
// It only reports them; nothing is deleted here.
std::vector<ProjectSession::KeptAutosave> ProjectSession::OldKeptAutosaves(
    const std::vector<std::string>& folders, std::chrono::hours age) {
  const auto before = fs::file_time_type::clock::now() - age;
  std::vector<std::pair<fs::file_time_type, KeptAutosave>> found;
  std::error_code error;
  for (const std::string& folder : folders) {
    // A folder that cannot be opened, or fails while being listed, ends only its own loop; the
    // next folders are still searched.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      std::error_code unreadable;
      const auto written = it->last_write_time(unreadable);
      // The stamp is required so that an autosave still in use under its plain name is never
      // listed, however old it is.
      if (!unreadable && name.ends_with(autosave_suffix) && is_kept_name(name) &&
          written < before) {
        found.push_back({written, {it->path().string(), it->file_size(unreadable)}});
      }
    }
    error.clear();
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<KeptAutosave> kept;
  for (const auto& entry : found) {
    const KeptAutosave& copy = entry.second;
    const auto same = [&](const KeptAutosave& k) { return k.path == copy.path; };
    // A folder passed twice yields the same paths twice; each path is kept once, in the sorted
    // order.
    if (std::find_if(kept.begin(), kept.end(), same) == kept.end()) {
      kept.push_back(copy);
    }
  }
  return kept;
}

// Loads the autosave and saves it as a project at `output`, without opening it in the session.
// `problem` is set only when false is returned.
bool ProjectSession::WriteRecovered(const std::string& autosave_path, const std::string& output,
                                    std::string& problem) {
  std::uint64_t result = 0;
  const Model autosave = model_of(autosave_path, result);
  if (result == open_result::too_new) {
    problem = "the autosave was written by a newer version";
    return false;
  }
  if (result != open_result::success) {
    problem = "the autosave is damaged";
    return false;
  }
  if (!kelto_controller_save_project_to(autosave.get(), output.c_str())) {
    problem = "it cannot be written";
    return false;
  }
  return true;
}

}  // namespace vorrand::vexal
