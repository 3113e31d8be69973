#pragma once
// The dice window: a portrait, a line of text (shown a second after opening) and the dice bowl.
// A second after the throw is over it reports the sum of the dice (3 to 18) and goes. Opened only
// by MessageWindowManager::OpenDiceDisplay, which calls SetText first.

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"
#include "minigames/dice/dice_display_controller.hpp"

namespace Message {

class DiceWindowController : public engine::Component {
 public:
  engine::Ref<engine::Image> faceImage;
  std::string faceResourcePath = "Animals/{0}/face";
  engine::Ref<engine::GameObject> messageRoot;  // the text panel, hidden for the first second
  engine::Ref<engine::Text> messageText;
  engine::Ref<MiniGame::DiceDisplayController> diceDisplay;
  float destroyTime = 0;  // seconds since the throw was over

  template <class V>
  void fields(V& v) {
    v("faceImage", faceImage);
    v("faceResourcePath", faceResourcePath);
    v("messageRoot", messageRoot);
    v("messageText", messageText);
    v("diceDisplay", diceDisplay);
    v("destroyTime", destroyTime);
  }

  // The portrait of faceId, the text of the first key with "{0}" as quotaValue (the score to
  // beat), and whether the dice are thrown without the player.
  void SetText(int faceId, const std::vector<std::string>& messagesValue, int quotaValue, bool autoThrow);

  void onEnable() override;
  void update() override;

 private:
  engine::Routine MessageOpen();
  void finish(int value);
};

}  // namespace Message
