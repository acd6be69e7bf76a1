/*
 * Asks a release service for the published versions and decides whether to offer one to the user.
 * start_check_process sets the current version, loads the ignored one and sends a request; update,
 * called repeatedly, picks up the answer and keeps the greatest release. get_prompt_app_version
 * then weighs latest against current and ignored, and ignore_latest_version stores a refusal in
 * the configuration file. request_in_flight_ links the steps: it is set on sending, cleared once a
 * result is taken, and holds back a second request in between.
 */
#include "kelto/controllers/update_controller.h"
#include <filesystem>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "file_io.h"
#include "kelto/log.h"

namespace kelto::controllers {

namespace {

constexpr std::string_view releases_path = "/releases/Halvory";

// The greatest version of a JSON array of release records; of equal ones, the later.
SemanticVersion latest_release(const std::string& body) {
  // Malformed JSON and a record without a "version" string throw as well; update() catches all of
  // these as std::exception.
  const nlohmann::json releases = nlohmann::json::parse(body);
  if (!releases.is_array()) {
    throw std::runtime_error("the release list is not an array");
  }
  std::optional<SemanticVersion> latest;
  for (const auto& release : releases) {
    const auto text = release.at("version").get<std::string>();
    auto version = SemanticVersion::parse(text);
    if (!version) {
      // One unreadable version rejects the whole list instead of being passed over.
      throw std::runtime_error("invalid version \"" + text + "\"");
    }
    if (!latest || *version >= *latest) {
      latest = std::move(version);
    }
  }
  if (!latest) {
    throw std::runtime_error("invalid max item to empty list");
  }
  return *latest;
}

}  // namespace

UpdateController::UpdateController(std::string release_service)
    : release_service_(std::move(release_service)) {}

std::string UpdateController::configured_release_service() {
  // A variable that is set but empty still wins over the built-in address, and an empty address
  // makes start_check_process send nothing.
  if (const char* address = std::getenv("HALVORY_RELEASE_SERVICE_URL")) {
    return address;
  }
  return HALVORY_RELEASE_SERVICE_URL;
}

void UpdateController::start_check_process(const std::filesystem::path& configuration,
                                           std::string_view current, std::string_view build_id) {
  // Parsed once and then kept, so later calls do not look at `current` again after a success.
  if (!current_) {
    current_ = SemanticVersion::parse(current);
    if (!current_) {
      log_line("[ERROR] failed to parse current app version \"" + std::string(current) +
               "\" is not a semantic version");
      return;
    }
  }
  // Tried again on each call until a version has been read or ignored, since a missing or faulty
  // file leaves ignored_ empty.
  if (!ignored_) {
    read_ignored_version(configuration);
  }
  if (request_in_flight_ || release_service_.empty()) {
    return;  // one check at a time; and without a service there is nothing to ask
  }
  auto [task_id, error] =
      network_.send_request(release_service_ + std::string(releases_path),
                            {{"version", current_->to_string()}, {"build", std::string(build_id)}});
  if (!task_id) {
    log_line("[ERROR] failed to send request to thread: " + error);
    return;
  }
  request_in_flight_ = task_id;
}

void UpdateController::read_ignored_version(const std::filesystem::path& configuration) {
  std::error_code ignored;
  if (!std::filesystem::exists(configuration, ignored)) {
    return;  // a first run: nothing ignored yet
  }
  std::string text;
  std::optional<std::string> error = read_file_contents(configuration, text);
  if (!error) {
    try {
      const auto version = nlohmann::json::parse(text).at("ignore_version").get<std::string>();
      ignored_ = SemanticVersion::parse(version);
      if (!ignored_) {
        error = "\"" + version + "\" is not a semantic version";
      }
    } catch (const nlohmann::json::exception& failure) {
      error = failure.what();
    }
  }
  if (error) {
    log_line("[ERROR] failed to set ignore app version " + *error);
  }
}

void UpdateController::update() {
  if (!request_in_flight_) {
    return;
  }
  network_.receive_responses();
  std::optional<HttpResult> result = network_.take_result(*request_in_flight_);
  if (!result) {
    return;
  }
  // Cleared before the result is examined, so a failed check does not block the next one.
  request_in_flight_.reset();
  try {
    if (!result->ok) {
      throw std::runtime_error(result->text);
    }
    latest_ = latest_release(result->text);
  } catch (const std::exception& failure) {
    // latest_ keeps the value of an earlier successful check, because the assignment is not
    // reached on failure.
    log_line(std::string("[ERROR] failed to get latest app version ") + failure.what());
  }
}

std::optional<std::string> UpdateController::get_prompt_app_version() const {
  if (!current_ || !latest_) {
    return std::nullopt;
  }
  const SemanticVersion ignored = ignored_.value_or(SemanticVersion(0, 0, 0));
  // With current 1.2.0 and ignored 1.3.0, a latest of 1.3.0 gives no prompt but 1.4.0 does:
  // refusing one release does not silence later ones.
  if (*latest_ > *current_ && *latest_ > ignored) {
    return latest_->to_string();
  }
  return std::nullopt;
}

// The choice takes effect in memory first, so it holds for this object even if saving fails. The
// file is replaced as a whole by an object with this single key.
void UpdateController::ignore_latest_version(const std::filesystem::path& configuration) {
  if (latest_) {
    ignored_ = latest_;
  }
  if (!ignored_) {
    return;
  }
  const nlohmann::json document{{"ignore_version", ignored_->to_string()}};
  if (auto error = replace_file_contents(configuration, document.dump(2))) {
    log_line("[ERROR] failed to save ignore version " + *error);
  }
}

}  // namespace kelto::controllers
