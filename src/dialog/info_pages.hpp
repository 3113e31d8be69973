#pragma once
// The four information pages browsed during play: the items held, the face window (every animal
// gathered, with portrait and name), the back log of the last message lines and the check-flag
// page (story progress). They form a ring turned with L and R; a turn opens the neighbour and
// destroys the page, so the dialog manager stays open until a page is closed.
//
//   item ⇄ face window ⇄ back log ⇄ check-flag ⇄ item   (R goes right, L left)

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/rect_transform.hpp"
#include "engine/render/ui/text.hpp"

namespace Dialog {

// What every page shares: the close and page buttons, the input of each frame and, for the pages
// that scroll, moving their container within its range.
class InfoPage : public engine::Component {
 public:
  engine::Ref<engine::Button> closeButton, LButton, RButton;
  engine::Ref<engine::Button> UButton, DButton;  // scrolling pages only
  bool padHit = false;  // the stick's push has been used (a turn or a scroll) until it is let go

  void OnClickClose();
  void OnClickL();
  void OnClickR();
  // Moves the container up by `scroll` (down when negative), stopping at the ends of its range.
  void ScrollWindow(float scroll);

  void onEnable() override;
  void start() override;
  void update() override;

 protected:
  // The container that scrolls, or null for a page that does not.
  [[nodiscard]] virtual engine::Transform* scrollContainer() const { return nullptr; }
  // The range of the container's y about its start, given the screen height.
  [[nodiscard]] virtual std::pair<float, float> scrollRange(float screenHeight) const {
    (void)screenHeight;
    return {0, 0};
  }
  // Opens the page to the left or right of this one; false if it could not open.
  virtual bool openLeft() = 0;
  virtual bool openRight() = 0;
  virtual void onDrag(float screenHeight) { (void)screenHeight; }

  // Where the container stood when the page started.
  float scrollOrigin_ = 0;

 private:
  void turn(bool right);
  [[nodiscard]] float screenHeight() const;
};

// The items held, in two columns: even item numbers left, odd right. Does not scroll.
class ItemDialogController : public InfoPage {
 public:
  std::vector<engine::Ref<engine::RectTransform>> ItemPool;  // the left and right columns
  engine::Ref<engine::GameObject> ItemParent;                 // one row, switched off
  engine::Ref<engine::Text> ItemNameText, ValueText;          // the row's name and count

  template <class V>
  void fields(V& v) {
    v("closeButton", closeButton);
    v("LButton", LButton);
    v("RButton", RButton);
    v("ItemPool", ItemPool);
    v("ItemParent", ItemParent);
    v("ItemNameText", ItemNameText);
    v("ValueText", ValueText);
    v("padHit", padHit);
  }

  void start() override;

  // The count shown beside an item: "x3", nothing for a single one.
  [[nodiscard]] static std::string CountText(int count);

 protected:
  bool openLeft() override;
  bool openRight() override;
};

// One face: the animal's portrait and name; a click plays its voice.
class FaceWindowController : public engine::Component {
 public:
  int faceID = 0;
  engine::Ref<engine::Image> faceImage;
  std::string faceResourcePath = "Animals/{0}/face";
  engine::Ref<engine::Text> NameText;
  engine::Ref<engine::Button> thisButton;

  template <class V>
  void fields(V& v) {
    v("faceID", faceID);
    v("faceImage", faceImage);
    v("faceResourcePath", faceResourcePath);
    v("NameText", NameText);
    v("thisButton", thisButton);
  }

  void FaceIDSet(int ID);
  void OnClick();
  void start() override;
};

// One row of the face window: the faces of five line slots.
class FaceWindowRootController : public engine::Component {
 public:
  static constexpr int kSlotsPerRow = 5;
  engine::Ref<FaceWindowController> faceObject;  // one face, switched off

  template <class V>
  void fields(V& v) {
    v("faceObject", faceObject);
  }

  // Fills the row with the slots minNum … minNum + 4 that hold an animal (slot 0, the player, always).
  void FaceWindowReload(int minNum);
  void SetNum(int newMin) { FaceWindowReload(newMin); }
};

class FaceWindowDialogController : public InfoPage {
 public:
  engine::Ref<engine::Text> CountText;
  engine::Ref<FaceWindowRootController> faceWindow;  // one row, switched off
  engine::Ref<engine::RectTransform> facePool;       // the scrolling container of rows
  engine::Vector3 originPosition;

  template <class V>
  void fields(V& v) {
    v("closeButton", closeButton);
    v("LButton", LButton);
    v("RButton", RButton);
    v("UButton", UButton);
    v("DButton", DButton);
    v("CountText", CountText);
    v("faceWindow", faceWindow);
    v("facePool", facePool);
    v("originPosition", originPosition);
    v("padHit", padHit);
  }

  // "37/100", or "37+1/100" once the special animal 100 has joined.
  [[nodiscard]] static std::string AnimalCountText(int joined, bool specialJoined);

  void onEnable() override;
  void start() override;

 protected:
  engine::Transform* scrollContainer() const override;
  std::pair<float, float> scrollRange(float screenHeight) const override;
  bool openLeft() override;
  bool openRight() override;
};

class BackLogDialogController : public InfoPage {
 public:
  engine::Ref<engine::RectTransform> MessagePool;  // the scrolling container
  engine::Ref<engine::GameObject> MessageParent;   // one row, switched off
  engine::Ref<engine::Image> FaceImage;            // the row's portrait
  engine::Ref<engine::Text> MessageText;           // the row's line
  std::string faceResourcePath = "Animals/{0}/face";
  engine::Vector3 originPosition;

  template <class V>
  void fields(V& v) {
    v("closeButton", closeButton);
    v("LButton", LButton);
    v("RButton", RButton);
    v("UButton", UButton);
    v("DButton", DButton);
    v("MessagePool", MessagePool);
    v("MessageParent", MessageParent);
    v("FaceImage", FaceImage);
    v("MessageText", MessageText);
    v("faceResourcePath", faceResourcePath);
    v("originPosition", originPosition);
    v("padHit", padHit);
  }

  void start() override;

 protected:
  engine::Transform* scrollContainer() const override;
  std::pair<float, float> scrollRange(float screenHeight) const override;
  bool openLeft() override;
  bool openRight() override;
};

class CheckFlagDialog : public InfoPage {
 public:
  static constexpr int kStoryFlags = 190;  // flags 1 … 190 are the story's events
  engine::Ref<engine::Text> NumText;
  engine::Ref<engine::RectTransform> flagNameParent;  // the scrolling container of flag names
  engine::Vector3 flagOriginPosition;

  template <class V>
  void fields(V& v) {
    v("closeButton", closeButton);
    v("LButton", LButton);
    v("RButton", RButton);
    v("UButton", UButton);
    v("DButton", DButton);
    v("NumText", NumText);
    v("flagNameParent", flagNameParent);
    v("flagOriginPosition", flagOriginPosition);
    v("padHit", padHit);
  }

  // "50.00 %" for 95 of the 190 story flags.
  [[nodiscard]] static std::string ProgressText(int setFlags);

  void start() override;

 protected:
  engine::Transform* scrollContainer() const override;
  std::pair<float, float> scrollRange(float screenHeight) const override;
  bool openLeft() override;
  bool openRight() override;
  void onDrag(float screenHeight) override;
};

// Loads a portrait by the path pattern ("Animals/{0}/face") for a face id into an image; when it
// is missing, the image keeps its own sprite (the template's empty frame) and the miss is logged.
void LoadPortrait(engine::Component& owner, engine::Image* image, const std::string& pathPattern, int faceId);

}  // namespace Dialog
