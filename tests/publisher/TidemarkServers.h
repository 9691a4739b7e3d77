#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tidemark_test {

// A cpp-httplib stand-in for the publisher's endpoint on a free loopback port: it keeps
// every posted body and answers with the status the test chooses, after an optional delay.
class AccessServer {
 public:
  AccessServer() {
    // One request per connection, so stopping never waits out a kept-alive client.
    server_.set_keep_alive_max_count(1);
    server_.Post("/client/access", [this](const httplib::Request& req, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_.load()));
      std::lock_guard lock(mutex_);
      bodies_.push_back(req.body);
      contentTypes_.push_back(req.get_header_value("Content-Type"));
      res.status = status_;
      res.set_content("ok", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~AccessServer() {
    server_.stop();
    thread_.join();
  }
  AccessServer(const AccessServer&) = delete;
  AccessServer& operator=(const AccessServer&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/client/access"; }
  void AnswerWith(int status) { status_ = status; }
  void DelayAnswers(std::chrono::milliseconds delay) { delayMs_ = static_cast<int>(delay.count()); }

  std::vector<std::string> Bodies() const {
    std::lock_guard lock(mutex_);
    return bodies_;
  }
  size_t PostCount() const { return Bodies().size(); }
  std::vector<std::string> ContentTypes() const {
    std::lock_guard lock(mutex_);
    return contentTypes_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> status_{200};
  std::atomic<int> delayMs_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> bodies_;
  std::vector<std::string> contentTypes_;
};

// A bare TCP listener for servers that misbehave: it reads the request, then sends
// `reply` (which may be empty) and hangs up, or with `hold` keeps the connection open
// without a word until it is destroyed.
class BrokenServer {
 public:
  BrokenServer(std::string reply, bool hold) : reply_(std::move(reply)), hold_(hold) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 8);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~BrokenServer() {
    stop_ = true;
    thread_.join();
    for (int c : held_) close(c);
    close(fd_);
  }
  BrokenServer(const BrokenServer&) = delete;
  BrokenServer& operator=(const BrokenServer&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/client/access"; }
  int connections() const { return connections_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      const int client = accept(fd_, nullptr, nullptr);
      ++connections_;
      char request[4096];
      [[maybe_unused]] const auto got = recv(client, request, sizeof request, 0);
      if (hold_) {
        held_.push_back(client);
        continue;
      }
      [[maybe_unused]] const auto sent = send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      close(client);
    }
  }

  std::string reply_;
  bool hold_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::vector<int> held_;
  std::thread thread_;
};

// A loopback address nothing listens on: bound once for a free port, then closed.
inline std::string ClosedUrl() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/client/access";
}

}  // namespace tidemark_test
