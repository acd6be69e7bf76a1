/*
 * Runs HTTP requests one at a time on a worker thread, so that the calling thread does not wait
 * for the network. send_request numbers a request and puts it on a channel; the worker takes it
 * off, performs it with curl and puts a result with the same number on a second channel.
 * receive_responses has to be called to move finished results into results_, from which
 * take_result hands each one out once. The threads meet only in Shared, whose cancel flag and
 * request channel the destructor uses to end the worker.
 */
#include "kelto/controllers/network_task_controller.h"

#include <curl/curl.h>
#include <pthread.h>

#include <mutex>

#include "halvory/channel.h"
#include "kelto/log.h"

namespace kelto::controllers {

namespace {

constexpr std::size_t max_body_size = 4 * 1024 * 1024;  // far beyond any release list
constexpr long connect_timeout_seconds = 10;
constexpr long transfer_timeout_seconds = 30;

// Without this, curl_easy_init would initialise curl globally by itself on whichever worker came
// first. The flag makes it happen once, before a worker starts, however many controllers exist.
void initialise_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// What the UI thread and the worker share; it outlives whichever of them finishes last.
struct NetworkTaskController::Shared {
  halvory::Channel<HttpRequest> requests;
  halvory::Channel<HttpResult> results;
  std::atomic<bool> cancelled{false};
};

namespace {

// The size is checked before appending: a body of exactly 4194304 bytes passes, and a chunk that
// would take it further is not stored.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* body) {
  auto& text = *static_cast<std::string*>(body);
  const std::size_t bytes = size * count;
  if (text.size() + bytes > max_body_size) {
    return 0;  // makes the transfer fail
  }
  text.append(data, bytes);
  return bytes;
}

// A non-zero return makes curl abort the transfer, which perform then reports as a failed result.
int check_cancelled(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

// The first pair follows '?' unless the URL already has one, and later pairs follow '&': the pairs
// q = "a b" and n = 2 add "?q=a%20b&n=2".
std::string url_with_query(CURL* curl, const HttpRequest& request) {
  std::string url = request.url;
  char separator = url.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [name, value] : request.query) {
    char* escaped_name = curl_easy_escape(curl, name.c_str(), static_cast<int>(name.size()));
    char* escaped_value = curl_easy_escape(curl, value.c_str(), static_cast<int>(value.size()));
    url += separator;
    url += escaped_name ? escaped_name : "";
    url += '=';
    url += escaped_value ? escaped_value : "";
    curl_free(escaped_name);
    curl_free(escaped_value);
    separator = '&';
  }
  return url;
}

HttpResult perform(const HttpRequest& request, std::atomic<bool>& cancelled) {
  HttpResult result{request.task_id, false, {}};
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    result.text = "failed to create an HTTP client";
    return result;
  }
  std::string body;
  char error[CURL_ERROR_SIZE] = {};
  const std::string url = url_with_query(curl, request);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Turns a status of 400 or above into a curl error, so an error page is never returned as a
  // successful body.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  // Keeps curl from using signals for its timeouts, which would affect the whole process and not
  // just this thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connect_timeout_seconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, transfer_timeout_seconds);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  // Despite its name this enables cancelling: curl calls check_cancelled only while progress
  // reporting is on.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, check_cancelled);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancelled);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) {
    // curl does not fill the error buffer for every failure, so the general text for the code
    // stands in when it is empty.
    result.text = error[0] != '\0' ? error : curl_easy_strerror(code);
    return result;
  }
  result.ok = true;
  result.text = std::move(body);
  return result;
}

}  // namespace

NetworkTaskController::NetworkTaskController() : shared_(std::make_shared<Shared>()) {
  initialise_curl_once();
  // The lambda holds its own reference to Shared and never captures the controller itself.
  worker_ = std::thread([shared = shared_] {
    pthread_setname_np(pthread_self(), "KeltoNetTaskWkr");  // Linux allows 15 bytes
    while (std::optional<HttpRequest> request = shared->requests.receive()) {
      shared->results.send(perform(*request, shared->cancelled));
    }
    log_line("[DEBUG] exit the network task thread");
  });
}

NetworkTaskController::~NetworkTaskController() {
  // The flag comes first so that a running transfer aborts; otherwise join could wait for it until
  // the 30 second timeout.
  shared_->cancelled = true;
  shared_->requests.close();
  worker_.join();
}

std::pair<std::optional<std::uint64_t>, std::string> NetworkTaskController::send_request(
    std::string url, std::vector<std::pair<std::string, std::string>> query) {
  const std::uint64_t task_id = ++next_task_id_;
  if (!shared_->requests.send(HttpRequest{task_id, std::move(url), std::move(query)})) {
    return {std::nullopt, "the network task thread has ended"};
  }
  return {task_id, {}};
}

void NetworkTaskController::receive_responses() {
  while (std::optional<HttpResult> result = shared_->results.try_receive()) {
    results_[result->task_id] = std::move(*result);
  }
}

// Extracting removes the entry, so a second call with the same id gives nullopt, just as a request
// still in progress does.
std::optional<HttpResult> NetworkTaskController::take_result(std::uint64_t task_id) {
  auto node = results_.extract(task_id);
  if (node.empty()) {
    return std::nullopt;
  }
  return std::move(node.mapped());
}

}  // namespace kelto::controllers
