/*
 * Carries POST requests over libcurl without blocking: each request has its own easy handle, and
 * one multi handle moves them all along. Post stores the request in the map; Poll advances the
 * transfers, gathers the ids of those that ended and then runs their callbacks. For a stored
 * request, the result doubles as its state: while it is empty the easy handle is attached to the
 * multi handle, and once it is set the handle is not, which is what Cancel and the destructor go
 * by. The map and lists have no locking, so one thread must make all the calls.
 */
#include "engine/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>

namespace eng {

namespace {

// Caps each sleep in Drain so that requests added by callbacks are picked up soon.
constexpr int kDrainSliceMs = 100;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct Http::Request {
  RequestId id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  // curl keeps a pointer to these bytes instead of copying them, so they must stay unchanged until
  // the transfer is over.
  std::vector<std::uint8_t> body;
  std::string response;
  size_t maxReply = 0;
  bool replyTooLarge = false;
  HttpCallback onDone;
  std::array<char, CURL_ERROR_SIZE> errorText{};
  std::optional<HttpResult> result;

  // Expects the easy handle to be off the multi handle already. The header list is freed second
  // because the easy handle refers to it. Both calls accept null, as after a failed
  // curl_easy_init.
  ~Request() {
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }

  void Configure(const std::string& url, const HttpHeaders& extra, const HttpOptions& options) {
    for (const auto& [name, value] : extra)
      headers = curl_slist_append(headers, (name + ": " + value).c_str());
    // Without this curl waits for a "100 Continue" that many servers never send.
    headers = curl_slist_append(headers, "Expect:");
    // Given a null pointer, curl would ask its read callback for the body, so an empty body still
    // needs a real address, sent with size 0.
    static const std::uint8_t kNoBody = 0;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.empty() ? &kNoBody : body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    maxReply = options.maxReplyBytes;
    // An announced size over the limit ends the transfer before any of the body is read.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxReply));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText.data());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    // Signals would interrupt the game's main thread for resolver time-outs.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  }

  // A body of unannounced size is stopped where it passes the limit: returning less than
  // was handed over aborts the transfer.
  static size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Request*>(user);
    const size_t n = size * count;
    // The stored reply never exceeds the limit, so the subtraction cannot wrap. With a limit of
    // 65536 and 60000 bytes held, a chunk of 5536 still fits and one of 5537 ends the transfer.
    if (n > self->maxReply - self->response.size()) {
      self->replyTooLarge = true;
      return 0;
    }
    self->response.append(data, n);
    return n;
  }

  void Finish(CURLcode code) {
    HttpResult r;
    r.curlCode = code;
    r.networkError = code != CURLE_OK;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
    // A write error alone does not say why the write was refused; the flag ties it to the size
    // limit.
    if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && replyTooLarge))
      r.error = "the reply is larger than " + std::to_string(maxReply) + " bytes";
    else if (r.networkError)
      r.error = errorText[0] ? errorText.data() : curl_easy_strerror(code);
    // A partial body is dropped on failure, though the status read above is kept.
    if (!r.networkError) r.body = std::move(response);
    result = std::move(r);
  }

  void FailAtStart(const char* why) {
    HttpResult r;
    r.curlCode = CURLE_FAILED_INIT;
    r.networkError = true;
    r.error = why;
    result = std::move(r);
  }
};

Http::Http() {
  InitCurlOnce();
  multi_ = curl_multi_init();
}

Http::~Http() {
  for (auto& [id, request] : requests_)
    if (request->easy && !request->result) curl_multi_remove_handle(multi_, request->easy);
  requests_.clear();
  curl_multi_cleanup(multi_);
}

Http::RequestId Http::Post(std::string url, std::vector<std::uint8_t> body,
                           const HttpHeaders& headers, HttpCallback onDone, HttpOptions options) {
  const RequestId id = nextId_++;
  auto request = std::make_unique<Request>();
  request->id = id;
  request->body = std::move(body);
  request->onDone = std::move(onDone);
  request->easy = curl_easy_init();
  if (!request->easy) {
    request->FailAtStart("cannot create a transfer");
  } else {
    request->Configure(url, headers, options);
    if (curl_multi_add_handle(multi_, request->easy) != CURLM_OK)
      request->FailAtStart("cannot start the transfer");
  }
  // Failures are reported from Poll like any other ending, never from inside Post.
  if (request->result) finished_.push_back(id);
  requests_.emplace(id, std::move(request));
  return id;
}

void Http::CollectFinished() {
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Request* request = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &request);
    // Copied before the handle is removed, because removal invalidates msg.
    const CURLcode code = msg->data.result;
    curl_multi_remove_handle(multi_, msg->easy_handle);
    request->Finish(code);
    finished_.push_back(request->id);
  }
}

void Http::Deliver(RequestId id) {
  const auto it = requests_.find(id);
  // A callback that ran before may have cancelled this one.
  if (it == requests_.end()) return;
  // Out of the map before the callback runs, so the callback can post more requests, or cancel its
  // own id and get false, without destroying the request it is running from.
  std::unique_ptr<Request> request = std::move(it->second);
  requests_.erase(it);
  if (request->onDone) request->onDone(*request->result);
}

void Http::Poll() {
  int running = 0;
  curl_multi_perform(multi_, &running);
  CollectFinished();
  // Callbacks may post, cancel or poll again; they work on a fresh list.
  std::vector<RequestId> ended;
  ended.swap(finished_);
  for (RequestId id : ended) Deliver(id);
}

bool Http::Cancel(RequestId id) {
  const auto it = requests_.find(id);
  if (it == requests_.end()) return false;
  if (it->second->easy && !it->second->result) curl_multi_remove_handle(multi_, it->second->easy);
  // An id already waiting in finished_ stays there; Deliver finds no request for it and moves on.
  requests_.erase(it);
  return true;
}

bool Http::Drain(double maxSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(maxSeconds));
  for (;;) {
    // Comes before the deadline check, so even a limit of 0 seconds gives finished requests one
    // chance to be delivered.
    Poll();
    if (requests_.empty()) return true;
    // Rounded up, so 0.3 ms left still waits 1 ms instead of giving up early. With 250 ms left the
    // wait is cut to 100 ms, and the loop then polls again.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    const int waitMs = static_cast<int>(std::min<long long>(left.count(), kDrainSliceMs));
    curl_multi_poll(multi_, nullptr, 0, waitMs, nullptr);
  }
}

}  // namespace eng
