/*
 * Keeps a prompt's button picture in step with the device in use, and moves an icon by the
 * player's input. ChangeSprite does the switching: for keyboard and pad it first tries showBound,
 * which draws the control now bound to the action, and falls back to the fixed sprites when that
 * fails. update() compares the remembered device, pad family and bindings version with the current
 * ones and calls ChangeSprite when one differs. IconMoveController is independent of this and
 * shares no state with it.
 */
#include "debug/button_glyph.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/player_bindings.hpp"
#include "game/game_manager.hpp"

namespace Dialog {

// ---- the button glyph

engine::PadFamily ButtonAlphabetController::currentFamily() const {
  const auto* in = world().service<engine::Input>();
  return in ? in->padFamily(in->padInUse()) : engine::PadFamily::Xbox;
}

namespace {

// The sheet's drawn glyphs by the control they show: keys on a key cap, pad buttons by family.
std::string drawnGlyph(const engine::Control& c, engine::PadFamily family) {
  // Frame names are fixed to the control, not to the action shown: whatever action sits on Z gets
  // "select_key", the sheet's picture of that key. An empty result tells showBound that there is
  // no drawing and a blank is needed.
  if (c.kind == engine::Control::Kind::Key) {
    switch (static_cast<engine::Key>(c.index)) {
      case engine::Key::Z: return "select_key";
      case engine::Key::X: return "attack_key";
      case engine::Key::C: return "status_key";
      case engine::Key::Q: return "l_key";
      case engine::Key::E: return "r_key";
      case engine::Key::Escape: return "option_key";
      default: return {};
    }
  }
  if (c.kind != engine::Control::Kind::PadButton) return {};
  // A family that is neither PlayStation nor Nintendo takes the Xbox drawings. West on a
  // PlayStation pad gives "attack_ps".
  const char* suffix = family == engine::PadFamily::PlayStation ? "_ps"
                       : family == engine::PadFamily::Nintendo  ? "_nintendo"
                                                                : "_xbox";
  switch (static_cast<engine::PadButton>(c.index)) {
    case engine::PadButton::South: return std::string("select") + suffix;
    case engine::PadButton::West: return std::string("attack") + suffix;
    case engine::PadButton::North: return std::string("status") + suffix;
    case engine::PadButton::Start: return std::string("option") + suffix;
    case engine::PadButton::LeftShoulder: return std::string("l") + suffix;
    case engine::PadButton::RightShoulder: return std::string("r") + suffix;
    default: return {};
  }
}

// A control's name short enough for a 16-texel cap: three letters at most.
std::string capLabel(const engine::Control& c, engine::PadFamily family) {
  // Names that would read badly if cut after three letters: "Down" becomes "Dn" here, where the
  // cut below would leave "Dow".
  static const std::map<std::string, std::string, std::less<>> shorter = {
      {"Space", "Spc"}, {"Shift", "Sft"}, {"R-Shift", "RSf"}, {"Enter", "Ent"}, {"Num Ent", "NEn"},
      {"Ctrl", "Ctl"},  {"R-Ctrl", "RCt"}, {"R-Alt", "RAl"},  {"BkSp", "BS"},    {"Caps", "Cap"},
      {"PgUp", "PU"},   {"PgDn", "PD"},    {"Down", "Dn"},    {"Left", "Lt"},    {"Right", "Rt"},
      {"Cross", "X"},   {"Circle", "O"},   {"Square", "[]"},  {"Triangle", "^"}, {"Options", "Opt"},
      {"Create", "Cr"}, {"View", "Vw"},    {"Menu", "Mn"},    {"Xbox", "X"},     {"Home", "H"},
      {"D-Up", "Up"},   {"D-Down", "Dn"},  {"D-Left", "Lt"},  {"D-Right", "Rt"}, {"Share", "Sh"},
      {"Capture", "Cp"}, {"Mic", "Mic"},
  };
  std::string full = engine::controlLabel(c, family);
  if (auto it = shorter.find(full); it != shorter.end()) return it->second;
  // Keypad names keep at most two characters after the N, so "Num 7" becomes "N7".
  if (full.starts_with("Num ")) return "N" + full.substr(4, 2);
  return full.substr(0, 3);
}

}  // namespace

bool ButtonAlphabetController::showBound(int device) {
  const auto* in = world().service<engine::Input>();
  if (action.empty() || !in || !buttonImage) return false;
  // Noted before the lookups that can fail, so update() does not repeat a failed one every frame
  // for the same bindings.
  bindingsVersion_ = in->bindingsVersion();
  const engine::ActionBinding* a = in->bindings().find(action);
  if (!a) return false;
  // ChangeSprite passes 0 or 2, never 1, so whatever is not the keyboard is the pad here.
  const auto wanted = device == 0 ? engine::Control::Kind::Key : engine::Control::Kind::PadButton;
  std::optional<engine::Control> bound;
  for (const engine::Binding& b : a->bindings)
    if (b.control && b.control->kind == wanted) {
      // The first control of the wanted kind wins: an action bound to two keys shows the earlier
      // one in its list.
      bound = b.control;
      break;
    }
  if (!bound) return false;
  std::string frame = drawnGlyph(*bound, family_);
  std::string text;
  if (frame.empty()) {
    // No drawing of this one: a blank with its name.
    frame = device == 0 ? "keycap" : "round";
    text = capLabel(*bound, family_);
  }
  std::string why;
  // The frame is addressed as sheet#frame, for example "Sprites/UI/ButtonGlyphs#attack_ps". On
  // failure the image is still untouched, and ChangeSprite goes on to the fixed sprite.
  engine::Sprite* glyph = world().assets().load<engine::Sprite>(sheet + "#" + frame, &why);
  if (!glyph) {
    engine::Log::error(gameObject()->path() + ": ButtonAlphabetController: " + why);
    return false;
  }
  buttonImage->sprite = glyph;
  // For a drawn glyph the text is empty, which wipes a name left from an earlier blank cap.
  if (label) {
    label->setText(text);
    label->color = device == 0 ? keyLabelColor : padLabelColor;
  }
  return true;
}

void ButtonAlphabetController::ChangeSprite(int newId) {
  if (newId < 0 || newId >= kDevices) {
    engine::Log::error(gameObject()->path() + ": ButtonAlphabetController.ChangeSprite: no device " +
                       std::to_string(newId) + " (0 keyboard, 1 touch, 2 pad)");
    return;
  }
  // Stored before the checks that can fail, so the platform test in update() does not ask for the
  // same device again on the next frame.
  platformId = newId;
  if (!buttonImage) {
    engine::Log::error(gameObject()->path() + ": ButtonAlphabetController.buttonImage is not set");
    return;
  }
  // Must precede showBound, which uses family_ for both the drawing and the name, and the
  // padSprite lookup further down.
  if (newId == 2) family_ = currentFamily();
  // Cleared before the fixed sprite may be used, or the name of an earlier key would stay written
  // over it.
  if (label) label->setText("");
  if (newId != 1 && showBound(newId)) return;
  engine::Sprite* glyph = buttonSprite[newId].get();
  if (newId == 2)
    if (engine::Sprite* pad = padSprite[static_cast<int>(family_)].get()) glyph = pad;
  if (!glyph) {
    engine::Log::error(gameObject()->path() + ": ButtonAlphabetController has no glyph for device " +
                       std::to_string(newId));
    return;
  }
  buttonImage->sprite = glyph;
}

// Begins with the touch glyph; the first update() that finds a GameManager with another platformId
// replaces it.
void ButtonAlphabetController::start() { ChangeSprite(1); }

void ButtonAlphabetController::update() {
  auto* game = Game::GameManager::GetInstance();
  if (!game) return;
  const auto* in = world().service<engine::Input>();
  if (game->platformId != platformId) ChangeSprite(game->platformId);
  // Changing pads keeps platformId at 2; the glyph follows the pad's family.
  else if (platformId == 2 && currentFamily() != family_) ChangeSprite(2);
  // A control rebound while the glyph is up.
  else if (!action.empty() && in && in->bindingsVersion() != bindingsVersion_) ChangeSprite(platformId);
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
  // A NaN or infinite step would stick, because each new position is built on the previous one.
  if (!std::isfinite(step)) return;
  engine::Transform& t = transform();
  engine::Vector3 p = t.localPosition();
  // The z is set to 0 with every move, whatever the scene gave it.
  t.setLocalPosition({p.x + m.x * step, p.y + m.y * step, 0});
}

}  // namespace Dialog

PAWPARADE_REGISTER_COMPONENT(Dialog::ButtonAlphabetController, "Dialog.ButtonAlphabetController");
PAWPARADE_REGISTER_COMPONENT(Dialog::IconMoveController, "Dialog.IconMoveController");
