#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/net/HttpSystem.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "publisher/PublisherSettings.h"
#include "publisher/Tidemark.h"
#include "publisher/TidemarkAccessData.h"
#include "support/FakeDeviceIds.h"
#include "support/FakeLocale.h"
#include "support/RawServer.h"
#include "support/SceneFixture.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// The hole-collector executable, started on a free port with its stdout on a pipe.
class Collector {
 public:
  // Each early return leaves pid_ at -1, so the tests ask started() before they go on.
  explicit Collector(int port) : port_(port) {
    const std::string exe = std::string(HOLE_TEST_BIN_DIR) + "/hole-collector";
    if (!std::filesystem::exists(exe)) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child writes its standard output into the pipe and closes the reading end, which only
    // the parent uses.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string portText = std::to_string(port);
    std::string exeArg = exe, portFlag = "--port";
    // The spawn call wants writable char pointers, so the arguments are local strings that live
    // until it has returned.
    char* argv[] = {exeArg.data(), portFlag.data(), portText.data(), nullptr};
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its copy of the writing end, or reading the output would never reach
    // the end of the file.
    close(fds[1]);
    out_ = fds[0];
  }
  ~Collector() {
    if (pid_ > 0) Stop();
    if (out_ >= 0) close(out_);
  }
  bool started() const { return pid_ > 0; }
  int port() const { return port_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/client/access"; }

  // Stops it with a termination request; its exit status.
  int Stop() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Holds it still, as a busy machine would, so that clients queue up in front of it.
  void Pause() { kill(pid_, SIGSTOP); }
  void Resume() { kill(pid_, SIGCONT); }
  std::string Output() const {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(out_, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    return text;
  }

 private:
  int port_;
  pid_t pid_ = -1;
  int out_ = -1;
};

class TidemarkCollector : public testing_support::SceneTest {
 public:
  // Public, so that the free helper further down can post through the fixture.
  eng::HttpResult Post(const std::string& url, const std::string& body) {
    return PostAndWait(url, body);
  }

 protected:
  // The reporter, settings, services and preferences are process-wide and would otherwise carry
  // over into the next test.
  void TearDown() override {
    Larkspur::Tidemark::Shutdown(0);
    Larkspur::PublisherSettings::Reset();
    eng::Platform::Clear();
    eng::Prefs::CloseDefault();
  }
  eng::HttpResult PostAndWait(const std::string& url, const std::string& body,
                              const std::string& type = "application/json",
                              eng::HttpOptions options = {}) {
    // The callback fills this during one of the frames below. With no answer after 5000 passes the
    // caller gets a default result, whose status of 0 the callers take as "not up yet".
    std::optional<eng::HttpResult> result;
    scene.System<eng::HttpSystem>().http().Post(
        url, {body.begin(), body.end()}, {{"Content-Type", type}},
        [&](const eng::HttpResult& r) { result = r; }, options);
    for (int i = 0; i < 5000 && !result; ++i) {
      scene.Frame(kFrame);
      std::this_thread::sleep_for(1ms);
    }
    return result.value_or(eng::HttpResult{});
  }
};

TEST_F(TidemarkCollector, PrintsEachRecordTheGamePostsAndRefusesOtherBodies) {
  Collector collector(testing_support::RawServer::ClosedPort());
  ASSERT_TRUE(collector.started()) << "hole-collector is not built in " << HOLE_TEST_BIN_DIR;
  const std::string probe =
      Larkspur::AccessData{"KR", "unknown", "p", "c", "v", "", "access"}.ToJson();
  eng::HttpResult first;
  // The child needs a moment before it listens, so failed posts are repeated, up to 200 times with
  // 10 ms between them. A refused connection prints nothing, so the probe still becomes the first
  // output line.
  for (int i = 0; i < 200 && first.status == 0; ++i) {
    first = PostAndWait(collector.Url(), probe);
    if (first.status == 0) std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(first.status, 200) << "the collector did not come up";

  testing_support::TempDir data;
  eng::Prefs::OpenDefault(data.path());
  eng::Platform::Install<eng::DeviceIds>(std::make_shared<testing_support::FakeDeviceIds>());
  eng::Platform::Install<eng::LocaleService>(std::make_shared<testing_support::FakeLocale>());
  Larkspur::PublisherSettings settings;
  settings.accessTestEndpoint = collector.Url();
  Larkspur::PublisherSettings::Install(settings);
  Larkspur::Tidemark::AfterSceneLoad();
  // The report is sent in the background and gets on only while frames run.
  for (int i = 0; i < 5000 && Larkspur::Tidemark::ReportInFlight(); ++i) {
    scene.Frame(kFrame);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(eng::Prefs::Default().GetString("PREF_LAST_ACCESS_DATE").size(), 10u);

  const eng::HttpResult bad = PostAndWait(collector.Url(), R"({"cc": "KR"})");
  EXPECT_EQ(bad.status, 400);
  EXPECT_NE(bad.body.find("the record has 1 members, expected 7"), std::string::npos) << bad.body;

  EXPECT_EQ(collector.Stop(), 0);
  const std::string out = collector.Output();
  const size_t firstEnd = out.find('\n');
  ASSERT_NE(firstEnd, std::string::npos) << out;
  EXPECT_EQ(out.substr(0, firstEnd), probe);
  // Takes the text between the first and the second line break. Without a second one the length is
  // huge, and substr cuts it at the end of the output.
  const std::string second = out.substr(firstEnd + 1, out.find('\n', firstEnd + 1) - firstEnd - 1);
  std::string why;
  const auto record = Larkspur::AccessData::FromJson(second, why);
  ASSERT_TRUE(record) << second << ": " << why;
  EXPECT_EQ(record->accessType, "install");
  // Two lines, the probe and the game's record, show that the refused body was not printed.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
}

// A started collector that has answered its first post.
void AwaitUp(TidemarkCollector& test, Collector& collector, const std::string& probe) {
  eng::HttpResult first;
  for (int i = 0; i < 200 && first.status == 0; ++i) {
    first = test.Post(collector.Url(), probe);
    if (first.status == 0) std::this_thread::sleep_for(10ms);
  }
  // A failed assertion leaves this helper but not the test that called it.
  ASSERT_EQ(first.status, 200) << "the collector did not come up";
}

TEST_F(TidemarkCollector, RefusalsSayWhyAndOneSizeLimitHoldsForEveryContentType) {
  Collector collector(testing_support::RawServer::ClosedPort());
  ASSERT_TRUE(collector.started());
  const std::string record =
      Larkspur::AccessData{"KR", "unknown", "p", "c", "v", "", "access"}.ToJson();
  AwaitUp(*this, collector, record);
  struct Case {
    const char* what;
    std::string body;
    std::string type;
    long status;
    const char* reason;
  };
  // 20480 bytes, well over the limit of 8192. The last case pads a good record with spaces to 8000
  // bytes, which JSON allows after the object, so it stays just below. The body with the repeated
  // key lists seven texts, so its count alone would not explain the refusal.
  const std::string big(20 * 1024, 'x');
  const Case cases[] = {
      {"oversize JSON", big, "application/json", 413, "larger than 8192 bytes"},
      {"oversize form", big, "application/x-www-form-urlencoded", 413, "larger than 8192 bytes"},
      {"oversize text", big, "text/plain", 413, "larger than 8192 bytes"},
      {"a key twice",
       R"({"cc": "KR", "platform": "p", "packageName": "p", "cuid": "c", "idfv": "v",)"
       R"( "idfa": "", "cc": "US"})",
       "application/json", 400, "the key \"cc\" appears twice"},
      {"a record just under the limit", record + std::string(8000 - record.size(), ' '),
       "application/json", 200, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const eng::HttpResult r = PostAndWait(collector.Url(), c.body, c.type);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.body.find(c.reason), std::string::npos) << r.body;
  }
  EXPECT_EQ(collector.Stop(), 0);
}

// One HTTP exchange on a connection of its own, with the game's own patience: the whole
// answer, or what came before the connection or the answer took too long.
std::string Exchange(int port, const std::string& request) {
  const eng::HttpOptions patience;
  const auto asTime = [](std::chrono::milliseconds ms) {
    return timeval{static_cast<time_t>(ms.count() / 1000),
                   static_cast<suseconds_t>(ms.count() % 1000 * 1000)};
  };
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The send limit bounds the connection's handshake too.
  const timeval connecting = asTime(patience.connectTimeout);
  const timeval answering = asTime(patience.totalTimeout - patience.connectTimeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &connecting, sizeof connecting);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &answering, sizeof answering);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    char buf[4096];
    ssize_t n;
    while ((n = recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return answer;
}

std::string Request(const std::string& method, const std::string& headers,
                    const std::string& body = {}) {
  return method + " /client/access HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Hundreds of players posting while the collector is held up for a moment: every post is
// answered within the game's patience, none is dropped from a full listen queue to retry
// its connection again and again in step with the others.
TEST_F(TidemarkCollector, EveryPostOfACrowdArrivingAtOnceIsAnswered) {
  Collector collector(testing_support::RawServer::ClosedPort());
  ASSERT_TRUE(collector.started());
  const std::string record =
      Larkspur::AccessData{"KR", "unknown", "p", "c", "v", "", "access"}.ToJson();
  AwaitUp(*this, collector, record);
  // Its printed records are read as they come, so a full pipe never stalls it.
  std::thread drain([&collector] { collector.Output(); });
  constexpr int kPosts = 400;
  const std::string post = Request("POST", "Content-Type: application/json\r\n", record);
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  collector.Pause();
  for (int i = 0; i < kPosts; ++i)
    clients.emplace_back([&] {
      if (Exchange(collector.port(), post).starts_with("HTTP/1.1 200")) ++answered;
    });
  std::this_thread::sleep_for(1s);
  collector.Resume();
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(answered, kPosts);
  EXPECT_EQ(collector.Stop(), 0);
  drain.join();
}

// The web build posts from a page served elsewhere: the browser asks first whether it may,
// and reads an answer, refusals included, only when it names the page's origin as allowed.
TEST_F(TidemarkCollector, APageServedElsewhereMayPostAndReadTheAnswer) {
  Collector collector(testing_support::RawServer::ClosedPort());
  ASSERT_TRUE(collector.started());
  const std::string record =
      Larkspur::AccessData{"KR", "unknown", "p", "c", "v", "", "access"}.ToJson();
  AwaitUp(*this, collector, record);
  const std::string origin = "Origin: http://127.0.0.1:6931\r\n";
  const std::string preflight =
      Exchange(collector.port(),
               Request("OPTIONS", origin + "Access-Control-Request-Method: POST\r\n"
                                           "Access-Control-Request-Headers: content-type\r\n"));
  EXPECT_TRUE(preflight.starts_with("HTTP/1.1 204")) << preflight;
  for (const char* header : {"Access-Control-Allow-Origin: *", "Access-Control-Allow-Methods: POST",
                             "Access-Control-Allow-Headers: Content-Type"})
    EXPECT_NE(preflight.find(header), std::string::npos) << header << " in " << preflight;
  struct Case {
    std::string body;
    const char* status;
  };
  for (const Case& c : {Case{record, "HTTP/1.1 200"}, Case{R"({"cc": "KR"})", "HTTP/1.1 400"},
                        Case{std::string(20 * 1024, 'x'), "HTTP/1.1 413"}}) {
    const std::string answer = Exchange(
        collector.port(), Request("POST", origin + "Content-Type: application/json\r\n", c.body));
    EXPECT_TRUE(answer.starts_with(c.status)) << answer;
    EXPECT_NE(answer.find("Access-Control-Allow-Origin: *"), std::string::npos) << answer;
  }
  EXPECT_EQ(collector.Stop(), 0);
}

TEST_F(TidemarkCollector, IdleConnectionsCannotHoldUpAGoodPost) {
  Collector collector(testing_support::RawServer::ClosedPort());
  ASSERT_TRUE(collector.started());
  const std::string record =
      Larkspur::AccessData{"KR", "unknown", "p", "c", "v", "", "access"}.ToJson();
  AwaitUp(*this, collector, record);
  // More silent clients than the collector serves at once, each holding its connection open.
  std::vector<int> idle;
  // These clients connect and send nothing, so each one could keep a server thread waiting for a
  // request.
  for (int i = 0; i < 48; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(collector.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    idle.push_back(fd);
  }
  // The client gives up long before the idle clients would by themselves.
  const eng::HttpResult r =
      PostAndWait(collector.Url(), record, "application/json", {2000ms, 8000ms});
  EXPECT_EQ(r.status, 200) << r.error;
  // The idle connections are closed only after the answer is in, so all 48 were open on this side
  // while the post was served.
  for (int fd : idle) close(fd);
  EXPECT_EQ(collector.Stop(), 0);
}

}  // namespace
