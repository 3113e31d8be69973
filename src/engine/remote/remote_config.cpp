/*
 * Fetches a flat JSON object of strings on a worker thread and puts it into use on the thread that
 * calls poll(). fetch() builds the address and gives download() its own copies of address and
 * settings, so the worker touches no member; the two sides share just the atomic cancel flag.
 * poll() takes the result out of pending_, parses it, and sets values_ and origin_ before the
 * handlers run. A failed download or an unusable answer leads to the cache file, and from there to
 * the defaults.
 */
#include "engine/remote/remote_config.hpp"
#include "engine/core/json_text.hpp"

#include <curl/curl.h>

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.hpp"

namespace engine {
namespace {

void initCurlOnce() {
  // curl_global_init belongs to the whole process, so several RemoteConfig objects must share one
  // call.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isHttpAddress(std::string_view a) { return a.rfind("http://", 0) == 0 || a.rfind("https://", 0) == 0; }

// Appends the escaped attributes: user {"lang": "de"} and app {"v": "1 2"} add
// "?user.lang=de&app.v=1%202". If the address already has a "?", the first one is joined with "&"
// too. Without a curl handle the address comes back unchanged.
std::string withAttributes(std::string url, const ConfigAttributes& user, const ConfigAttributes& app) {
  CURL* curl = curl_easy_init();
  if (!curl) return url;
  auto add = [&](const std::string& prefix, const ConfigAttributes& attrs) {
    for (const auto& [k, v] : attrs) {
      std::string key = prefix + k;
      char* ek = curl_easy_escape(curl, key.c_str(), static_cast<int>(key.size()));
      char* ev = curl_easy_escape(curl, v.c_str(), static_cast<int>(v.size()));
      url += (url.find('?') == std::string::npos ? '?' : '&');
      url += std::string(ek ? ek : "") + "=" + (ev ? ev : "");
      curl_free(ek);
      curl_free(ev);
    }
  };
  add("user.", user);
  add("app.", app);
  curl_easy_cleanup(curl);
  return url;
}

// What one transfer shares with its libcurl callbacks. They are static because libcurl takes plain
// function pointers; the object reaches them as self.
struct Download {
  std::string body;
  std::size_t limit = 0;
  bool tooLong = false;
  std::shared_ptr<std::atomic<bool>> cancel;

  static size_t write(char* data, size_t size, size_t count, void* self) {
    auto* d = static_cast<Download*>(self);
    std::size_t n = size * count;
    // Tested before appending, so body never grows past limit: with a limit of 65536 and 65000
    // bytes held, a chunk of 536 still fits and one of 537 ends the transfer.
    if (d->body.size() + n > d->limit) {
      d->tooLong = true;
      return 0;  // aborts the transfer
    }
    d->body.append(data, n);
    return n;
  }
  static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero result makes libcurl abort, which is how the destructor ends a running transfer.
    return static_cast<Download*>(self)->cancel->load() ? 1 : 0;
  }
};

}  // namespace

// values_ copies from settings_, not from the parameter, which has been moved from by then. This
// relies on settings_ being declared before values_.
RemoteConfig::RemoteConfig(RemoteConfigSettings settings)
    : settings_(std::move(settings)), values_(settings_.defaults), cancel_(std::make_shared<std::atomic<bool>>(false)) {
  initCurlOnce();
  if (!settings_.address.empty() && !isHttpAddress(settings_.address)) {
    Log::error("remote configuration: the address \"" + settings_.address +
               "\" is not an http or https address; nothing will be fetched");
    // An empty address sends later fetches down the no-address path, so the handlers still get an
    // answer.
    settings_.address.clear();
  }
}

RemoteConfig::~RemoteConfig() {
  // The flag must be set before the wait, or the wait could last until the download's timeout. The
  // handlers are not told of a fetch ended here.
  cancel_->store(true);
  if (pending_.valid()) pending_.wait();
}

std::string RemoteConfig::getString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string(defaultValue) : it->second;
}

bool RemoteConfig::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void RemoteConfig::fetch(const ConfigAttributes& user, const ConfigAttributes& app) {
  // A finished fetch that poll() has not taken yet still counts as running.
  if (fetching()) return;
  if (settings_.address.empty()) {
    noAddressPending_ = true;
    return;
  }
  std::string url = withAttributes(settings_.address, user, app);
  // launch::async forces a real thread. A deferred task would never report ready to the zero wait
  // in poll().
  pending_ = std::async(std::launch::async, &RemoteConfig::download, std::move(url), settings_, cancel_);
}

bool RemoteConfig::waitForFetch(std::chrono::milliseconds limit) {
  // Nothing to wait for counts as finished, also when a no-address answer is still due from
  // poll().
  if (!pending_.valid()) return true;
  return pending_.wait_for(limit) == std::future_status::ready;
}

RemoteConfig::FetchResult RemoteConfig::download(std::string url, RemoteConfigSettings settings,
                                                 std::shared_ptr<std::atomic<bool>> cancel) {
  FetchResult r;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    r.error = "libcurl could not start";
    return r;
  }
  Download d;
  d.limit = settings.maxBytes;
  d.cancel = std::move(cancel);
  char errors[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.timeout.count()));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.timeout.count()));
  // Keeps libcurl from using signals for its timeouts, which is unsafe with several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxBytes));
  curl_easy_setopt(c, CURLOPT_USERAGENT, settings.userAgent.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Download::write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &d);
  // libcurl calls the progress function only with NOPROGRESS off; without this line cancelling
  // would have no effect.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Download::progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &d);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
  CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // Comes before the general error test, because a transfer stopped by Download::write also ends
  // with an error code, whose text would not mention the length.
  if (d.tooLong || rc == CURLE_FILESIZE_EXCEEDED) {
    r.error = "the answer is longer than " + std::to_string(settings.maxBytes) + " bytes";
  } else if (rc != CURLE_OK) {
    r.error = errors[0] ? errors : curl_easy_strerror(rc);
  } else if (status < 200 || status > 299) {
    r.error = "the server answered HTTP " + std::to_string(status);
  } else {
    r.ok = true;
    r.body = std::move(d.body);
  }
  return r;
}

// All or nothing: {"a": "1", "b": 2} gives no values, and why names "b". An empty object is a
// valid answer with no keys.
std::optional<ConfigValues> RemoteConfig::parseAnswer(std::string_view body, std::string& why) {
  JsonFailure failure;
  std::optional<nlohmann::json> parsed = parseContentJson<nlohmann::json>(body, failure);
  if (!parsed) {
    why = "the answer is not JSON: " + failure.message;
    return std::nullopt;
  }
  const nlohmann::json& json = *parsed;
  if (!json.is_object()) {
    why = "the answer is not a JSON object";
    return std::nullopt;
  }
  ConfigValues values;
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (!it.value().is_string()) {
      why = "the value of \"" + it.key() + "\" is not a string";
      return std::nullopt;
    }
    values[it.key()] = it.value().get<std::string>();
  }
  return values;
}

std::optional<ConfigValues> RemoteConfig::readCache(std::string& why) const {
  if (settings_.cacheFolder.empty()) {
    why = "no cache folder";
    return std::nullopt;
  }
  std::ifstream in(settings_.cacheFolder / kCacheFile, std::ios::binary);
  if (!in) {
    why = "nothing cached";
    return std::nullopt;
  }
  // Read one byte past the limit at most: a huge file in the cache's place is not loaded whole.
  std::string body(settings_.maxBytes + 1, '\0');
  in.read(body.data(), static_cast<std::streamsize>(body.size()));
  // A file shorter than the buffer is the normal case and leaves the stream in a failed state, so
  // the byte count is used instead.
  body.resize(static_cast<std::size_t>(in.gcount()));
  if (body.size() > settings_.maxBytes) {
    why = "the cache is too long";
    return std::nullopt;
  }
  auto values = parseAnswer(body, why);
  if (!values) why = "the cache is damaged: " + why;
  return values;
}

void RemoteConfig::writeCache(const ConfigValues& values) const {
  if (settings_.cacheFolder.empty()) return;
  std::error_code ec;
  // The error code is not looked at here: if the folder is missing, opening the file below fails
  // and is logged.
  std::filesystem::create_directories(settings_.cacheFolder, ec);
  auto file = settings_.cacheFolder / kCacheFile;
  auto temp = file;
  temp += ".tmp";
  {
    // The inner scope closes the file before it is renamed.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << nlohmann::json(values).dump() << '\n';
    // Buffered data may fail only when written out, so the flush has to precede the test.
    out.flush();
    if (!out) {
      Log::warning("remote configuration: could not write the cache " + temp.string());
      return;
    }
  }
  std::filesystem::rename(temp, file, ec);  // the old cache stays whole until the new one is
  if (ec) Log::warning("remote configuration: could not replace the cache " + file.string() + ": " + ec.message());
}

void RemoteConfig::deliver(ConfigResponse response) {
  // Runs over a copy, so a handler may add another one without upsetting the loop; the new one
  // first hears the next delivery.
  for (const auto& h : std::vector<Handler>(handlers_)) h(response);
}

bool RemoteConfig::poll() {
  if (noAddressPending_) {
    // Cleared before delivery, so that a handler can call fetch() again. The cache is not
    // consulted on this path.
    noAddressPending_ = false;
    values_ = settings_.defaults;
    origin_ = ConfigOrigin::Default;
    deliver({ConfigOrigin::Default, ConfigStatus::Failed, "no address set"});
    return true;
  }
  if (!pending_.valid() || pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  // get() leaves pending_ invalid, so fetching() is already false when the handlers run and they
  // may start a new fetch.
  FetchResult r = pending_.get();
  std::string why = r.error;
  if (r.ok) {
    if (auto values = parseAnswer(r.body, why)) {
      values_ = std::move(*values);
      origin_ = ConfigOrigin::Remote;
      writeCache(values_);
      deliver({ConfigOrigin::Remote, ConfigStatus::Success, ""});
      return true;
    }
  }
  std::string cacheWhy;
  if (auto cached = readCache(cacheWhy)) {
    Log::warning("remote configuration from " + settings_.address + " failed: " + why + "; using the cached values");
    values_ = std::move(*cached);
    origin_ = ConfigOrigin::Cached;
    deliver({ConfigOrigin::Cached, ConfigStatus::Failed, why});
  } else {
    Log::warning("remote configuration from " + settings_.address + " failed: " + why + "; using the defaults (" +
                 cacheWhy + ")");
    // Replaces values fetched earlier as well: without a readable cache, a failed second fetch
    // puts the defaults back.
    values_ = settings_.defaults;
    origin_ = ConfigOrigin::Default;
    deliver({ConfigOrigin::Default, ConfigStatus::Failed, why});
  }
  return true;
}

}  // namespace engine
