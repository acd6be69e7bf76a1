#include "xvfb_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace halvory::testing {

XvfbServer::XvfbServer() {
  int display = 90 + ::getpid() % 400;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display))) {
    ++display;
  }
  const std::string name = ":" + std::to_string(display);
  std::vector<std::string> arguments{"Xvfb",         name,        "-screen", "0",
                                     "1280x1024x24", "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  const auto socket = "/tmp/.X11-unix/X" + std::to_string(display);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (pid_ > 0 && !std::filesystem::exists(socket) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  running_ = pid_ > 0 && std::filesystem::exists(socket);
  ::setenv("DISPLAY", name.c_str(), 1);
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace halvory::testing
