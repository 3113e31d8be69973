#include "minigames/logic/logic_puzzle.hpp"

#include <algorithm>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "input/input_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "masterdata/text_format.hpp"
#include "message/message_window_manager.hpp"

namespace MiniGame {
namespace {
constexpr float kStick = 0.1f;
Audio::AudioManager* audio() { return Audio::AudioManager::GetInstance(); }
bool inRange(int i) { return i >= 0 && i < LogicPuzzleWindowController::kAnimals; }
}  // namespace

void LogicPuzzleWindowController::awake() {
  // A missing piece leaves that row or the finger dead but the choice still works; each is told once.
  const std::string at = gameObject()->path() + ": LogicPuzzleWindowController.";
  for (std::size_t i = 0; i < faceImage.size(); ++i) {
    const std::string n = "[" + std::to_string(i) + "] is not set";
    if (!faceImage[i]) engine::Log::error(at + "faceImage" + n);
    if (!messageText[i]) engine::Log::error(at + "messageText" + n);
    if (!nameText[i]) engine::Log::error(at + "nameText" + n);
    if (!button[i]) engine::Log::error(at + "button" + n);
  }
  if (!indexFinger) engine::Log::error(at + "indexFinger is not set");
  for (std::size_t i = 0; i < button.size(); ++i)
    if (button[i]) button[i]->onClick.addListener([this, i] { OnClickButton(static_cast<int>(i), true); });
}

void LogicPuzzleWindowController::start() {
  if (music) {
    if (auto* a = audio()) a->BgmPlay(music.get());
  }
  pointFinger();  // at the animal pointed at, without a sound
}

void LogicPuzzleWindowController::pointFinger() {
  if (!indexFinger) return;
  if (engine::Image* face = faceImage[static_cast<std::size_t>(std::clamp(selectId, 0, kAnimals - 1))].get()) {
    const engine::Vector3 at = indexFinger->transform().position();
    indexFinger->transform().setPosition({at.x, face->transform().position().y, at.z});
  }
}

void LogicPuzzleWindowController::SetID(int puzzleId) {
  const auto& lineUp = kLineUps[puzzleId <= 0 ? 0 : 1];
  for (int i = 0; i < kAnimals; ++i) {
    const Entry& e = lineUp[static_cast<std::size_t>(i)];
    SetFaceImage(i, e.face);
    SetMessage(i, e.statement);
    SetName(i, e.name);
  }
}

void LogicPuzzleWindowController::SetFaceImage(int imageId, int faceId) {
  if (!inRange(imageId) || !faceImage[static_cast<std::size_t>(imageId)]) return;
  const std::string path = MasterData::FormatText(faceResourcePath, faceId);
  std::string why;
  engine::Sprite* face = world().assets().load<engine::Sprite>(path, &why);
  if (!face) {
    engine::Log::error("Resourceがありません ID" + path);
    return;
  }
  faceImage[static_cast<std::size_t>(imageId)]->sprite = face;
}

void LogicPuzzleWindowController::SetMessage(int textId, const std::string& messageKey) {
  if (inRange(textId) && messageText[static_cast<std::size_t>(textId)])
    messageText[static_cast<std::size_t>(textId)]->text = MasterData::GetText(messageKey);
}

void LogicPuzzleWindowController::SetName(int textId, const std::string& nameKey) {
  if (inRange(textId) && nameText[static_cast<std::size_t>(textId)])
    nameText[static_cast<std::size_t>(textId)]->text = MasterData::GetText(nameKey);
}

void LogicPuzzleWindowController::update() {
  if (selected) return;
  InputMng::InputManager* input = InputMng::InputManager::GetInstance();
  if (!input) return;
  if (input->onSelectButtonDown()) {
    OnClickButton(selectId, true);
    return;
  }
  const float y = input->ControllPad().y;
  if (y > kStick) {
    if (!padHit) {
      padHit = true;
      if (selectId > 0) OnClickButton(selectId - 1, false);
    }
  } else if (y < -kStick) {
    if (!padHit) {
      padHit = true;
      if (selectId < kAnimals - 1) OnClickButton(selectId + 1, false);
    }
  } else {
    padHit = false;
  }
}

void LogicPuzzleWindowController::OnClickButton(int newId, bool enter) {
  if (selected) return;
  selectId = std::clamp(newId, 0, kAnimals - 1);
  pointFinger();
  Audio::AudioManager* a = audio();
  if (!enter) {
    if (a) a->SePlay("Choice");
    return;
  }
  if (a) {
    a->BgmStop(0);
    if (selectSound) {
      a->SetPrioritySE(static_cast<float>(selectSound->length()));
      a->SePlay(selectSound.get());
    }
  }
  selected = true;
  if (auto* message = Message::MessageWindowManager::GetInstance()) message->SetReturnValue(selectId + 1);
  else engine::Log::error(gameObject()->path() + ": LogicPuzzleWindowController: no MessageWindowManager to report to");
  world().destroy(gameObject());
}

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::LogicPuzzleWindowController, "MiniGame.LogicPuzzleWindowController");
