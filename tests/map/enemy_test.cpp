// The field enemies: a guard notices, chases, gives up, waits and walks home; a patrol walks its
// points; water shots take hit points; touching the player stuns an enemy or ends a harmless
// one; an ended enemy starts its event and stands for good; windows freeze them. Enemies come
// from a template as a scene places them, and shots and the player are real bodies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/dialog_manager.hpp"
#include "engine/physics/collider2d.hpp"
#include "events/event_selector.hpp"
#include "game/game_manager.hpp"
#include "map/enemy_controller.hpp"
#include "map/field_objects.hpp"
#include "message/message_window_manager.hpp"
#include "world_fixture.hpp"

using engine::Vector2;
using engine::Vector3;
using Game::GameManager;
using Map::EnemyController;

namespace {

constexpr const char* kAnimation = R"({"states": {
    "Idle_D": {"length": 1}, "Idle_U": {"length": 1}, "Idle_R": {"length": 1}, "Idle_L": {"length": 1},
    "Move_U": {"length": 1}, "Move_R": {"length": 1}, "Move_D": {"length": 1}, "Move_L": {"length": 1}}})";

// The enemy as a scene author sets one up: a body, a solid circle, the animator, the red pulse on
// its sprite, the heat effect (looping, playing from the start) and the splash effect on children.
std::string enemyTemplate(bool body, bool anima, bool effects) {
  std::string components;
  std::string settings;
  if (body) {
    components += R"({"type": "Engine.Rigidbody2D", "fields": {"gravityScale": 0, "fixedRotation": true}},)";
    settings += R"("rigid2D": "Enemy",)";
  }
  components += R"({"type": "Engine.CircleCollider2D", "fields": {"radius": 8}}, {"type": "Engine.SpriteRenderer"},)";
  if (anima) {
    components += R"({"type": "Engine.Animator", "fields": {"controller": "Animations/Enemy"}},)";
    settings += R"("enemyAnima": "Enemy",)";
  }
  std::string children = "[]";
  if (effects) {
    settings += R"("heatParticle": "Enemy/Heat", "damageParticle": "Enemy/Splash", "overHeat": "Enemy",)";
    components += R"({"type": "Map.OverheatSpriteAnimation", "fields": {"thisRenderer": "Enemy"}},)";
    children = R"([
      {"name": "Heat", "components": [{"type": "Engine.ParticleSystem", "fields": {"looping": true}}]},
      {"name": "Splash", "components": [
        {"type": "Engine.ParticleSystem", "fields": {"looping": false, "playOnAwake": false, "duration": 0.5}}]}])";
  }
  settings += R"("walkSpeed": 100)";
  return R"({"objects": [{"name": "Enemy", "tag": "Enemy", "components": [)" + components +
         R"({"type": "Map.EnemyController", "fields": {)" + settings + "}}], \"children\": " + children +
         "}]}";
}

struct Kind {
  std::vector<Vector2> points = {};  // none: a guard
  bool harmless = false;
  bool selector = true;  // an event for its end
  int hitPoint = 2;
  int myAttack = 2;
  const char* from = "Templates/Enemy";
};

class Enemies : public testing_support::WorldFixture {
 protected:
  Enemies() {
    dir.write("Animations/Enemy.anim.json", kAnimation);
    dir.write("Templates/Enemy.json", enemyTemplate(true, true, true));
    dir.write("Templates/EnemyWithoutBody.json", enemyTemplate(false, true, true));
    dir.write("Templates/EnemyWithoutAnimator.json", enemyTemplate(true, false, true));
    dir.write("Templates/BareEnemy.json", enemyTemplate(false, false, false));
    world().assets().setRoot(dir.path());
    GameManager::GetInstance();
    Message::MessageWindowManager::GetInstance();
    Dialog::DialogManager::GetInstance()->isOpen = false;  // free play, no title screen
    game().humanPos = {5000, 5000, 200};                    // far away unless a test brings it
  }

  EnemyController* enemy(Vector2 at, const Kind& k = {}) {
    engine::GameObject* o = world().instantiateInactive(*world().loadTemplate(k.from));
    o->transform().setPosition({at.x, at.y, 200});
    auto* e = o->getComponent<EnemyController>();
    for (Vector2 p : k.points) {
      engine::GameObject* point = world().createObject("Point");
      point->transform().setPosition({p.x, p.y, 0});
      e->prowlPos.emplace_back(&point->transform());
    }
    e->Harmless = k.harmless;
    e->hitPoint = k.hitPoint;
    e->myAttack = k.myAttack;
    if (k.selector) {
      engine::GameObject* s = world().createObject("Defeated");
      engine::GameObject* chain = world().createObject("Chain", s);
      chain->setActive(false);
      auto* selector = s->addComponent<Events::OverHeatEventSelector>();
      selector->eventCtrl = chain;
      e->eventSelector = selector;
    }
    o->setActive(true);
    return e;
  }
  // A player's body: kinematic, so a chasing enemy runs into it rather than pushing it away.
  void player(Vector2 at) {
    engine::GameObject* o = world().createObject("Player");
    o->setTag("Player");
    o->transform().setPosition({at.x, at.y, 200});
    auto* body = o->addComponent<engine::Rigidbody2D>();
    body->bodyType = engine::RigidbodyType2D::Kinematic;
    o->addComponent<engine::CircleCollider2D>()->radius = 8;
    game().humanPos = {at.x, at.y, 200};
  }
  // A water shot on the enemy: a kinematic trigger tagged "Water", gone after its hit.
  void shoot(EnemyController* e) {
    engine::GameObject* o = world().createObject("Water");
    o->setTag("Water");
    o->transform().setPosition(e->transform().position());
    auto* body = o->addComponent<engine::Rigidbody2D>();
    body->bodyType = engine::RigidbodyType2D::Kinematic;
    auto* c = o->addComponent<engine::CircleCollider2D>();
    c->isTrigger = true;
    c->radius = 4;
    step(2);  // the contact is found a step after the overlap began
    world().destroy(o);
    step();
  }
  engine::GameObject* area(const char* tag, Vector2 at) {
    engine::GameObject* o = world().createObject(tag);
    o->setTag(tag);
    o->transform().setPosition({at.x, at.y, 0});
    auto* box = o->addComponent<engine::BoxCollider2D>();
    box->size = {60, 60};
    box->isTrigger = true;
    return o;
  }
  // Puts the player `offset` from where the enemy will be when it looks this frame (the step
  // moves it first), then runs the frame.
  void near(EnemyController* e, Vector2 offset) {
    Vector2 p = at(e) + offset;
    if (e->rigid2D) p += velocity(e) * testing_support::kFrame;
    game().humanPos = {p.x, p.y, 200};
    step();
  }

  static Vector2 at(EnemyController* e) { return e->transform().position().xy(); }
  static Vector2 velocity(EnemyController* e) { return e->rigid2D->velocity(); }
  static std::string state(EnemyController* e) { return e->enemyAnima->currentState(); }
  static engine::GameObject* chain(EnemyController* e) { return e->eventSelector->eventCtrl.get(); }
  // The red pulse is off and the sprite white again.
  static bool pulseOff(EnemyController* e) {
    return !e->overHeat->overHeat && e->overHeat->thisRenderer->color == engine::Color::white();
  }
  std::size_t logged(engine::LogLevel level, std::string_view part) {
    std::size_t n = 0;
    for (const auto& l : log().entries()) n += l.level == level && l.text.find(part) != std::string::npos;
    return n;
  }
  // The errors about enemies (a world without a preference store has its own to say).
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const auto& l : log().entries())
      if (l.level == engine::LogLevel::Error && l.text.find("Enemy") != std::string::npos)
        out.push_back(l.text);
    return out;
  }
  GameManager& game() { return *GameManager::GetInstance(); }
  Message::MessageWindowManager& message() { return *Message::MessageWindowManager::GetInstance(); }

  testing_support::TempDir dir;
};

// ---- guarding --------------------------------------------------------------------------------

TEST_F(Enemies, AGuardNoticesWithinSenseDistanceAndGivesUpOnlyBeyondAbandonDistance) {
  EnemyController* e = enemy({0, 0});
  e->senseDistance = 64;
  e->abandonDistance = 96;
  step();
  const struct {
    float distance;
    bool chasing;
  } cases[] = {
      {100, false}, {64, false},  // not yet: closer than 64 counts
      {63, true},   {90, true},   // noticed, and kept between the two distances
      {96, true},   {97, false},  // lost only beyond 96
      {80, false},                // and not noticed again until it is closer than 64
  };
  for (const auto& c : cases) {
    near(e, {c.distance, 0});
    EXPECT_EQ(e->discover, c.chasing) << c.distance;
    EXPECT_NEAR(velocity(e).x, c.chasing ? 100 : 0, 1e-3) << c.distance;
  }
}

TEST_F(Enemies, AGuardThatLostThePlayerStandsTwoSecondsThenWalksHomeAndStopsWithin32) {
  EnemyController* e = enemy({0, 0});
  // Three seconds of chase: longer than the wait, which runs only once the player is lost.
  for (int i = 0; i < 180; ++i) near(e, {40, 0});
  ASSERT_GT(at(e).x, 250);
  EXPECT_EQ(state(e), "Move_R");

  game().humanPos = {5000, 0, 200};
  int standing = 0;
  for (step(); velocity(e) == Vector2{} && standing < 200; step()) ++standing;
  EXPECT_GE(standing, 119);
  EXPECT_LE(standing, 121);

  EXPECT_NEAR(velocity(e).x, -100, 1e-3);  // home, at full speed
  EXPECT_EQ(state(e), "Move_L");
  int walking = 0;
  while (velocity(e) != Vector2{} && walking < 400) {
    step();
    ++walking;
  }
  EXPECT_LE(at(e).length(), 32);
  EXPECT_GT(at(e).length(), 30);  // it stops as soon as it is within 32, not at the spot
  EXPECT_EQ(state(e), "Idle_L");
  EXPECT_EQ(e->angle, 0);
  const Vector2 stood = at(e);
  step(60);
  EXPECT_EQ(at(e), stood);
}

// At 60 frames a second the velocity is walkSpeed × 60 × frame time; a slow frame does not
// make it faster.
TEST_F(Enemies, AStalledFrameDoesNotSpeedThemUp) {
  EnemyController* e = enemy({0, 0});
  near(e, {0, -40});
  world().step(4 * testing_support::kFrame);
  EXPECT_NEAR(velocity(e).y, -100, 1e-3);
}

// ---- patrolling ------------------------------------------------------------------------------

TEST_F(Enemies, APatrolWalksItsPointsInTurnAndIgnoresThePlayer) {
  const std::vector<Vector2> points = {{100, 0}, {100, 100}, {0, 100}};
  EnemyController* e = enemy({0, 0}, {.points = points});
  game().humanPos = {50, -20, 200};  // right beside its way: a guard would chase
  std::vector<int> visited;
  int standingInARow = 0;
  for (int i = 0; i < 400 && visited.size() < 4; ++i) {
    const int before = e->prowlPosID;
    step();
    EXPECT_TRUE(e->discover) << "frame " << i;
    if (e->prowlPosID != before) {
      visited.push_back(e->prowlPosID);
      EXPECT_LE((at(e) - points[static_cast<std::size_t>(before)]).length(), 1) << "frame " << i;
    }
    standingInARow = velocity(e) == Vector2{} ? standingInARow + 1 : 0;
    EXPECT_LT(standingInARow, 2) << "frame " << i;
  }
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(Enemies, APatrolOfOnePointWalksToItAndStaysThere) {
  EnemyController* e = enemy({0, 0}, {.points = {{80, 40}}});
  game().humanPos = {10, 0, 200};
  step(120);
  EXPECT_LE((at(e) - Vector2{80, 40}).length(), 1);
  step(120);
  EXPECT_LE((at(e) - Vector2{80, 40}).length(), 1);
  EXPECT_EQ(e->prowlPosID, 0);
  EXPECT_TRUE(e->discover);
}

// ---- water -----------------------------------------------------------------------------------

TEST_F(Enemies, EachWaterShotTakesItsAttackButAtLeastOneHitPointAndNoneFromAHarmlessOne) {
  const struct {
    int myAttack, hitPoint, shots;
    bool harmless;
    int left;
    bool ended;
  } cases[] = {
      {0, 2, 1, false, 1, false},  {0, 2, 2, false, 0, true}, {-3, 2, 1, false, 1, false},
      {1, 3, 2, false, 1, false},  {2, 2, 1, false, 0, true}, {5, 2, 1, false, 0, true},
      {2, 2, 3, true, 2, false},
  };
  for (const auto& c : cases) {
    EnemyController* e =
        enemy({0, 0}, {.harmless = c.harmless, .hitPoint = c.hitPoint, .myAttack = c.myAttack});
    EXPECT_EQ(e->maxHP, c.hitPoint);
    int splashes = 0;
    for (int s = 0; s < c.shots; ++s) {
      shoot(e);
      splashes += e->damageParticle->isPlaying();
      e->damageParticle->stop(true);
    }
    const std::string what = "attack " + std::to_string(c.myAttack) + ", " + std::to_string(c.shots) +
                             " shots" + (c.harmless ? ", harmless" : "");
    EXPECT_EQ(e->hitPoint, c.left) << what;
    EXPECT_EQ(e->isDead, c.ended) << what;
    EXPECT_EQ(chain(e)->activeSelf(), c.ended) << what;
    EXPECT_EQ(splashes, c.harmless ? 0 : c.shots) << what;  // the last hit splashes too
    message().isOpen = false;
    world().destroy(e->gameObject());
    step();
  }
}

TEST_F(Enemies, UsedUpByWaterItIsEndedForGood) {
  EnemyController* e = enemy({0, 0}, {.hitPoint = 1});
  ASSERT_TRUE(e->heatParticle->isEmitting());
  near(e, {40, 0});
  ASSERT_FALSE(pulseOff(e));
  shoot(e);
  EXPECT_TRUE(e->isDead);
  EXPECT_EQ(e->hitPoint, 0);
  EXPECT_TRUE(chain(e)->activeSelf());
  EXPECT_TRUE(message().isOpen);  // the event's scene has begun
  EXPECT_FALSE(e->heatParticle->isEmitting());
  EXPECT_TRUE(pulseOff(e));

  // The scene ends; the enemy stands still with the player beside it, and takes no more hits.
  chain(e)->setActive(false);
  message().isOpen = false;
  const Vector2 stood = at(e);
  for (int i = 0; i < 90; ++i) near(e, {30, 0});
  EXPECT_EQ(velocity(e), Vector2{});
  EXPECT_LE((at(e) - stood).length(), 1e-3);
  shoot(e);
  EXPECT_EQ(e->hitPoint, 0);
  EXPECT_FALSE(chain(e)->activeSelf());
}

// ---- touching the player ---------------------------------------------------------------------

TEST_F(Enemies, TouchingThePlayerStunsEndsOrDoesNothingByKind) {
  enum Outcome { kNothing, kStunned, kEnded };
  const struct {
    const char* name;
    bool harmless, selector, patrols;
    Outcome outcome;
  } cases[] = {
      {"guard with its event", false, true, false, kStunned},
      {"guard without an event", false, false, false, kNothing},
      {"patrol with its event", false, true, true, kStunned},
      {"harmless with its event", true, true, false, kEnded},
      {"harmless without an event", true, false, false, kNothing},
  };
  for (const auto& c : cases) {
    Kind k{.harmless = c.harmless, .selector = c.selector};
    if (c.patrols) k.points = {{200, 0}};  // through the player
    EnemyController* e = enemy({0, 0}, k);
    player({40, 0});
    int frames = 0;
    while (!e->isDead && frames < 60) {
      step();
      ++frames;
    }
    SCOPED_TRACE(c.name);
    if (c.outcome == kNothing) {
      EXPECT_FALSE(e->isDead);
      EXPECT_NEAR(at(e).x, 24, 1);  // up against the player
      EXPECT_GT(velocity(e).x, 0);  // and still pressing on
      EXPECT_EQ(e->hitPoint, 2);
    } else if (c.outcome == kEnded) {
      ASSERT_TRUE(e->isDead);
      EXPECT_TRUE(chain(e)->activeSelf());
      EXPECT_FALSE(e->heatParticle->isEmitting());
      EXPECT_TRUE(pulseOff(e));
      message().isOpen = false;
      step(120);
      EXPECT_TRUE(e->isDead);
      EXPECT_EQ(velocity(e), Vector2{});
    } else {
      ASSERT_TRUE(e->isDead);
      const Vector2 touched = at(e);
      int stunned = 0;
      while (e->isDead && stunned < 200) {
        step();
        ++stunned;
        if (e->isDead) {
          EXPECT_EQ(velocity(e), Vector2{});
        }
      }
      EXPECT_GE(stunned, 66);  // 1.1 s
      EXPECT_LE(stunned, 67);
      EXPECT_FALSE(chain(e)->activeSelf());
      EXPECT_FALSE(message().isOpen);
      if (c.patrols)
        EXPECT_NEAR(at(e).x, touched.x, 1);  // goes on from where it stood
      else
        EXPECT_EQ(at(e), Vector2{});  // put back on its spot
      step();
      EXPECT_GT(velocity(e).x, 0);  // and after the player again
    }
    message().isOpen = false;
    world().destroy(e->gameObject());
    world().destroy(world().findObject("Player"));
    step();
  }
}

// A stun cut short by the object going off (a map reload) ends there: the guard is back on its
// spot and ready when it is on again, never left stunned for good.
TEST_F(Enemies, AStunCutShortByAReloadEndsAtOnce) {
  EnemyController* e = enemy({0, 0}, Kind{.selector = true});
  player({40, 0});
  int frames = 0;
  while (!e->isDead && frames < 60) {
    step();
    ++frames;
  }
  ASSERT_TRUE(e->isDead);
  step(10);
  e->gameObject()->setActive(false);
  e->gameObject()->setActive(true);
  EXPECT_FALSE(e->isDead);
  EXPECT_EQ(at(e), Vector2{});
  frames = 0;
  while (!e->isDead && frames < 60) {
    step();
    ++frames;
  }
  EXPECT_TRUE(e->isDead) << "touching the player again stuns it again";
}

// ---- freezing, directions, switches and stairs -----------------------------------------------

TEST_F(Enemies, FrozenWhileTheGameIsStoppedOrAWindowIsOpen) {
  const struct {
    bool stop, message, dialog;
  } cases[] = {{true, false, false}, {false, true, false}, {false, false, true}};
  EnemyController* guard = enemy({0, 0}, {.selector = false});
  EnemyController* patrol = enemy({0, -200}, {.points = {{300, -200}}, .selector = false});
  for (const auto& c : cases) {
    const std::string what = c.stop ? "stopped" : c.message ? "message" : "dialog";
    near(guard, {40, 0});
    ASSERT_NEAR(velocity(guard).x, 100, 1e-3) << what;
    ASSERT_NEAR(velocity(patrol).x, 100, 1e-3) << what;
    game().isStop = c.stop;
    message().isOpen = c.message;
    Dialog::DialogManager::GetInstance()->isOpen = c.dialog;
    const Vector2 guardAt = at(guard);
    const Vector2 patrolAt = at(patrol);
    near(guard, {40, 0});
    EXPECT_EQ(velocity(guard), Vector2{}) << what;
    EXPECT_EQ(velocity(patrol), Vector2{}) << what;
    EXPECT_EQ(state(guard), "Idle_R") << what;
    EXPECT_EQ(guard->controllPad, Vector2{}) << what;
    shoot(guard);  // a shot that lands meanwhile does nothing
    EXPECT_EQ(guard->hitPoint, 2) << what;
    EXPECT_LE((at(guard) - guardAt).length(), 2) << what;
    EXPECT_LE((at(patrol) - patrolAt).length(), 2) << what;
    game().isStop = false;
    message().isOpen = false;
    Dialog::DialogManager::GetInstance()->isOpen = false;
  }
}

TEST_F(Enemies, LookInFourDirectionsWithTheirOwnStandingTable) {
  EnemyController* e = enemy({0, 0}, {.selector = false});
  step();
  EXPECT_EQ(state(e), "Idle_D");  // it starts facing down
  const struct {
    Vector2 dir;
    const char* shown;
  } walk[] = {
      {{0, 1}, "Move_U"},          {{0.9f, 0.44f}, "Move_R"},
      {{0.7f, 0.7f}, "Move_R"},  // a diagonal keeps it
      {{-0.44f, -0.9f}, "Move_D"}, {{-1, 0}, "Move_L"},
      {{-0.7f, 0.7f}, "Move_L"},
  };
  for (const auto& w : walk) {
    near(e, w.dir * 40);
    near(e, w.dir * 40);
    EXPECT_EQ(state(e), w.shown) << w.dir.x << "," << w.dir.y;
  }

  // The diagonals fold onto the sides when it stands.
  const char* idle[] = {"Idle_U", "Idle_U", "Idle_R", "Idle_R", "Idle_D", "Idle_L", "Idle_L", "Idle_U"};
  message().isOpen = true;
  for (int angle = 1; angle <= 8; ++angle) {
    e->angle = angle;
    step();
    EXPECT_EQ(state(e), idle[angle - 1]) << angle;
    EXPECT_EQ(e->angle, 0);
  }
}

TEST_F(Enemies, PressSwitchesWithTheirWeightAndTrackStairs) {
  EnemyController* e = enemy({0, 0}, {.selector = false});
  e->weight = 0.5f;
  step();
  engine::GameObject* pad = area("Switch", {0, 0});
  step(2);
  EXPECT_FLOAT_EQ(game().weightValue, 0.5f);
  world().destroy(pad);
  step(2);
  EXPECT_FLOAT_EQ(game().weightValue, 0);

  engine::GameObject* stairs = area("Stairs", {0, 0});
  step(2);
  EXPECT_TRUE(e->isStairs);
  world().destroy(stairs);
  step(2);
  EXPECT_FALSE(e->isStairs);
}

// A switch it came onto while frozen never got its weight, so leaving takes none off: the
// player standing on it keeps it pressed.
TEST_F(Enemies, ASwitchEnteredWhileFrozenKeepsTheWeightOthersPutOnIt) {
  EnemyController* e = enemy({0, 0}, {.selector = false});
  game().GetWeight(1);  // the player on the switch
  message().isOpen = true;
  engine::GameObject* pad = area("Switch", {0, 0});
  step(2);
  EXPECT_FLOAT_EQ(game().weightValue, 1);
  message().isOpen = false;
  world().destroy(pad);
  step(2);
  EXPECT_FLOAT_EQ(game().weightValue, 1);
  (void)e;
}

// ---- what a scene may get wrong --------------------------------------------------------------

TEST_F(Enemies, WithoutABodyItStandsAndSaysSoOnceAndStillTakesWater) {
  EnemyController* e = enemy({0, 0}, {.from = "Templates/EnemyWithoutBody"});
  for (int i = 0; i < 30; ++i) near(e, {40, 0});
  EXPECT_TRUE(e->discover);
  EXPECT_EQ(at(e), Vector2{});
  EXPECT_EQ(logged(engine::LogLevel::Error, "Enemy: Map.EnemyController.rigid2D is not set"), 1u);
  shoot(e);
  shoot(e);  // the second goes to an ended enemy
  EXPECT_TRUE(e->isDead);
  EXPECT_TRUE(chain(e)->activeSelf());
  EXPECT_EQ(errors(), (std::vector<std::string>{"Enemy: Map.EnemyController.rigid2D is not set"}));
}

TEST_F(Enemies, WithoutAnAnimatorItWalksQuietly) {
  EnemyController* e = enemy({0, 0}, {.from = "Templates/EnemyWithoutAnimator"});
  for (int i = 0; i < 30; ++i) near(e, {40, 0});
  EXPECT_GT(at(e).x, 40);
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(Enemies, ABareEnemyEndedWithoutItsEffectsOrEventNamesWhatIsMissing) {
  EnemyController* e = enemy({0, 0}, {.selector = false, .from = "Templates/BareEnemy"});
  shoot(e);
  EXPECT_TRUE(e->isDead);
  EXPECT_EQ(logged(engine::LogLevel::Error, "Enemy: Map.EnemyController.heatParticle is not set"), 1u);
  EXPECT_EQ(logged(engine::LogLevel::Error, "Enemy: Map.EnemyController.overHeat is not set"), 1u);
  EXPECT_FALSE(message().isOpen);  // no event to start
}

TEST_F(Enemies, APatrolWithAMissingPointOrABadStartSaysSoAndKeepsWalking) {
  EnemyController* gap = enemy({0, 0}, {.points = {{0, 0}, {100, 0}}, .selector = false});
  gap->prowlPos[0] = nullptr;
  EnemyController* lost = enemy({0, -200}, {.points = {{100, -200}, {0, -300}}, .selector = false});
  lost->prowlPosID = 7;
  step(30);
  EXPECT_EQ(lost->prowlPosID, 0);  // from the first point on
  EXPECT_NEAR(velocity(lost).x, 100, 1e-3);
  step(60);
  EXPECT_LE((at(gap) - Vector2{100, 0}).length(), 1);  // skipped the gap and went on
  EXPECT_EQ(logged(engine::LogLevel::Error, "Map.EnemyController.prowlPos[0] is not set"), 1u);
  EXPECT_EQ(logged(engine::LogLevel::Error, "Map.EnemyController.prowlPosID 7 is outside its 2 patrol points"),
            1u);
}

// The enemy written as the field's scene writes it: patrol points, the selector and its chain.
TEST_F(Enemies, AnEnemyPlacedInASceneFilePatrolsAndStartsItsChainWhenEnded) {
  dir.write("Scenes/Forest.json", R"({"objects": [
    {"name": "Points", "children": [{"name": "A", "position": [96, 0]}, {"name": "B", "position": [96, 64]}]},
    {"name": "Defeated", "components": [
       {"type": "Events.OverHeatEventSelector", "fields": {"eventCtrl": "Defeated/Chain"}}],
     "children": [{"name": "Chain", "active": false}]},
    {"name": "Wolf", "tag": "Enemy", "position": [0, 0, 200], "components": [
       {"type": "Engine.Rigidbody2D", "fields": {"gravityScale": 0, "fixedRotation": true}},
       {"type": "Engine.CircleCollider2D", "fields": {"radius": 8}},
       {"type": "Map.EnemyController", "fields": {
          "rigid2D": "Wolf", "heatParticle": "Wolf/Heat", "eventSelector": "Defeated",
          "prowlPos": ["Points/A", "Points/B"], "hitPoint": 1, "walkSpeed": 120}}],
     "children": [{"name": "Heat", "components": [{"type": "Engine.ParticleSystem"}]}]}]})");
  ASSERT_TRUE(world().loadScene("Forest"));
  auto* e = world().findObject("Wolf")->getComponent<EnemyController>();
  ASSERT_EQ(e->prowlPos.size(), 2u);
  step(60);
  EXPECT_EQ(e->prowlPosID, 1);  // reached A
  EXPECT_NEAR(velocity(e).y, 120, 1e-3);
  shoot(e);
  EXPECT_TRUE(e->isDead);
  EXPECT_TRUE(world().findObject("Defeated/Chain"));
  EXPECT_FALSE(e->heatParticle->isEmitting());
}

}  // namespace
