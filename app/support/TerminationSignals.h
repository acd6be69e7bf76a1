#pragma once

#include <functional>

class QCoreApplication;
class QObject;

namespace vorrand::vexal {

// Runs `action` on the event loop whenever SIGINT or SIGTERM arrives; the signal handler itself
// only wakes the loop. Lives as long as `owner`.
void on_termination_signals(QObject& owner, std::function<void()> action);

// Turns SIGINT and SIGTERM into a normal quit of the event loop, so that Ctrl+C in a terminal or
// a session logout still stops the audio device and tears everything down in order.
void quit_on_termination_signals(QCoreApplication& application);

}  // namespace vorrand::vexal
