// hole-collector: a local stand-in for the publisher's access-report server. It takes
// the daily access record on POST /client/access, prints each good record as one line
// on stdout and answers 200; a body that is not the record gets 400 with the reason.

#include <httplib.h>
#include <signal.h>
#include <CLI/CLI.hpp>

#include <atomic>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "publisher/TidemarkAccessData.h"

namespace {

constexpr const char* kPath = "/client/access";
// A record is a few hundred bytes; anything far larger is not one.
constexpr size_t kMaxBody = 64 * 1024;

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
