// A busy field frame with the game's own walkers: the player steered round a ring road by the
// stick, the full line of 109 followers behind it (made by the map manager from a follower
// template), 8 enemies (4 guarding the roadside, 4 patrolling lanes between the walls) and 20
// thunder balls bouncing between the walls, on 100 static wall boxes. Each iteration is one whole
// frame (input, physics, every update, routines). "per mover" is that frame divided by the 138
// moving bodies; "moving" says how many of them were on the move in the last frame; "hits" counts
// frames in which a guard caught the player (the bench then clears the hit, so the field never
// freezes).

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "dialog/dialog_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "map/enemy_controller.hpp"
#include "map/field_objects.hpp"
#include "map/follower_controller.hpp"
#include "map/human_controller.hpp"
#include "map/map_manager.hpp"
#include "message/message_window_manager.hpp"

namespace {

using engine::Vector2;

constexpr float kTile = 32;
constexpr int kFollowers = 109;
constexpr int kBalls = 20;
constexpr int kAnimals = 7;  // follower templates, used in turn along the line
// The road the player walks: a ring between the fence and the walled middle.
constexpr float kRoadX = 848, kRoadY = 528;
constexpr Vector2 kRoad[4] = {{kRoadX, kRoadY}, {kRoadX, -kRoadY}, {-kRoadX, -kRoadY}, {-kRoadX, kRoadY}};

const char* kAnimation = R"({"states": {
  "Sleep": {"length": 1}, "WakeUp": {"length": 1}, "Banzai": {"length": 1}, "Damage": {"length": 1},
  "Move_U": {"length": 1}, "Move_UR": {"length": 1}, "Move_R": {"length": 1}, "Move_DR": {"length": 1},
  "Move_D": {"length": 1}, "Move_DL": {"length": 1}, "Move_L": {"length": 1}, "Move_UL": {"length": 1},
  "Idle_U": {"length": 1}, "Idle_UR": {"length": 1}, "Idle_R": {"length": 1}, "Idle_DR": {"length": 1},
  "Idle_D": {"length": 1}, "Idle_DL": {"length": 1}, "Idle_L": {"length": 1}, "Idle_UL": {"length": 1}}})";

// As the game's follower templates: body, circle, sorting group, controller, sprite, animator.
std::string followerTemplate(int id) {
  const std::string name = "Animal" + std::to_string(id);
  return R"({"objects": [{"name": ")" + name + R"(", "layer": 8, "components": [
    {"type": "Engine.Rigidbody2D", "fields": {"gravityScale": 0, "fixedRotation": true}},
    {"type": "Engine.CircleCollider2D", "fields": {"radius": 8}},
    {"type": "Engine.SortingGroup"},
    {"type": "Map.PlayerController", "fields": {"rigid2D": ")" + name + R"(", "playerAnima": ")" + name +
         R"(", "sorting": ")" + name + R"("}},
    {"type": "Engine.SpriteRenderer"},
    {"type": "Engine.Animator", "fields": {"controller": "Animations/Walker"}}]}]})";
}

void write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

engine::Rigidbody2D* body(engine::GameObject* o, engine::RigidbodyType2D type) {
  auto* b = o->addComponent<engine::Rigidbody2D>();
  b->bodyType = type;
  b->gravityScale = 0;
  b->fixedRotation = true;
  return b;
}

struct Field {
  std::filesystem::path dir;
  engine::Input input;
  std::unique_ptr<engine::World> world;
  Map::HumanController* player = nullptr;
  std::vector<Map::ThunderController*> balls_;
  int leg = 0;  // the corner of the road being walked to
  int hits = 0;
  std::uint64_t frames = 0;

  Field() {
    engine::Log::setConsoleEnabled(false);
    dir = std::filesystem::temp_directory_path() / ("field-life-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    write(dir / "Animations/Walker.anim.json", kAnimation);
    for (int id = 1; id <= kAnimals; ++id)
      write(dir / ("Animals/" + std::to_string(id) + "/PlayerParent.json"), followerTemplate(id));
    world = std::make_unique<engine::World>(engine::WorldSettings{dir, 1});
    engine::World& w = *world;
    w.setService<engine::Input>(&input);
    auto& physics = engine::PhysicsWorld2D::of(w);
    physics.setGravity({0, 0});
    physics.setLayersCollide(8, 8, false);  // the game scene's settings
    physics.setLayersCollide(8, 9, false);
    physics.setLayersCollide(10, 9, false);

    Game::GameManager* game = Game::GameManager::GetInstance();
    game->playerSavePos = {kRoad[3].x, kRoad[3].y, 200};
    InputMng::InputManager::GetInstance();
    Message::MessageWindowManager::GetInstance();
    Dialog::DialogManager::GetInstance()->isOpen = false;

    walls(w);
    makePlayer(w);
    Map::MapManager* map = Map::MapManager::GetInstance();
    map->FollowerRoot = &w.createObject("Followers")->transform();
    map->player = player;
    map->PlayerMove(game->playerSavePos, 0);
    for (int place = 1; place <= kFollowers; ++place) game->animalID[static_cast<std::size_t>(place)] = 1 + place % kAnimals;
    map->AllAnimalCreate(game->playerSavePos);
    enemies(w);
    balls(w);
    // Long enough for the line to string out along the road.
    for (int i = 0; i < 900; ++i) frame();
  }
  ~Field() {
    world.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // The fence and a grid of 96 blocks in the middle, with lanes between them.
  static void walls(engine::World& w) {
    auto* map = w.createObject("Map");
    int n = 0;
    auto box = [&](Vector2 at, Vector2 size) {
      auto* o = w.createObject("Collider_" + std::to_string(n++), map);
      o->setActive(false);
      o->transform().setLocalPosition({at.x, at.y, 0});
      body(o, engine::RigidbodyType2D::Static);
      o->addComponent<engine::BoxCollider2D>()->size = size;
      o->setActive(true);
    };
    box({0, 640 - kTile / 2}, {1920, kTile});
    box({0, -640 + kTile / 2}, {1920, kTile});
    box({-960 + kTile / 2, 0}, {kTile, 1280});
    box({960 - kTile / 2, 0}, {kTile, 1280});
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 12; ++col)
        box({-704 + 1408.0f / 12 * (col + 0.5f), -384 + 96 * (row + 0.5f)}, {64, 32});
  }

  void makePlayer(engine::World& w) {
    engine::GameObject* o = w.createObject("Player");
    o->setActive(false);
    o->setTag("Player");
    o->setLayer(9);
    auto* b = body(o, engine::RigidbodyType2D::Dynamic);
    o->addComponent<engine::CircleCollider2D>()->radius = 8;
    auto* group = o->addComponent<engine::SortingGroup>();
    player = o->addComponent<Map::HumanController>();
    o->addComponent<engine::SpriteRenderer>();
    auto* anim = o->addComponent<engine::Animator>();
    anim->controller = w.assets().load<engine::AnimationTable>("Animations/Walker");
    player->rigid2D = b;
    player->playerAnima = anim;
    player->sorting = group;
    o->setActive(true);
  }

  static Map::EnemyController* enemy(engine::World& w, Vector2 at, std::initializer_list<Vector2> points) {
    engine::GameObject* o = w.createObject("Enemy");
    o->setActive(false);
    o->setTag("Enemy");
    o->transform().setPosition({at.x, at.y, 200});
    auto* b = body(o, engine::RigidbodyType2D::Dynamic);
    o->addComponent<engine::CircleCollider2D>()->radius = 8;
    auto* sprite = o->addComponent<engine::SpriteRenderer>();
    auto* anim = o->addComponent<engine::Animator>();
    anim->controller = w.assets().load<engine::AnimationTable>("Animations/Walker");
    auto* pulse = o->addComponent<Map::OverheatSpriteAnimation>();
    pulse->thisRenderer = sprite;
    auto* heat = w.createObject("Heat", o)->addComponent<engine::ParticleSystem>();
    heat->rateOverTime = 4;
    heat->startLifetime = {1, 1};
    auto* e = o->addComponent<Map::EnemyController>();
    e->rigid2D = b;
    e->enemyAnima = anim;
    e->heatParticle = heat;
    e->overHeat = pulse;
    for (Vector2 p : points) {
      auto* point = w.createObject("Point", nullptr);
      point->transform().setPosition({p.x, p.y, 0});
      e->prowlPos.emplace_back(&point->transform());
    }
    o->setActive(true);
    return e;
  }

  static void enemies(engine::World& w) {
    // Guards 56 units off the road: each notices the player going by and loses it again.
    enemy(w, {0, kRoadY - 56}, {});
    enemy(w, {0, -kRoadY + 56}, {});
    enemy(w, {kRoadX - 56, 0}, {});
    enemy(w, {-kRoadX + 56, 0}, {});
    // Patrols in the lanes between the blocks.
    const float column = 1408.0f / 12;
    const float x1 = -704 + column * 2, x2 = -704 + column * 9, x3 = -704 + column * 5;
    enemy(w, {-600, -288}, {{600, -288}, {-600, -288}});
    enemy(w, {600, 96}, {{-600, 96}, {600, 96}});
    enemy(w, {x1, -96}, {{x2, -96}, {x2, 192}, {x1, 192}, {x1, -96}});
    enemy(w, {x3, -288}, {{x3, 288}, {x3, -288}});
  }

  // Thunder balls that never fade, sent off fast enough to bounce round the blocks for good. They
  // keep apart from the player (layer 10 against 9): a ball that touched it would end.
  void balls(engine::World& w) {
    engine::Random& r = w.random();
    for (int i = 0; i < kBalls; ++i) {
      engine::GameObject* o = w.createObject("Thunder");
      o->setActive(false);
      o->setTag("Thunder");
      o->setLayer(10);
      o->transform().setPosition({r.range(-680.0f, 680.0f), -384 + 96.0f * static_cast<float>(r.range(1, 8)), 200});
      auto* b = body(o, engine::RigidbodyType2D::Dynamic);
      auto* c = o->addComponent<engine::CircleCollider2D>();
      c->radius = 6;
      c->bounciness = 1;
      c->friction = 0;
      auto* ball = o->addComponent<Map::ThunderController>();
      ball->rigid2D = b;
      ball->image = o->addComponent<engine::SpriteRenderer>();
      ball->lifeTime = 1e9f;
      kick(w, b);
      o->setActive(true);
      balls_.push_back(ball);
    }
  }
  static void kick(engine::World& w, engine::Rigidbody2D* b) {
    const float a = w.random().range(0.0f, 6.2831853f);
    b->setVelocity({std::cos(a) * 200, std::sin(a) * 200});
  }

  // One frame: the stick pushed towards the next corner of the road.
  void frame() {
    Vector2 at = player->transform().position().xy();
    Vector2 to = kRoad[leg] - at;
    if (to.length() < 8) {
      leg = (leg + 1) % 4;
      to = kRoad[leg] - at;
    }
    input.beginFrame();
    input.setVirtualAxis("Move", to.normalized());
    input.endEvents();
    world->step(1.0f / 60.0f);
    // Balls lose speed to what they push about; once a second the slow ones are sent off again.
    if (++frames % 60 == 0)
      for (Map::ThunderController* ball : balls_)
        if (ball->rigid2D->velocity().length() < 100) kick(*world, ball->rigid2D.get());
    if (player->gameOver) {
      ++hits;
      Message::MessageWindowManager::GetInstance()->isOpen = false;
      player->RestGameOver();
    }
  }
};

void BM_FieldLife(benchmark::State& state) {
  Field field;
  const int movers = 1 + kFollowers + 8 + kBalls;
  const int hitsBefore = field.hits;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    field.frame();
    ++frames;
  }
  state.counters["per mover"] = benchmark::Counter(static_cast<double>(frames) * movers,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["movers"] = movers;
  state.counters["bodies"] = static_cast<double>(engine::PhysicsWorld2D::of(*field.world).bodyCount());
  state.counters["hits"] = field.hits - hitsBefore;
  // How many were on the move in the last frame: the field is alive, not asleep.
  int moving = 0;
  for (auto* b : field.world->findObjectsOfType<engine::Rigidbody2D>())
    moving += b->bodyType == engine::RigidbodyType2D::Dynamic && b->velocity().length() > 1;
  state.counters["moving"] = moving;
}
BENCHMARK(BM_FieldLife)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
