#include "debug/button_glyph.hpp"

#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/game_manager.hpp"

namespace Dialog {

// ---- the button glyph

engine::PadFamily ButtonAlphabetController::currentFamily() const {
  const auto* in = world().service<engine::Input>();
  return in ? in->padFamily(in->padInUse()) : engine::PadFamily::Xbox;
}

void ButtonAlphabetController::ChangeSprite(int newId) {
  if (newId < 0 || newId >= kDevices) {
    engine::Log::error(gameObject()->path() + ": ButtonAlphabetController.ChangeSprite: no device " +
                       std::to_string(newId) + " (0 keyboard, 1 touch, 2 pad)");
    return;
  }
  platformId = newId;
  if (!buttonImage) {
    engine::Log::error(gameObject()->path() + ": ButtonAlphabetController.buttonImage is not set");
    return;
  }
  engine::Sprite* glyph = buttonSprite[newId].get();
  if (newId == 2) {
    family_ = currentFamily();
    if (engine::Sprite* pad = padSprite[static_cast<int>(family_)].get()) glyph = pad;
  }
  if (!glyph) {
    engine::Log::error(gameObject()->path() + ": ButtonAlphabetController has no glyph for device " +
                       std::to_string(newId));
    return;
  }
  buttonImage->sprite = glyph;
}

void ButtonAlphabetController::start() { ChangeSprite(1); }

void ButtonAlphabetController::update() {
  auto* game = Game::GameManager::GetInstance();
  if (!game) return;
  if (game->platformId != platformId) ChangeSprite(game->platformId);
  // Changing pads keeps platformId at 2; the glyph follows the pad's family.
  else if (platformId == 2 && currentFamily() != family_) ChangeSprite(2);
}

// ---- the icon mover

void IconMoveController::start() {
  const auto* in = world().service<engine::Input>();
  if (in && in->actionIndex(_moveAction) < 0)
    engine::Log::error(gameObject()->path() + ": IconMoveController: no action \"" + _moveAction + "\"");
}

void IconMoveController::update() {
  if (stop) return;
  const auto* in = world().service<engine::Input>();
  if (!in) return;
  engine::Vector2 m = move_.read(*in, _moveAction).value;
  float step = speed * world().time().deltaTime;
  if (!std::isfinite(step)) return;
  engine::Transform& t = transform();
  engine::Vector3 p = t.localPosition();
  t.setLocalPosition({p.x + m.x * step, p.y + m.y * step, 0});
}

}  // namespace Dialog

PAWPARADE_REGISTER_COMPONENT(Dialog::ButtonAlphabetController, "Dialog.ButtonAlphabetController");
PAWPARADE_REGISTER_COMPONENT(Dialog::IconMoveController, "Dialog.IconMoveController");
