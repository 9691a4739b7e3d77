// The desktop's transfer handle has no use here; the class keeps one layout on both.
#pragma clang diagnostic ignored "-Wunused-private-field"
#include "engine/net/Http.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

// The browser's fetch carries the requests on a page: it verifies certificates itself,
// and its answers arrive between frames, from the browser's event loop.
namespace eng {

struct Http::Request {
  RequestId id = 0;
  Http* owner = nullptr;
  emscripten_fetch_t* fetch = nullptr;
  std::vector<std::uint8_t> body;
  std::vector<std::string> headerText;
  std::vector<const char*> headerList;
  HttpCallback onDone;
  size_t maxReply = 0;
  std::optional<HttpResult> result;

  // Closing a fetch in flight reports it as failed to Ended at once, which must not reach
  // a request being destroyed.
  ~Request() {
    if (!fetch) return;
    fetch->userData = nullptr;
    emscripten_fetch_close(fetch);
  }

  static void Ended(emscripten_fetch_t* fetch) {
    auto* request = static_cast<Request*>(fetch->userData);
    // Cut off by Progress or by the request's end, which settled it already.
    if (!request) return;
    HttpResult r;
    r.status = fetch->status;
    // The browser reports a refused, dropped or timed-out exchange as status 0.
    r.networkError = fetch->status == 0;
    if (r.networkError)
      r.error = fetch->statusText[0] ? fetch->statusText : "the request did not reach the server";
    if (fetch->data) r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    emscripten_fetch_close(fetch);
    request->fetch = nullptr;
    request->result = std::move(r);
    request->owner->finished_.push_back(request->id);
  }

  // The browser keeps a reply in memory until it ends, so one that passes the limit, by
  // its announced size or by what has arrived, is stopped as soon as that shows.
  static void Progress(emscripten_fetch_t* fetch) {
    auto* request = static_cast<Request*>(fetch->userData);
    if (!request) return;
    const std::uint64_t arrived = fetch->dataOffset + fetch->numBytes;
    if (std::max<std::uint64_t>(fetch->totalBytes, arrived) <= request->maxReply) return;
    fetch->userData = nullptr;
    request->fetch = nullptr;
    emscripten_fetch_close(fetch);
    HttpResult r;
    r.networkError = true;
    r.error = "the reply is larger than " + std::to_string(request->maxReply) + " bytes";
    request->result = std::move(r);
    request->owner->finished_.push_back(request->id);
  }
};

Http::Http() : multi_(nullptr) {}

Http::~Http() = default;

Http::RequestId Http::Post(std::string url, std::vector<std::uint8_t> body,
                           const HttpHeaders& headers, HttpCallback onDone, HttpOptions options) {
  const RequestId id = nextId_++;
  auto request = std::make_unique<Request>();
  request->id = id;
  request->owner = this;
  request->body = std::move(body);
  request->onDone = std::move(onDone);
  request->maxReply = options.maxReplyBytes;
  for (const auto& [name, value] : headers) {
    request->headerText.push_back(name);
    request->headerText.push_back(value);
  }
  for (const std::string& text : request->headerText) request->headerList.push_back(text.c_str());
  request->headerList.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "POST");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.requestHeaders = request->headerList.data();
  attr.requestData = reinterpret_cast<const char*>(request->body.data());
  attr.requestDataSize = request->body.size();
  // The browser has no separate connect time-out; the whole exchange is bounded.
  attr.timeoutMSecs = static_cast<unsigned long>(options.totalTimeout.count());
  attr.userData = request.get();
  attr.onsuccess = Request::Ended;
  attr.onerror = Request::Ended;
  attr.onprogress = Request::Progress;
  request->fetch = emscripten_fetch(&attr, url.c_str());
  if (!request->fetch) {
    HttpResult r;
    r.networkError = true;
    r.error = "cannot start the request";
    request->result = std::move(r);
    finished_.push_back(id);
  }
  requests_.emplace(id, std::move(request));
  return id;
}

void Http::CollectFinished() {}

void Http::Deliver(RequestId id) {
  const auto it = requests_.find(id);
  // A callback that ran before may have cancelled this one.
  if (it == requests_.end()) return;
  std::unique_ptr<Request> request = std::move(it->second);
  requests_.erase(it);
  if (request->onDone) request->onDone(*request->result);
}

void Http::Poll() {
  // Callbacks may post, cancel or poll again; they work on a fresh list.
  std::vector<RequestId> ended;
  ended.swap(finished_);
  for (RequestId id : ended) Deliver(id);
}

bool Http::Cancel(RequestId id) {
  return requests_.erase(id) > 0;
}

// A page cannot wait: the answers arrive only once the frame returns to the browser.
bool Http::Drain(double) {
  Poll();
  return requests_.empty();
}

}  // namespace eng
