#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace halvory::testing {

// A small HTTP server on 127.0.0.1 that answers every request with the same status and body and
// remembers the request targets (path and query) it saw. Stops when destroyed.
class TestHttpServer {
 public:
  TestHttpServer(int status, std::string body);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  // "http://127.0.0.1:<port>"
  std::string address() const;
  std::vector<std::string> targets() const;

 private:
  void serve();
  void answer(int connection);

  int status_;
  std::string body_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> targets_;
  std::thread thread_;
};

}  // namespace halvory::testing
