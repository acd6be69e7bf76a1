/*
 * Wraps the C++ dispatcher in an opaque handle and plain C functions. Commands go in through one
 * helper that logs a refused send, and updates come out one per poll as a heap-allocated code. The
 * caller owns both the handle and each code, and gives each back through its own release function.
 */
#include <exception>
#include <new>

#include "halvory/log.h"
#include "halvory/utf8.h"
#include "ipc_dispatcher.h"
#include "tavrin.h"

struct TavrinIpcDispatcher {
  tavrin::IpcDispatcher dispatcher;
};

namespace {

void send_or_report(TavrinIpcDispatcher* handle, tavrin::Command command) {
  if (handle != nullptr && !handle->dispatcher.send(std::move(command))) {
    halvory::log_line("[ERROR] failed to send command: the dispatcher has stopped");
  }
}

}  // namespace

extern "C" {

TavrinIpcDispatcher* tavrin_ipc_dispatcher_create(void) {
  try {
    return new TavrinIpcDispatcher{};
  } catch (const std::exception& error) {
    halvory::log_line(std::string("[ERROR] failed to create IPC dispatcher: ") + error.what());
    return nullptr;
  }
}

void tavrin_ipc_dispatcher_release(TavrinIpcDispatcher* dispatcher) {
  delete dispatcher;
}

void tavrin_ipc_dispatcher_send_command(TavrinIpcDispatcher* dispatcher, const char* program,
                                        const char* const* arguments, size_t argument_count) {
  tavrin::RunCommand command;
  // A program for which utf8_argument yields no value is still sent, as an empty path, so the
  // caller gets a failed update instead of waiting for one that never comes.
  command.program = std::string(halvory::utf8_argument(program).value_or(""));
  // A null array counts as empty whatever the count says. A null entry becomes an empty string, so
  // the arguments after it keep their positions.
  for (size_t i = 0; arguments != nullptr && i < argument_count; ++i) {
    command.arguments.emplace_back(arguments[i] != nullptr ? arguments[i] : "");
  }
  send_or_report(dispatcher, std::move(command));
}

void tavrin_ipc_dispatcher_cancel_command(TavrinIpcDispatcher* dispatcher) {
  send_or_report(dispatcher, tavrin::CancelCommand{});
}

// Null stands both for a null handle and for no update at present.
uint32_t* tavrin_ipc_dispatcher_update(TavrinIpcDispatcher* dispatcher) {
  if (dispatcher == nullptr) {
    return nullptr;
  }
  std::optional<tavrin::Update> update = dispatcher->dispatcher.try_receive_update();
  if (!update) {
    return nullptr;
  }
  halvory::log_line("[DEBUG] IPC update received: " + tavrin::describe(*update));
  return new uint32_t(tavrin::code_of(*update));
}

void tavrin_update_release(uint32_t* update) {
  delete update;
}

}  // extern "C"
