/*
 * Exercises eng::Http against servers on the loopback interface: cpp-httplib for well-formed HTTP
 * and HTTPS, RawServer for replies that break the protocol. A typical test registers its handlers,
 * starts the server, posts a request and then polls until the callback has stored the result.
 * Handlers run on the server's threads, so the counters they share with a test are atomic;
 * callbacks run on the thread that polls, so plain locals are enough there. The later tests move
 * requests along with Drain or with scene frames instead of the polling loop.
 */
#include "engine/net/Http.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "engine/core/Scene.h"
#include "engine/net/HttpSystem.h"
#include "support/RawServer.h"

namespace {

using namespace std::chrono_literals;

// A cpp-httplib server on a free loopback port, serving on its own thread.
class LoopbackServer {
 public:
  // Takes the server by its base class, so the certificate test can pass an SSLServer and use the
  // same start and stop sequence.
  explicit LoopbackServer(
      std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
      : server_(std::move(server)) {}
  // The order matters. Handlers waiting in HoldUntilReleased must be let go first, because the
  // listening thread ends only after its workers have finished; otherwise the join would last as
  // long as the hold. A server that was never started has no thread to join.
  ~LoopbackServer() {
    released_ = true;
    server_->stop();
    if (thread_.joinable()) thread_.join();
  }

  httplib::Server& server() { return *server_; }
  // Binds on the calling thread, so port_ is set before the serving thread exists and Url gives a
  // usable address once this returns. Register handlers before calling it, as the tests do.
  void Start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is ignored by a server that is not running yet.
    while (!server_->is_running()) std::this_thread::sleep_for(1ms);
  }
  std::string Url(std::string_view path, std::string_view scheme = "http") const {
    return fmt::format("{}://127.0.0.1:{}{}", scheme, port_, path);
  }
  // A handler that answers only once the test ends; keeps the server's threads joinable.
  void HoldUntilReleased() const {
    // Gives up after 1000 naps of 10 ms, about ten seconds, so a handler cannot hang the run even
    // if the release never comes.
    for (int i = 0; i < 1000 && !released_; ++i) std::this_thread::sleep_for(10ms);
  }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  // Written by the destructor on the test's thread while handler threads read it.
  std::atomic<bool> released_{false};
};

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// The frame loop: polls once per "frame" until the request ended; the number of polls.
int PollUntilDone(eng::Http& http, const std::optional<eng::HttpResult>& result) {
  int polls = 0;
  // Bounded so that a lost request fails the test instead of hanging it: 20000 rounds of at least
  // 1 ms are 20 seconds or more. The poll that completes the request is counted too, so a result
  // arriving on the third poll returns 3.
  for (; !result && polls < 20000; ++polls) {
    http.Poll();
    if (!result) std::this_thread::sleep_for(1ms);
  }
  return polls;
}

// Makes the asynchronous call look synchronous. If the request never ends, the expectation fails
// and a default result is returned, so the caller's own checks still run.
eng::HttpResult PostAndWait(eng::Http& http, const std::string& url,
                            std::vector<std::uint8_t> body = {},
                            const eng::HttpHeaders& headers = {}, eng::HttpOptions options = {}) {
  std::optional<eng::HttpResult> result;
  http.Post(
      url, std::move(body), headers, [&](const eng::HttpResult& r) { result = r; }, options);
  PollUntilDone(http, result);
  EXPECT_TRUE(result.has_value()) << url;
  return result.value_or(eng::HttpResult{});
}

}  // namespace

TEST(HttpTest, PostDeliversBodyAndHeadersAndCompletesOnTheCallingThread) {
  LoopbackServer loopback;
  loopback.server().Post("/client/access", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(
        req.get_header_value("Content-Type") + "|" + req.get_header_value("X-Tag") + "|" + req.body,
        "text/plain");
  });
  loopback.Start();

  eng::Http http;
  // The length is explicit because the payload holds a NUL: 11 characters of JSON, then the bytes
  // 0 and 0xff. Built from the pointer alone, the string would stop before the NUL and the test
  // would no longer cover binary bodies.
  const std::string payload("{\"cc\":\"JP\"}\0\xff", 13);
  std::optional<eng::HttpResult> result;
  std::thread::id callbackThread;
  http.Post(loopback.Url("/client/access"), Bytes(payload),
            {{"Content-Type", "application/json"}, {"X-Tag", "t1"}}, [&](const eng::HttpResult& r) {
              result = r;
              callbackThread = std::this_thread::get_id();
            });
  // Counted as pending from the moment it is posted, before any poll.
  EXPECT_EQ(http.Pending(), 1u);
  PollUntilDone(http, result);

  ASSERT_TRUE(result);
  EXPECT_TRUE(result->Succeeded()) << result->error;
  EXPECT_EQ(result->status, 200);
  // The handler echoes both headers and the body, so this one comparison covers what was sent as
  // well as what was received.
  EXPECT_EQ(result->body, "application/json|t1|" + payload);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  EXPECT_EQ(http.Pending(), 0u);
}

TEST(HttpTest, StatusCodesAreReportedWithTheirBody) {
  LoopbackServer loopback;
  loopback.server().Post(R"(/status/(\d+))",
                         [](const httplib::Request& req, httplib::Response& res) {
                           res.status = std::stoi(req.matches[1]);
                           res.set_content("reply " + std::string(req.matches[1]), "text/plain");
                         });
  loopback.Start();
  eng::Http http;
  for (const int status : {201, 404, 500, 503}) {
    const eng::HttpResult r = PostAndWait(http, loopback.Url(fmt::format("/status/{}", status)));
    // An error status is still a completed exchange. For 404, networkError is false, HttpError()
    // is true and Succeeded() is false; for 201 only Succeeded() is true.
    EXPECT_FALSE(r.networkError) << status << ": " << r.error;
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.HttpError(), status >= 400) << status;
    EXPECT_EQ(r.Succeeded(), status < 400) << status;
    EXPECT_EQ(r.body, fmt::format("reply {}", status));
  }
}

TEST(HttpTest, UnreachableOrRefusedAddressesAreNetworkErrors) {
  struct Case {
    std::string url;
    int curlCode;
  };
  // libcurl can be built to speak file and ftp, so those two rows check that the client refuses
  // schemes it has no use for. The last address lacks the closing bracket of its IPv6 host and
  // fails while the URL is parsed.
  const Case cases[] = {
      {fmt::format("http://127.0.0.1:{}/client/access", testing_support::RawServer::ClosedPort()),
       CURLE_COULDNT_CONNECT},
      {"file:///etc/hostname", CURLE_UNSUPPORTED_PROTOCOL},
      {"ftp://127.0.0.1/report", CURLE_UNSUPPORTED_PROTOCOL},
      {"http://[::1/client/access", CURLE_URL_MALFORMAT},
  };
  eng::Http http;
  for (const Case& c : cases) {
    const eng::HttpResult r = PostAndWait(http, c.url, Bytes("{}"));
    EXPECT_TRUE(r.networkError) << c.url;
    EXPECT_EQ(r.curlCode, c.curlCode) << c.url << ": " << r.error;
    EXPECT_FALSE(r.error.empty()) << c.url;
    EXPECT_EQ(r.status, 0) << c.url;
    EXPECT_TRUE(r.body.empty()) << c.url;
  }
}

TEST(HttpTest, BrokenRepliesAreNetworkErrors) {
  LoopbackServer loopback;
  loopback.server().Post("/cut", [](const httplib::Request&, httplib::Response& res) {
    // Announces 1000 bytes but sends 7 and then gives up, so the client sees the connection end
    // inside the body.
    res.set_content_provider(1000, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
      sink.write("partial", 7);
      return false;
    });
  });
  loopback.Start();
  testing_support::RawServer garbage("this is not http\r\n\r\n");
  testing_support::RawServer hangUp("");

  const std::string urls[] = {
      loopback.Url("/cut"),
      fmt::format("http://127.0.0.1:{}/", garbage.port()),
      fmt::format("http://127.0.0.1:{}/", hangUp.port()),
  };
  eng::Http http;
  for (const std::string& url : urls) {
    const eng::HttpResult r = PostAndWait(http, url, Bytes("{}"));
    EXPECT_TRUE(r.networkError) << url;
    EXPECT_FALSE(r.Succeeded()) << url;
    EXPECT_FALSE(r.error.empty()) << url;
  }
}

// A reply is held in memory whole, so one far larger than any answer the game expects is
// cut off where it passes the limit, whether its size was announced or it just kept coming.
TEST(HttpTest, RepliesLargerThanTheLimitFailAndAreNotReadOn) {
  constexpr size_t kLimit = 64 * 1024;
  // 64 MiB, 1024 times the limit. It only stops the stream if the client fails to hang up.
  constexpr size_t kEndless = 64 * 1024 * 1024;
  std::atomic<size_t> streamed{0};
  LoopbackServer loopback;
  loopback.server().Post("/sized", [](const httplib::Request& req, httplib::Response& res) {
    // The request body carries the wanted reply size in decimal; set_content announces it as the
    // content length.
    res.set_content(std::string(std::stoul(req.body), 'a'), "text/plain");
  });
  loopback.server().Post("/endless", [&streamed](const httplib::Request&, httplib::Response& res) {
    // Chunked replies carry no total size, so here the limit can be noticed only while data
    // arrives.
    res.set_chunked_content_provider("text/plain", [&streamed](size_t, httplib::DataSink& sink) {
      const std::string chunk(16 * 1024, 'b');
      // The write fails once the client has closed the connection, which ends the stream early.
      if (streamed >= kEndless || !sink.write(chunk.data(), chunk.size())) return false;
      streamed += chunk.size();
      return true;
    });
  });
  loopback.Start();
  eng::Http http;
  struct Case {
    const char* path;
    size_t size;
    bool kept;
  };
  // The limit is inclusive: 65536 bytes are kept, 65537 are refused.
  for (const Case& c : {Case{"/sized", kLimit, true}, Case{"/sized", kLimit + 1, false},
                        Case{"/sized", 20 * kLimit, false}, Case{"/endless", kEndless, false}}) {
    SCOPED_TRACE(fmt::format("{} {}", c.path, c.size));
    const eng::HttpResult r = PostAndWait(http, loopback.Url(c.path), Bytes(std::to_string(c.size)),
                                          {}, {.maxReplyBytes = kLimit});
    EXPECT_EQ(r.Succeeded(), c.kept) << r.error;
    // A refused reply leaves an empty body, not the part read before the cut.
    EXPECT_EQ(r.body.size(), c.kept ? c.size : 0);
    EXPECT_EQ(r.error, c.kept ? "" : "the reply is larger than 65536 bytes");
  }
  // The server may run ahead of the client by what the socket buffers hold, so the bound is a
  // loose 16 MiB rather than the limit itself.
  EXPECT_LT(streamed, kEndless / 4);
}

TEST(HttpTest, SlowServerTimesOutWhileFramesKeepPolling) {
  LoopbackServer loopback;
  std::atomic<int> served{0};
  loopback.server().Post("/slow", [&](const httplib::Request&, httplib::Response& res) {
    ++served;
    loopback.HoldUntilReleased();
    res.set_content("late", "text/plain");
  });
  loopback.Start();

  eng::Http http;
  std::optional<eng::HttpResult> result;
  eng::HttpOptions options;
  options.totalTimeout = 300ms;
  http.Post(
      loopback.Url("/slow"), Bytes("{}"), {}, [&](const eng::HttpResult& r) { result = r; },
      options);
  // The handler is still holding its answer, so a Poll that blocked until completion would show up
  // here as a result already set.
  http.Poll();
  EXPECT_FALSE(result) << "the first poll waited for the answer";
  const int polls = PollUntilDone(http, result);

  ASSERT_TRUE(result);
  EXPECT_GT(polls, 1);
  // The request did reach the handler, so the timeout was spent waiting for the reply and not for
  // a connection.
  EXPECT_EQ(served, 1);
  EXPECT_TRUE(result->networkError);
  EXPECT_EQ(result->curlCode, CURLE_OPERATION_TIMEDOUT);
  EXPECT_EQ(result->status, 0);
}

TEST(HttpTest, SelfSignedCertificateIsRefused) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // The version field counts from zero: 2 means X.509 v3, the version that allows the extension
  // added below.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same name, which makes the certificate self-signed.
  X509_set_issuer_name(cert, name);
  // Names the address properly, so that only the missing chain of trust is wrong.
  X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, "IP:127.0.0.1");
  X509_add_ext(cert, san, -1);
  X509_EXTENSION_free(san);
  // Signing comes last because the signature covers all the fields set above.
  X509_sign(cert, key, EVP_sha256());
  LoopbackServer loopback(std::make_unique<httplib::SSLServer>(cert, key));
  // The server's TLS context holds its own references to the certificate and key, so these can go
  // before it starts.
  X509_free(cert);
  EVP_PKEY_free(key);
  std::atomic<int> served{0};
  loopback.server().Post("/client/access",
                         [&](const httplib::Request&, httplib::Response&) { ++served; });
  loopback.Start();

  eng::Http http;
  const eng::HttpResult r = PostAndWait(http, loopback.Url("/client/access", "https"));
  EXPECT_TRUE(r.networkError);
  EXPECT_EQ(r.curlCode, CURLE_PEER_FAILED_VERIFICATION) << r.error;
  // The handshake fails before any request is sent, so the handler must not have run.
  EXPECT_EQ(served, 0);
}

TEST(HttpTest, CancelledRequestNeverCallsBack) {
  LoopbackServer loopback;
  loopback.server().Post(
      "/slow", [&](const httplib::Request&, httplib::Response&) { loopback.HoldUntilReleased(); });
  loopback.Start();

  eng::Http http;
  bool called = false;
  const auto id =
      http.Post(loopback.Url("/slow"), {}, {}, [&](const eng::HttpResult&) { called = true; });
  // Gives the transfer a turn before it is cancelled, so the cancel does not merely remove an
  // untouched request.
  http.Poll();
  EXPECT_TRUE(http.Cancel(id));
  // The id is spent after the first cancel, so a second one reports false.
  EXPECT_FALSE(http.Cancel(id));
  EXPECT_EQ(http.Pending(), 0u);
  EXPECT_TRUE(http.Drain(0.05));
  EXPECT_FALSE(called);
}

TEST(HttpTest, DrainWaitsForRetriesPostedByCallbacksAndGivesUpOnTheSlowOnes) {
  LoopbackServer loopback;
  std::atomic<int> failures{0};
  loopback.server().Post("/flaky", [&](const httplib::Request&, httplib::Response& res) {
    // The old count is compared: 0 and 1 give 500, 2 gives 200, so the third attempt succeeds.
    res.status = failures++ < 2 ? 500 : 200;
  });
  loopback.server().Post(
      "/slow", [&](const httplib::Request&, httplib::Response&) { loopback.HoldUntilReleased(); });
  loopback.Start();

  eng::Http http;
  std::vector<long> statuses;
  // Posts itself again from inside its own callback, so Http must accept a Post while it is
  // delivering results, and Drain must wait for requests that did not exist when it was called.
  std::function<void(const eng::HttpResult&)> retry = [&](const eng::HttpResult& r) {
    statuses.push_back(r.status);
    if (!r.Succeeded()) http.Post(loopback.Url("/flaky"), {}, {}, retry);
  };
  http.Post(loopback.Url("/flaky"), {}, {}, retry);
  EXPECT_TRUE(http.Drain(20));
  EXPECT_EQ(statuses, (std::vector<long>{500, 500, 200}));

  bool slowCalled = false;
  http.Post(loopback.Url("/slow"), {}, {}, [&](const eng::HttpResult&) { slowCalled = true; });
  // Running out of time returns false and leaves the request pending, with its callback not run.
  EXPECT_FALSE(http.Drain(0.2));
  EXPECT_EQ(http.Pending(), 1u);
  EXPECT_FALSE(slowCalled);
}

TEST(HttpTest, SceneFramesCompleteRequestsThroughTheHttpSystem) {
  LoopbackServer loopback;
  loopback.server().Post("/client/access", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.body, "application/json");
  });
  loopback.Start();

  eng::Scene scene;
  std::optional<eng::HttpResult> result;
  scene.System<eng::HttpSystem>().http().Post(loopback.Url("/client/access"), Bytes("{\"a\":1}"),
                                              {{"Content-Type", "application/json"}},
                                              [&](const eng::HttpResult& r) { result = r; });
  // Nothing here polls the client directly; scene.Frame alone has to move the request to its end.
  for (int frame = 0; frame < 20000 && !result; ++frame) {
    scene.Frame(1.0f / 60.0f);
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, "{\"a\":1}");
}
