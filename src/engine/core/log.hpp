#pragma once
// The engine's log: levels, and sinks that receive every line. The console sink is on by default;
// tests and the headless runner attach a capture to read the lines back.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Debug: progress lines of scripted scenes and sounds, for authors; the console shows them only
// when asked (--verbose). Captures and the runner's dump keep every level.
enum class LogLevel { Debug, Info, Warning, Error };

[[nodiscard]] std::string_view logLevelName(LogLevel level);

struct LogEntry {
  LogLevel level;
  std::string text;
  bool operator==(const LogEntry&) const = default;
};

// Keeps every line logged while it is alive (attached on construction, detached on destruction).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] const std::vector<LogEntry>& entries() const { return entries_; }
  [[nodiscard]] bool contains(std::string_view text) const;
  [[nodiscard]] bool contains(LogLevel level, std::string_view text) const;
  [[nodiscard]] std::size_t count(std::string_view text) const;
  void clear() { entries_.clear(); }

 private:
  friend class Log;
  std::vector<LogEntry> entries_;
};

class Log {
 public:
  static void debug(std::string_view text) { write(LogLevel::Debug, text); }
  static void info(std::string_view text) { write(LogLevel::Info, text); }
  static void warning(std::string_view text) { write(LogLevel::Warning, text); }
  static void error(std::string_view text) { write(LogLevel::Error, text); }
  static void write(LogLevel level, std::string_view text);

  // The console sink writes to stderr from Info up; the runner turns it off with --quiet, and
  // --verbose lowers it to Debug.
  static void setConsoleEnabled(bool enabled);
  static void setConsoleMinimumLevel(LogLevel level);

 private:
  friend class LogCapture;
  static void attach(LogCapture* capture);
  static void detach(LogCapture* capture);
};

// A number as log lines show it: the shortest text that reads back as the same float ("1.5", "2").
[[nodiscard]] std::string formatNumber(float value);

}  // namespace engine
