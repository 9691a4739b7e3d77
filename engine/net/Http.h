#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

using CURLM = void;

namespace eng {

// How one exchange ended. A network error means no complete response arrived (refused,
// timed out, dropped, not HTTP); status then holds whatever status line did arrive, else 0.
struct HttpResult {
  int curlCode = 0;
  bool networkError = false;
  std::string error;
  long status = 0;
  std::string body;

  bool HttpError() const { return status >= 400; }
  // Only a 2xx answer delivered the request: a redirect is not followed, so what it
  // points at never received the body.
  bool Succeeded() const { return !networkError && status >= 200 && status < 300; }
};

struct HttpOptions {
  std::chrono::milliseconds connectTimeout{10'000};
  std::chrono::milliseconds totalTimeout{30'000};
  // A reply is kept in memory whole; a longer one fails the request and is not read on.
  size_t maxReplyBytes = 64 * 1024;
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
using HttpCallback = std::function<void(const HttpResult&)>;

// POST requests that never block a frame: Post starts an exchange, and Poll, called once
// per frame, advances every exchange without waiting and runs the callbacks of those that
// ended, on the calling thread. Peer certificates and host names are verified. A cancelled
// request, or one still running when the Http is destroyed, never calls its callback.
class Http {
 public:
  using RequestId = std::uint64_t;

  Http();
  ~Http();
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  RequestId Post(std::string url, std::vector<std::uint8_t> body, const HttpHeaders& headers,
                 HttpCallback onDone, HttpOptions options = {});
  void Poll();
  // Requests whose callback has not run yet.
  size_t Pending() const { return requests_.size(); }
  bool Cancel(RequestId id);
  // Polls, sleeping in between, until no request is pending (true) or maxSeconds have
  // passed (false); for shutdown, so that a report in flight can still arrive.
  bool Drain(double maxSeconds);

 private:
  struct Request;

  void CollectFinished();
  void Deliver(RequestId id);

  CURLM* multi_;
  std::unordered_map<RequestId, std::unique_ptr<Request>> requests_;
  std::vector<RequestId> finished_;
  RequestId nextId_ = 1;
};

}  // namespace eng
