/*
 * Replaces, saves and compares the open project, and changes its settings and plugin slots. Master
 * gain and episode details go through operations_ as operations, while the sample rate, zoom,
 * loudness target, playhead and plugin slots are written straight into data(). Loading swaps in a
 * whole new document and drops the state tied to the old one. Whether the project has changed is
 * decided by comparing compact texts, and the text of the last file compared is kept until that
 * file's identity changes.
 */
#include "kelto/controllers/project_controller.h"

#include <sys/stat.h>

#include <system_error>
#include <utility>

#include "kelto/log.h"
#include "kelto/models/project_file.h"

namespace kelto::controllers {

using namespace models;

namespace {

// Changes whenever the file is replaced or rewritten: device, inode, size and modification time.
std::optional<std::string> file_identity(const std::filesystem::path& path) {
  // The keyword `struct` is needed because `stat` also names the function. When the call fails
  // there is no identity, and compact_text_of_file then neither uses nor fills its snapshot.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  // The separators keep different numbers from running together into equal texts, and the
  // nanoseconds tell apart two writes within one second.
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
         std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec);
}

}  // namespace

SelectionStyle selection_style_from(std::uint64_t value) {
  switch (value) {
    case 1:
      return SelectionStyle::Mono;
    case 2:
      return SelectionStyle::Union;
    case 3:
      return SelectionStyle::Toggle;
    default:
      // Values outside 1 to 3, 0 included, mean an empty style.
      return SelectionStyle::Empty;
  }
}

ProjectController::ProjectController() : operations_(DataSource::new_project()) {
  try {
    // A system error, such as a thread that cannot be started, is logged and leaves
    // update_controller_ empty, so the project can still be edited. Other exceptions pass on to
    // the caller.
    update_controller_.emplace(UpdateController::configured_release_service());
  } catch (const std::system_error& error) {
    log_line(std::string("[ERROR] failed to start the update check: ") + error.what());
  }
}

void ProjectController::save_project_to(const std::filesystem::path& path) const {
  // A failed write reaches the caller as a ProjectFileError, unlike a failed load, which becomes a
  // state. The snapshot in compared_file_ needs no reset here, because the rewritten file has a
  // new identity.
  write_project_file(data(), path);
}

ProjectFileIOState ProjectController::load_project_from(const std::filesystem::path& path) {
  try {
    // The file is read in full before the reset, so a file that fails to parse leaves the open
    // project as it was.
    reset_project(read_project_file(path));
    return ProjectFileIOState::Success;
  } catch (const UnsupportedProjectVersion&) {
    // This handler has to stand before the one for ProjectFileError, its base class, which would
    // otherwise report newer files as corrupted.
    return ProjectFileIOState::AppOutdated;
  } catch (const ProjectFileError& error) {
    log_line(std::string("[ERROR] failed to load project: ") + error.what());
    return ProjectFileIOState::FileCorrupted;
  }
}

void ProjectController::reset_project(DataSource data) {
  operations_.reset(std::move(data));
  // Copied clips, a running recording and the cached extent all refer to tracks or clips of the
  // replaced document. The file snapshot may stay, since it depends on the file alone.
  clipboard_.clear();
  recording_.reset();
  selection_extent_.reset();
}

bool ProjectController::has_project_changed(
    const std::optional<std::filesystem::path>& path) const {
  // Without a path the project is compared with a fresh one, so an untouched new project counts as
  // unchanged.
  const std::string other = path
                                ? compact_text_of_file(*path)
                                : serialise_project(DataSource::new_project(), JsonLayout::Compact);
  return serialise_project(data(), JsonLayout::Compact) != other;
}

std::string ProjectController::compact_text_of_file(const std::filesystem::path& path) const {
  // Taken before the file is read: if the file is replaced in between, the text is stored under
  // the old identity and the next call reads it again.
  const std::optional<std::string> identity = file_identity(path);
  if (identity && compared_file_ && compared_file_->path == path &&
      compared_file_->identity == *identity) {
    return compared_file_->compact_text;
  }
  // Parsing and writing the text anew removes differences of layout, so the pretty file on disk
  // can be compared with the compact text of the open project.
  std::string text = serialise_project(read_project_file(path), JsonLayout::Compact);
  if (identity) {
    compared_file_ = FileSnapshot{path, *identity, text};
  }
  return text;
}

void ProjectController::set_sample_rate(std::uint64_t rate) {
  data().project().set_sample_rate(rate);
}

double ProjectController::set_pixels_per_second(double pixels_per_second) {
  data().project().set_pixels_per_second(pixels_per_second);
  // Reads the value back because the setter clamps it: a request for 0.1 answers 0.25.
  return data().project().pixels_per_second();
}

void ProjectController::set_loudness_target(std::optional<models::LoudnessTarget> target) {
  data().project().set_loudness_target(target);
}

double ProjectController::move_playhead_position_to(double seconds) {
  data().project().set_playhead_position_in_seconds(seconds);
  return seconds;
}

void ProjectController::set_master_gain(double gain) {
  operations_.execute(ProjectUpdate{{project_state::MasterGain{gain}}});
}

void ProjectController::set_episode_details(EpisodeDetails details) {
  // Details without a field set become none, the form the project stores, so clearing details that
  // are already unset compares equal and executes nothing.
  std::optional<EpisodeDetails> next =
      details.empty() ? std::nullopt : std::optional(std::move(details));
  if (next != data().project().episode_details()) {
    operations_.execute(ProjectUpdate{{project_state::Episode{std::move(next)}}});
  }
}

const Project& ProjectController::get_project() const {
  return data().project();
}

std::optional<MountedPlugin> ProjectController::mount_plugin(PluginSlotOwner owner,
                                                             std::size_t index,
                                                             std::string description_id,
                                                             std::string name,
                                                             std::vector<std::uint8_t> state) {
  return data().mount_plugin(owner, index, std::move(description_id), std::move(name),
                             std::move(state));
}

std::optional<PluginSlotId> ProjectController::unmount_plugin(PluginSlotOwner owner,
                                                              std::size_t index) {
  return data().unmount_plugin(owner, index);
}

void ProjectController::swap_plugins(PluginSlotOwner owner_a, std::size_t index_a,
                                     PluginSlotOwner owner_b, std::size_t index_b) {
  data().swap_plugins(owner_a, index_a, owner_b, index_b);
}

std::optional<PluginSlotId> ProjectController::get_plugin_slot_id(PluginSlotOwner owner,
                                                                  std::size_t index) const {
  return data().get_plugin_slot_id(owner, index);
}

const PluginSlot* ProjectController::get_plugin_slot(PluginSlotId id) const {
  return data().get_plugin_slot(id);
}

PluginSlot* ProjectController::get_plugin_slot(PluginSlotId id) {
  return data().get_plugin_slot(id);
}

std::vector<const PluginSlot*> ProjectController::get_all_plugin_slots() const {
  // The pointers lead to the slots inside the document, not to copies, so they should not be kept
  // across a change to the slots.
  std::vector<const PluginSlot*> slots;
  slots.reserve(data().plugin_slots().size());
  for (const auto& [id, slot] : data().plugin_slots()) {
    slots.push_back(&slot);
  }
  return slots;
}

std::vector<std::string> ProjectController::get_audio_buffers_in_use() const {
  return data().get_audio_buffer_list();
}

}  // namespace kelto::controllers
