/*
 * Starts child processes with posix_spawnp or fork, and reports their end as an exit status, with
 * -1 or no value for failure. One internal function sets up the redirections for both the
 * discarding and the capturing caller. Where output comes back through a pipe, it is read to its
 * end before the child is waited for, since a child blocked on a full pipe would never exit.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace halvory::testing {

namespace {

// Starts a program with standard error discarded and standard output sent to `output_fd`, or
// discarded when it is -1.
pid_t spawn(std::vector<std::string>& arguments, int output_fd) {
  std::vector<char*> argv;
  for (auto& argument : arguments) {
    // The pointers borrow the caller's strings, which must stay unchanged until the spawn; argv
    // takes writable characters, hence the non-const vector.
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output_fd >= 0) {
    // The duplicate made by dup2 does not inherit close-on-exec, so the child keeps its standard
    // output while the original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // A name without a slash is looked up in PATH. The error comes back as the return value, not
  // through errno.
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

}  // namespace

pid_t spawn_quietly(std::vector<std::string> arguments) {
  // A test killed by a time-out would otherwise leave its servers running, and JACK refuses to
  // start more than a few at once.
  arguments.insert(arguments.begin(), {"setpriv", "--pdeathsig", "TERM"});
  // setpriv replaces itself with the program, so the id stays valid for it. A program that cannot
  // be executed therefore shows as an early exit, not as -1.
  return spawn(arguments, -1);
}

ChildOutput run_and_capture(std::vector<std::string> arguments) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    return {-1, {}};
  }
  // The parent closes its write end right after this: while one stays open, the read loop never
  // sees end of file. After a failed start the loop ends at once with empty output.
  const pid_t pid = spawn(arguments, pipe_ends[1]);
  ::close(pipe_ends[1]);
  ChildOutput result{-1, {}};
  char block[4096];
  ssize_t count = 0;
  while ((count = ::read(pipe_ends[0], block, sizeof block)) > 0) {
    result.output.append(block, static_cast<std::size_t>(count));
  }
  ::close(pipe_ends[0]);
  if (pid > 0) {
    result.exit_status = wait_for_exit(pid);
  }
  return result;
}

int wait_for_exit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // Real exit statuses run from 0 to 255, so -1 cannot be mistaken for one.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void terminate_child(pid_t pid) {
  // Also keeps -1 away from kill, where it would address every process the caller may signal.
  if (pid > 0) {
    ::kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

std::optional<std::string> run_with_file_size_limit(std::uint64_t bytes,
                                                    const std::function<std::string()>& body) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    return std::nullopt;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_ends[0]);
    // The limit applies to regular files, so the report can still pass through the pipe.
    const rlimit limit{bytes, bytes};
    ::signal(SIGXFSZ, SIG_IGN);
    std::string report = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? body() : "setrlimit failed";
    const char* data = report.data();
    std::size_t left = report.size();
    // A write may take only part of the data: with 10 bytes left and 4 written, the pointer moves
    // on by 4 and 6 remain.
    while (left > 0) {
      const ssize_t written = ::write(pipe_ends[1], data, left);
      if (written <= 0) {
        break;
      }
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    ::_exit(0);  // no exit handlers: they belong to the parent
  }
  ::close(pipe_ends[1]);
  std::string report;
  char block[4096];
  ssize_t count = 0;
  while (pid > 0 && (count = ::read(pipe_ends[0], block, sizeof block)) > 0) {
    report.append(block, static_cast<std::size_t>(count));
  }
  ::close(pipe_ends[0]);
  // A report cut short by a crash is dropped, because the exit status is checked as well. After a
  // failed fork there is nothing to wait for.
  if (pid < 0 || wait_for_exit(pid) != 0) {
    return std::nullopt;
  }
  return report;
}

}  // namespace halvory::testing
