/*
 * Drives the cooking window from three sources: pad input polled in update, clicks wired up in
 * awake, and a routine that plays out the cooking. Pad and clicks lead into the same small step
 * functions, which change the phase, move the focus and show or hide windows and masks. The press
 * guard `buffer` is shared, so one press is not handled twice by the two routes. Finish settles
 * items and flag at once and sets `cooked`, which shuts off further input; WaitCookFinish then
 * shows the result and ends in report, which answers the message manager and destroys the window.
 */
#include "minigames/cooking/cooking_window.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "masterdata/text_format.hpp"
#include "message/message_window_manager.hpp"

namespace MiniGame {
namespace {
// Dead zone of the pad's vertical axis: a deflection of 0.1 or less counts as released and re-arms
// padHit.
constexpr float kStick = 0.1f;
// The waits are in seconds. The result appears about 3 s after Finish: 1 s before the cooking
// sound and 2 s after it.
constexpr float kCookWait = 1;
constexpr float kCookSound = 2;
constexpr float kGetWait = 0.5f;

InputMng::InputManager* controller() { return InputMng::InputManager::GetInstance(); }
Audio::AudioManager* audio() { return Audio::AudioManager::GetInstance(); }
void se(const char* name) {
  if (auto* a = audio()) a->SePlay(name);
}
void se(const engine::Ref<engine::AudioClip>& clip) {
  if (!clip) return;
  if (auto* a = audio()) a->SePlay(clip.get());
}
void show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}
// An index outside the array or an unset button is ignored, so callers can pass their stored
// selection unchecked.
template <std::size_t N>
void focus(const std::array<engine::Ref<engine::Button>, N>& buttons, int i) {
  if (i >= 0 && i < static_cast<int>(N) && buttons[static_cast<std::size_t>(i)]) buttons[static_cast<std::size_t>(i)]->select();
}
// Having no game manager or an item id outside the table counts as owning none, which the callers
// treat as an ingredient that cannot be used.
int owned(int item) {
  auto* game = Game::GameManager::GetInstance();
  if (!game || item < 0 || item >= Game::GameManager::kItemCount) return 0;
  return game->itemID[static_cast<std::size_t>(item)];
}
}  // namespace

// Gives the first matching row. An empty result is a normal outcome: Finish then keeps the failed
// dish.
std::optional<CookingRecipe> CookingWindowController::RecipeFor(int use, int how, int combi) const {
  for (const CookingRecipe& r : recipes)
    if (r.useId == use && r.howId == how && r.combiId == combi) return r;
  return std::nullopt;
}

// Reports unset fields, connects the buttons and filters the recipe table. The filter must run
// before cooking, because Finish indexes the flag table with a recipe's flag without checking it
// again.
void CookingWindowController::awake() {
  // A missing piece leaves its part of the window dead but the rest working; each is told once.
  const std::string at = gameObject()->path() + ": CookingWindowController.";
  auto need = [&](bool set, const std::string& field) {
    if (!set) engine::Log::error(at + field + " is not set");
  };
  auto needAll = [&](const auto& list, const char* field) {
    for (std::size_t i = 0; i < list.size(); ++i) need(static_cast<bool>(list[i]), std::string(field) + "[" + std::to_string(i) + "]");
  };
  needAll(useButton, "useButton");
  needAll(combiButton, "combiButton");
  needAll(howButton, "howButton");
  needAll(valueText, "valueText");
  need(static_cast<bool>(startButton), "startButton");
  need(static_cast<bool>(combiWindow), "combiWindow");
  need(static_cast<bool>(howWindow), "howWindow");
  need(static_cast<bool>(startWindow), "startWindow");
  need(static_cast<bool>(finishWindow), "finishWindow");
  need(static_cast<bool>(finishText), "finishText");
  need(static_cast<bool>(finishImage), "finishImage");
  // The index is captured by value, so each listener keeps the number of its own button after the
  // loop has ended.
  for (std::size_t i = 0; i < useButton.size(); ++i)
    if (useButton[i]) useButton[i]->onClick.addListener([this, i] { OnClickUseButton(static_cast<int>(i)); });
  for (std::size_t i = 0; i < combiButton.size(); ++i)
    if (combiButton[i]) combiButton[i]->onClick.addListener([this, i] { OnClickCombiButton(static_cast<int>(i)); });
  for (std::size_t i = 0; i < howButton.size(); ++i)
    if (howButton[i]) howButton[i]->onClick.addListener([this, i] { OnClickHowButton(static_cast<int>(i)); });
  if (startButton) startButton->onClick.addListener([this] { OnClickStart(); });

  // A broken row would hand out a wrong item or set a wrong flag: it is left out, and said so.
  const std::string where = gameObject()->path() + ": CookingWindowController.recipes[";
  // Holds the rows accepted so far. Duplicates are looked for here and not in `recipes`, so a
  // rejected row cannot block a later good row with the same choice.
  std::vector<CookingRecipe> checked;
  for (std::size_t i = 0; i < recipes.size(); ++i) {
    const CookingRecipe& r = recipes[i];
    std::string why;
    // The checks form one chain, so a row is reported with the first range it breaks, and the
    // search for duplicates runs just for rows whose ranges are all good.
    if (r.useId < 0 || r.useId > 3) why = "useId " + std::to_string(r.useId) + " is not 0..3";
    else if (r.combiId < 0 || r.combiId > 3) why = "combiId " + std::to_string(r.combiId) + " is not 0..3";
    else if (r.howId < 0 || r.howId > 4) why = "howId " + std::to_string(r.howId) + " is not 0..4";
    else if (r.dish < kFirstDish || r.dish > kLastDish) why = "dish " + std::to_string(r.dish) + " is not a dish (14..28)";
    else if (r.flag <= 0 || r.flag >= Game::GameManager::kFlagCount) why = "flag " + std::to_string(r.flag) + " is out of range";
    else
      for (const CookingRecipe& c : checked)
        if (c.useId == r.useId && c.howId == r.howId && c.combiId == r.combiId)
          why = "repeats an earlier row's choice; the earlier one is used";
    if (!why.empty()) {
      engine::Log::error(where + std::to_string(i) + "]: " + why + "; the row is left out");
      continue;
    }
    checked.push_back(r);
  }
  recipes = std::move(checked);
  // Sprites are indexed by item id, so the list needs 29 entries to reach dish 28. A short list is
  // just reported here; WaitCookFinish checks the index again before using it.
  if (finishSprite.size() <= static_cast<std::size_t>(kLastDish))
    engine::Log::error(gameObject()->path() + ": CookingWindowController.finishSprite has " +
                       std::to_string(finishSprite.size()) + " entries; the dishes need them up to 28");
}

// Takes the counts once, by button index: button 0 stands for item 12, button 3 for item 10. Later
// checks of the selection use this copy, while Finish asks the game manager again.
void CookingWindowController::start() {
  for (std::size_t i = 0; i < kIngredientItem.size(); ++i) {
    useItemValue[i] = owned(kIngredientItem[i]);
    if (valueText[i]) valueText[i]->text = "x" + std::to_string(useItemValue[i]);
  }
  focus(useButton, useId);
}

// Call this once per press. A successful call arms the guard for 0.1 s, so a second call for the
// same press would be refused; that is why the step functions below leave it to their callers.
bool CookingWindowController::pressTaken() {
  if (buffer > 0) {
    engine::Log::warning("double push");
    return false;
  }
  buffer = kPressGuard;
  return true;
}

// The order of the branches matters: how and Final handle their buttons first and return, leaving
// use and combi to the general code with padHit. Stick movement in how still reaches that code.
void CookingWindowController::update() {
  const float dt = world().time().deltaTime;
  if (buffer > 0) buffer -= dt;
  // After cooking has begun the buttons are no longer read here. The mask fades in over one
  // second, its alpha growing by dt up to 1.
  if (cooked) {
    if (maskAlphaValue < 1) {
      maskAlphaValue = std::min(1.0f, maskAlphaValue + dt);
      if (allMask) allMask->color.a = maskAlphaValue;
    }
    return;
  }
  if (reported_) return;
  InputMng::InputManager* input = controller();
  const bool select = input && input->onSelectButtonDown();
  const bool attack = input && input->onAttackButtonDown();

  if (phase == phases::how && select) {
    if (pressTaken()) toFinal();
    return;
  }
  if (phase == phases::Final) {
    // OnClickStart takes the press itself. Taking it here as well would arm the guard and make
    // that call refuse to start.
    if (select) OnClickStart();
    else if (attack && pressTaken()) backToHow();
    return;
  }
  if (phase == phases::use && attack) {
    report();
    return;
  }
  if (select) {
    // padHit is shared by select, attack and the stick: one step per push, and nothing more until
    // a frame in which neither button is pressed and the stick is back in its dead zone.
    if (!padHit) {
      padHit = true;
      PhasePlus();
    }
  } else if (attack) {
    if (!padHit) {
      padHit = true;
      PhaseMinus();
    }
  } else {
    const float y = input ? input->ControllPad().y : 0;
    if (std::abs(y) > kStick) {
      if (!padHit) {
        padHit = true;
        // Pushing down gives a negative y and moves to the next higher index, pushing up to the
        // lower one.
        const int step = y < 0 ? 1 : -1;
        switch (phase) {
          case phases::use: UseArrowMove(useId + step); break;
          case phases::combi: CombiArrowMove(combiId + step); break;
          case phases::how: HowArrowMove(howId + step); break;
          case phases::Final: break;
        }
      }
    } else {
      padHit = false;
    }
  }
}

// ---- the steps

void CookingWindowController::toCombi() {
  // Going forward leaves the previous step's window open and turns on its mask; the matching back
  // function undoes both. The selections are not reset, so a player who steps back finds the
  // earlier choice focused.
  phase = phases::combi;
  focus(combiButton, combiId);
  show(combiWindow, true);
  show(useMask, true);
}
void CookingWindowController::toHow() {
  phase = phases::how;
  focus(howButton, howId);
  show(howWindow, true);
  show(combiMask, true);
}
void CookingWindowController::toFinal() {
  phase = phases::Final;
  if (startButton) startButton->select();
  show(startWindow, true);
  show(howMask, true);
}
void CookingWindowController::backToUse() {
  phase = phases::use;
  focus(useButton, useId);
  show(combiWindow, false);
  show(useMask, false);
}
void CookingWindowController::backToCombi() {
  phase = phases::combi;
  focus(combiButton, combiId);
  show(howWindow, false);
  show(combiMask, false);
}
void CookingWindowController::backToHow() {
  phase = phases::how;
  focus(howButton, howId);
  show(startWindow, false);
  show(howMask, false);
}

// Covers the first two steps alone; update sends select in the later ones elsewhere. An ingredient
// with a count of 0 plays "Boo" and keeps the phase, though the press has been used up.
void CookingWindowController::PhasePlus() {
  if (cooked || !pressTaken()) return;
  if (phase == phases::use) {
    if (useItemValue[static_cast<std::size_t>(useId)] <= 0) {
      se("Boo");
      return;
    }
    se(poClip);
    toCombi();
  } else if (phase == phases::combi) {
    se(poClip);
    toHow();
  }
}

void CookingWindowController::PhaseMinus() {
  if (cooked || !pressTaken()) return;
  if (phase == phases::how) backToCombi();
  else if (phase == phases::combi) backToUse();
}

// Shared by the three lists. A value past either end is clamped and ends the call without sound or
// focus: with four buttons, moving on from 3 asks for 4 and leaves the selection at 3. The
// selection changes even when its button is unset.
template <std::size_t N>
void CookingWindowController::arrowMove(int& selection, int value,
                                        const std::array<engine::Ref<engine::Button>, N>& buttons,
                                        engine::GameObject* arrow) {
  if (value < 0 || value >= static_cast<int>(N)) {
    selection = value < 0 ? 0 : static_cast<int>(N) - 1;
    return;
  }
  selection = value;
  se(piClip);
  engine::Button* button = buttons[static_cast<std::size_t>(value)].get();
  if (!button) return;
  if (arrow) {
    // The arrow keeps its own x beside the buttons and takes the button's height.
    const engine::Vector3 at = arrow->transform().position();
    arrow->transform().setPosition({at.x, button->transform().position().y, at.z});
  }
  button->select();
}

void CookingWindowController::UseArrowMove(int value) { arrowMove(useId, value, useButton, useArrow.get()); }
void CookingWindowController::CombiArrowMove(int value) { arrowMove(combiId, value, combiButton, combiArrow.get()); }
void CookingWindowController::HowArrowMove(int value) { arrowMove(howId, value, howButton, howArrow.get()); }

// ---- the buttons

void CookingWindowController::OnClickUseButton(int newId) {
  // The range is tested before pressTaken, so a bad index does not arm the guard. In a later phase
  // the click changes the ingredient but the phase stays.
  if (cooked || newId < 0 || newId > 3 || !pressTaken()) return;
  if (useItemValue[static_cast<std::size_t>(newId)] <= 0) {
    se("Boo");
    return;
  }
  UseArrowMove(newId);
  if (phase == phases::use) toCombi();
}

void CookingWindowController::OnClickCombiButton(int newId) {
  // No range check is needed for newId, since arrowMove clamps it before storing it.
  if (cooked || !pressTaken()) return;
  CombiArrowMove(newId);
  if (phase == phases::combi) toHow();
}

void CookingWindowController::OnClickHowButton(int newId) {
  if (cooked || !pressTaken()) return;
  HowArrowMove(newId);
  if (phase == phases::how) toFinal();
}

void CookingWindowController::OnClickStart() {
  if (phase != phases::Final || cooked || !pressTaken()) return;
  Finish();
}

void CookingWindowController::Finish() {
  if (cooked) return;
  // useId is a public, registered field, so it is clamped before it indexes the ingredient table.
  const int item = kIngredientItem[static_cast<std::size_t>(std::clamp(useId, 0, 3))];
  auto* game = Game::GameManager::GetInstance();
  // The count was read when the window opened; one used up elsewhere since must not go below 0
  // into a free dish.
  if (!game || owned(item) <= 0) {
    se("Boo");
    return;
  }
  // Starts from the failed dish, which stands unless a recipe matches. With ingredient 0, whose
  // item is 12, one piece of item 12 goes and item 14 comes back if the table has no such row.
  getItemId = kFailedDish;
  cooked = true;
  game->GetItem(item, -1);
  if (const auto recipe = RecipeFor(useId, howId, combiId)) {
    getItemId = recipe->dish;
    // The flag is set just the first time; cooking the dish again still gives the item.
    if (!game->flagID[static_cast<std::size_t>(recipe->flag)]) game->FragSet(recipe->flag, true);
  }
  game->GetItem(getItemId, 1);
  if (auto* input = controller()) {
    input->SetSelectButtonText("");
    input->SetAttackButtonText("");
  }
  startRoutine(WaitCookFinish());
}

// Presentation only: the items have already changed hands in Finish, so nothing here affects what
// the player owns. The window stays until a new select press, then closes half a second after the
// "Get" sound.
engine::Routine CookingWindowController::WaitCookFinish() {
  co_await engine::WaitSeconds{kCookWait};
  if (auto* a = audio(); a && cookClip) a->SetPrioritySE(static_cast<float>(cookClip->length()));
  se(cookClip);
  co_await engine::WaitSeconds{kCookSound};
  show(finishWindow, true);
  if (finishText)
    finishText->text = MasterData::FormatText(MasterData::GetText("cook18"),
                                              MasterData::GetText("item" + std::to_string(getItemId)));
  if (finishImage) {
    const auto i = static_cast<std::size_t>(getItemId);
    if (i < finishSprite.size() && finishSprite[i]) finishImage->sprite = finishSprite[i];
    else engine::Log::error(gameObject()->path() + ": CookingWindowController.finishSprite[" +
                            std::to_string(getItemId) + "] is not set");
    finishImage->color = engine::Color::white();
  }
  if (auto* input = controller()) input->SetSelectButtonText(MasterData::GetText("button36"));
  // The press that started the cooking is long gone; this waits for a new one.
  co_await engine::WaitUntil{[this] {
    auto* input = controller();
    return input && input->onSelectButtonDown();
  }};
  se("Get");
  co_await engine::WaitSeconds{kGetWait};
  report();
}

// The single way out, for backing out and for a finished dish alike. reported_ keeps the answer
// from being sent twice. A missing message manager is logged, and the window is still destroyed.
void CookingWindowController::report() {
  if (reported_) return;
  reported_ = true;
  if (auto* manager = Message::MessageWindowManager::GetInstance()) manager->SetReturnValue(1);
  else engine::Log::error(gameObject()->path() + ": CookingWindowController: no MessageWindowManager to report to");
  if (auto* input = controller()) input->SetSelectButtonText("");
  world().destroy(gameObject());
}

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::CookingWindowController, "MiniGame.CookingWindowController");
