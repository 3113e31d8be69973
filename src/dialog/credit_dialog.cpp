/*
 * Moves the credits from one screen below their home position to one screen above it, then closes
 * them or, at an ending, types the statistics and waits for a press. SetEndingImage marks an
 * ending and belongs before the object is enabled; onEnable then builds the text and start places
 * the label. From there update picks the phase from rise_ and the typed length alone. Every way
 * out meets in DestroyCredit, whose destroy flag halts update while DestroyWait keeps the object
 * for one more second.
 */
#include "dialog/credit_dialog.hpp"

#include <algorithm>
#include <cstdio>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/render/ui/methods.hpp"
#include "engine/render/viewport.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "message/save_data_display.hpp"

namespace Dialog {
namespace {

constexpr float kScreenHeight = static_cast<float>(engine::kCanvasHeight);
// Canvas units per second: a 1/60 s frame lifts the credits by about 0.83, or 8.33 at the fast
// speed.
constexpr float kRiseSpeed = 50;
constexpr float kFastRiseSpeed = 500;
constexpr float kTypeInterval = 0.1f;
// The true-ending picture joins this far above the credits' home. The rise ends one screen above
// home, so on a screen lower than this the picture joins when the rise ends rather than never.
constexpr float kTrueEndingRise = 750;
// Six 1/60 s steps add up to a hair under 0.1 s; without slack a character would take 7 frames.
constexpr float kSlack = 1e-4f;

// The story's events are flags 1 … 190, as the flag list counts them; flags above are not events
// and would push the share past 100 %.
int setFlagCount(const Game::GameManager& game) {
  // Skips index 0 and counts indices 1 to 190 inclusive, so flagID must hold at least 191 entries.
  const auto first = game.flagID.begin() + 1;
  return static_cast<int>(std::count(first, first + CreditDialogController::kCompleteFlags, true));
}

// Bytes of the UTF-8 character that starts with `lead` (a stray byte counts as one).
std::size_t characterLength(unsigned char lead) {
  // A lead of 0xE3 gives 3 and 0xC3 gives 2; continuation bytes (0x80 to 0xBF) and 0xF8 upwards
  // fall through to 1, so typing always advances.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

void growAlpha(const engine::Ref<engine::Image>& image, float by) {
  if (!image) return;
  image->color.a = std::min(1.0f, image->color.a + by);
}

}  // namespace

// Without a game manager the text is empty, and an ending then goes straight from the rise to
// waiting for a press.
std::string CreditDialogController::ResultMessage() {
  auto* game = Game::GameManager::GetInstance();
  if (!game) return {};
  char percent[32];
  // The 100.0 keeps the division in floating point: 95 set flags give 50.00%.
  std::snprintf(percent, sizeof percent, "%.2f%%", setFlagCount(*game) * 100.0 / kCompleteFlags);
  std::string out;
  out += "Animal : " + std::to_string(game->animalCount()) + (game->animalJoined(kSpecialAnimal) > 0 ? "+1" : "") + "\n";
  // Cut to hundredths like the save screen, so the seconds never read 60.00.
  out += "Time : " + Message::SaveDataDisplayController::FormatPlayTime(game->playTime);
  out += "\nEvent : " + std::string(percent) + "\n";
  out += "Saves : " + std::to_string(game->saveNumber) + "\n";
  out += "Game Over : " + std::to_string(game->gameOverNumber);
  return out;
}

void CreditDialogController::SetEndingImage(bool trueValue) {
  ending = true;
  trueEnding = trueValue;
  // A missing picture is only logged; the ending still runs, because growAlpha skips an unset
  // image.
  if (endingImage) {
    endingImage->gameObject()->setActive(true);
    endingImage->color = {1, 1, 1, 0};
  } else {
    engine::Log::error(gameObject()->path() + ": CreditDialogController.endingImage is not set");
  }
  if (trueEnding && trueEndingImage) {
    trueEndingImage->gameObject()->setActive(true);
    trueEndingImage->color = {1, 1, 1, 0};
  } else if (trueEnding) {
    engine::Log::error(gameObject()->path() + ": CreditDialogController.trueEndingImage is not set");
  }
  if (closeButton) closeButton->gameObject()->setActive(false);
}

void CreditDialogController::onEnable() {
  message = ResultMessage();
  displayText.clear();
  textCharNumber = 0;
  displayTextTime = 0;
}

void CreditDialogController::start() {
  if (creditText) {
    engine::Transform& t = creditText->gameObject()->transform();
    scroll = t.localPosition();
    t.setLocalPosition({scroll.x, scroll.y - kScreenHeight, scroll.z});
  } else {
    engine::Log::error(gameObject()->path() + ": CreditDialogController.creditText is not set");
    scroll = {};
  }
  // Set even without a label, since update times the whole sequence by this height.
  rise_ = scroll.y - kScreenHeight;
  displayText.clear();
  if (resultText) resultText->setText("");
  if (closeButton) closeButton->onClick.addListener([this] { OnClickClose(); });
}

// Needs displayText shorter than message, which update checks first. The length is clamped to the
// bytes left, so a character cut off at the end cannot overrun; textCharNumber counts characters,
// not bytes.
void CreditDialogController::typeNextCharacter() {
  const std::size_t at = displayText.size();
  const std::size_t length = std::min(characterLength(static_cast<unsigned char>(message[at])), message.size() - at);
  displayText.append(message, at, length);
  ++textCharNumber;
  if (resultText) resultText->setText(displayText);
}

void CreditDialogController::update() {
  if (destroy) return;
  const float dt = world().time().deltaTime;
  const auto* input = InputMng::InputManager::GetInstance();
  const auto* pointer = world().service<engine::Input>();

  if (rise_ < scroll.y + kScreenHeight) {
    // Holding select or the mouse button speeds up the rise only; typing keeps its pace.
    const bool hurry = (pointer && pointer->getMouseButton(0)) || (input && input->onSelectButton());
    rise_ += dt * (hurry ? kFastRiseSpeed : kRiseSpeed);
    if (creditText) {
      engine::Transform& t = creditText->gameObject()->transform();
      const engine::Vector3 p = t.localPosition();
      t.setLocalPosition({p.x, rise_, p.z});
    }
  } else if (!ending) {
    DestroyCredit();
    return;
  } else if (displayText.size() < message.size()) {
    displayTextTime += dt;
    if (displayTextTime >= kTypeInterval - kSlack) {
      // The surplus is dropped, so a frame of 0.3 s types one character, not three.
      displayTextTime = 0;
      typeNextCharacter();
    }
  } else if ((pointer && pointer->getMouseButtonDown(0)) ||
             (input && (input->onSelectButtonDown() || input->onAttackButtonDown()))) {
    DestroyCredit();
    return;
  }

  if (ending) {
    // Adding dt to alpha takes a picture from clear to opaque in one second.
    growAlpha(endingImage, dt);
    if (trueEnding && rise_ >= scroll.y + std::min(kTrueEndingRise, kScreenHeight)) growAlpha(trueEndingImage, dt);
  } else if (input && input->onAttackButtonDown()) {
    DestroyCredit();
  }
}

void CreditDialogController::DestroyCredit() {
  // The object outlives this call by a second, so a repeated call must not start a second
  // DestroyWait.
  if (destroy) return;
  destroy = true;
  auto* dialog = DialogManager::GetInstance();
  if (ending) {
    if (auto* audio = Audio::AudioManager::GetInstance()) audio->BgmStop(0.5f);
    if (dialog) dialog->CloseDialog();
  }
  if (dialog) {
    dialog->CloseCredit();
    dialog->fadeOutSet();
  }
  startRoutine(DestroyWait());
}

engine::Routine CreditDialogController::DestroyWait() {
  co_await engine::WaitSeconds{1};
  auto* game = Game::GameManager::GetInstance();
  // The count stops at 190, so this asks for every event flag as well as the special animal.
  if (ending && game && setFlagCount(*game) >= kCompleteFlags && game->animalJoined(kSpecialAnimal) > 0)
    if (auto* dialog = DialogManager::GetInstance()) dialog->completeDialogSet();
  // Comes last because this routine runs on the object being removed.
  world().destroy(gameObject());
}

}  // namespace Dialog

PAWPARADE_REGISTER_COMPONENT(Dialog::CreditDialogController, "Dialog.CreditDialogController");
PAWPARADE_REGISTER_METHOD(Dialog::CreditDialogController, "OnClickClose", &Dialog::CreditDialogController::OnClickClose);
PAWPARADE_REGISTER_METHOD(Dialog::CreditDialogController, "DestroyCredit", &Dialog::CreditDialogController::DestroyCredit);
