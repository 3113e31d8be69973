// Remote configuration against a real HTTP server on 127.0.0.1 (cpp-httplib, in a thread).

#include "engine/remote/remote_config.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <fstream>
#include <thread>

#include "loopback_server.hpp"
#include "world_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using engine::ConfigOrigin;
using engine::RemoteConfig;

using TestServer = testing_support::LoopbackServer;

// Tests how RemoteConfig chooses between a fetched answer, the cached one and the built-in
// defaults, and what it logs when it falls back. Tests build a config from settings(), and
// fetchNow() takes it through one round: add a handler, fetch, wait for the worker, then poll to
// deliver. Within a test, every config shares one temporary folder, so a later one can read the
// cache an earlier one wrote. The server and folder are fixture members and the configs are
// locals, so a config is gone before what it talks to.
class RemoteConfigTest : public ::testing::Test {
 protected:
  // The console switch is static, so it outlives the fixture; the destructor turns it back on or
  // later tests would run silent.
  RemoteConfigTest() { engine::Log::setConsoleEnabled(false); }
  ~RemoteConfigTest() override { engine::Log::setConsoleEnabled(true); }

  engine::RemoteConfigSettings settings(const std::string& path) {
    engine::RemoteConfigSettings s;
    s.address = path.empty() ? "" : server.url(path);
    s.cacheFolder = dir.path();
    // No answer or cache file in these tests uses 0.0.0, so reading it back shows that the default
    // is in use.
    s.defaults = {{"Version", "0.0.0"}};
    return s;
  }
  // Fetches and delivers, as the frames would; returns what the handler was told.
  engine::ConfigResponse fetchNow(RemoteConfig& config) {
    std::optional<engine::ConfigResponse> told;
    config.addCompletionHandler([&](const engine::ConfigResponse& r) { told = r; });
    config.fetch();
    // Waiting only lets the worker finish; the handler runs in the poll() that follows, on the
    // calling thread.
    EXPECT_TRUE(config.waitForFetch(10s));
    EXPECT_TRUE(config.poll());
    EXPECT_TRUE(told.has_value());
    // The checks above are EXPECTs because an ASSERT cannot return from a function that has a
    // result. If nothing was told, an empty response keeps the test running to its own checks.
    return told.value_or(engine::ConfigResponse{});
  }

  TestServer server;
  testing_support::TempDir dir;
  engine::LogCapture log;
};

TEST_F(RemoteConfigTest, FetchedValuesArriveOnTheMainThreadAndAreCached) {
  server.answer(200, R"({"Version": "1.0.5", "Motd": "hello"})");
  RemoteConfig config(settings("/config"));
  EXPECT_EQ(config.getString("Version"), "0.0.0");  // defaults until the fetch completes
  auto caller = std::this_thread::get_id();
  std::thread::id handlerThread;
  // This handler is added besides the one in fetchNow(), and the same poll must call both.
  config.addCompletionHandler([&](const engine::ConfigResponse&) { handlerThread = std::this_thread::get_id(); });
  auto r = fetchNow(config);
  EXPECT_EQ(handlerThread, caller);
  EXPECT_EQ(r.requestOrigin, ConfigOrigin::Remote);
  EXPECT_EQ(r.status, engine::ConfigStatus::Success);
  EXPECT_EQ(config.getString("Version"), "1.0.5");
  EXPECT_EQ(config.getString("Motd"), "hello");
  EXPECT_EQ(config.getString("Absent", "x"), "x");
  // A good answer is written to the cache file as well as being put to use.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / RemoteConfig::kCacheFile));
  EXPECT_TRUE(server.lastQuery().empty()) << "empty attributes send nothing";
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(RemoteConfigTest, TheCompletionArrivesThroughTheFrameLoop) {
  server.answer(200, R"({"Version": "2.0.0"})");
  engine::World world;
  RemoteConfig config(settings("/config"));
  world.addSystem(&config);
  int told = 0;
  config.addCompletionHandler([&](const engine::ConfigResponse&) { ++told; });
  config.fetch();
  ASSERT_TRUE(config.waitForFetch(10s));
  EXPECT_EQ(told, 0);  // not from the worker thread
  world.step(testing_support::kFrame);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(config.getString("Version"), "2.0.0");
  // The world holds a plain pointer, and config, declared later, is destroyed first, so it must be
  // taken out before the scope ends.
  world.removeSystem(&config);
}

TEST_F(RemoteConfigTest, AFailureFallsBackToTheLastGoodAnswer) {
  server.answer(200, R"({"Version": "1.2.0"})");
  {
    // The first config exists only to write the cache. It is gone before the second is built, so
    // 1.2.0 can reach the second only through the file.
    RemoteConfig first(settings("/config"));
    ASSERT_EQ(fetchNow(first).requestOrigin, ConfigOrigin::Remote);
  }
  server.answer(500, "oops");
  RemoteConfig config(settings("/config"));
  auto r = fetchNow(config);
  EXPECT_EQ(r.requestOrigin, ConfigOrigin::Cached);
  EXPECT_EQ(r.error, "the server answered HTTP 500");
  EXPECT_EQ(config.getString("Version"), "1.2.0");
  ASSERT_FALSE(log.entries().empty());
  EXPECT_EQ(log.entries().back().text, "remote configuration from " + server.url("/config") +
                                           " failed: the server answered HTTP 500; using the cached values");
}

TEST_F(RemoteConfigTest, BadAnswersAreLoggedAndFallBack) {
  struct Case {
    const char* name;
    std::string path;
    int status;
    std::string body;
    std::string error;
  };
  // The over-long body holds 70 * 1024 = 71,680 bytes of padding, past the 65,536 limit, though it
  // is otherwise valid JSON with a string value.
  const Case cases[] = {
      {"not JSON", "/config", 200, "<html>hello</html>",
       "the answer is not JSON: syntax error while parsing value - invalid literal; last read: '<'"},
      {"not an object", "/config", 200, R"(["1.0.0"])", "the answer is not a JSON object"},
      {"not strings", "/config", 200, R"({"Version": 105})", "the value of \"Version\" is not a string"},
      {"over-long", "/config", 200, "{\"Pad\": \"" + std::string(70 * 1024, 'x') + "\"}",
       "the answer is longer than 65536 bytes"},
      {"not found", "/config", 404, "{}", "the server answered HTTP 404"},
      {"redirect loop", "/loop", 200, "", "Maximum (5) redirects followed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.answer(c.status, c.body);
    log.clear();
    // The folder is shared by all cases, so a bad answer that got cached would turn the next
    // case's origin from Default into Cached.
    RemoteConfig config(settings(c.path));
    auto r = fetchNow(config);
    EXPECT_EQ(r.requestOrigin, ConfigOrigin::Default) << "nothing cached yet";
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(config.getString("Version"), "0.0.0");
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, engine::LogLevel::Warning);
    // The log line wraps the error in more text, so only the error part is searched for.
    EXPECT_NE(log.entries()[0].text.find(c.error), std::string::npos) << log.entries()[0].text;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / RemoteConfig::kCacheFile));
}

TEST_F(RemoteConfigTest, ARedirectOffTheWebIsRefused) {
  RemoteConfig config(settings("/elsewhere"));
  auto r = fetchNow(config);
  EXPECT_EQ(r.requestOrigin, ConfigOrigin::Default);
  EXPECT_FALSE(r.error.empty());
}

TEST_F(RemoteConfigTest, ATimeoutFallsBack) {
  auto s = settings("/slow");
  // Far shorter than the 10 s wait in fetchNow(), so the request's own timeout is what ends the
  // fetch.
  s.timeout = 300ms;
  RemoteConfig config(s);
  auto r = fetchNow(config);
  EXPECT_EQ(r.requestOrigin, ConfigOrigin::Default);
  EXPECT_NE(r.error.find("Operation timed out"), std::string::npos) << r.error;
}

TEST_F(RemoteConfigTest, NoAddressMeansDefaultsWithoutAnyRequest) {
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // config is built. Its 9.9.9 must not show up: without an address even a valid cache is passed
  // over.
  std::ofstream(dir.path() / RemoteConfig::kCacheFile) << R"({"Version": "9.9.9"})";
  RemoteConfig config(settings(""));
  auto r = fetchNow(config);
  EXPECT_EQ(r.requestOrigin, ConfigOrigin::Default);
  EXPECT_EQ(config.getString("Version"), "0.0.0");
  EXPECT_EQ(server.requests(), 0);

  log.clear();
  auto other = settings("");
  // A scheme other than http or https ends like no address at all, with the defaults, but leaves
  // one log entry saying so.
  other.address = "file:///etc/passwd";
  RemoteConfig refused(other);
  EXPECT_EQ(fetchNow(refused).requestOrigin, ConfigOrigin::Default);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].text,
            "remote configuration: the address \"file:///etc/passwd\" is not an http or https address; nothing "
            "will be fetched");
}

TEST_F(RemoteConfigTest, ADamagedOrOverlongCacheIsNoCache) {
  struct Case {
    std::string cached;
    const char* why;
  } cases[] = {
      {"{\"Version\": ", "the cache is damaged"},
      {"{\"Pad\": \"" + std::string(70 * 1024, 'x') + "\"}", "the cache is too long"},
  };
  for (const Case& c : cases) {
    // One cache breaks off in the middle of an object, the other is valid JSON but too long. The
    // 503 below forces the fallback that reads it, and the reason must appear in the single entry
    // logged for the failed fetch.
    std::ofstream(dir.path() / RemoteConfig::kCacheFile, std::ios::trunc) << c.cached;
    log.clear();
    server.answer(503, "");
    RemoteConfig config(settings("/config"));
    auto r = fetchNow(config);
    EXPECT_EQ(r.requestOrigin, ConfigOrigin::Default);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_NE(log.entries()[0].text.find(c.why), std::string::npos) << log.entries()[0].text;
  }
}

TEST_F(RemoteConfigTest, AttributesTravelAsQueryParameters) {
  server.answer(200, "{}");
  RemoteConfig config(settings("/config"));
  // The first map's keys get the prefix "user." and the second's "app.". The value holds a space
  // and an ampersand, which would split the parameter if sent unescaped.
  config.fetch({{"id", "a b&c"}}, {{"build", "1.0.0"}});
  ASSERT_TRUE(config.waitForFetch(10s));
  config.poll();
  auto q = server.lastQuery();
  EXPECT_EQ(q.find("user.id")->second, "a b&c");
  EXPECT_EQ(q.find("app.build")->second, "1.0.0");
}

TEST_F(RemoteConfigTest, DestroyingTheServiceDuringAFetchDoesNotWaitForTheTimeout) {
  auto s = settings("/slow");
  s.timeout = 30s;
  auto started = std::chrono::steady_clock::now();
  {
    // The destructor runs at the closing brace, inside the measured time. With a 30 s timeout,
    // staying under 5 s means that it abandons the request instead of waiting it out.
    RemoteConfig config(s);
    config.fetch();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

}  // namespace
