// hole-collector: a local stand-in for the publisher's access-report server. It takes
// the daily access record on POST /client/access, prints each good record as one line
// on stdout and answers 200; a body that is not the record gets 400 with the reason.

#include <httplib.h>
#include <signal.h>
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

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
// Connections served at once; later ones wait their turn in the listener's queue,
// so a crowd of idle clients costs a good post at most a read timeout per round.
constexpr size_t kMaxConnections = 32;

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
  server.new_task_queue = [] { return new httplib::ThreadPool(kMaxConnections); };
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
  if (!server.bind_to_port(opt.host, opt.port)) {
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
