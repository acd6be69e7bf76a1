#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvory::testing {

// Starts a helper program (a server a test needs) with its arguments, without a shell and with
// its output discarded; answers its process id or -1. The program ends with the calling thread.
pid_t spawn_quietly(std::vector<std::string> arguments);

struct ChildOutput {
  int exit_status;     // -1 when the program did not start or exit normally
  std::string output;  // what it wrote to standard output
};

// Runs a program to its end without a shell, collecting its standard output.
ChildOutput run_and_capture(std::vector<std::string> arguments);

// Waits for a child to end; its exit status, or -1 when it did not exit normally.
int wait_for_exit(pid_t pid);

// Asks a child to end and reaps it; nothing for -1.
void terminate_child(pid_t pid);

// Runs `body` in a forked child whose files cannot grow past `bytes`: as on a full disk, writes
// beyond fail with EFBIG (SIGXFSZ is ignored there). Answers what `body` returned, or none when
// the child did not end normally. Call it while this process runs no other threads of its own.
std::optional<std::string> run_with_file_size_limit(std::uint64_t bytes,
                                                    const std::function<std::string()>& body);

}  // namespace halvory::testing
