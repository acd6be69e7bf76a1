/*
 * Picks a display number with no socket file, launches Xvfb on it and waits up to ten seconds for
 * its socket to appear.
 */
#include "xvfb_server.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "child_process.h"

namespace halvory::testing {

XvfbServer::XvfbServer() {
  // Starting from the pid spreads parallel test programs over 90 to 489: pid 1234 gives 124.
  int display = 90 + ::getpid() % 400;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display))) {
    ++display;
  }
  const std::string name = ":" + std::to_string(display);
  pid_ = spawn_quietly({"Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  const auto socket = "/tmp/.X11-unix/X" + std::to_string(display);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (pid_ > 0 && !std::filesystem::exists(socket) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The wait also ends on timeout or a non-positive pid, so the socket is checked again.
  running_ = pid_ > 0 && std::filesystem::exists(socket);
  ::setenv("DISPLAY", name.c_str(), 1);
}

XvfbServer::~XvfbServer() {
  terminate_child(pid_);
}

}  // namespace halvory::testing
