// The update check through the C interface, as the shell drives it from its periodic update.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "http_test_server.h"
#include "kelto.h"

namespace {

// Copies the text before handing the buffer back to the library; the pointer must not be null, as
// it initialises a std::string.
std::string take(char* text) {
  std::string copy = text;
  kelto_c_string_release(text);
  return copy;
}

// Both tests follow the shell's sequence: start the check, call update, then read the prompt
// version, where an empty string means there is nothing to offer. The service address comes from
// an environment variable, set or cleared before the controller is created and cleared again
// afterwards. Ignoring an offered version empties the prompt and leaves a configuration file
// behind.
class UpdateCheckInterface : public ::testing::Test {
 protected:
  void TearDown() override {
    ::unsetenv("HALVORY_RELEASE_SERVICE_URL");
    std::filesystem::remove_all(configuration.parent_path());
  }

  // Polls as the shell's tick does until a version is offered or the time runs out.
  std::string poll_for_prompt(KeltoController* controller) {
    // The ten-second limit turns a check that never answers into a failed comparison with an empty
    // string, not a hang; a steady clock is unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string prompt;
    while (prompt.empty() && std::chrono::steady_clock::now() < deadline) {
      kelto_controller_update(controller);
      prompt = take(kelto_controller_get_prompt_app_version(controller));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return prompt;
  }

  // The folder is named by process only, so tests in one process share it; TearDown removes it,
  // which lets the next test check that no file was written.
  const std::filesystem::path configuration = std::filesystem::temp_directory_path() /
                                              ("halvory-config-" + std::to_string(::getpid())) /
                                              "halvory.config";
};

TEST_F(UpdateCheckInterface, OffersTheServicesNewerVersionUntilIgnored) {
  // Against the running version 0.4.0, 0.3.9 is older and 0.4.1 newer, so 0.4.1 is the one
  // expected. The server is a local object and outlives the controller, which is destroyed
  // explicitly below.
  halvory::testing::TestHttpServer service(200, R"([{"version":"0.3.9"},{"version":"0.4.1"}])");
  ::setenv("HALVORY_RELEASE_SERVICE_URL", service.address().c_str(), 1);
  KeltoController* controller = kelto_controller_create();
  ::testing::internal::CaptureStdout();
  kelto_controller_start_check_version_process(controller, configuration.c_str(), "0.4.0", "abc");
  EXPECT_EQ(poll_for_prompt(controller), "0.4.1");
  kelto_controller_ignore_latest_app_version(controller, configuration.c_str());
  EXPECT_EQ(take(kelto_controller_get_prompt_app_version(controller)), "");
  kelto_controller_destroy(controller);
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::filesystem::exists(configuration));
}

TEST_F(UpdateCheckInterface, WithoutAServiceTheShellsCallsOfferNothing) {
  ::unsetenv("HALVORY_RELEASE_SERVICE_URL");
  KeltoController* controller = kelto_controller_create();
  ::testing::internal::CaptureStdout();
  kelto_controller_start_check_version_process(controller, configuration.c_str(), "0.4.0", "abc");
  // The byte 0xff never occurs in valid UTF-8, so this call covers a version string that is not
  // text.
  kelto_controller_start_check_version_process(controller, configuration.c_str(), "bad \xff", "x");
  kelto_controller_update(controller);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(take(kelto_controller_get_prompt_app_version(controller)), "");
  kelto_controller_ignore_latest_app_version(controller, configuration.c_str());
  EXPECT_FALSE(std::filesystem::exists(configuration));  // nothing known, nothing written
  kelto_controller_destroy(controller);
}

}  // namespace
