/*
 * Carries a signal from its handler to the event loop over a socket pair: the handler writes a
 * byte to one end, and a notifier on the other reads it and runs the action.
 */
#include "support/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace vorrand::vexal {

namespace {

// Global because the handler is given no context of its own; a second call of
// on_termination_signals() would replace the pair.
int signal_sockets[2] = {-1, -1};

void write_signal(int) {
  const char byte = 1;
  // Only async-signal-safe work here: the event loop reads the byte.
  [[maybe_unused]] const auto written = ::write(signal_sockets[0], &byte, 1);
}

}  // namespace

void on_termination_signals(QObject& owner, std::function<void()> action) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_sockets) != 0) {
    return;
  }
  auto* notifier = new QSocketNotifier(signal_sockets[1], QSocketNotifier::Read, &owner);
  QObject::connect(notifier, &QSocketNotifier::activated, &owner, [action = std::move(action)] {
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(signal_sockets[1], &byte, 1);
    action();
  });
  // Installed last, so that the sockets and the notifier exist before a signal can reach the
  // handler.
  struct sigaction handler {};
  handler.sa_handler = write_signal;
  sigemptyset(&handler.sa_mask);
  handler.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &handler, nullptr);
  ::sigaction(SIGTERM, &handler, nullptr);
}

void quit_on_termination_signals(QCoreApplication& application) {
  on_termination_signals(application, [&application] { application.quit(); });
}

}  // namespace vorrand::vexal
