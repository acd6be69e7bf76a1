#include "jack_server.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "child_process.h"

namespace halvory::testing {

namespace {

constexpr int start_attempts = 3;

// JACK keeps one metadata store for all servers and clients of a user. A server removes its files
// when it ends, even while other servers use them, so servers starting and stopping side by side
// (as parallel tests do) can leave a half-made store behind, and every later server and client
// then dies of SIGBUS. Removing it lets the next server make a fresh one, as a server's own exit
// would have.
void remove_metadata_store() {
  std::error_code ignored;
  std::filesystem::remove_all("/dev/shm/jack_db-" + std::to_string(::getuid()), ignored);
}

}  // namespace

JackServer::JackServer(int sample_rate, int block_size, bool realtime)
    : name_("halvory-test-" + std::to_string(::getpid())) {
  ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
  ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
  ::setenv("JACK_NO_START_SERVER", "1", 1);
  for (int attempt = 1; attempt <= start_attempts && !running_; ++attempt) {
    if (attempt > 1) {
      remove_metadata_store();
    }
    pid_ = spawn_quietly({"jackd", realtime ? "--realtime" : "--no-realtime", "-n", name_, "-d",
                          "dummy", "-r", std::to_string(sample_rate), "-p",
                          std::to_string(block_size)});
    if (!wait_until_running() && pid_ > 0) {
      break;  // alive but silent: another start under the same name would not help
    }
  }
}

bool JackServer::wait_until_running() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (pid_ > 0 && !running_ && std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;  // it died while starting
      return false;
    }
    // The server answers before its driver has registered every port; a device opened then
    // sees fewer channels than the dummy back end has.
    const ChildOutput ports = run_and_capture({"jack_lsp", "-s", name_});
    running_ = ports.exit_status == 0 &&
               ports.output.find("system:capture_2") != std::string::npos &&
               ports.output.find("system:playback_2") != std::string::npos;
    if (!running_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return running_;
}

JackServer::~JackServer() {
  terminate_child(pid_);
}

}  // namespace halvory::testing
