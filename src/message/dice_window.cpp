#include "message/dice_window.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/sprite.hpp"
#include "masterdata/master_data_manager.hpp"
#include "masterdata/text_format.hpp"
#include "message/message_window_manager.hpp"

namespace Message {
namespace {
// Sixty steps of 1/60 s add up to a little under 1 in float; see the dice bowl.
constexpr float kSlack = 1e-4f;
constexpr float kReportAfter = 1.0f;
}  // namespace

void DiceWindowController::SetText(int faceId, const std::vector<std::string>& messagesValue, int quotaValue,
                                   bool autoThrow) {
  std::string path = MasterData::FormatText(faceResourcePath, faceId);
  std::string why;
  auto* face = world().assets().load<engine::Sprite>(path, &why);
  if (!face) engine::Log::error("Resourceがありません ID" + path);
  else if (faceImage) faceImage->sprite = face;

  if (diceDisplay) diceDisplay->AutoStartSet(autoThrow);

  // One line only: later keys are not shown.
  std::string line;
  if (messagesValue.empty()) engine::Log::error(gameObject()->path() + ": DiceWindowController.SetText: no message key");
  else line = MasterData::FormatText(MasterData::GetText(messagesValue.front()), quotaValue);
  if (messageText) messageText->setText(line);
}

void DiceWindowController::onEnable() { startRoutine(MessageOpen()); }

engine::Routine DiceWindowController::MessageOpen() {
  co_await engine::WaitSeconds{1.0f};
  if (messageRoot) messageRoot->setActive(true);
}

void DiceWindowController::finish(int value) {
  if (auto* manager = MessageWindowManager::GetInstance()) manager->SetReturnValue(value);
  world().destroy(gameObject());
}

void DiceWindowController::update() {
  if (!diceDisplay) {
    // Without a bowl there is no throw to wait for; the chain waiting on the report goes on.
    engine::Log::error(gameObject()->path() + ": DiceWindowController.diceDisplay is not set");
    finish(1);
    return;
  }
  if (destroyTime >= kReportAfter - kSlack) {
    // A report of 0 is no report at all, and the chain would wait on it for good: a bowl that
    // had no die to read reports 1, as a window that cannot throw does.
    if (diceDisplay->diceValue < 1) {
      engine::Log::error(gameObject()->path() + ": DiceWindowController: the bowl read no die; 1 is reported");
      finish(1);
      return;
    }
    finish(diceDisplay->diceValue);
    return;
  }
  if (diceDisplay->end) destroyTime += world().time().deltaTime;
}

}  // namespace Message

PAWPARADE_REGISTER_COMPONENT(Message::DiceWindowController, "Message.DiceWindowController");
