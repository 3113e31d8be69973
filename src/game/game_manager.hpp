#pragma once
// The singleton that owns every piece of game progress and every option. Other components read
// its properties directly and change them through its operations.

#include <array>
#include <string>

#include "engine/core/math.hpp"
#include "game/play_clock.hpp"
#include "game/scene_singleton.hpp"

namespace Game {

class GameManager : public SceneSingleton<GameManager> {
 public:
  static constexpr int kFlagCount = 200;
  static constexpr int kItemCount = 48;
  static constexpr int kAcornCount = 124;
  static constexpr int kLineLength = 110;  // place 0 is the player
  static constexpr int kBackLogLength = 20;
  static constexpr int kRankingLength = 10;
  static constexpr float kMaxPlayTime = 3596400;  // 999 hours
  static constexpr int kMaxGameOvers = 9999999;

  // ---- state, in declared order
  float seVolume = 0.5f;
  float bgmVolume = 0.5f;
  bool vibrationOn = true;
  bool vibrationStart = false;
  float vibrationTime = 0;
  float displayTextSpeed = 0.01f;
  std::array<int, 6> startupDate{};
  std::array<int, 6> firstStartupDate{};
  std::array<int, 6> lastDate{};
  engine::Vector3 cameraTargetPos;
  engine::Vector3 humanPos;
  float cameraZoom = 0;
  float cameraShaking = 0;
  int playerSortingOrder = 0;
  std::array<bool, kFlagCount> flagID{};
  std::array<int, kItemCount> itemID{};
  std::array<bool, kAcornCount> acornID{};
  std::array<int, kLineLength> animalID{};
  std::array<engine::Vector2, kLineLength> animalPos{};
  std::array<std::string, kBackLogLength> backLog{};
  std::array<int, kBackLogLength> backLogFaceID{};
  float playTime = 0;
  engine::Vector3 playerSavePos;
  int playerAngle = 0;
  bool isStop = false;
  bool isStart = false;
  float weightValue = 0;
  int waterValue = 0;
  int language = 0;
  std::array<int, kRankingLength> oneWeekScore{50, 50, 50, 50, 50, 50, 50, 50, 50, 50};
  int saveNumber = 0;
  int gameOverNumber = 0;
  int platformId = 0;

  template <class V>
  void fields(V& v) {
    v("seVolume", seVolume);
    v("bgmVolume", bgmVolume);
    v("vibrationOn", vibrationOn);
    v("vibrationStart", vibrationStart);
    v("vibrationTime", vibrationTime);
    v("displayTextSpeed", displayTextSpeed);
    v("startupDate", startupDate);
    v("firstStartupDate", firstStartupDate);
    v("lastDate", lastDate);
    v("cameraTargetPos", cameraTargetPos);
    v("humanPos", humanPos);
    v("cameraZoom", cameraZoom);
    v("cameraShaking", cameraShaking);
    v("playerSortingOrder", playerSortingOrder);
    v("flagID", flagID);
    v("itemID", itemID);
    v("acornID", acornID);
    v("animalID", animalID);
    v("animalPos", animalPos);
    v("backLog", backLog);
    v("backLogFaceID", backLogFaceID);
    v("playTime", playTime);
    v("playerSavePos", playerSavePos);
    v("playerAngle", playerAngle);
    v("isStop", isStop);
    v("isStart", isStart);
    v("weightValue", weightValue);
    v("waterValue", waterValue);
    v("language", language);
    v("oneWeekScore", oneWeekScore);
    v("saveNumber", saveNumber);
    v("gameOverNumber", gameOverNumber);
    v("platformId", platformId);
  }

  // ---- operations
  void FragSet(int value, bool judge);
  void GetItem(int getItemID, int value);
  void GetAcorn(int getAcornID, bool get);
  void JoinAnimal(int joinAnimalID);
  [[nodiscard]] int animalCount() const;
  [[nodiscard]] int animalJoined(int id) const;
  // Every animal: the 99 that animalCount() counts and the special animal 100 besides. (The count
  // alone stops at 99, so "100 animals" never held by it.)
  [[nodiscard]] bool allAnimalsJoined() const { return animalCount() >= 99 && animalJoined(100) > 0; }
  void SetBacklog(const std::string& setMessage, int faceID);
  void SetStart(bool value) { isStart = value; }
  void SetStop(bool value) { isStop = value; }
  void GetWeight(float value);
  void SetWeight(float value) { weightValue = value; }
  void GetWater(int value);
  // Also keeps the table in the save at once: the ranking is the player's record, like the
  // options, not part of a game's progress (a new game leaves it).
  void SetOneWeekScore(int newScore);
  void SetGameOver();
  void SetPlayerAngle(int newangle) { playerAngle = newangle; }
  void SetPlayerSorting(int value) { playerSortingOrder = value; }
  void CameraTargetPosSet(engine::Vector3 pos, bool isHuman);
  void FollowerPosSet(int id, engine::Vector2 pos);
  void SetCameraZoom(float value) { cameraZoom = value; }
  void Vibrate(float time, float low, float high);
  void SetShaking(float shaking, bool toVibrate);
  void VolumeSet(bool seCheck, float volume);
  void VibrationSet(bool value) { vibrationOn = value; }
  void PlatformCheck();

  // ---- save data (game_manager_save.cpp)
  void DataLoadAwake();
  void DataLoad();
  void DataReset();
  void DataSave(engine::Vector3 savePos, bool plusSaveNum);
  void OptionSave();
  void SetLanguage(int languageId);
  void SetFirstStartupDate();
  void SavePreferences();
  void InitializeSaveData();
  // The one-week ranking from the save; a broken table is a warning and starts afresh.
  void LoadOneWeekScore();
  void SaveOneWeekScore();

  // ---- lifecycle
  void awake() override;
  void start() override;
  void update() override;

 private:
  // An id from scene data outside its table is an authoring mistake: logged, and ignored.
  bool inRange(const char* table, int index, int size) const;
  void vibrateDevice();

  PlayClock playClock_;  // counts playTime exactly; the field stays what the game reads and saves
};

}  // namespace Game
