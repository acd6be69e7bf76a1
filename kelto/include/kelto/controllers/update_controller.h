#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kelto/controllers/network_task_controller.h"
#include "kelto/controllers/semantic_version.h"

namespace kelto::controllers {

// Asks the release service for the published versions and offers the newest one that is newer
// than this version and than the one the user dismissed. The request runs on a worker thread;
// the UI thread starts it and polls with update(). UI thread only.
class UpdateController {
 public:
  // `release_service` is the service's base address (scheme and host); empty means no checks.
  // Throws std::system_error when the worker thread cannot be started.
  explicit UpdateController(std::string release_service);

  // The base address configured for this build, overridden by the environment variable
  // HALVORY_RELEASE_SERVICE_URL when it is set.
  static std::string configured_release_service();

  void start_check_process(const std::filesystem::path& configuration, std::string_view current,
                           std::string_view build_id);
  void update();
  std::optional<std::string> get_prompt_app_version() const;
  bool is_request_in_flight() const { return request_in_flight_.has_value(); }
  void ignore_latest_version(const std::filesystem::path& configuration);

 private:
  void read_ignored_version(const std::filesystem::path& configuration);

  std::string release_service_;
  std::optional<SemanticVersion> latest_;
  std::optional<SemanticVersion> ignored_;
  std::optional<SemanticVersion> current_;
  std::optional<std::uint64_t> request_in_flight_;
  NetworkTaskController network_;
};

}  // namespace kelto::controllers
