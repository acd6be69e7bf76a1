/*
 * Serves one canned HTTP reply on a loopback port from a single background thread, so connections
 * are answered one after another. The socket is listening before the constructor returns, so a
 * client can connect at once. A mutex guards the recorded targets, which the owner may read while
 * the thread adds to them, and an atomic flag ends the loop.
 */
#include "http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace halvory::testing {

TestHttpServer::TestHttpServer(int status, std::string body)
    : status_(status), body_(std::move(body)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is left at zero, so the system picks a free one and getsockname reads it back.
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

TestHttpServer::~TestHttpServer() {
  // The flag must be set before the join, or the thread would never end. The listener is closed
  // last because the thread polls it until then.
  stop_ = true;
  thread_.join();
  ::close(listener_);
}

std::string TestHttpServer::address() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> TestHttpServer::targets() const {
  std::lock_guard lock(mutex_);
  return targets_;
}

void TestHttpServer::serve() {
  while (!stop_) {
    pollfd ready{listener_, POLLIN, 0};
    // The 20 ms time-out bounds how long an idle server takes to notice the stop flag.
    if (::poll(&ready, 1, 20) <= 0) {
      continue;
    }
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection >= 0) {
      answer(connection);
      ::close(connection);
    }
  }
}

void TestHttpServer::answer(int connection) {
  std::string request;
  char chunk[1024];
  // The whole request is searched after each read, so a blank line split between two reads is
  // still found.
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = ::read(connection, chunk, sizeof chunk);
    if (got <= 0) {
      return;
    }
    request.append(chunk, static_cast<std::size_t>(got));
  }
  // In "GET /a?b=1 HTTP/1.1" the target starts at 4 and the next space is at 10, so the 6
  // characters "/a?b=1" are kept.
  const std::size_t start = request.find(' ') + 1;
  {
    // Recorded before the reply goes out, so a client that has its answer finds its target in the
    // list.
    std::lock_guard lock(mutex_);
    targets_.push_back(request.substr(start, request.find(' ', start) - start));
  }
  const std::string response = "HTTP/1.1 " + std::to_string(status_) +
                               " Status\r\nContent-Type: application/json\r\nContent-Length: " +
                               std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" +
                               body_;
  [[maybe_unused]] const ssize_t sent = ::write(connection, response.data(), response.size());
}

}  // namespace halvory::testing
