#pragma once
// Cooking: a message window in four steps. The player picks one of the four ingredients carried,
// what to add to it (four choices), how to cook it (five) and then starts. One piece of the
// ingredient is used up; a known recipe gives its dish and sets its flag, anything else the
// failed dish (item 14). The recipes are data of the window's template (`recipes`), not code.
// Always reports 1, after the dish or when the player backs out of the first step. Opened only
// by MessageWindowManager::SetCookingWindow.

#include <array>
#include <optional>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/enum_names.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"

namespace MiniGame {

// One row of the recipe table: ingredient, method and combination give a dish and its flag.
struct CookingRecipe {
  int useId = 0;
  int howId = 0;
  int combiId = 0;
  int dish = 14;
  int flag = 0;
  template <class V>
  void fields(V& v) {
    v("useId", useId);
    v("howId", howId);
    v("combiId", combiId);
    v("dish", dish);
    v("flag", flag);
  }
};

class CookingWindowController : public engine::Component {
 public:
  enum class phases { use, combi, how, Final };
  static constexpr int kFailedDish = 14;
  static constexpr int kFirstDish = 14;
  static constexpr int kLastDish = 28;
  static constexpr float kPressGuard = 0.1f;
  // The item each ingredient button uses up, by useId.
  static constexpr std::array<int, 4> kIngredientItem{12, 13, 11, 10};

  engine::Ref<engine::GameObject> combiWindow, howWindow, startWindow, finishWindow;
  engine::Ref<engine::GameObject> useMask, combiMask, howMask;
  engine::Ref<engine::Image> allMask;
  std::array<engine::Ref<engine::Button>, 4> useButton{};
  std::array<engine::Ref<engine::Button>, 4> combiButton{};
  std::array<engine::Ref<engine::Button>, 5> howButton{};
  engine::Ref<engine::Button> startButton;
  engine::Ref<engine::GameObject> useArrow, combiArrow, howArrow;
  std::array<engine::Ref<engine::Text>, 4> valueText{};
  engine::Ref<engine::Text> finishText;
  engine::Ref<engine::AudioClip> piClip, poClip, cookClip;
  engine::Ref<engine::Image> finishImage;
  std::vector<engine::Ref<engine::Sprite>> finishSprite;  // by the dish's item id
  std::vector<CookingRecipe> recipes;
  phases phase = phases::use;
  bool padHit = false;
  std::array<int, 4> useItemValue{};
  int useId = 0;
  int combiId = 0;
  int howId = 0;
  float maskAlphaValue = 0;
  bool cooked = false;
  int getItemId = kFailedDish;
  float buffer = 0;

  template <class V>
  void fields(V& v) {
    v("combiWindow", combiWindow);
    v("howWindow", howWindow);
    v("startWindow", startWindow);
    v("finishWindow", finishWindow);
    v("useMask", useMask);
    v("combiMask", combiMask);
    v("howMask", howMask);
    v("allMask", allMask);
    v("useButton", useButton);
    v("combiButton", combiButton);
    v("howButton", howButton);
    v("startButton", startButton);
    v("useArrow", useArrow);
    v("combiArrow", combiArrow);
    v("howArrow", howArrow);
    v("valueText", valueText);
    v("finishText", finishText);
    v("piClip", piClip);
    v("poClip", poClip);
    v("cookClip", cookClip);
    v("finishImage", finishImage);
    v("finishSprite", finishSprite);
    v("recipes", recipes);
    v("phase", phase);
    v("padHit", padHit);
    v("useItemValue", useItemValue);
    v("useId", useId);
    v("combiId", combiId);
    v("howId", howId);
    v("maskAlphaValue", maskAlphaValue);
    v("cooked", cooked);
    v("getItemId", getItemId);
    v("buffer", buffer);
  }

  void OnClickUseButton(int newId);
  void OnClickCombiButton(int newId);
  void OnClickHowButton(int newId);
  void OnClickStart();
  void PhasePlus();
  void PhaseMinus();
  void UseArrowMove(int value);
  void CombiArrowMove(int value);
  void HowArrowMove(int value);
  void Finish();

  // The recipe for a choice, if the table has one.
  [[nodiscard]] std::optional<CookingRecipe> RecipeFor(int use, int how, int combi) const;

  void awake() override;
  void start() override;
  void update() override;

 private:
  // The press guard: false (and the warning) while a press was taken under 0.1 s ago.
  bool pressTaken();
  void toCombi();
  void toHow();
  void toFinal();
  void backToUse();
  void backToCombi();
  void backToHow();
  template <std::size_t N>
  void arrowMove(int& selection, int value, const std::array<engine::Ref<engine::Button>, N>& buttons,
                 engine::GameObject* arrow);
  engine::Routine WaitCookFinish();
  void report();

  bool reported_ = false;
};

}  // namespace MiniGame

template <>
struct engine::EnumNames<MiniGame::CookingWindowController::phases> {
  static constexpr std::array<const char*, 4> names{"use", "combi", "how", "Final"};
};
