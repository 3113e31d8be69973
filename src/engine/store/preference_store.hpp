#pragma once
// The key-value preference store: int, float and string values under string keys, in SQLite.
// Reads and writes go to memory; flush() writes every change since the last flush in one
// transaction, so a save is one commit and all-or-nothing even if the process is killed midway.
//
// A store file that is not a readable database is moved aside (kept, with a timestamp in its
// name), a fresh store is started and an error is logged. A value of another type than asked
// reads as the caller's default.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace engine {

class PreferenceStore {
 public:
  static constexpr const char* kFileName = "preferences.sqlite3";

  // Opens (or creates) the store in `folder` (created if missing). If the folder cannot be used
  // the store still works in memory, logs why, and every flush() reports failure.
  explicit PreferenceStore(const std::filesystem::path& folder);
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  [[nodiscard]] int getInt(std::string_view key, int defaultValue = 0) const;
  [[nodiscard]] float getFloat(std::string_view key, float defaultValue = 0) const;
  [[nodiscard]] std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
  [[nodiscard]] bool hasKey(std::string_view key) const;

  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);
  void deleteKey(std::string_view key);
  void deleteAll();

  // Writes the changes since the last flush in one transaction. False (and a log line) when they
  // could not be written; they stay pending for the next flush.
  bool flush();

  // Calls fn(key, value) for every value held, in key order; value is an int, a float or a string.
  template <class F>
  void forEachValue(F fn) const {
    for (const auto& entry : values_) std::visit([&](const auto& v) { fn(entry.first, v); }, entry.second);
  }

  [[nodiscard]] std::size_t pendingChanges() const { return dirty_.size() + (clearAll_ ? 1 : 0); }
  [[nodiscard]] std::size_t size() const { return values_.size(); }
  // The database file, or empty when the store lives only in memory.
  [[nodiscard]] const std::filesystem::path& file() const { return file_; }
  // Where an unreadable file was moved to when this store was opened, if that happened.
  [[nodiscard]] const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }

 private:
  using Value = std::variant<int, float, std::string>;

  bool openDatabase(std::string& why, bool& unreadable);
  bool loadAll(std::string& why, bool& unreadable);
  void closeDatabase();
  void moveAside();
  void set(std::string_view key, Value value);

  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::optional<std::filesystem::path> movedAside_;
  sqlite3* db_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;  // changed or deleted since the last flush
  bool clearAll_ = false;
};

}  // namespace engine
