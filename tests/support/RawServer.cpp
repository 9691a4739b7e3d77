/*
 * Runs a minimal TCP server on a background thread, for tests of how a client copes with odd or
 * silent peers. The constructor binds and listens before the thread starts, so clients can connect
 * as soon as it returns.
 */
#include "support/RawServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

// A loopback socket bound to a free port; its port number in `port`.
int BindLoopback(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, which makes the kernel pick a free one; getsockname then reads
  // back which.
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

RawServer::RawServer(std::string reply, bool hold) : reply_(std::move(reply)), hold_(hold) {
  fd_ = BindLoopback(port_);
  listen(fd_, 8);
  thread_ = std::thread([this] { Serve(); });
}

RawServer::~RawServer() {
  stop_ = true;
  // Joined before any close, because the thread uses fd_ and fills held_ without a lock.
  thread_.join();
  for (int c : held_) close(c);
  close(fd_);
}

std::string RawServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int RawServer::ClosedPort() {
  int port = 0;
  close(BindLoopback(port));
  return port;
}

void RawServer::Serve() {
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    // The 10 ms timeout lets the loop notice stop_ even when nobody connects.
    if (poll(&p, 1, 10) <= 0) continue;
    const int client = accept(fd_, nullptr, nullptr);
    ++connections_;
    char request[4096];
    [[maybe_unused]] const auto got = recv(client, request, sizeof request, 0);
    if (hold_) {
      held_.push_back(client);
      continue;
    }
    // MSG_NOSIGNAL turns a client that has already hung up into an error return instead of a
    // SIGPIPE that would end the test process.
    [[maybe_unused]] const auto sent = send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
    close(client);
  }
}

}  // namespace testing_support
