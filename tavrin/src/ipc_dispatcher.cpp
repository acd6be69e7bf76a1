/*
 * Runs helper programs as child processes, one at a time, on a worker thread. Commands travel to
 * the thread through one channel and results come back through another, which the owner polls with
 * try_receive_update. The two channels are all that the threads share; the child's process id
 * belongs to the worker alone and needs no lock. Each round waits up to 100 ms for a command,
 * carries it out and then checks whether the child has ended. Destroying the dispatcher ends the
 * thread but not a running child.
 */
#include "ipc_dispatcher.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>

#include "halvory/channel.h"
#include "halvory/log.h"
#include "halvory/overloaded.h"

// POSIX leaves the declaration of this variable to the program. Passing it to posix_spawn gives
// the child this process's environment.
extern char** environ;

namespace tavrin {

namespace {

// A child is checked at least this often while no command arrives.
constexpr auto round_interval = std::chrono::milliseconds(100);

// Two items come out as ["a", "b"], and an empty list as [].
std::string quoted_list(const std::vector<std::string>& items) {
  std::string text = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += (i == 0 ? "\"" : ", \"") + items[i] + "\"";
  }
  return text + "]";
}

// Starts the program itself, with no shell and no search of PATH; -1 when it cannot start.
pid_t start_child(const RunCommand& command) {
  // By convention the first argument is the program itself. The strings are copied because
  // posix_spawn wants pointers to non-const characters.
  std::vector<std::string> argument_storage{command.program};
  argument_storage.insert(argument_storage.end(), command.arguments.begin(),
                          command.arguments.end());
  // These pointers refer into argument_storage, which must not change from here until the spawn
  // has returned.
  std::vector<char*> argv;
  for (auto& argument : argument_storage) {
    argv.push_back(argument.data());
  }
  // The null pointer marks the end of the list, as no count is passed.
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (command.program.empty() ||
      posix_spawn(&pid, command.program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return -1;
  }
  return pid;
}

}  // namespace

// The numbers must match the TAVRIN_UPDATE_ codes in tavrin.h. Any non-zero exit status counts as
// failed, so the exact status survives only in describe.
std::uint32_t code_of(const Update& update) {
  return std::visit(halvory::overloaded{[](const Completed& completed) -> std::uint32_t {
                                          return completed.exit_status == 0 ? 0 : 1;
                                        },
                                        [](const Failed&) -> std::uint32_t { return 1; },
                                        [](const Cancelled&) -> std::uint32_t { return 2; }},
                    update);
}

std::string describe(const Update& update) {
  return std::visit(halvory::overloaded{[](const Completed& completed) {
                                          return "completed (exit status " +
                                                 std::to_string(completed.exit_status) + ")";
                                        },
                                        [](const Failed&) { return std::string("failed"); },
                                        [](const Cancelled&) { return std::string("cancelled"); }},
                    update);
}

std::string describe(const Command& command) {
  return std::visit(halvory::overloaded{[](const RunCommand& run) {
                                          return "run \"" + run.program + "\" " +
                                                 quoted_list(run.arguments);
                                        },
                                        [](const CancelCommand&) { return std::string("cancel"); }},
                    command);
}

struct IpcDispatcher::Shared {
  halvory::Channel<Command> commands;
  halvory::Channel<Update> updates;
};

namespace {

// The worker's state: at most one child at a time.
class Worker {
 public:
  explicit Worker(halvory::Channel<Update>& updates) : updates_(updates) {}

  void handle(const Command& command) {
    if (const auto* run = std::get_if<RunCommand>(&command)) {
      // The local pointer hides the method of the same name, hence the explicit this.
      this->run(*run);
    } else {
      cancel();
    }
  }

  void check_child() {
    // The check is needed because waitpid with -1 would wait for any child of the process.
    if (child_ < 0) {
      return;
    }
    int status = 0;
    // With WNOHANG the call returns 0 while the child still runs. An exit status is passed on as
    // it is, and a signal becomes 128 plus its number, so signal 9 gives 137.
    if (waitpid(child_, &status, WNOHANG) == child_) {
      // Once the child is reaped the system may reuse its id, so it must be forgotten before a
      // later cancel could signal it.
      child_ = -1;
      // A child ended by a signal did not succeed.
      updates_.send(Completed{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)});
    }
  }

 private:
  void run(const RunCommand& command) {
    // A command that arrives while a child is running is dropped with a log line only. No update
    // is sent for it.
    if (child_ >= 0) {
      halvory::log_line("[DEBUG] IPC command ignored: " + describe(Command{command}));
      return;
    }
    halvory::log_line("[DEBUG] executing IPC command: " + command.program +
                      ", args: " + quoted_list(command.arguments));
    child_ = start_child(command);
    // After a failed start child_ is still -1, so the next command can run at once.
    if (child_ < 0) {
      halvory::log_line("[DEBUG] failed to create child process");
      updates_.send(Failed{});
    }
  }

  void cancel() {
    // Cancelling with no child sends no update. A child that has ended but is not yet reaped still
    // counts as running and is reported as cancelled.
    if (child_ < 0) {
      return;
    }
    halvory::log_line("[DEBUG] cancelling running child process");
    ::kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);  // returns at once after SIGKILL; reaps the child
    // With the id cleared, the check_child call that follows in the same round finds nothing, so a
    // cancelled child produces one update and not a Completed as well.
    child_ = -1;
    updates_.send(Cancelled{});
  }

  halvory::Channel<Update>& updates_;
  pid_t child_ = -1;
};

}  // namespace

IpcDispatcher::IpcDispatcher() : shared_(std::make_shared<Shared>()) {
  // The thread holds its own reference to the channels and does not capture this, so the channel
  // that Worker refers to lives as long as the loop.
  worker_ = std::thread([shared = shared_] {
    pthread_setname_np(pthread_self(), "TavrinIpcDisp");  // Linux allows 15 bytes
    Worker worker(shared->updates);
    while (true) {
      // Waiting for the next command doubles as the pause between rounds.
      std::optional<Command> command = shared->commands.receive_for(round_interval);
      // A timeout also yields no command, so the second condition is what tells a quiet round from
      // the end.
      if (!command && shared->commands.is_finished()) {
        halvory::log_line("[DEBUG] exiting IPC dispatcher thread");
        return;
      }
      if (command) {
        worker.handle(*command);
      }
      // Runs in every round, even after a command, so a steady stream of commands cannot delay
      // noticing that a child has ended.
      worker.check_child();
    }
  });
}

// Closing the command channel is what lets the loop finish, so it has to come before the join. The
// join is required because destroying a joinable std::thread terminates the program.
IpcDispatcher::~IpcDispatcher() {
  shared_->commands.close();
  shared_->updates.close();
  worker_.join();
}

bool IpcDispatcher::send(Command command) {
  return shared_->commands.send(std::move(command));
}

std::optional<Update> IpcDispatcher::try_receive_update() {
  return shared_->updates.try_receive();
}

}  // namespace tavrin
