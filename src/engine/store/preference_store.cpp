/*
 * Keeps preferences in a map in memory and mirrors them to an SQLite table. The constructor opens,
 * checks and loads the file, and falls back to memory alone (db_ null, file_ empty) when that
 * fails. Setters and deletes change values_ and note the key in dirty_ or set clearAll_; flush()
 * replays those notes in one transaction and forgets them only after the commit. Getters read the
 * map and never touch the database.
 */
#include "engine/store/preference_store.hpp"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <ctime>

#include "engine/core/log.hpp"

namespace engine {
namespace {

// Prepared statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  [[nodiscard]] bool ok() const { return rc_ == SQLITE_OK; }
  [[nodiscard]] int rc() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// Tells a damaged or foreign file from failures such as a lock or missing permission. The mask
// strips the detail that extended codes keep in the higher bits: 779 (SQLITE_CORRUPT_INDEX) & 0xff
// = 11, which is SQLITE_CORRUPT.
bool isUnreadable(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

}  // namespace

PreferenceStore::PreferenceStore(const std::filesystem::path& folder) : folder_(folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Returning here leaves db_ null and file_ empty, which is the memory-only state.
  if (ec) {
    Log::error("preference store: cannot use the folder " + folder.string() + " (" + ec.message() +
               "); values are kept in memory only and will not be saved");
    return;
  }
  file_ = folder / kFileName;
  std::string why;
  bool unreadable = false;
  if (openDatabase(why, unreadable) && loadAll(why, unreadable)) return;
  closeDatabase();
  // loadAll() may have failed partway and left some rows in the map.
  values_.clear();
  // The file may be sound but locked or not accessible, so it stays where it is.
  if (!unreadable) {
    Log::error("preference store " + file_.string() + " cannot be opened (" + why +
               "); values are kept in memory only and will not be saved");
    file_.clear();
    return;
  }
  // Needs the database closed first, since it renames the file. If the rename fails, the second
  // attempt below meets the same file again.
  moveAside();
  // A second string keeps the first reason for the log.
  std::string again;
  if (openDatabase(again, unreadable) && loadAll(again, unreadable)) {
    Log::error("preference store " + file_.string() + " was not a readable database (" + why + "); moved it to " +
               (movedAside_ ? movedAside_->string() : std::string("nowhere")) + " and started a fresh store");
    return;
  }
  closeDatabase();
  Log::error("preference store " + file_.string() + " was not a readable database (" + why +
             ") and a fresh one could not be made (" + again + "); values are kept in memory only");
  file_.clear();
}

// Does not flush: changes still pending here are lost, so flush() must be called before.
PreferenceStore::~PreferenceStore() { closeDatabase(); }

bool PreferenceStore::openDatabase(std::string& why, bool& unreadable) {
  unreadable = false;
  // SQLite may hand back a handle even when opening fails; the constructor's closeDatabase()
  // releases it. Success proves little, because the file's content is first read by the query
  // below.
  int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    unreadable = isUnreadable(rc);
    return false;
  }
  // Waits up to 2 seconds for another connection's lock. A lock that outlasts this is not an
  // unreadable file, so it never causes a move.
  sqlite3_busy_timeout(db_, 2000);
  sqlite3_extended_result_codes(db_, 1);
  // Another program's database is left alone (and moved aside by the caller): adding our table
  // to it would hide that the store is not ours. Checked before any pragma writes to the file.
  {
    Statement tables(db_,
                     "SELECT count(*), coalesce(sum(name = 'preferences'), 0) FROM sqlite_master "
                     "WHERE type = 'table'");
    if (!tables.ok() || sqlite3_step(tables.get()) != SQLITE_ROW) {
      why = sqlite3_errmsg(db_);
      unreadable = isUnreadable(sqlite3_extended_errcode(db_));
      return false;
    }
    // Counts are (all tables, tables named preferences): a new file gives (0, 0) and passes, a
    // store gives at least (1, 1), and a foreign file with three tables gives (3, 0) and is
    // refused.
    if (sqlite3_column_int64(tables.get(), 0) > 0 && sqlite3_column_int64(tables.get(), 1) == 0) {
      why = "a database without the preferences table";
      unreadable = true;
      return false;
    }
  }
  // A rollback journal with full syncs: a commit is on disk when flush() returns, and a kill at
  // any moment leaves the old or the new set (the journal is rolled back on the next open).
  const char* setup =
      "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, value BLOB);";
  char* err = nullptr;
  rc = sqlite3_exec(db_, setup, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    why = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    unreadable = isUnreadable(rc);
    return false;
  }
  // Yields the single row "ok" for a sound file, otherwise descriptions of the damage, of which
  // the first goes into the log.
  Statement check(db_, "PRAGMA quick_check");
  if (!check.ok() || sqlite3_step(check.get()) != SQLITE_ROW) {
    why = sqlite3_errmsg(db_);
    unreadable = isUnreadable(sqlite3_errcode(db_));
    return false;
  }
  auto result = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  if (!result || std::string_view(result) != "ok") {
    why = std::string("damaged: ") + (result ? result : "?");
    unreadable = true;
    return false;
  }
  return true;
}

// Fills values_ directly and leaves dirty_ alone, so loaded values do not count as changes.
bool PreferenceStore::loadAll(std::string& why, bool& unreadable) {
  Statement rows(db_, "SELECT key, value FROM preferences");
  if (!rows.ok()) {
    why = std::string("not a preference store: ") + sqlite3_errmsg(db_);
    unreadable = true;  // a database, but with another table of that name
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    auto key = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
    if (!key) continue;
    // The value column is declared BLOB, so SQLite keeps the type each value was bound with: a
    // float 2.0 comes back as SQLITE_FLOAT, not as an integer.
    switch (sqlite3_column_type(rows.get(), 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(rows.get(), 1);
        // A number beyond int, such as 3000000000, is skipped rather than cut down, and its key
        // reads as missing.
        if (v >= INT_MIN && v <= INT_MAX) values_[key] = static_cast<int>(v);
        break;
      }
      case SQLITE_FLOAT:
        values_[key] = static_cast<float>(sqlite3_column_double(rows.get(), 1));
        break;
      case SQLITE_TEXT:
        // Taking the length from SQLite keeps zero bytes inside a string.
        values_[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 1)),
                                   static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 1)));
        break;
      default:
        break;  // written by something else: not a value this store knows; left alone
    }
  }
  if (rc != SQLITE_DONE) {
    why = sqlite3_errmsg(db_);
    unreadable = isUnreadable(rc);
    return false;
  }
  return true;
}

void PreferenceStore::closeDatabase() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void PreferenceStore::moveAside() {
  std::filesystem::path aside = file_;
  aside += ".unreadable-" + timestamp();
  std::error_code ec;
  // Two moves within one second would get the same name, and rename would replace the earlier
  // file; -1, -2 and so on keep both.
  for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
    aside = file_;
    aside += ".unreadable-" + timestamp() + "-" + std::to_string(n);
  }
  std::filesystem::rename(file_, aside, ec);
  // Leaves movedAside_ empty and the journal beside its database, so the pair is not split.
  if (ec) return;
  movedAside_ = aside;
  // The journal belongs to the old file; a fresh store must not roll it into itself.
  std::filesystem::path journal = file_;
  journal += "-journal";
  if (std::filesystem::exists(journal, ec)) {
    // SQLite looks for a journal under the database's name plus "-journal", so the moved pair
    // still belongs together.
    std::filesystem::path asideJournal = aside;
    asideJournal += "-journal";
    std::filesystem::rename(journal, asideJournal, ec);
  }
}

// ---- values ----------------------------------------------------------------------------------

int PreferenceStore::getInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float PreferenceStore::getFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

// True whatever the type held, so a getter of another type can still return its default for this
// key.
bool PreferenceStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PreferenceStore::set(std::string_view key, Value value) {
  auto it = values_.find(key);
  // Variants are equal only with the same type and value: int 1 replaced by float 1 is a change,
  // int 1 by int 1 is not and costs no write.
  if (it != values_.end() && it->second == value) return;
  if (it == values_.end()) values_.emplace(std::string(key), std::move(value));
  else it->second = std::move(value);
  dirty_.emplace(key);
}

void PreferenceStore::setInt(std::string_view key, int value) { set(key, value); }
void PreferenceStore::setFloat(std::string_view key, float value) {
  if (std::isnan(value)) {  // SQLite would store it as NULL, and the key would read as missing
    Log::warning("preference store: \"" + std::string(key) + "\" not set, NaN is not a storable value");
    return;
  }
  set(key, value);
}
void PreferenceStore::setString(std::string_view key, std::string_view value) { set(key, std::string(value)); }

void PreferenceStore::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  // The key stays in dirty_ without a value in the map, which flush() reads as a deletion.
  dirty_.emplace(key);
}

void PreferenceStore::deleteAll() {
  values_.clear();
  // Earlier changes are covered by the clear: three sets followed by deleteAll() leave one pending
  // change. Keys set afterwards are noted anew.
  dirty_.clear();
  clearAll_ = true;
}

bool PreferenceStore::flush() {
  // With nothing pending this succeeds even without a database.
  if (pendingChanges() == 0) return true;
  if (!db_) {
    Log::error("preference store: " + std::to_string(pendingChanges()) +
               " changes not saved, the store is in memory only");
    return false;
  }
  // The message is read before the rollback, which would replace it. dirty_ and clearAll_ are
  // untouched, so the next flush repeats the whole set.
  auto fail = [&](const char* what) {
    Log::error(std::string("preference store: saving failed (") + what + ": " + sqlite3_errmsg(db_) +
               "); the changes stay pending");
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  // IMMEDIATE takes the write lock at the start, so another writer is met here and not halfway
  // through the changes.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("begin");
  // Must come before the upserts, or it would delete values set after deleteAll(). It also removes
  // rows that loadAll() skipped.
  if (clearAll_ && sqlite3_exec(db_, "DELETE FROM preferences", nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail("clear");
  {
    Statement upsert(db_,
                     "INSERT INTO preferences (key, value) VALUES (?1, ?2) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    Statement remove(db_, "DELETE FROM preferences WHERE key = ?1");
    if (!upsert.ok() || !remove.ok()) return fail("prepare");
    for (const std::string& key : dirty_) {
      auto it = values_.find(key);
      // The map decides: a dirty key it no longer holds is deleted, any other is written. Deleting
      // a key that never reached the file matches no row and is no error.
      sqlite3_stmt* s = it == values_.end() ? remove.get() : upsert.get();
      // A statement must be reset before it can be bound again for the next key.
      sqlite3_reset(s);
      // SQLITE_STATIC makes no copy, so the strings in dirty_ and values_ must stay unchanged
      // until the step has run.
      sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (it != values_.end()) {
        if (auto* i = std::get_if<int>(&it->second)) sqlite3_bind_int(s, 2, *i);
        else if (auto* f = std::get_if<float>(&it->second)) sqlite3_bind_double(s, 2, *f);
        else {
          const auto& str = std::get<std::string>(it->second);
          sqlite3_bind_text(s, 2, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
        }
      }
      if (sqlite3_step(s) != SQLITE_DONE) return fail("write");
    }
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("commit");
  // Only now is the set on disk; clearing any earlier would lose the changes if the commit failed.
  dirty_.clear();
  clearAll_ = false;
  return true;
}

}  // namespace engine
