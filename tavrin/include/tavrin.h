#pragma once

// The process runner: starts one helper program at a time as a child process on a worker thread
// and reports how it ended. Called from the UI thread; updates are polled.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TavrinIpcDispatcher TavrinIpcDispatcher;

// Update codes handed out by tavrin_ipc_dispatcher_update.
enum {
  TAVRIN_UPDATE_SUCCEEDED = 0,  // the child exited with status 0
  TAVRIN_UPDATE_FAILED = 1,     // the child failed, was killed by a signal or could not start
  TAVRIN_UPDATE_CANCELLED = 2,
};

// Null when the worker thread cannot be started.
TavrinIpcDispatcher* tavrin_ipc_dispatcher_create(void);
// Stops the worker; a child that is still running is left running.
void tavrin_ipc_dispatcher_release(TavrinIpcDispatcher* dispatcher);

// Runs `program` (a path, not looked up and not passed through a shell) with `arguments`, unless
// a child is already running.
void tavrin_ipc_dispatcher_send_command(TavrinIpcDispatcher* dispatcher, const char* program,
                                        const char* const* arguments, size_t argument_count);
// Kills the running child, if any.
void tavrin_ipc_dispatcher_cancel_command(TavrinIpcDispatcher* dispatcher);

// One pending update, or null; release it with tavrin_update_release.
uint32_t* tavrin_ipc_dispatcher_update(TavrinIpcDispatcher* dispatcher);
void tavrin_update_release(uint32_t* update);

#ifdef __cplusplus
}
#endif
