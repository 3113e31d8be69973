/*
 * Declares the sound side of the game: one manager that other code asks for music, effects and
 * voices, and two small components for the sources themselves. A play request comes either by name
 * or as a clip pointer, so a caller that holds its own clip needs no entry here. The manager also
 * carries state that others poll: PlaySoundObjectController pauses its source while
 * prioritySEPlay() or checkBGMPlay is true. The fields() templates hand the public members to a
 * visitor under fixed names.
 */
#pragma once
// The game's music (one source with fade-out), sound effects and voices (each on a short-lived
// copy of a template source), requested by name or by clip.

#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "game/scene_singleton.hpp"

namespace Audio {

class AudioManager : public Game::SceneSingleton<AudioManager> {
 public:
  engine::Ref<engine::AudioSource> bgmSource;
  engine::Ref<engine::AudioClip> titleBgm, gameOverBgm, endingBgm, trueEndingBgm, bossBgm, miniGame1Bgm, miniGame2Bgm;
  engine::Ref<engine::AudioSource> seSource;
  engine::Ref<engine::AudioClip> selectSe, cancelSe, switchSe, doorOpenSe, automaticDoorOpenSe, cageOpenSe, lockOpenSe,
      getSe, joinSe, damageSe, criticalDamageSe, attackSe, criticalAttackSe, pingpongSe, booSe, bombSe, electricSe,
      choiceSe;
  // 101 entries make the indexes 0 to 100; CompleteDialogController passes VoicePlay ids up to
  // 100.
  std::vector<engine::Ref<engine::AudioClip>> voice = std::vector<engine::Ref<engine::AudioClip>>(101);

  float bgmStopTimer = 0;
  bool bgmStop = false;
  float prioritySEStopTimer = 0;
  bool checkBGMPlay = false;

  template <class V>
  void fields(V& v) {
    v("bgmSource", bgmSource);
    v("titleBgm", titleBgm);
    v("gameOverBgm", gameOverBgm);
    v("endingBgm", endingBgm);
    v("trueEndingBgm", trueEndingBgm);
    v("bossBgm", bossBgm);
    v("miniGame1Bgm", miniGame1Bgm);
    v("miniGame2Bgm", miniGame2Bgm);
    v("seSource", seSource);
    v("selectSe", selectSe);
    v("cancelSe", cancelSe);
    v("switchSe", switchSe);
    v("doorOpenSe", doorOpenSe);
    v("automaticDoorOpenSe", automaticDoorOpenSe);
    v("cageOpenSe", cageOpenSe);
    v("lockOpenSe", lockOpenSe);
    v("getSe", getSe);
    v("joinSe", joinSe);
    v("damageSe", damageSe);
    v("criticalDamageSe", criticalDamageSe);
    v("attackSe", attackSe);
    v("criticalAttackSe", criticalAttackSe);
    v("pingpongSe", pingpongSe);
    v("booSe", booSe);
    v("bombSe", bombSe);
    v("electricSe", electricSe);
    v("choiceSe", choiceSe);
    v("voice", voice);
    v("bgmStopTimer", bgmStopTimer);
    v("bgmStop", bgmStop);
    v("prioritySEStopTimer", prioritySEStopTimer);
    v("checkBGMPlay", checkBGMPlay);
  }

  // A string literal selects this overload, since a character pointer does not convert to an
  // AudioClip pointer.
  void BgmPlay(const std::string& bgmName);
  void BgmPlay(engine::AudioClip* bgmClip);
  void BgmStop(float timerValue);
  void SePlay(const std::string& seName, float volume = 1, float stereo = 0);
  void SePlay(engine::AudioClip* seClip, float volume = 1, float stereo = 0);
  void VoicePlay(int voiceID);
  void SetVolume();
  // Adds to the time left instead of replacing it: 2 and then 3 on an empty timer make 5.
  void SetPrioritySE(float value) { prioritySEStopTimer += value; }
  // Zero counts as finished, so a timer brought down to exactly 0 no longer holds the ambient
  // sounds back.
  [[nodiscard]] bool prioritySEPlay() const { return prioritySEStopTimer > 0; }

  void awake() override;
  void start() override;
  void update() override;

 private:
  void playCopy();
};

// On the sound template: plays the copy before its first frame and removes it once it is done.
class AudioSourseController : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> audioSource;
  template <class V>
  void fields(V& v) {
    v("audioSource", audioSource);
  }
  void start() override;
  void update() override;
};

// Gives its source a pitch of its own, within ±randomPercent %.
class PitchRandomizer : public engine::Component {
 public:
  float randomPercent = 35;
  template <class V>
  void fields(V& v) {
    v("randomPercent", randomPercent);
  }
  void start() override;
};

}  // namespace Audio
