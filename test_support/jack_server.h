#pragma once

#include <sys/types.h>

#include <string>

namespace halvory::testing {

// A real JACK server with the dummy back end (no sound hardware), started for one test and
// stopped by process id when the object goes. It runs under a name of its own, which this
// process's JACK clients use through JACK_DEFAULT_SERVER.
class JackServer {
 public:
  // With `realtime`, the server and its clients' process threads run with real-time priority
  // where the system allows it, as in a user's session.
  JackServer(int sample_rate = 44100, int block_size = 256, bool realtime = false);
  ~JackServer();
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  // Whether the server came up and answers clients.
  bool running() const { return running_; }

 private:
  // Waits until the server answers with all its ports; false when it died or the time ran out.
  bool wait_until_running();

  std::string name_;
  pid_t pid_ = -1;
  bool running_ = false;
};

}  // namespace halvory::testing
