#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace tavrin {

struct RunCommand {
  std::string program;
  std::vector<std::string> arguments;
};
struct CancelCommand {};
using Command = std::variant<RunCommand, CancelCommand>;

// How a child ended, as the caller sees it.
struct Completed {
  int exit_status;
};
struct Failed {};
struct Cancelled {};
using Update = std::variant<Completed, Failed, Cancelled>;

std::uint32_t code_of(const Update& update);
std::string describe(const Update& update);
std::string describe(const Command& command);

// Owns the worker thread that starts, watches and kills the child; talks to its owner through a
// command channel and an update channel only.
class IpcDispatcher {
 public:
  IpcDispatcher();  // throws std::system_error when the thread cannot start
  ~IpcDispatcher();
  IpcDispatcher(const IpcDispatcher&) = delete;
  IpcDispatcher& operator=(const IpcDispatcher&) = delete;

  // False when the worker has stopped taking commands.
  bool send(Command command);
  std::optional<Update> try_receive_update();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
};

}  // namespace tavrin
