#pragma once
// The last battle: a turn-based duel in a window of its own, opened by
// MessageWindowManager::SetLastBossWindow. Each turn the player picks attack (up, needs a
// charge), charge (left), guard (down) or the silly face (right, puts the boss off guard); the
// boss answers by a fixed rule with draws from the world's seeded generator; a player's attack
// into the boss's charge (or idling) opens a chance in which every joined animal strikes too.
// The boss's life fills to 1000 at the start, the player has 3. The window reports 1 (lost) or
// 2 (won) through the message manager's mailbox and goes.

#include <array>
#include <string>

#include "dialog/selection_widgets.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/render/enum_names.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/image.hpp"
#include "minigames/boss/battle_display.hpp"

namespace Boss {

class LastBossWindowController : public engine::Component {
 public:
  enum class phases { preparation, command, bossTurn, myTurn, animalTurn, wait, finish };
  enum Command { kAttack = 0, kCharge = 1, kGuard = 2, kIdle = 3 };
  static constexpr int kFullLife = 1000;
  static constexpr int kPlayerLives = 3;
  static constexpr int kChargeCap = 200000000;
  static constexpr std::size_t kLogLines = 5;  // lines the log panel holds

  phases phase = phases::preparation;
  engine::Ref<engine::GameObject> buttonRoot;
  std::array<engine::Ref<engine::Button>, 4> Button{};  // up, left, down, right
  engine::Ref<Dialog::SelectionFlame> selector;
  engine::Ref<engine::AudioClip> stockSe, stockSe2, offsetSe, gardSe, deathSe;
  engine::Ref<LastBossWindowRootController> ObjectRoot;
  engine::Ref<LastBossMessageController> actionText;
  engine::Ref<ParamRootController> bossParam, playerParam;
  engine::Color playerFontColor = engine::Color::white();
  engine::Color enemyFontColor{1, 0.5f, 0.5f, 1};
  engine::Ref<engine::Image> backGround;
  engine::Color nomalColor = engine::Color::black();
  engine::Color flashColor{0.6f, 0, 0, 1};
  engine::Ref<BossImageController> bossImage;
  engine::Ref<BeamController> beam;
  engine::Ref<BossFadeOutController> bossFade;
  // The sprite of an animal's body picture, by id; shown on a copy of bodyImage.
  std::string bodyResourcePath = "Animals/{0}/BodyImage";
  engine::Ref<BodyImageController> bodyImage;  // disabled template of an animal's picture
  engine::Ref<engine::Transform> bodyImagePos;
  float timer = 0;
  int lap = 0;
  int turnValue = 1;
  int bossLife = 0;
  int bossCharge = 0;
  bool bossCarelessness = false;
  int playerLife = 0;
  int playerCharge = 0;
  int selectId = 1;
  int enemySelectId = 1;
  bool padHit = false;
  bool isStart = false;
  int actionAnimalId = 1;
  int animalCount = 0;
  bool gameOver = false;
  bool gameClear = false;

  template <class V>
  void fields(V& v) {
    v("phase", phase);
    v("buttonRoot", buttonRoot);
    v("Button", Button);
    v("selector", selector);
    v("stockSe", stockSe);
    v("stockSe2", stockSe2);
    v("offsetSe", offsetSe);
    v("gardSe", gardSe);
    v("deathSe", deathSe);
    v("ObjectRoot", ObjectRoot);
    v("actionText", actionText);
    v("bossParam", bossParam);
    v("playerParam", playerParam);
    v("playerFontColor", playerFontColor);
    v("enemyFontColor", enemyFontColor);
    v("backGround", backGround);
    v("nomalColor", nomalColor);
    v("flashColor", flashColor);
    v("bossImage", bossImage);
    v("beam", beam);
    v("bossFade", bossFade);
    v("bodyResourcePath", bodyResourcePath);
    v("bodyImage", bodyImage);
    v("bodyImagePos", bodyImagePos);
    v("timer", timer);
    v("lap", lap);
    v("turnValue", turnValue);
    v("bossLife", bossLife);
    v("bossCharge", bossCharge);
    v("bossCarelessness", bossCarelessness);
    v("playerLife", playerLife);
    v("playerCharge", playerCharge);
    v("selectId", selectId);
    v("enemySelectId", enemySelectId);
    v("padHit", padHit);
    v("isStart", isStart);
    v("actionAnimalId", actionAnimalId);
    v("animalCount", animalCount);
    v("gameOver", gameOver);
    v("gameClear", gameClear);
  }

  void OnClickUp();
  void OnClickLeft() { click(kCharge); }
  void OnClickDown() { click(kGuard); }
  void OnClickRight() { click(kIdle); }

  // The boss's choice for this turn from the state as it stands (draws from the world's
  // generator where the rule asks); the first turn's is always a charge.
  int ChooseBossAction();

  void start() override;
  void update() override;

 private:
  void click(int command);
  void confirm();
  void preparation(float dt);
  void commandPhase();
  void myTurnPhase();
  void bossTurnPhase();
  void animalTurnPhase();
  int offGuardRule();
  int lifeRule();
  void EnemyAttack(bool hit);
  void ChanceToAttack();
  void showButtons();
  // A new action line; null when the window has no line template.
  LastBossMessageController* say(const std::string& text, bool waitPush, engine::Color color);
  std::string bossLine(const std::string& key) const;
  void play(engine::AudioClip* clip);
  void report(int value);

  engine::Routine WaitPlayerTurn();
  engine::Routine WaitEnemyTurn(int command, int action);
  engine::Routine WaitAnimalTurn(bool over);
  engine::Routine WaitActionText(std::string key);
  engine::Routine BeamInstantiate(float waitTime);
  engine::Routine WaitFlash();
  engine::Routine GameOver();
  engine::Routine GameClear();

  bool reported_ = false;
  // The battle's own draws, seeded once from the world's generator as the battle starts: what
  // the field draws meanwhile (a cloud's thunder, a sound's pitch) does not change the boss's
  // answers, so a play with the same seed and commands repeats.
  engine::Random draws_;
};

}  // namespace Boss

template <>
struct engine::EnumNames<Boss::LastBossWindowController::phases> {
  static constexpr std::array<const char*, 7> names{"preparation", "command", "bossTurn", "myTurn",
                                                    "animalTurn",  "wait",    "finish"};
};
