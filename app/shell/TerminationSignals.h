#pragma once

class QCoreApplication;

namespace vorrand::vexal {

// Turns SIGINT and SIGTERM into a normal quit of the event loop, so that Ctrl+C in a terminal or
// a session logout still stops the audio device and tears everything down in order.
void quit_on_termination_signals(QCoreApplication& application);

}  // namespace vorrand::vexal
