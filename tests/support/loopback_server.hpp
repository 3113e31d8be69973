#pragma once
// A real HTTP server on 127.0.0.1 (cpp-httplib, in a thread) for the tests of the remote
// configuration and of what uses it: /config answers what the test sets; /loop redirects to
// itself, /elsewhere to a file address; /slow holds its answer back until the server goes.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class LoopbackServer {
 public:
  LoopbackServer() {
    using namespace std::chrono_literals;
    server_.Get("/config", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      lastQuery_ = req.params;
      ++requests_;
      res.status = status_;
      res.set_content(body_, "application/json");
    });
    server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    server_.Get("/elsewhere", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/passwd");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      released_.wait_for(lock, 10s, [this] { return release_; });
      res.set_content("{}", "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });  // bound and listening already
    // A stop() before the thread has begun listening is lost and the join below then waits for
    // good (a test that never fetches ends that quickly), so wait for the loop to run.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  }
  ~LoopbackServer() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
  }
  void answer(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }
  [[nodiscard]] std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  [[nodiscard]] int requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  [[nodiscard]] httplib::Params lastQuery() {
    std::lock_guard lock(mutex_);
    return lastQuery_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  int status_ = 200;
  std::string body_ = "{}";
  int requests_ = 0;
  httplib::Params lastQuery_;
};


}  // namespace testing_support
