#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelto::controllers {

// An HTTP GET of `url` with query parameters, performed by the worker thread.
struct HttpRequest {
  std::uint64_t task_id = 0;
  std::string url;
  std::vector<std::pair<std::string, std::string>> query;
};

// The body of a successful response, or the reason it failed.
struct HttpResult {
  std::uint64_t task_id = 0;
  bool ok = false;
  std::string text;
};

// A worker thread that performs HTTP GET requests one at a time. The UI thread sends requests and
// polls results without waiting. Destroying it cancels a transfer in flight and ends the thread.
class NetworkTaskController {
 public:
  // Throws std::system_error when the thread cannot be started.
  NetworkTaskController();
  ~NetworkTaskController();
  NetworkTaskController(const NetworkTaskController&) = delete;
  NetworkTaskController& operator=(const NetworkTaskController&) = delete;

  // Queues a GET; answers its task id, or the error text when the worker is gone.
  std::pair<std::optional<std::uint64_t>, std::string> send_request(
      std::string url, std::vector<std::pair<std::string, std::string>> query);
  // Moves every result that has arrived into the result map.
  void receive_responses();
  // Removes and answers the result of a task, once it has arrived.
  std::optional<HttpResult> take_result(std::uint64_t task_id);

 private:
  struct Shared;

  std::shared_ptr<Shared> shared_;
  std::uint64_t next_task_id_ = 0;
  std::unordered_map<std::uint64_t, HttpResult> results_;
  std::thread worker_;
};

}  // namespace kelto::controllers
