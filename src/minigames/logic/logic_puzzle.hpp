#pragma once
// The logic puzzle: four animals, each with a portrait, a name and a statement, and the player
// points at one. Two fixed line-ups, picked by the puzzle id (0 and below the first, 1 and above
// the second). The window reports the position chosen plus one (1 to 4); which answer is right is
// the scene's business. There is no way out without choosing. Opened only by
// MessageWindowManager::SetLogicPuzzle, which calls SetID first.

#include <array>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"

namespace MiniGame {

class LogicPuzzleWindowController : public engine::Component {
 public:
  static constexpr int kAnimals = 4;
  struct Entry {
    int face;
    const char* statement;
    const char* name;
  };
  // The two line-ups, top to bottom.
  static constexpr std::array<std::array<Entry, kAnimals>, 2> kLineUps{{
      {{{41, "message1358", "message1353"},
        {9, "message1359", "message1354"},
        {46, "message1360", "message1355"},
        {45, "message1361", "message1356"}}},
      {{{58, "message1378", "message1373"},
        {26, "message1379", "message1374"},
        {57, "message1380", "message1375"},
        {51, "message1381", "message1376"}}},
  }};

  engine::Ref<engine::AudioClip> music, selectSound;
  std::array<engine::Ref<engine::Image>, kAnimals> faceImage{};
  std::array<engine::Ref<engine::Text>, kAnimals> messageText{};
  std::array<engine::Ref<engine::Text>, kAnimals> nameText{};
  std::array<engine::Ref<engine::Button>, kAnimals> button{};
  engine::Ref<engine::Image> indexFinger;
  std::string faceResourcePath = "Animals/{0}/face";
  int selectId = 0;
  bool padHit = false;
  bool selected = false;

  template <class V>
  void fields(V& v) {
    v("music", music);
    v("selectSound", selectSound);
    v("faceImage", faceImage);
    v("messageText", messageText);
    v("nameText", nameText);
    v("button", button);
    v("indexFinger", indexFinger);
    v("faceResourcePath", faceResourcePath);
    v("selectId", selectId);
    v("padHit", padHit);
    v("selected", selected);
  }

  void SetID(int puzzleId);
  void SetFaceImage(int imageId, int faceId);
  void SetMessage(int textId, const std::string& messageKey);
  void SetName(int textId, const std::string& nameKey);
  // Points at an animal; with `enter`, chooses it.
  void OnClickButton(int newId, bool enter);

  void awake() override;
  void start() override;
  void update() override;

 private:
  void pointFinger();
};

}  // namespace MiniGame
