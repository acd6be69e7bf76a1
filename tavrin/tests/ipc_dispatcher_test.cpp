/*
 * Drives the dispatcher through its C interface with real child processes and checks the code each
 * one ends with. The helper class owns the handle and turns polling into a bounded wait. A run
 * sent while a child is alive is ignored, so the tests take each child's update before they start
 * the next. Where the code alone cannot show what happened, the log captured from standard output
 * is checked too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tavrin.h"

namespace {

using ::testing::HasSubstr;

class Dispatcher {
 public:
  Dispatcher() : handle_(tavrin_ipc_dispatcher_create()) {}
  ~Dispatcher() { tavrin_ipc_dispatcher_release(handle_); }

  // Without arguments the vector is empty, so its data() may be null and goes out with a count of
  // zero.
  void run(const char* program, std::vector<const char*> arguments = {}) {
    tavrin_ipc_dispatcher_send_command(handle_, program, arguments.data(), arguments.size());
  }
  void cancel() { tavrin_ipc_dispatcher_cancel_command(handle_); }

  // The next update's code, polled until one comes or ten seconds pass.
  std::optional<std::uint32_t> next_update() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (std::uint32_t* update = tavrin_ipc_dispatcher_update(handle_)) {
        // Copied out first, because the release deletes the number.
        const std::uint32_t code = *update;
        tavrin_update_release(update);
        return code;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
  }

  // Consumes the update it finds, so a true answer also removes that update from what next_update
  // would see.
  bool has_update() {
    std::uint32_t* update = tavrin_ipc_dispatcher_update(handle_);
    tavrin_update_release(update);
    return update != nullptr;
  }

 private:
  TavrinIpcDispatcher* handle_;
};

struct ChildCase {
  const char* name;
  const char* program;
  std::vector<const char*> arguments;
  std::uint32_t code;
};

TEST(IpcDispatcher, ReportsHowEachChildEnded) {
  // The byte 0xff never occurs in UTF-8. The string is a named variable because the table keeps
  // only its c_str() pointer, which must last through the loop.
  const std::string not_utf8 = "/bin/tru\xff";
  // In the signal case $$ is the shell's own process id, so sh kills itself and leaves no exit
  // status. In the last case test exits with 0 because its first and third arguments are equal.
  const std::vector<ChildCase> cases{
      {"exits with success", "/bin/true", {}, TAVRIN_UPDATE_SUCCEEDED},
      {"exits with failure", "/bin/false", {}, TAVRIN_UPDATE_FAILED},
      {"killed by a signal", "/bin/sh", {"-c", "kill -KILL $$"}, TAVRIN_UPDATE_FAILED},
      {"does not exist", "/no/such/program", {}, TAVRIN_UPDATE_FAILED},
      {"empty path", "", {}, TAVRIN_UPDATE_FAILED},
      {"path not UTF-8", not_utf8.c_str(), {}, TAVRIN_UPDATE_FAILED},
      {"PATH is not searched", "true", {}, TAVRIN_UPDATE_FAILED},
      // Reaches the program unchanged only if no shell takes the text apart.
      {"arguments verbatim",
       "/usr/bin/test",
       {"$(false); a b", "=", "$(false); a b"},
       TAVRIN_UPDATE_SUCCEEDED},
  };
  // One dispatcher serves the whole table, so a child that failed or never started must not keep
  // the next one from running.
  Dispatcher dispatcher;
  for (const ChildCase& c : cases) {
    dispatcher.run(c.program, c.arguments);
    EXPECT_EQ(dispatcher.next_update(), c.code) << c.name;
  }
  // A run that gave two updates would shift the codes of later rows or leave one over here.
  EXPECT_FALSE(dispatcher.has_update());
}

TEST(IpcDispatcher, IgnoresASecondRunAndCancelKillsTheChild) {
  Dispatcher dispatcher;
  testing::internal::CaptureStdout();
  // The child outlasts the ten seconds next_update waits, so it cannot end by itself before the
  // wait gives up.
  dispatcher.run("/bin/sleep", {"30"});
  dispatcher.run("/bin/true");
  dispatcher.cancel();
  EXPECT_EQ(dispatcher.next_update(), TAVRIN_UPDATE_CANCELLED);
  // The "update received" line is logged by the polling call itself, so the capture has to end
  // after next_update.
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_THAT(log, HasSubstr("[DEBUG] executing IPC command: /bin/sleep, args: [\"30\"]"));
  EXPECT_THAT(log, HasSubstr("[DEBUG] IPC command ignored: run \"/bin/true\" []"));
  EXPECT_THAT(log, HasSubstr("[DEBUG] cancelling running child process"));
  EXPECT_THAT(log, HasSubstr("[DEBUG] IPC update received: cancelled"));

  // Nothing else came from the ignored run, and the runner takes new work afterwards.
  EXPECT_FALSE(dispatcher.has_update());
  dispatcher.run("/bin/true");
  EXPECT_EQ(dispatcher.next_update(), TAVRIN_UPDATE_SUCCEEDED);
}

TEST(IpcDispatcher, CancelWithoutAChildAndNullHandlesDoNothing) {
  Dispatcher dispatcher;
  // This cancel must neither produce an update nor carry over to the next run: the first update
  // has to be that run's success.
  dispatcher.cancel();
  dispatcher.run("/bin/true");
  EXPECT_EQ(dispatcher.next_update(), TAVRIN_UPDATE_SUCCEEDED);

  tavrin_ipc_dispatcher_send_command(nullptr, "/bin/true", nullptr, 0);
  tavrin_ipc_dispatcher_cancel_command(nullptr);
  EXPECT_EQ(tavrin_ipc_dispatcher_update(nullptr), nullptr);
  tavrin_ipc_dispatcher_release(nullptr);
}

}  // namespace
