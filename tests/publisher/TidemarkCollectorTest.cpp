#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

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
  explicit Collector(int port) : port_(port) {
    const std::string exe = std::string(HOLE_TEST_BIN_DIR) + "/hole-collector";
    if (!std::filesystem::exists(exe)) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string portText = std::to_string(port);
    std::string exeArg = exe, portFlag = "--port";
    char* argv[] = {exeArg.data(), portFlag.data(), portText.data(), nullptr};
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Collector() {
    if (pid_ > 0) Stop();
    if (out_ >= 0) close(out_);
  }
  bool started() const { return pid_ > 0; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/client/access"; }

  // Stops it with a termination request; its exit status.
  int Stop() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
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
 protected:
  void TearDown() override {
    Larkspur::Tidemark::Shutdown(0);
    Larkspur::PublisherSettings::Reset();
    eng::Platform::Clear();
    eng::Prefs::CloseDefault();
  }
  eng::HttpResult PostAndWait(const std::string& url, const std::string& body) {
    std::optional<eng::HttpResult> result;
    scene.System<eng::HttpSystem>().http().Post(url, {body.begin(), body.end()},
                                                {{"Content-Type", "application/json"}},
                                                [&](const eng::HttpResult& r) { result = r; });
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
  const std::string second = out.substr(firstEnd + 1, out.find('\n', firstEnd + 1) - firstEnd - 1);
  std::string why;
  const auto record = Larkspur::AccessData::FromJson(second, why);
  ASSERT_TRUE(record) << second << ": " << why;
  EXPECT_EQ(record->accessType, "install");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
}

}  // namespace
