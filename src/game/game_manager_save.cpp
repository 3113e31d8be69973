// GameManager's save data: the one definition of what is stored under which key, and when.

#include <cmath>

#include "engine/device/device.hpp"
#include "engine/store/preference_store.hpp"
#include "game/game_manager.hpp"
#include "game/one_week_record.hpp"

namespace Game {
namespace {

// The prefix F with index 12 gives F12. The prefixes are the save's format: after a change to one,
// old saves read as missing and yield the fallback.
std::string key(const char* prefix, std::size_t index) { return prefix + std::to_string(index); }

// The preference store of the world, or nothing (then the game runs with its defaults and says so
// once).
engine::PreferenceStore* storeOf(engine::World& world) {
  auto* store = world.service<engine::PreferenceStore>();
  // Static, so the error is logged once per run, however many calls ask for the store.
  static bool warned = false;
  if (!store && !warned) {
    engine::Log::error("no preference store: the game state is not loaded or saved");
    warned = true;
  }
  return store;
}

int readInt(engine::PreferenceStore* s, const std::string& k, int fallback) {
  return s ? s->getInt(k, fallback) : fallback;
}
float readFloat(engine::PreferenceStore* s, const std::string& k, float fallback) {
  return s ? s->getFloat(k, fallback) : fallback;
}
std::string readString(engine::PreferenceStore* s, const std::string& k, const std::string& fallback) {
  return s ? s->getString(k, fallback) : fallback;
}

// A missing store passes silently here because storeOf has already reported it.
void flush(engine::PreferenceStore* s) {
  if (s && !s->flush()) engine::Log::error("the game could not be saved: the preference store refused the write");
}

std::array<int, 6> dateArray(const engine::DateTime& t) { return {t.year, t.month, t.day, t.hour, t.minute, t.second}; }

}  // namespace

// The first half of the load, run in awake: options, counters, dates, position and ranking. The
// progress tables wait for DataLoad.
void GameManager::DataLoadAwake() {
  engine::PreferenceStore* s = storeOf(world());
  seVolume = readFloat(s, "sev", 0.5f);
  bgmVolume = readFloat(s, "bgv", 0.5f);
  vibrationOn = readInt(s, "V", 1) == 1;
  playTime = readFloat(s, "PT", 0);
  saveNumber = readInt(s, "ST", 0);
  gameOverNumber = readInt(s, "GOT", 0);
  // Set before the two loops below, which fall back on it: with nothing saved, all three dates are
  // the present.
  startupDate = dateArray(world().localTime());
  for (std::size_t i = 0; i < 6; ++i) firstStartupDate[i] = readInt(s, key("FSD", i), startupDate[i]);
  for (std::size_t i = 0; i < 6; ++i) lastDate[i] = readInt(s, key("LSD", i), startupDate[i]);
  // Only x and y are stored; z stays as it was.
  playerSavePos = {readFloat(s, "PSPX", 0), readFloat(s, "PSPY", 0), playerSavePos.z};
  language = readInt(s, "language", 0);
  LoadOneWeekScore();
}

// Replaces the tables with what is saved. A missing key gives the same value that DataReset sets,
// so for these fields loading without a save equals a fresh start.
void GameManager::DataLoad() {
  engine::PreferenceStore* s = storeOf(world());
  for (std::size_t i = 0; i < flagID.size(); ++i) flagID[i] = readInt(s, key("F", i), 0) == 1;
  for (std::size_t i = 0; i < itemID.size(); ++i) itemID[i] = readInt(s, key("I", i), 0);
  for (std::size_t i = 0; i < acornID.size(); ++i) acornID[i] = readInt(s, key("AC", i), 0) == 1;
  for (std::size_t i = 0; i < animalID.size(); ++i) animalID[i] = readInt(s, key("P", i), 0);
  for (std::size_t i = 0; i < backLog.size(); ++i) backLog[i] = readString(s, key("BL", i), "");
  for (std::size_t i = 0; i < backLogFaceID.size(); ++i) backLogFaceID[i] = readInt(s, key("BLF", i), 101);
  waterValue = readInt(s, "WV", 0);
}

// Clears memory only; the store keeps the old game until DataSave writes over it. Options,
// language and ranking are left alone. PlayClock notices the zeroed playTime because it differs
// from the value it last gave out.
void GameManager::DataReset() {
  flagID.fill(false);
  acornID.fill(false);
  itemID.fill(0);
  animalID.fill(0);
  backLog.fill("");
  backLogFaceID.fill(101);
  waterValue = 0;
  playTime = 0;
  saveNumber = 0;
  gameOverNumber = 0;
  playerSavePos = {};
}

// Writes everything DataLoad reads, plus position, play time, counters and dates. Without a store
// the two setters do nothing, yet the fields in memory still change.
void GameManager::DataSave(engine::Vector3 savePos, bool plusSaveNum) {
  engine::PreferenceStore* s = storeOf(world());
  auto setInt = [&](const std::string& k, int v) {
    if (s) s->setInt(k, v);
  };
  auto setFloat = [&](const std::string& k, float v) {
    if (s) s->setFloat(k, v);
  };
  for (std::size_t i = 0; i < flagID.size(); ++i) setInt(key("F", i), flagID[i] ? 1 : 0);
  for (std::size_t i = 0; i < itemID.size(); ++i) setInt(key("I", i), itemID[i]);
  for (std::size_t i = 0; i < acornID.size(); ++i) setInt(key("AC", i), acornID[i] ? 1 : 0);
  for (std::size_t i = 0; i < animalID.size(); ++i) setInt(key("P", i), animalID[i]);
  for (std::size_t i = 0; i < backLog.size(); ++i)
    if (s) s->setString(key("BL", i), backLog[i]);
  for (std::size_t i = 0; i < backLogFaceID.size(); ++i) setInt(key("BLF", i), backLogFaceID[i]);
  setInt("WV", waterValue);
  // Only the stored position is rounded; playerSavePos keeps the exact one until the next load.
  setFloat("PSPX", engine::roundHalfEven(savePos.x));
  setFloat("PSPY", engine::roundHalfEven(savePos.y));
  playerSavePos = savePos;
  setFloat("PT", playTime);
  // Raised before it is stored. SetFirstStartupDate takes an ST above 0 as the sign that a saved
  // game exists.
  if (plusSaveNum) ++saveNumber;
  setInt("ST", saveNumber);
  setInt("GOT", gameOverNumber);
  lastDate = dateArray(world().localTime());
  for (std::size_t i = 0; i < 6; ++i) setInt(key("LSD", i), lastDate[i]);
  // Also stores the date that SetFirstStartupDate may have held back.
  for (std::size_t i = 0; i < 6; ++i) setInt(key("FSD", i), firstStartupDate[i]);
  flush(s);  // one flush, one transaction: a crash midway leaves the previous save whole
}

// Stores the options alone, so changing them does not save the progress made since the last
// DataSave.
void GameManager::OptionSave() {
  engine::PreferenceStore* s = storeOf(world());
  if (s) {
    s->setFloat("sev", seVolume);
    s->setFloat("bgv", bgmVolume);
    s->setInt("V", vibrationOn ? 1 : 0);
  }
  flush(s);
}

void GameManager::SetLanguage(int languageId) {
  language = languageId;
  engine::PreferenceStore* s = storeOf(world());
  if (s) s->setInt("language", language);
  flush(s);
}

// Over a saved game (a new game chosen on the title) the date waits for the new game's first
// save: a player who quits before it keeps the old save whole, date included.
void GameManager::SetFirstStartupDate() {
  firstStartupDate = startupDate;
  engine::PreferenceStore* s = storeOf(world());
  if (s && s->getInt("ST", 0) > 0) return;
  for (std::size_t i = 0; i < 6; ++i)
    if (s) s->setInt(key("FSD", i), firstStartupDate[i]);
  flush(s);
}

void GameManager::LoadOneWeekScore() {
  // Filled first, so a missing store, a missing key or a broken text leaves ten places without a
  // result. A broken text stays in the store until SaveOneWeekScore replaces it.
  oneWeekScore.fill(kOneWeekNoScore);
  engine::PreferenceStore* s = storeOf(world());
  if (!s || !s->hasKey(kOneWeekScoreKey)) return;
  std::string why;
  if (auto table = DecodeScores(s->getString(kOneWeekScoreKey, ""), why)) {
    oneWeekScore = *table;
  } else {
    engine::Log::warning(s->file().string() + ": the one-week ranking (" + kOneWeekScoreKey + ") is broken: " + why +
                         "; it starts afresh");
  }
}

void GameManager::SaveOneWeekScore() {
  engine::PreferenceStore* s = storeOf(world());
  if (s) s->setString(kOneWeekScoreKey, EncodeScores(oneWeekScore));
  flush(s);
}

// Sets nothing itself; it only writes out what earlier calls have put in the store.
void GameManager::SavePreferences() { flush(storeOf(world())); }
void GameManager::InitializeSaveData() { flush(storeOf(world())); }

// Asks the device for a vibration without giving a length; vibrationTime is counted separately in
// update.
void GameManager::vibrateDevice() {
  auto* device = world().service<engine::Device>();
  if (device && device->supportsVibration()) device->vibrate();
}

}  // namespace Game
