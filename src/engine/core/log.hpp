#pragma once
// The engine's log: levels, and sinks that receive every line. The console sink is on by default;
// tests and the headless runner attach a capture to read the lines back.

#include <array>
#include <cstddef>
#include <functional>
#include <span>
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
// A capture with a limit keeps only the newest lines, so a long run's memory stays flat, and
// counts every line by level.
class LogCapture {
 public:
  LogCapture();
  // Keeps the newest `keepNewest` lines (0: every line); entries() may hold up to twice as many,
  // the oldest going in chunks so that logging stays cheap: newest() gives exactly the limit.
  explicit LogCapture(std::size_t keepNewest);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] const std::vector<LogEntry>& entries() const { return entries_; }
  // The newest `limit()` lines kept, in order (all of entries() without a limit).
  [[nodiscard]] std::span<const LogEntry> newest() const;
  [[nodiscard]] bool contains(std::string_view text) const;
  [[nodiscard]] bool contains(LogLevel level, std::string_view text) const;
  [[nodiscard]] std::size_t count(std::string_view text) const;
  // Lines logged at `level` since the capture began (or was cleared), kept or not.
  [[nodiscard]] std::size_t logged(LogLevel level) const { return counts_[static_cast<std::size_t>(level)]; }
  [[nodiscard]] std::size_t logged() const;
  // Lines logged that newest() no longer holds.
  [[nodiscard]] std::size_t dropped() const { return logged() - newest().size(); }
  // 0: no limit.
  [[nodiscard]] std::size_t limit() const { return limit_; }
  void clear() {
    entries_.clear();
    counts_ = {};
  }

 private:
  friend class Log;
  void add(LogLevel level, std::string_view text);

  std::vector<LogEntry> entries_;
  std::size_t limit_ = 0;
  std::array<std::size_t, 4> counts_{};  // by LogLevel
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
