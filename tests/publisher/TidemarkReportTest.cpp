#include <gtest/gtest.h>
#include <httplib.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/platform/DesktopSdks.h"
#include "engine/platform/DeviceIdsDesktop.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RuntimePlatform.h"
#include "engine/prefs/Prefs.h"
#include "publisher/PublisherSettings.h"
#include "publisher/Tidemark.h"
#include "publisher/TidemarkAccessData.h"
#include "publisher/TidemarkIdentifier.h"
#include "support/FakeDeviceIds.h"
#include "support/FakeLocale.h"
#include "support/LogCapture.h"
#include "support/RawServer.h"
#include "support/SceneFixture.h"

namespace {

using namespace std::chrono_literals;
using Larkspur::AccessData;
using Larkspur::Tidemark;
using testing_support::RawServer;

// A cpp-httplib stand-in for the publisher's endpoint on a free loopback port: it keeps
// every posted body and answers with the status the test chooses, after an optional delay.
class AccessServer {
 public:
  AccessServer() {
    // One request per connection, so stopping never waits out a kept-alive client.
    server_.set_keep_alive_max_count(1);
    // Runs on a server thread. The delay comes before the lock, so a test can still read the
    // counts while an answer is held back; a delayed post is therefore counted only once its delay
    // is over.
    server_.Post("/client/access", [this](const httplib::Request& req, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_.load()));
      std::lock_guard lock(mutex_);
      bodies_.push_back(req.body);
      contentTypes_.push_back(req.get_header_value("Content-Type"));
      res.status = status_;
      res.set_content("ok", "text/plain");
    });
    // Binding comes before the thread starts, so the port is known by the time Url() can be
    // called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The constructor waits until the server is running, so a test can post at once and the
    // destructor's stop() meets a server that is listening.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~AccessServer() {
    // stop() makes the listening call return, which lets join() finish. Destroying a thread that
    // is still joinable would end the program.
    server_.stop();
    thread_.join();
  }
  AccessServer(const AccessServer&) = delete;
  AccessServer& operator=(const AccessServer&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/client/access"; }
  void AnswerWith(int status) { status_ = status; }
  void DelayAnswers(std::chrono::milliseconds delay) { delayMs_ = static_cast<int>(delay.count()); }

  // Returns a copy, because the handler may append to the vector as soon as the lock is released.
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
  // Atomic because the test thread sets these while the handler reads them without sharing a lock.
  std::atomic<int> status_{200};
  std::atomic<int> delayMs_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> bodies_;
  std::vector<std::string> contentTypes_;
};

// Holds the UTC date of the last delivered report, such as 2026-12-23. The tests take a missing
// key to mean that nothing has been delivered.
constexpr const char* kLastAccess = "PREF_LAST_ACCESS_DATE";

// Retries after the first are logged at debug level.
struct DebugLogging {
  spdlog::level::level_enum before = spdlog::get_level();
  DebugLogging() { spdlog::set_level(spdlog::level::debug); }
  ~DebugLogging() { spdlog::set_level(before); }
};

std::string ClosedUrl() {
  return "http://127.0.0.1:" + std::to_string(RawServer::ClosedPort()) + "/client/access";
}

// Years in tm count from 1900 and months from 0, so December 2026 becomes 126 and 11. timegm reads
// the fields as UTC; mktime would apply the local zone and could move the tests near midnight to
// another day.
std::chrono::system_clock::time_point Utc(int year, int month, int day, int hour, int minute,
                                          int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return std::chrono::system_clock::from_time_t(timegm(&tm));
}

class TidemarkReport : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    eng::Prefs::OpenDefault(data.path());
    eng::Platform::Install<eng::DeviceIds>(ids);
    eng::Platform::Install<eng::LocaleService>(locale);
    // Both clock lambdas read the fixture's members on each call, so a test changes the time just
    // by assigning to realNow or utcNow.
    scene.time().realClock = [this] { return realNow; };
    Tidemark::Options options;
    options.clock = [this] { return utcNow; };
    // Kept short so that a post to a silent server fails within the 5 s that PumpUntil allows.
    options.http = {1s, 2s};
    Tidemark::Configure(options);
    UseEndpoint(server.Url());
  }
  void TearDown() override {
    // The library stops first, while the preferences and platform services it uses still exist.
    // Configure({}) then drops the clock lambda, which holds a pointer to this fixture.
    Tidemark::Shutdown(0);
    Tidemark::Configure({});
    Larkspur::PublisherSettings::Reset();
    eng::Platform::Clear();
    eng::Prefs::CloseDefault();
  }

  // Both endpoints get the same URL, so the tests do not depend on which of the two the library
  // picks.
  static void UseEndpoint(const std::string& url) {
    Larkspur::PublisherSettings settings;
    settings.accessEndpoint = url;
    settings.accessTestEndpoint = url;
    Larkspur::PublisherSettings::Install(settings);
  }
  // On a phone a second run on the same UTC day posts nothing, while on the desktop it posts
  // again. Tests of the daily rule must call this before starting the library.
  static void PlayPhone() {
    eng::Platform::Install<eng::RuntimePlatform>(
        std::make_shared<eng::RuntimePlatform>(eng::RuntimePlatform::Kind::Android));
  }
  // Frames with short real pauses, so loopback exchanges can complete, until done.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = 5s) {
    // The limit is measured on the steady clock, since the fixture's own clocks stand still. A
    // condition that already holds returns true without running a frame.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      scene.Frame(kFrame);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  // Waits for the post in flight to complete.
  void Settle() {
    // Returns at once when no post is in flight, so call it only after one has started. A failed
    // ASSERT leaves this helper alone; the calling test runs on with the failure recorded.
    ASSERT_TRUE(PumpUntil([] { return !Tidemark::ReportInFlight(); }));
  }
  // A post reaching the server and its answer coming back.
  void ExpectPost(size_t total) {
    // The server stores the body before it answers, so reaching the count does not mean the
    // library has seen the result; Settle waits for that. The total counts from the start of the
    // test, and the exact check at the end catches a surplus post.
    ASSERT_TRUE(PumpUntil([&] { return server.PostCount() >= total; })) << "post " << total;
    Settle();
    EXPECT_EQ(server.PostCount(), total);
  }
  void FramesWithPauses(int n) {
    for (int i = 0; i < n; ++i) {
      scene.Frame(kFrame);
      std::this_thread::sleep_for(1ms);
    }
  }
  // The end of one program run and the start of the next, on the same preference file.
  void NewRun() {
    // Reopening the preferences makes the next run depend on what reached the file. The clocks and
    // the server carry over unchanged.
    Tidemark::Shutdown(0);
    eng::Prefs::CloseDefault();
    eng::Prefs::OpenDefault(data.path());
    Tidemark::AfterSceneLoad();
  }
  AccessData Record(size_t i) const {
    std::string why;
    // at() throws if there is no such post. A body that does not parse records a failure and
    // yields an empty record, so callers never dereference an empty optional.
    auto record = AccessData::FromJson(server.Bodies().at(i), why);
    EXPECT_TRUE(record) << why;
    return record.value_or(AccessData{});
  }
  static std::vector<std::string> TidemarkLines(const LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& l : log.Lines())
      if (l.rfind("[TIDEMARK]", 0) == 0) lines.push_back(l);
    return lines;
  }
  static eng::Prefs& prefs() { return eng::Prefs::Default(); }

  testing_support::TempDir data;
  AccessServer server;
  std::shared_ptr<testing_support::FakeDeviceIds> ids =
      std::make_shared<testing_support::FakeDeviceIds>();
  std::shared_ptr<testing_support::FakeLocale> locale =
      std::make_shared<testing_support::FakeLocale>("KR");
  // Seconds, moved by hand to make retries due.
  double realNow = 100;
  // Mid-morning, so a test can add two hours and stay on the same UTC date.
  std::chrono::system_clock::time_point utcNow = Utc(2026, 12, 23, 10, 30, 0);
};

bool IsLowerHex32(const std::string& s) {
  return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_F(TidemarkReport, TheFirstRunPostsOneInstallRecordAndStoresTheDate) {
  LogCapture log;
  Tidemark::AfterSceneLoad();
  ExpectPost(1);
  // Leaves room for a wrong second post to arrive before the count is checked again.
  FramesWithPauses(30);
  EXPECT_EQ(server.PostCount(), 1u);

  const AccessData r = Record(0);
  EXPECT_EQ(r.accessType, "install");
  EXPECT_EQ(r.platform, "unknown");
  EXPECT_EQ(r.cc, "KR");
  EXPECT_EQ(r.packageName, ids->packageId);
  EXPECT_TRUE(IsLowerHex32(r.cuid)) << r.cuid;
  EXPECT_EQ(r.idfv, ids->deviceId);
  EXPECT_EQ(r.idfa, "");
  EXPECT_EQ(server.ContentTypes().at(0), "application/json");
  EXPECT_EQ(prefs().GetString(kLastAccess), "2026-12-23");
  EXPECT_EQ(prefs().GetString("PREF_IDCU"), r.cuid);
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(prefs().GetInt("PREF_TRACKING_ENABLED", -1), 0);

  const std::vector<std::string> expected = {
      "[TIDEMARK] INIT", "[TIDEMARK] ACCESSOR", "[TIDEMARK] Did Access Today? False",
      "[TIDEMARK] Posting V2 " + server.Url(), "[TIDEMARK] SUCCESSFUL: 200"};
  // The whole list is compared, so an extra, missing or reordered line fails.
  EXPECT_EQ(TidemarkLines(log), expected);
}

TEST_F(TidemarkReport, ALaterDesktopRunReportsAnAccessWithTheSameCustomUserId) {
  Tidemark::AfterSceneLoad();
  ExpectPost(1);
  // 12:30 on the same UTC day: the desktop reports again, now as an access.
  utcNow += 2h;
  NewRun();
  ExpectPost(2);
  EXPECT_EQ(Record(1).accessType, "access");
  EXPECT_EQ(Record(1).cuid, Record(0).cuid);
  EXPECT_EQ(prefs().GetString(kLastAccess), "2026-12-23");
}

TEST_F(TidemarkReport, OnAPhoneEachUtcDayIsReportedOnce) {
  PlayPhone();
  Tidemark::AfterSceneLoad();
  ExpectPost(1);
  EXPECT_EQ(Record(0).platform, "android");
  EXPECT_EQ(Record(0).accessType, "install");

  LogCapture log;
  // Ten seconds before midnight UTC the day is already reported. Fifteen seconds later, at
  // 00:00:05, a new report is due, so the calendar date decides and not the time elapsed.
  utcNow = Utc(2026, 12, 23, 23, 59, 50);
  NewRun();
  FramesWithPauses(30);
  EXPECT_EQ(server.PostCount(), 1u);
  EXPECT_TRUE(log.Contains("[TIDEMARK] Did Access Today? True"));

  utcNow = Utc(2026, 12, 24, 0, 0, 5);
  NewRun();
  ExpectPost(2);
  EXPECT_EQ(Record(1).accessType, "access");
  EXPECT_EQ(prefs().GetString(kLastAccess), "2026-12-24");
}

TEST_F(TidemarkReport, AFailingServerIsRetriedThreeSecondsApartUntilTheRetriesAreSpent) {
  struct Case {
    bool phone;
    size_t posts;
  };
  for (const Case c : {Case{false, 4}, Case{true, 11}}) {
    SCOPED_TRACE(c.phone ? "phone" : "desktop");
    AccessServer failing;
    failing.AnswerWith(500);
    UseEndpoint(failing.Url());
    if (c.phone) PlayPhone();
    const DebugLogging debug;
    LogCapture log;
    Tidemark::AfterSceneLoad();
    for (size_t n = 1; n <= c.posts; ++n) {
      ASSERT_TRUE(PumpUntil([&] { return failing.PostCount() >= n; })) << "post " << n;
      Settle();
      realNow += 2.9;
      FramesWithPauses(20);
      EXPECT_EQ(failing.PostCount(), n) << "retried before 3 s";
      realNow += 0.1;
    }
    realNow += 30;
    FramesWithPauses(30);
    EXPECT_EQ(failing.PostCount(), c.posts);
    EXPECT_EQ(log.Count("[TIDEMARK] ERROR: 500"), c.posts - 1);
    EXPECT_FALSE(prefs().HasKey(kLastAccess));
    Tidemark::Shutdown(0);
    eng::Platform::Install<eng::RuntimePlatform>(std::make_shared<eng::RuntimePlatform>());
  }
}

TEST_F(TidemarkReport, AFailedDayIsTriedAgainAtTheNextStart) {
  server.AnswerWith(503);
  Tidemark::AfterSceneLoad();
  ExpectPost(1);
  server.AnswerWith(200);
  // realNow has not moved, so the second post comes from the new start and not from a retry. It is
  // still an install, because the first one was never delivered.
  NewRun();
  ExpectPost(2);
  EXPECT_EQ(Record(1).accessType, "install");
  EXPECT_EQ(prefs().GetString(kLastAccess), "2026-12-23");
}

TEST_F(TidemarkReport, WithoutAServerTheResponseCodeIsZero) {
  UseEndpoint(ClosedUrl());
  const DebugLogging debug;
  LogCapture log;
  Tidemark::AfterSceneLoad();
  Settle();
  for (int retry = 0; retry < 3; ++retry) {
    realNow += 3;
    scene.Frame(kFrame);
    EXPECT_TRUE(Tidemark::ReportInFlight());
    Settle();
  }
  realNow += 3;
  FramesWithPauses(10);
  EXPECT_FALSE(Tidemark::ReportInFlight());
  EXPECT_EQ(log.Count("[TIDEMARK] ERROR: 0"), 3u);
  // A missing collector is one line at info; the rest is detail.
  EXPECT_EQ(log.CountAt(spdlog::level::info, "[TIDEMARK] ERROR: 0"), 1u);
  EXPECT_EQ(log.CountAt(spdlog::level::err, "[TIDEMARK]") +
                log.CountAt(spdlog::level::warn, "[TIDEMARK]"),
            0u);
  EXPECT_FALSE(prefs().HasKey(kLastAccess));
}

TEST_F(TidemarkReport, SlowBrokenOrSilentServersCountAsFailedPostsAndNeverHoldUpAFrame) {
  struct Case {
    const char* what;
    std::string reply;
    bool hold;
    const char* logged;
  };
  // In the cut short case the status line says 200 but only 5 of the 500 promised bytes arrive.
  // The log shows 200, yet the post counts as failed, so the status alone does not mean delivery.
  const Case cases[] = {
      {"dropped", "", false, "[TIDEMARK] ERROR: 0"},
      {"garbage", "garbage\r\n\r\n", false, "[TIDEMARK] ERROR: 0"},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\nshort", false,
       "[TIDEMARK] ERROR: 200"},
      {"silent", "", true, "[TIDEMARK] ERROR: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawServer broken(c.reply, c.hold);
    UseEndpoint(broken.Url("/client/access"));
    LogCapture log;
    Tidemark::AfterSceneLoad();
    if (c.hold) {
      // Waits for the connection first, so the 30 frames are known to run while the server is
      // holding the post.
      ASSERT_TRUE(PumpUntil([&] { return broken.connections() > 0; }));
      const int64_t before = scene.time().frameCount;
      FramesWithPauses(30);
      EXPECT_EQ(scene.time().frameCount, before + 30);
      EXPECT_TRUE(Tidemark::ReportInFlight());
    }
    Settle();
    // One line only, since realNow does not move and no retry comes due.
    EXPECT_EQ(log.Count(c.logged), 1u);
    EXPECT_FALSE(prefs().HasKey(kLastAccess));
    Tidemark::Shutdown(0);
  }
}

TEST_F(TidemarkReport, TheRecordWaitsForTheAdvertisingIdAndCarriesItOnlyWhenTrackingIsAllowed) {
  struct Case {
    bool tracking;
    const char* idfa;
  };
  for (const Case c : {Case{true, "ad-0001"}, Case{false, ""}}) {
    SCOPED_TRACE(c.tracking);
    AccessServer endpoint;
    UseEndpoint(endpoint.Url());
    // The fake now leaves the request open until Answer is called, which must hold the post back.
    ids->refuseAdvertisingId = false;
    Tidemark::AfterSceneLoad();
    FramesWithPauses(20);
    EXPECT_EQ(endpoint.PostCount(), 0u) << "posted before the advertising id answered";

    // The id is supplied in both cases, so an empty idfa in the second comes from the tracking
    // flag and not from a missing id.
    ids->Answer({"ad-0001", c.tracking, ""});
    ASSERT_TRUE(PumpUntil([&] { return endpoint.PostCount() == 1; }));
    Settle();
    std::string why;
    const auto r = AccessData::FromJson(endpoint.Bodies().at(0), why);
    ASSERT_TRUE(r) << why;
    EXPECT_EQ(r->idfa, c.idfa);
    EXPECT_EQ(r->idfv, ids->deviceId);
    EXPECT_EQ(prefs().GetInt("PREF_TRACKING_ENABLED", -1), c.tracking ? 1 : 0);
    Tidemark::Shutdown(0);
  }
}

TEST_F(TidemarkReport, TheCustomUserIdIsTheDigestOfTheDeviceIdAndTimeAndStaysUntilDeleted) {
  // RFC 1321's last test string, cut into a device id and a time.
  EXPECT_EQ(
      Larkspur::Identifier::MakeCustomUserId(
          "123456789012345678901234567890123456789012345678901234567890123456789012345678", 90),
      "57edf4a22be3c955ac49da2e2107b67a");

  UseEndpoint(ClosedUrl());
  const std::string first = Tidemark::CustomUserID();
  const auto seconds = std::chrono::system_clock::to_time_t(utcNow);
  EXPECT_EQ(first, Larkspur::Identifier::MakeCustomUserId(ids->deviceId, seconds));

  utcNow += 24h;
  NewRun();
  EXPECT_EQ(Tidemark::CustomUserID(), first);

  prefs().DeleteKey("PREF_IDCU");
  NewRun();
  const std::string renewed = Tidemark::CustomUserID();
  EXPECT_NE(renewed, first);
  EXPECT_TRUE(IsLowerHex32(renewed));

  // A damaged store can hand back any bytes: they must never reach a record as the id.
  prefs().SetString("PREF_IDCU", "57edf4a\x9b" + std::string(24, 'e'));
  NewRun();
  const std::string repaired = Tidemark::CustomUserID();
  EXPECT_TRUE(IsLowerHex32(repaired)) << repaired;
  EXPECT_EQ(prefs().GetString("PREF_IDCU"), repaired);
}

TEST_F(TidemarkReport, AnEarlyCustomUserIdStartsTheLibraryOnceAndReportsOnce) {
  LogCapture log;
  // Asking for the id starts the library before the scene hook does; AfterSceneLoad must then not
  // start it again.
  const std::string id = Tidemark::CustomUserID();
  Tidemark::AfterSceneLoad();
  ExpectPost(1);
  FramesWithPauses(20);
  EXPECT_EQ(server.PostCount(), 1u);
  EXPECT_EQ(log.Count("[TIDEMARK] INIT"), 1u);
  EXPECT_EQ(Record(0).cuid, id);
}

TEST_F(TidemarkReport, TheLibraryStartsByItselfAfterTheFirstSceneHasLoaded) {
  LogCapture log;
  auto& scenes = scene.System<eng::SceneManager>();
  // This only registers for the scene load. The second scene below shows that later loads do not
  // start the library again.
  Tidemark::StartAfterFirstScene(scenes);
  EXPECT_FALSE(log.Contains("[TIDEMARK] INIT"));
  const auto empty = eng::Template::Parse(R"({"objects": []})", "empty scene");
  scenes.LoadScene("First", *empty);
  scenes.LoadScene("Second", *empty);
  ExpectPost(1);
  EXPECT_EQ(log.Count("[TIDEMARK] INIT"), 1u);
}

TEST_F(TidemarkReport, AReportInFlightAtTheEndOfARunIsStillRecorded) {
  PlayPhone();
  server.DelayAnswers(300ms);
  Tidemark::AfterSceneLoad();
  // Shutdown must be called with the post already under way, and the 300 ms delay keeps the answer
  // outstanding at that moment.
  ASSERT_TRUE(PumpUntil([] { return Tidemark::ReportInFlight(); }));
  Tidemark::Shutdown();
  // Checked straight after Shutdown() returns, so the call has to wait for the late answer and
  // store the date.
  EXPECT_EQ(prefs().GetString(kLastAccess), "2026-12-23");

  LogCapture log;
  NewRun();
  FramesWithPauses(20);
  EXPECT_EQ(server.PostCount(), 1u);
  EXPECT_TRUE(log.Contains("[TIDEMARK] Did Access Today? True"));
}

TEST_F(TidemarkReport, TheDesktopStandInsFillTheRecord) {
  eng::DesktopSdkOptions desktop;
  desktop.dataDir = data.path();
  desktop.packageIdentifier = "com.larkspur.hole";
  // Replaces the fakes that SetUp installed, using the same data directory as the preferences.
  eng::InstallDesktopSdks(desktop);
  Tidemark::AfterSceneLoad();
  ExpectPost(1);
  const AccessData r = Record(0);
  const std::string stored = testing_support::ReadFile(data / eng::DeviceIdsDesktop::kIdFileName);
  EXPECT_EQ(r.idfv + "\n", stored);
  EXPECT_EQ(r.packageName, "com.larkspur.hole");
  EXPECT_EQ(r.idfa, "");
  EXPECT_EQ(r.platform, "unknown");
}

TEST_F(TidemarkReport, WithoutAnEndpointNothingIsPosted) {
  // Replaces the settings from SetUp. The log line is the only trace of the report, and no post is
  // left in flight.
  Larkspur::PublisherSettings settings;
  settings.accessTestEndpoint.reset();
  Larkspur::PublisherSettings::Install(settings);
  LogCapture log;
  Tidemark::AfterSceneLoad();
  FramesWithPauses(10);
  EXPECT_EQ(server.PostCount(), 0u);
  EXPECT_TRUE(log.Contains("[TIDEMARK] no access endpoint is set"));
  EXPECT_FALSE(Tidemark::ReportInFlight());
}

}  // namespace

namespace {

TEST_F(TidemarkReport, OnlyA2xxAnswerDeliversTheReport) {
  struct Case {
    int status;
    bool delivered;
  };
  // Redirects are not taken as delivery and are retried like other failures, while 201 and 204
  // count just as 200 does.
  for (const Case c : {Case{301, false}, Case{302, false}, Case{307, false}, Case{308, false},
                       Case{204, true}, Case{201, true}}) {
    SCOPED_TRACE(c.status);
    // Clears the date left by an earlier case, so HasKey speaks for this status alone.
    prefs().DeleteKey(kLastAccess);
    AccessServer answering;
    answering.AnswerWith(c.status);
    UseEndpoint(answering.Url());
    LogCapture log;
    Tidemark::AfterSceneLoad();
    ASSERT_TRUE(PumpUntil([&] { return answering.PostCount() >= 1; }));
    Settle();
    EXPECT_EQ(prefs().HasKey(kLastAccess), c.delivered);
    if (!c.delivered) {
      EXPECT_EQ(log.Count("[TIDEMARK] ERROR: " + std::to_string(c.status)), 1u);
      realNow += 3;
      ASSERT_TRUE(PumpUntil([&] { return answering.PostCount() >= 2; })) << "retried";
      Settle();
    }
    Tidemark::Shutdown(0);
  }
}

TEST_F(TidemarkReport, AHugeEndpointIsCutShortInTheLog) {
  const std::string huge = ClosedUrl() + "?pad=" + std::string(200'000, 'a');
  UseEndpoint(huge);
  LogCapture log;
  Tidemark::AfterSceneLoad();
  Settle();
  // Without this check the loop below would pass even if the post had never been logged.
  ASSERT_GE(log.Count("[TIDEMARK] Posting V2"), 1u);
  for (const std::string& line : log.Lines()) EXPECT_LT(line.size(), 1000u) << line.substr(0, 80);
}

}  // namespace
