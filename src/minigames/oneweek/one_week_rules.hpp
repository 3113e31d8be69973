#pragma once
// The one-week battle's rules, apart from its window: the beat clock, the boss's choice, the
// outcome of one turn and the ranking table. The window (one_week_window.hpp) plays them and
// shows what they say; the tests check them here without a scene.

#include <array>
#include <string>
#include <vector>

#include "engine/core/time.hpp"

namespace Boss::OneWeek {

enum Action { kAttack = 0, kCharge = 1, kGuard = 2 };

inline constexpr int kBossLives = 6;
inline constexpr int kPlayerLives = 3;
inline constexpr int kMaxAnger = 3;
inline constexpr int kMaxCharge = 200000000;
inline constexpr int kMaxTurn = 1999999999;
inline constexpr float kTurnSeconds = 4;

// How fast the turn's clock runs: normal up to turn 5, double at turn 10, triple from turn 15.
float clockSpeed(int turnValue);

// Both sides' counters, as the window holds them.
struct Sides {
  int bossLife = 0, bossCharge = 0, bossAngry = 0;
  int playerLife = 0, playerCharge = 0, playerStar = 0;
};

// The boss's action for `turn` (1 on). Draws from `random` only where the rules leave a choice.
int ChooseEnemyAction(int turn, const Sides& s, engine::Random& random);

// What one turn's meeting shows and does, besides the counters it changes.
struct Outcome {
  const char* word = "";     // the judgement: "DRAW", "DAMAGE", "GUARD", "HIT", "GOOD", "NICE", "MISS", "GREAT"
  const char* se = nullptr;  // the named effect it plays, if any
  bool beams = false;        // the two beam rings
  bool hit = false;          // the player was hit: shaking, vibration, the background's flash
  bool bossHurt = false;     // the boss lost a life: its gauge, the blink
  bool offset = false;       // both attacked: the offset clip
  bool guarded = false;      // the player guarded the boss's attack: the guard clip
  bool starsChanged = false;
  bool angerChanged = false;
};

// The boss's charge for its own action: attack spends one (not below 0), charge adds one (up to
// kMaxCharge). Returns true when a charge was gained.
bool BossChargeStep(int bossAction, Sides& s);
// The meeting of the boss's action and the player's command: the counters change as the table
// says and the outcome tells the window what to show.
Outcome Resolve(int bossAction, int playerAction, Sides& s);
// The player's own charge for the command played: attack spends one, charge adds one. True when a
// charge was gained.
bool PlayerChargeStep(int playerAction, Sides& s);

// ---- the ranking

inline constexpr int kRankingRows = 10;
inline constexpr int kNoScore = 50;  // a stored place without a result: above every rival
inline constexpr const char* kPlayerTag = "YOU";

struct RankingRow {
  std::string name;
  int score = 0;
};

// The rivals' rows with the player's results put in: each stored score goes in front of the first
// row whose score is not lower; one that finds none is not shown.
std::array<RankingRow, kRankingRows> RankRows(const std::array<std::string, kRankingRows>& names,
                                              const std::array<int, kRankingRows>& scores,
                                              const std::array<int, kRankingRows>& playerScores);

}  // namespace Boss::OneWeek
