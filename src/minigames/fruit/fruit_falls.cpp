#include "minigames/fruit/fruit_falls.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/render/ui/methods.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "message/message_window_manager.hpp"

namespace MiniGame {
namespace {
constexpr float kStickMiddle = 0.2f;
constexpr float kStunSeconds = 1;
constexpr float kEndSeconds = 3;
// Sixty float steps of 1/60 s add up to a little under 1.
constexpr float kSlack = 1e-4f;

InputMng::InputManager* controller() { return InputMng::InputManager::GetInstance(); }
Audio::AudioManager* audio() { return Audio::AudioManager::GetInstance(); }
void se(const char* name) {
  if (auto* a = audio()) a->SePlay(name);
}
void labels(const char* select, const char* attack) {
  if (auto* input = controller()) {
    input->SetSelectButtonText(MasterData::GetText(select));
    input->SetAttackButtonText(MasterData::GetText(attack));
  }
}
}  // namespace

// ---- the game

void FruitFallsController::awake() {
  if (Lbutton) Lbutton->onClick.addListener([this] { OnClickL(); });
  if (Rbutton) Rbutton->onClick.addListener([this] { OnClickR(); });
  if (yesButton) yesButton->onClick.addListener([this] { OnClickYes(); });
  if (noButton) noButton->onClick.addListener([this] { OnClickNo(); });
  if (!playerTransform)
    engine::Log::error(gameObject()->path() + ": FruitFallsController.playerTransform is not set; the basket cannot move");
}

void FruitFallsController::onEnable() {
  if (auto* a = audio()) {
    if (music) a->BgmPlay(music.get());
  }
  showTime();
  if (scoreNumber) scoreNumber->CreateNum(static_cast<float>(scoreDisplay));
  if (startAnima) startAnima->play("StartMove");
}

void FruitFallsController::showTime() {
  if (timeNumber) timeNumber->CreateNum(timer * 10);
}

void FruitFallsController::update() {
  const float dt = world().time().deltaTime;
  InputMng::InputManager* input = controller();

  if (scoreDisplay != score) {
    scoreDisplay += score > scoreDisplay ? 1 : -1;
    if (scoreNumber) scoreNumber->CreateNum(static_cast<float>(scoreDisplay));
  }

  if (input && input->onAttackButtonDown()) {
    OnClickEnd();
  } else if (isEndCheck) {
    if (input && input->onSelectButton()) quitCounter += dt;
    else quitCounter = std::max(0.0f, quitCounter - dt);
    if (quitGauge) quitGauge->fillAmount = std::min(1.0f, quitCounter / kQuitHold);
    if (quitCounter > kQuitHold) {
      quit();
      return;
    }
  }
  if (isEndCheck) return;

  if (!isGameSet) {
    if (timer - dt >= 0) {
      timer -= dt;
    } else {
      timer = 0;
      if (EndCheck) EndCheck->setActive(false);
      if (endAnima) {
        endAnima->gameObject()->setActive(true);
        endAnima->play("StartMove");
      }
      startRoutine(EndWait());
    }
    showTime();
  }

  const engine::Vector2 stick = input ? input->ControllPad() : engine::Vector2{};
  if (hitThePad && std::fabs(stick.x) < kStickMiddle) hitThePad = false;
  if (damage) return;
  if (stick.x < -kStickMiddle || (input && input->onLTriggerDown())) {
    Move(-kColumn);
  } else if (stick.x > kStickMiddle || (input && (input->onSelectButtonDown() || input->onRTriggerDown()))) {
    Move(kColumn);
  }
}

void FruitFallsController::Move(float step) {
  // The on-screen arrows call this too: a stunned basket and one under the quit panel stay put.
  if (hitThePad || damage || isEndCheck || !playerTransform) return;
  hitThePad = true;
  engine::Vector3 p = playerTransform->localPosition();
  p.x = std::clamp(p.x + step, -kEdge, kEdge);
  playerTransform->setLocalPosition(p);
}

engine::Routine FruitFallsController::EndWait() {
  if (auto* a = audio()) a->BgmStop(1);
  isGameSet = true;
  co_await engine::WaitSeconds{kEndSeconds};
  finish(score / 2, score >= kWinScore ? 1 : 2);
}

void FruitFallsController::GetScore(int value) { score = std::max(0, score + value); }

void FruitFallsController::Damage() {
  if (damage) return;
  damage = true;
  if (auto* game = Game::GameManager::GetInstance()) game->Vibrate(0.25f, 0.5f, 0);
  startRoutine(DamageWait());
}

engine::Routine FruitFallsController::DamageWait() {
  if (fruitPlayer) fruitPlayer->play("Damage");
  // The stun waits, as everything else does, while the quit panel is open.
  float left = kStunSeconds;
  while (left > kSlack) {
    co_await engine::nextFrame();
    if (!isEndCheck) left -= world().time().deltaTime;
  }
  if (fruitPlayer) fruitPlayer->play("Idle");
  damage = false;
}

// ---- the quit panel

void FruitFallsController::setQuitPanel(bool open) {
  isEndCheck = open;
  quitCounter = 0;
  if (quitGauge) quitGauge->fillAmount = 0;
  if (open) labels("button17", "button18");
  else labels("button54", "button29");
  if (EndCheck) EndCheck->setActive(open);
  se("Cancel");
}

void FruitFallsController::OnClickEnd() {
  // Once the time is over the result is on its way: there is nothing left to quit.
  if (isGameSet || reported_) return;
  setQuitPanel(!isEndCheck);
}

void FruitFallsController::OnClickNo() {
  if (isEndCheck) setQuitPanel(false);
}

void FruitFallsController::OnClickYes() {
  if (isEndCheck) quit();
}

void FruitFallsController::quit() {
  if (reported_) return;
  if (auto* a = audio()) a->BgmStop(1);
  se("Cancel");
  finish(1, 3);
}

void FruitFallsController::finish(int itemValue, int returnValue) {
  if (reported_) return;
  reported_ = true;
  if (auto* manager = Message::MessageWindowManager::GetInstance()) {
    manager->SetGetItemValue(itemValue);
    manager->SetReturnValue(returnValue);
  } else {
    engine::Log::error(gameObject()->path() + ": FruitFallsController: no MessageWindowManager to report to");
  }
  world().destroy(gameObject());
}

// ---- the spawner

void FruitsRootController::update() {
  FruitFallsController* game = fruitFallsController.get();
  if (!game || !fruit) {
    if (!complained_)
      engine::Log::error(gameObject()->path() + ": FruitsRootController." + (game ? "fruit" : "fruitFallsController") +
                         " is not set; no fruit falls");
    complained_ = true;
    return;
  }
  if (game->isEndCheck || game->isGameSet) return;
  if (createTimer > 0) {
    createTimer -= world().time().deltaTime;
    return;
  }
  createTimer += world().random().value();
  create();
}

void FruitsRootController::create() {
  engine::Random& random = world().random();
  const int column = random.range(-2, 3);
  int kind = random.range(0, FruitController::kKinds);
  if (kind == FruitController::kBurr) {
    if (kuriCount >= kMaxBurrs) kind = random.range(0, FruitController::kBurr);
    ++kuriCount;
  }
  engine::GameObject* item = world().instantiateInactive(*fruit, gameObject());
  engine::Vector3 p = item->transform().localPosition();
  p.x = static_cast<float>(column) * FruitFallsController::kColumn;
  item->transform().setLocalPosition(p);
  auto* falling = item->getComponent<FruitController>();
  if (!falling) {
    engine::Log::error(gameObject()->path() + ": FruitsRootController.fruit has no MiniGame.FruitController");
    world().destroy(item);
    return;
  }
  falling->fruitFallsController = fruitFallsController;
  item->setActive(true);
  falling->SetFruit(kind);
  engine::Log::debug("Fruit " + std::to_string(kind) + " in column " + std::to_string(column) + " at frame " +
                     std::to_string(world().time().frameCount));
}

// ---- one falling item

void FruitController::SetFruit(int id) {
  if (id < 0 || id >= kKinds) {
    engine::Log::error(gameObject()->path() + ": FruitController.SetFruit: no kind " + std::to_string(id));
    id = std::clamp(id, 0, kKinds - 1);
  }
  fruitID = id;
  if (thisImage && fruitSprite[static_cast<std::size_t>(id)]) thisImage->sprite = fruitSprite[static_cast<std::size_t>(id)];
}

bool FruitController::frozen() const {
  const FruitFallsController* game = fruitFallsController.get();
  return get || (game && game->isEndCheck);
}

void FruitController::update() {
  engine::Rigidbody2D* body = thisRigid.get();
  if (!body) return;
  if (frozen()) {
    body->setVelocity({0, 0});
    body->setKinematic(true);
  } else {
    body->setKinematic(false);
    body->setVelocity({0, -fallSpeed});
  }
}

void FruitController::onTriggerEnter2D(engine::Collider2D& other) {
  FruitFallsController* game = fruitFallsController.get();
  if (frozen() || !game) return;
  if (other.tag() == "MiniGameGoal") {
    get = true;
    if (getParticle) {
      engine::GameObject* parent = gameObject()->parent();
      engine::GameObject* effect = world().instantiateInactive(*getParticle, parent);
      effect->transform().setLocalPosition(transform().localPosition());
      effect->setActive(true);
      if (auto* particles = effect->getComponent<engine::ParticleSystem>()) particles->play();
    }
    if (fruitID == kBurr) {
      se("Boo");
      game->Damage();
    } else {
      se("Pingpong");
      game->GetScore(1);
    }
    engine::Log::info("FID" + std::to_string(fruitID));
    world().destroy(gameObject());
  } else if (other.tag() == "MinigameEnemy") {
    get = true;
    world().destroy(gameObject());
  }
}

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::FruitFallsController, "MiniGame.FruitFallsController");
PAWPARADE_REGISTER_COMPONENT(MiniGame::FruitsRootController, "MiniGame.FruitsRootController");
PAWPARADE_REGISTER_COMPONENT(MiniGame::FruitController, "MiniGame.FruitController");
PAWPARADE_REGISTER_METHOD(MiniGame::FruitFallsController, "OnClickL", &MiniGame::FruitFallsController::OnClickL);
PAWPARADE_REGISTER_METHOD(MiniGame::FruitFallsController, "OnClickR", &MiniGame::FruitFallsController::OnClickR);
PAWPARADE_REGISTER_METHOD(MiniGame::FruitFallsController, "OnClickYes", &MiniGame::FruitFallsController::OnClickYes);
PAWPARADE_REGISTER_METHOD(MiniGame::FruitFallsController, "OnClickNo", &MiniGame::FruitFallsController::OnClickNo);
PAWPARADE_REGISTER_METHOD(MiniGame::FruitFallsController, "OnClickEnd", &MiniGame::FruitFallsController::OnClickEnd);
PAWPARADE_REGISTER_METHOD(MiniGame::FruitFallsController, "GetScore", &MiniGame::FruitFallsController::GetScore);
PAWPARADE_REGISTER_METHOD(MiniGame::FruitFallsController, "Damage", &MiniGame::FruitFallsController::Damage);
