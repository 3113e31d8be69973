/*
 * Sends each log line to stderr and to the attached captures, with one mutex guarding the shared
 * state. Captures attach themselves on construction and detach on destruction, and count and store
 * what write() hands them.
 */
#include "engine/core/log.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;  // worker threads (the remote configuration fetch) may log too
  bool console = true;
  LogLevel consoleMin = LogLevel::Info;
  std::vector<LogCapture*> captures;
};

// Built on first use, so logging also works during the static initialisation of other source
// files.
LogState& state() {
  static LogState s;
  return s;
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

// The console filter relies on LogLevel being declared in rising severity. The mutex is held while
// captures run and is not recursive, so add() must not log.
void Log::write(LogLevel level, std::string_view text) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.console && level >= s.consoleMin) {
    // A string_view need not end in a null character, hence the explicit lengths.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(logLevelName(level).size()),
                 logLevelName(level).data(), static_cast<int>(text.size()), text.data());
  }
  for (LogCapture* c : s.captures) c->add(level, text);
}

void Log::setConsoleEnabled(bool enabled) {
  std::lock_guard lock(state().mutex);
  state().console = enabled;
}
void Log::setConsoleMinimumLevel(LogLevel level) {
  std::lock_guard lock(state().mutex);
  state().consoleMin = level;
}

void Log::attach(LogCapture* capture) {
  std::lock_guard lock(state().mutex);
  state().captures.push_back(capture);
}
void Log::detach(LogCapture* capture) {
  std::lock_guard lock(state().mutex);
  std::erase(state().captures, capture);
}

LogCapture::LogCapture() { Log::attach(this); }
LogCapture::LogCapture(std::size_t keepNewest) : limit_(keepNewest) {
  // add() never lets the size pass twice the limit, so this one allocation lasts.
  entries_.reserve(2 * limit_);
  Log::attach(this);
}
LogCapture::~LogCapture() { Log::detach(this); }

// With a limit of 100, the line that finds 200 entries drops the oldest 100 and leaves 101.
void LogCapture::add(LogLevel level, std::string_view text) {
  ++counts_[static_cast<std::size_t>(level)];
  // Dropping the oldest half at once keeps each line's cost constant; newest() trims the rest.
  if (limit_ && entries_.size() >= 2 * limit_)
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(limit_));
  entries_.push_back({level, std::string(text)});
}

// The span points into entries_, so a later line or clear() can invalidate it.
std::span<const LogEntry> LogCapture::newest() const {
  std::span<const LogEntry> all(entries_);
  return limit_ && all.size() > limit_ ? all.last(limit_) : all;
}

std::size_t LogCapture::logged() const {
  std::size_t n = 0;
  for (std::size_t c : counts_) n += c;
  return n;
}

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

bool LogCapture::contains(LogLevel level, std::string_view text) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.level == level && e.text == text; });
}

// Matches whole lines, not substrings, and sees just the entries still kept.
std::size_t LogCapture::count(std::string_view text) const {
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.text == text; }));
}

std::string formatNumber(float value) {
  char text[32];
  // to_chars ignores the locale and writes no terminator, so the string is built from the range.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string("?");
}

}  // namespace engine
