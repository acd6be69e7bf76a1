/*
 * Runs UpdateController against a small local HTTP server and checks which version it offers, what
 * it logs and what it stores. A check is started, update() is called repeatedly until no request
 * is in flight, and only then is the offered version read. An ignored version travels between
 * controllers through the configuration file alone. The last tests cover checks that send nothing
 * and a service that never answers.
 */
#include "kelto/controllers/update_controller.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "http_test_server.h"

namespace kelto::controllers {
namespace {

using halvory::testing::TestHttpServer;

class UpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests running at the same time out of each other's
    // folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("halvory-update-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    // The data folder is not created here, so by default a check meets a missing file, and
    // ignoring a version has to create the path.
    configuration_ = folder_ / "data" / "halvory.config";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs one check against a service answering `body` and answers what is offered afterwards.
  std::optional<std::string> check(UpdateController& updates,
                                   const std::string& current = "0.4.0") {
    updates.start_check_process(configuration_, current, "abc123");
    wait_for_answer(updates);
    return updates.get_prompt_app_version();
  }

  // Calls update() from the test's own thread until the request ends, for at most 10 seconds. It
  // returns void because ASSERT requires that, and a failed ASSERT leaves only this helper, so
  // check() still goes on to read the version.
  static void wait_for_answer(UpdateController& updates) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (updates.is_request_in_flight() && std::chrono::steady_clock::now() < deadline) {
      updates.update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(updates.is_request_in_flight()) << "the service never answered";
  }

  std::string read_configuration() const {
    std::ifstream in(configuration_);
    // The empty second iterator marks the end of the stream; a file that cannot be opened gives an
    // empty string.
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::filesystem::path folder_;
  std::filesystem::path configuration_;
};

TEST_F(UpdateCheck, OffersANewerVersionAndAsksWithVersionAndBuild) {
  // The newest version comes last here and first in a later test, so taking a fixed position in
  // the list would fail one of them.
  TestHttpServer service(200, R"([{"version":"0.3.9"},{"version":"0.4.1","notes":"x"}])");
  UpdateController updates(service.address());
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(check(updates), "0.4.1");
  EXPECT_EQ(
      ::testing::internal::GetCapturedStdout().find("[ERROR] failed to set ignore app version "),
      std::string::npos);  // no configuration file yet: a first run, not an error
  ASSERT_EQ(service.targets().size(), 1u);
  const std::string target = service.targets()[0];
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(target.rfind("/releases/Halvory?", 0), 0u) << target;
  EXPECT_NE(target.find("version=0.4.0"), std::string::npos) << target;
  EXPECT_NE(target.find("build=abc123"), std::string::npos) << target;
}

TEST_F(UpdateCheck, IgnoringAVersionIsRememberedAcrossRuns) {
  TestHttpServer service(200, R"([{"version":"0.4.1"}])");
  {
    // The inner scope destroys the first controller, so the later one can learn of the ignored
    // version only from the file.
    UpdateController updates(service.address());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(check(updates), "0.4.1");
    updates.ignore_latest_version(configuration_);
    // Ignoring takes effect at once, without another check.
    EXPECT_EQ(updates.get_prompt_app_version(), std::nullopt);
    ::testing::internal::GetCapturedStdout();
  }
  // Compares the exact text: two spaces of indent and no newline at the end.
  EXPECT_EQ(read_configuration(), "{\n  \"ignore_version\": \"0.4.1\"\n}");
  {
    UpdateController later_run(service.address());
    EXPECT_EQ(check(later_run), std::nullopt);
  }
  TestHttpServer newer(200, R"([{"version":"0.5.0"},{"version":"0.4.1"}])");
  UpdateController newer_run(newer.address());
  // Only versions up to the ignored one are held back, and 0.5.0 is above 0.4.1.
  EXPECT_EQ(check(newer_run), "0.5.0");
}

TEST_F(UpdateCheck, OtherConfigurationMembersAreReadButNotKept) {
  std::filesystem::create_directories(configuration_.parent_path());
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // check reads it.
  std::ofstream(configuration_) << R"({"theme": "dark", "ignore_version": "0.5.0-beta"})";
  TestHttpServer service(200, R"([{"version":"0.5.0-beta"}])");
  UpdateController updates(service.address());
  EXPECT_EQ(check(updates), std::nullopt);  // the beta is the ignored version

  TestHttpServer final_release(200, R"([{"version":"0.5.0"}])");
  UpdateController next(final_release.address());
  EXPECT_EQ(check(next), "0.5.0");  // 0.5.0 is greater than 0.5.0-beta
  next.ignore_latest_version(configuration_);
  // The file is written anew with this single member, so the theme is gone.
  EXPECT_EQ(read_configuration(), "{\n  \"ignore_version\": \"0.5.0\"\n}");
}

TEST_F(UpdateCheck, FailuresAreLoggedAndOfferNothing) {
  struct Case {
    int status;
    std::string body;
    std::string logged;
  };
  // Only the empty list has its full message compared; the others match the common prefix. The 500
  // case carries a valid, newer version, so the status alone must reject it, and the fourth body
  // is an object where a list is expected.
  const Case cases[] = {
      {200, "[]", "[ERROR] failed to get latest app version invalid max item to empty list"},
      {200, "{not json", "[ERROR] failed to get latest app version "},
      {200, R"([{"version":"one"}])", "[ERROR] failed to get latest app version "},
      {200, R"({"version":"9.0.0"})", "[ERROR] failed to get latest app version "},
      {500, R"([{"version":"9.0.0"}])", "[ERROR] failed to get latest app version "},
  };
  for (const auto& c : cases) {
    // A new server and controller for each case keep one failure from affecting the next.
    TestHttpServer service(c.status, c.body);
    UpdateController updates(service.address());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(check(updates), std::nullopt) << c.body;
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find(c.logged), std::string::npos) << printed;
  }
}

TEST_F(UpdateCheck, OneRequestAtATime) {
  TestHttpServer service(200, R"([{"version":"1.0.0"}])");
  UpdateController updates(service.address());
  ::testing::internal::CaptureStdout();
  updates.start_check_process(configuration_, "0.4.0", "abc");
  // No update() runs between the two starts, so the second call meets a request still in flight
  // and must be dropped; the server then counts one target.
  updates.start_check_process(configuration_, "0.4.0", "abc");
  wait_for_answer(updates);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(service.targets().size(), 1u);
  EXPECT_EQ(updates.get_prompt_app_version(), "1.0.0");
}

TEST_F(UpdateCheck, WithoutAServiceNothingIsSent) {
  UpdateController updates("");
  ::testing::internal::CaptureStdout();
  updates.start_check_process(configuration_, "0.4.0", "abc");
  ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(updates.is_request_in_flight());
  EXPECT_EQ(updates.get_prompt_app_version(), std::nullopt);
}

TEST_F(UpdateCheck, AnUnparsableCurrentVersionStopsTheCheck) {
  TestHttpServer service(200, R"([{"version":"1.0.0"}])");
  UpdateController updates(service.address());
  ::testing::internal::CaptureStdout();
  updates.start_check_process(configuration_, "four", "abc");
  // Position 0 again makes this a prefix test, so the error must be the first thing printed.
  EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind(
                "[ERROR] failed to parse current app version ", 0),
            0u);
  EXPECT_FALSE(updates.is_request_in_flight());
}

TEST_F(UpdateCheck, ADeadServiceDoesNotHoldUpShutdown) {
  // Accepts connections but never answers; destroying the controller must not wait for it.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so the system picks a free one, which getsockname() reads back after the
  // bind.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The system completes connections for a listening socket without any accept() call, so the
  // client connects and then waits for an answer that never comes.
  ASSERT_EQ(::listen(listener, 8), 0);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  // Taken before the inner scope, so the measured time includes the controller's destructor at its
  // end.
  const auto started = std::chrono::steady_clock::now();
  {
    UpdateController updates("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    ::testing::internal::CaptureStdout();
    updates.start_check_process(configuration_, "0.4.0", "abc");
    updates.update();
    // Confirms that a request is still pending; otherwise the destructor would have nothing to
    // wait for and the timing would prove nothing.
    EXPECT_TRUE(updates.is_request_in_flight());
  }
  ::testing::internal::GetCapturedStdout();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  ::close(listener);
}

}  // namespace
}  // namespace kelto::controllers
