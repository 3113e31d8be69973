#pragma once
// The one-week battle: a beat-timed duel with the boss, replayable, with a ranking of the player's
// best wins (fewest turns). Each turn is a clock of four beats; the command selected when the
// third beat falls meets the boss's action (one_week_rules.hpp). The boss has 6 lives, the player
// 3. The window reports 2 after a win and 1 after a loss or when left from its title, and goes.
// Opened only by MessageWindowManager::SetLastBossOneWeekWindow. The battle's texts are English
// on purpose: they are the arcade cabinet's own lettering, the same in every language.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "dialog/selection_widgets.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"
#include "minigames/boss/battle_display.hpp"
#include "minigames/oneweek/one_week_rules.hpp"

namespace Boss {

// The boss's picture: a sprite per action, a blink between white and its colour while hurt, and a
// wipe once beaten.
class OneWeekBossImageController : public engine::Component {
 public:
  static constexpr int kSprites = 4;  // attacking, charging, guarding, neutral
  static constexpr int kNeutral = 3;
  static constexpr float kBlink = 0.1f;
  static constexpr float kWipePerSecond = 0.3f;
  engine::Ref<engine::Image> bossImage;
  std::array<engine::Ref<engine::Sprite>, kSprites> bossSprite{};
  engine::Color bossColor = engine::Color::white();
  engine::Ref<engine::Animator> bossAnima;
  engine::Vector3 originPos{};
  bool damage = false;
  float damageTimer = 0;
  int damageCount = 0;
  bool dead = false;

  template <class V>
  void fields(V& v) {
    v("bossImage", bossImage);
    v("bossSprite", bossSprite);
    v("bossColor", bossColor);
    v("bossAnima", bossAnima);
    v("originPos", originPos);
    v("damage", damage);
    v("damageTimer", damageTimer);
    v("damageCount", damageCount);
    v("dead", dead);
  }

  void SetDamage(float newTime);
  void SetDeath(float time);
  void SetSprite(int id);
  void PlayAnimation(const std::string& AnimationName);

  void onEnable() override;
  void update() override;

 private:
  engine::Routine EndDamage(float time);
  engine::RoutineId endDamage_{};
};

// Two pictures that take turns every half second (the player's figure bobbing to the beat).
class OneWeekCharactorSpriteAnimation : public engine::Component {
 public:
  static constexpr float kSpan = 0.5f;
  engine::Ref<engine::Image> charactorImage;
  std::array<engine::Ref<engine::Sprite>, 2> charactorSprite{};
  int spriteId = 0;
  float span = 0;

  template <class V>
  void fields(V& v) {
    v("charactorImage", charactorImage);
    v("charactorSprite", charactorSprite);
    v("spriteId", spriteId);
    v("span", span);
  }

  void start() override;
  void update() override;

 private:
  void show();
};

// The ranking panel: ten rivals with the player's stored results put in among them. It follows the
// player's table while it is shown (the board on the field shows a new win as it comes).
class OneWeekRanking : public engine::Component {
 public:
  engine::Ref<engine::Text> textName, textScore;
  std::array<std::string, OneWeek::kRankingRows> rankingNames{"PIP", "MOE", "KIT", "BUN", "ROO",
                                                              "TAM", "OLI", "FEN", "ZUZ", "HAP"};
  std::array<int, OneWeek::kRankingRows> rankingScore{27, 30, 32, 37, 39, 41, 46, 47, 48, 49};

  template <class V>
  void fields(V& v) {
    v("textName", textName);
    v("textScore", textScore);
    v("rankingNames", rankingNames);
    v("rankingScore", rankingScore);
  }

  void RankingReload();
  void update() override;

 private:
  std::optional<std::array<int, OneWeek::kRankingRows>> shown_;
};

class OneWeekLastBossWindowController : public engine::Component {
 public:
  engine::Ref<engine::Button> Button_Up, Button_Down, Button_Left, Button_Start;
  engine::Ref<Dialog::SelectionFlame> selector;
  engine::Ref<engine::AudioClip> clapSe, drumSe, stockSe, stockSe2, offsetSe, gardSe, deathSe, piSe;
  engine::Ref<LastBossWindowRootController> ObjectRoot;
  engine::Ref<engine::Image> gaugeImage;
  engine::Ref<engine::Text> turnText;
  engine::Ref<engine::Text> resultText;
  engine::Ref<engine::Image> resultWindow;
  engine::Ref<engine::Image> titleWindow;
  engine::Ref<OneWeekRanking> rankingWindow;
  engine::Ref<LastBossMessageController> actionText;
  engine::Ref<engine::Animator> handAnima;
  engine::Ref<ParamRootController> bossParam, playerParam;
  engine::Color playerFontColor = engine::Color::white();
  engine::Color enemyFontColor = engine::Color::white();
  engine::Ref<engine::Image> backGround;
  engine::Color flashColor{1, 0, 0, 1};
  engine::Ref<OneWeekBossImageController> bossImage;
  engine::Ref<BeamController> beam;
  engine::Ref<BossFadeOutController> bossFade;
  engine::Ref<engine::Text> turnCountText;
  int bossLife = 0;
  int bossCharge = 0;
  int bossAngry = 0;
  int playerLife = 0;
  int playerCharge = 0;
  int playerStar = 0;
  int selectId = OneWeek::kGuard;
  int enemySelectId = OneWeek::kAttack;
  bool padHit = false;
  bool isStart = false;
  float timer = OneWeek::kTurnSeconds;
  int lap = 3;
  int turnValue = 0;
  bool gameOver = false;
  bool gameClear = false;
  bool resultCheck = false;
  float rankingTimer = 0;
  bool rankingOpen = false;

  template <class V>
  void fields(V& v) {
    v("Button_Up", Button_Up);
    v("Button_Down", Button_Down);
    v("Button_Left", Button_Left);
    v("Button_Start", Button_Start);
    v("selector", selector);
    v("clapSe", clapSe);
    v("drumSe", drumSe);
    v("stockSe", stockSe);
    v("stockSe2", stockSe2);
    v("offsetSe", offsetSe);
    v("gardSe", gardSe);
    v("deathSe", deathSe);
    v("piSe", piSe);
    v("ObjectRoot", ObjectRoot);
    v("gaugeImage", gaugeImage);
    v("turnText", turnText);
    v("resultText", resultText);
    v("resultWindow", resultWindow);
    v("titleWindow", titleWindow);
    v("rankingWindow", rankingWindow);
    v("actionText", actionText);
    v("handAnima", handAnima);
    v("bossParam", bossParam);
    v("playerParam", playerParam);
    v("playerFontColor", playerFontColor);
    v("enemyFontColor", enemyFontColor);
    v("backGround", backGround);
    v("flashColor", flashColor);
    v("bossImage", bossImage);
    v("beam", beam);
    v("bossFade", bossFade);
    v("turnCountText", turnCountText);
    v("bossLife", bossLife);
    v("bossCharge", bossCharge);
    v("bossAngry", bossAngry);
    v("playerLife", playerLife);
    v("playerCharge", playerCharge);
    v("playerStar", playerStar);
    v("selectId", selectId);
    v("enemySelectId", enemySelectId);
    v("padHit", padHit);
    v("isStart", isStart);
    v("timer", timer);
    v("lap", lap);
    v("turnValue", turnValue);
    v("gameOver", gameOver);
    v("gameClear", gameClear);
    v("resultCheck", resultCheck);
    v("rankingTimer", rankingTimer);
    v("rankingOpen", rankingOpen);
  }

  static constexpr int kLeft = 1;  // the report after a loss or leaving from the title
  static constexpr int kWon = 2;
  static constexpr float kTitleSwap = 5;
  static constexpr float kStickRest = 0.1f;

  void OnClickUp();
  void OnClickLeft();
  void OnClickDown();
  void OnClickStart();

  void awake() override;
  void start() override;
  void update() override;

 private:
  void title(float dt);
  void battle(float dt);
  void beat();
  void newTurn();
  void EnemyTurn();
  void PlayerTurn();
  void showOutcome(const OneWeek::Outcome& o);
  void turnWord(const std::string& word);
  void actionLine(engine::GameObject* parent, const std::string& text, engine::Color color, float dropBy);
  void select(engine::Button* button, int id);
  void se(engine::AudioClip* clip);
  void setGauges();
  [[nodiscard]] OneWeek::Sides sides() const;
  void take(const OneWeek::Sides& s);
  engine::Routine Beams(bool hit);
  engine::Routine Flash();
  engine::Routine GameOver();
  engine::Routine GameClear();
  // Reports once and takes the window away.
  void finish(int report);

  bool reported_ = false;
  std::vector<std::string> complaints_;
};

}  // namespace Boss
