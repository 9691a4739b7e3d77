// hole-collector: a local stand-in for the publisher's access-report server. It takes
// the daily access record on POST /client/access, prints each good record as one line
// on stdout and answers 200; a body that is not the record gets 400 with the reason.
// Pages of any origin may post (the browser's preflight is answered).

#include <httplib.h>
#include <signal.h>
#include <CLI/CLI.hpp>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "publisher/TidemarkAccessData.h"

namespace {

constexpr const char* kPath = "/client/access";
// A record is a few hundred bytes; anything far larger is not one. The HTTP library
// holds form-encoded bodies to this size whatever it is told, so this one limit
// holds for every content type.
constexpr size_t kMaxBody = 8 * 1024;
// A client that opens a connection and then stalls holds one of the serving
// threads for this long at most.
constexpr auto kReadTimeout = std::chrono::seconds(2);
constexpr auto kKeepAliveTimeout = std::chrono::seconds(1);
// Connections served at once, and accepted ones waiting for a serving thread; when both
// are taken the collector stops accepting and later clients wait in the listen queue, so
// a crowd of idle clients costs a good post at most a read timeout per round, and a crowd
// of any size costs a bounded number of descriptors.
constexpr size_t kMaxConnections = 32;
constexpr size_t kMaxWaiting = 256;
// The HTTP library listens with a queue of 5: a burst of players (every device opening the
// game after an update) would overflow it, and the dropped connections retry in step with
// each other until the clients give up. The system caps it further (somaxconn).
constexpr int kListenBacklog = 4096;
// The web build posts from a page served elsewhere; the record holds nothing private, so
// any page may post it and read the answer.
const httplib::Headers kCrossOrigin{{"Access-Control-Allow-Origin", "*"}};
constexpr auto kPreflightMaxAgeSeconds = 86400;

struct Options {
  std::string host = "127.0.0.1";
  int port = 8888;
};

void HandleAccess(const httplib::Request& req, httplib::Response& res, std::mutex& out) {
  std::string why;
  const auto record = Larkspur::AccessData::FromJson(req.body, why);
  std::lock_guard lock(out);
  if (!record) {
    std::cerr << "hole-collector: rejected a post from " << req.remote_addr << ": " << why
              << std::endl;
    res.status = 400;
    res.set_content(why + "\n", "text/plain");
    return;
  }
  std::cout << record->ToJson() << std::endl;
  res.status = 200;
  res.set_content("ok\n", "text/plain");
}

// A fixed set of serving threads whose queue of accepted connections is bounded: a full
// queue holds the accepting thread back instead of growing.
class BoundedPool : public httplib::TaskQueue {
 public:
  BoundedPool(size_t threads, size_t waiting) : waiting_(waiting) {
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Serve(); });
  }
  void enqueue(std::function<void()> fn) override {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return jobs_.size() < waiting_ || shutdown_; });
    jobs_.push_back(std::move(fn));
    work_.notify_one();
  }
  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      shutdown_ = true;
    }
    work_.notify_all();
    room_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

 private:
  void Serve() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [this] { return !jobs_.empty() || shutdown_; });
        if (jobs_.empty()) return;
        fn = std::move(jobs_.front());
        jobs_.pop_front();
      }
      room_.notify_one();
      fn();
    }
  }

  const size_t waiting_;
  std::vector<std::thread> threads_;
  std::deque<std::function<void()>> jobs_;
  bool shutdown_ = false;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable room_;
};

// Stops the server on Ctrl-C or a termination request; the signals are taken by a
// thread of their own, so no handler runs inside the server's code.
std::thread StopOnSignal(httplib::Server& server, sigset_t signals, std::atomic<bool>& stopped) {
  return std::thread([&server, &stopped, signals] {
    int received = 0;
    sigwait(&signals, &received);
    stopped = true;
    server.stop();
  });
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  CLI::App app{"Receives the daily access report on POST /client/access and prints each record."};
  app.add_option("--host", opt.host, "address to listen on")->capture_default_str();
  app.add_option("--port", opt.port, "port to listen on")
      ->check(CLI::Range(1, 65535))
      ->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  httplib::Server server;
  std::mutex out;
  server.set_payload_max_length(kMaxBody);
  server.set_read_timeout(kReadTimeout);
  server.set_write_timeout(kReadTimeout);
  server.set_keep_alive_timeout(kKeepAliveTimeout.count());
  server.new_task_queue = [] { return new BoundedPool(kMaxConnections, kMaxWaiting); };
  int listening = -1;
  server.set_socket_options([&listening](socket_t sock) {
    httplib::default_socket_options(sock);
    listening = sock;
  });
  server.set_default_headers(kCrossOrigin);
  // The library answers an oversize body by itself, with an empty reply: say why.
  const httplib::Server::HandlerWithResponse explain = [](const httplib::Request&,
                                                          httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    if (res.status == 413)
      res.set_content("the body is larger than " + std::to_string(kMaxBody) +
                          " bytes; an access record is far smaller\n",
                      "text/plain");
    else
      res.set_content("refused (HTTP " + std::to_string(res.status) + ")\n", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  };
  server.set_error_handler(explain);
  // A report comes once a day: closing each connection lets Ctrl-C stop at once.
  server.set_keep_alive_max_count(1);
  server.Post(kPath, [&out](const httplib::Request& req, httplib::Response& res) {
    HandleAccess(req, res, out);
  });
  server.Options(kPath, [](const httplib::Request&, httplib::Response& res) {
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "POST");
    res.set_header("Access-Control-Allow-Headers", "Content-Type");
    res.set_header("Access-Control-Max-Age", std::to_string(kPreflightMaxAgeSeconds));
  });
  // Listening again on a listening socket only resizes its queue.
  if (!server.bind_to_port(opt.host, opt.port) || ::listen(listening, kListenBacklog) != 0) {
    std::cerr << "hole-collector: cannot listen on " << opt.host << ":" << opt.port << std::endl;
    return 1;
  }
  std::cerr << "hole-collector: listening on http://" << opt.host << ":" << opt.port << kPath
            << std::endl;
  std::atomic<bool> stopped{false};
  std::thread stopper = StopOnSignal(server, signals, stopped);
  const bool served = server.listen_after_bind();
  const bool bySignal = stopped;
  if (!bySignal) pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  if (!served && !bySignal) {
    std::cerr << "hole-collector: the server stopped unexpectedly" << std::endl;
    return 1;
  }
  return 0;
}
