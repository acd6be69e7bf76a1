#pragma once

#include <sys/types.h>

namespace halvory::testing {

// A virtual X display for one test program, started on a free display number and stopped by
// process id when the object goes; DISPLAY names it meanwhile.
class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool running() const { return running_; }

 private:
  pid_t pid_ = -1;
  bool running_ = false;
};

}  // namespace halvory::testing
