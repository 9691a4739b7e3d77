#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A bare TCP listener on a free loopback port, for servers no HTTP library would make:
// each connection's request is read, then `reply` (possibly empty) is sent and the line
// hung up, or with `hold` the connection is kept open without a word until the server
// is destroyed.
class RawServer {
 public:
  explicit RawServer(std::string reply, bool hold = false);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path) const;
  int connections() const { return connections_; }

  // A loopback port nothing listens on: bound once for a free number, then closed.
  static int ClosedPort();

 private:
  void Serve();

  std::string reply_;
  bool hold_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::vector<int> held_;
  std::thread thread_;
};

}  // namespace testing_support
