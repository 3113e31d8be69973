/*
 * Works out one turn of the duel on the counters passed in as Sides, and keeps nothing between
 * calls. The order for a turn is ChooseEnemyAction, BossChargeStep, Resolve, then
 * PlayerChargeStep, so the boss chooses by the charges held before the turn. Resolve moves lives,
 * anger and stars but not charges, and does not check that an attack has a charge behind it; the
 * caller must keep an uncharged attack from being played. RankRows stands apart and only builds
 * the table to show.
 */
#include "minigames/oneweek/one_week_rules.hpp"

#include <algorithm>

namespace Boss::OneWeek {

float clockSpeed(int turnValue) { return std::clamp(0.2f * static_cast<float>(turnValue), 1.0f, 3.0f); }

int ChooseEnemyAction(int turn, const Sides& s, engine::Random& random) {
  if (turn <= 1) return kCharge;
  const int P = s.playerCharge, B = s.bossCharge, L = s.bossLife, S = s.playerStar, A = s.bossAngry;
  // An unarmed player cannot hurt it: it builds up, or strikes with what it has.
  if (P <= 0) return B >= 1 ? kAttack : kCharge;
  // On its last life it does not charge into an armed player.
  if (L <= 1) return B >= 1 ? kAttack : kGuard;
  if (A <= 1) {
    if (B >= 1 || S >= 1) {
      // The second draw is made only when the first did not settle on the guard.
      if (random.range(0, 3) == 0) return kGuard;
      if (random.range(0, 2) == 1) return kCharge;
      return B >= 1 ? kAttack : kCharge;
    }
    // The player has no star here, so Resolve cannot hurt a guarding boss.
    return random.range(0, 3) == 0 ? kCharge : kGuard;
  }
  if (A == 2) {
    // With 3 player charges against 4 boss lives it may charge; with 4 against 4 nothing is drawn
    // and it attacks or guards.
    if (P < L && random.range(0, 2) == 1) return kCharge;
    return B >= 1 ? kAttack : kGuard;
  }
  return kCharge;  // anger 3: it only gathers itself
}

bool BossChargeStep(int bossAction, Sides& s) {
  if (bossAction == kAttack) {
    s.bossCharge = std::max(0, s.bossCharge - 1);
  } else if (bossAction == kCharge) {
    s.bossCharge = std::min(kMaxCharge, s.bossCharge + 1);
    return true;
  }
  return false;
}

bool PlayerChargeStep(int playerAction, Sides& s) {
  if (playerAction == kAttack) {
    s.playerCharge = std::max(0, s.playerCharge - 1);
  } else if (playerAction == kCharge) {
    s.playerCharge = std::min(kMaxCharge, s.playerCharge + 1);
    return true;
  }
  return false;
}

namespace {
void hurtBoss(Sides& s, Outcome& o) {
  s.bossLife = std::max(0, s.bossLife - 1);
  o.bossHurt = true;
}
bool spendStar(Sides& s) {
  if (s.playerStar <= 0) return false;
  --s.playerStar;
  return true;
}
}  // namespace

Outcome Resolve(int bossAction, int playerAction, Sides& s) {
  Outcome o;
  if (bossAction == kAttack) {
    if (playerAction == kAttack) {
      o.word = "DRAW";
      ++s.playerStar;
      o.starsChanged = true;
      o.beams = true;
      o.se = "Damage";
      o.offset = true;
    } else if (playerAction == kCharge) {
      o.word = "DAMAGE";
      const int before = s.bossAngry;
      s.bossAngry = std::max(0, s.bossAngry - 1);
      // At 0, as at kMaxAnger below, the limit leaves the anger as it was and the flag stays
      // false.
      o.angerChanged = s.bossAngry != before;
      s.playerLife = std::max(0, s.playerLife - 1);
      o.beams = true;
      o.hit = true;
      o.se = "CriticalDamage";
    } else {
      o.word = "GUARD";
      const int before = s.bossAngry;
      s.bossAngry = std::min(kMaxAnger, s.bossAngry + 1);
      o.angerChanged = s.bossAngry != before;
      o.beams = true;
      o.guarded = true;
    }
  } else if (bossAction == kCharge) {
    if (playerAction == kAttack) {
      o.word = "HIT";
      // This hit lands without a star too, but uses one up if there is one. Against a guard,
      // below, the star is the condition.
      o.starsChanged = spendStar(s);
      hurtBoss(s, o);
      o.se = "CriticalAttack";
    } else {
      o.word = playerAction == kCharge ? "GOOD" : "MISS";
    }
  } else {
    if (playerAction == kAttack && s.playerStar >= 1) {
      o.word = "GREAT";
      o.starsChanged = spendStar(s);
      hurtBoss(s, o);
      o.se = "Attack";
    } else {
      o.word = playerAction == kCharge ? "NICE" : "MISS";
    }
  }
  return o;
}

std::array<RankingRow, kRankingRows> RankRows(const std::array<std::string, kRankingRows>& names,
                                              const std::array<int, kRankingRows>& scores,
                                              const std::array<int, kRankingRows>& playerScores) {
  std::array<RankingRow, kRankingRows> rows;
  for (int i = 0; i < kRankingRows; ++i) rows[static_cast<std::size_t>(i)] = {names[static_cast<std::size_t>(i)], scores[static_cast<std::size_t>(i)]};
  for (int score : playerScores) {
    // Needs rows in rising order. Against 27, 30, 32 a score of 30 goes in second, the rivals from
    // 30 on move down one, and the last row drops off.
    auto at = std::find_if(rows.begin(), rows.end(), [score](const RankingRow& r) { return r.score >= score; });
    if (at == rows.end()) continue;
    std::move_backward(at, rows.end() - 1, rows.end());
    *at = {kPlayerTag, score};
  }
  return rows;
}

}  // namespace Boss::OneWeek
