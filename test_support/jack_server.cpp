#include "jack_server.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "child_process.h"

namespace halvory::testing {

JackServer::JackServer(int sample_rate, int block_size, bool realtime)
    : name_("halvory-test-" + std::to_string(::getpid())) {
  ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
  ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
  ::setenv("JACK_NO_START_SERVER", "1", 1);
  pid_ =
      spawn_quietly({"jackd", realtime ? "--realtime" : "--no-realtime", "-n", name_, "-d", "dummy",
                     "-r", std::to_string(sample_rate), "-p", std::to_string(block_size)});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (pid_ > 0 && !running_ && std::chrono::steady_clock::now() < deadline) {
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
}

JackServer::~JackServer() {
  terminate_child(pid_);
}

}  // namespace halvory::testing
