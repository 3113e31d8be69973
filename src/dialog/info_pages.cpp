#include "dialog/info_pages.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui/methods.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "masterdata/text_format.hpp"

namespace Dialog {
namespace {

constexpr float kStickThreshold = 0.1f;
constexpr float kStickScrollSpeed = 1200;  // canvas units a second at full push
constexpr float kWheelStep = 10;           // canvas units a wheel notch
constexpr float kButtonScroll = 300;       // canvas units a press of U or D
constexpr float kCanvasHeight = 375;       // the UI is laid out for a screen this many units high
// Shown where an animal has no portrait, so a missing picture reads as missing, not as a blank.
constexpr const char* kNoFace = "Sprites/InfoPages/NoFace";

void playSe(const char* name) {
  if (auto* audio = Audio::AudioManager::GetInstance()) audio->SePlay(name, 1, 0);
}

// Copies a switched-off row under `parent` and switches the copy on.
engine::GameObject* addRow(engine::World& world, const engine::GameObject& row, engine::GameObject* parent) {
  engine::GameObject* copy = world.instantiate(row, parent);
  if (copy) copy->setActive(true);
  return copy;
}

}  // namespace

void LoadPortrait(engine::Component& owner, engine::Image* image, const std::string& pathPattern, int faceId) {
  if (!image) return;
  std::string path = MasterData::FormatText(pathPattern, faceId);
  std::string why;
  engine::Sprite* face = owner.world().assets().load<engine::Sprite>(path, &why);
  if (!face) {
    engine::Log::error(owner.gameObject()->path() + ": no portrait for face " + std::to_string(faceId) + " (" + path +
                       ")");
    face = owner.world().assets().load<engine::Sprite>(kNoFace, &why);
  }
  // A row template serves every line: a miss must not leave the last line's face in place.
  image->sprite = face;
}

// ---- the ring and the input every page shares

void InfoPage::onEnable() {
  // The push that opened this page (a turn from the neighbour) must not turn it again.
  auto* input = InputMng::InputManager::GetInstance();
  if (input && std::abs(input->ControllPad().x) > kStickThreshold) padHit = true;
}

void InfoPage::start() {
  if (closeButton) {
    closeButton->onClick.addListener([this] { OnClickClose(); });
    closeButton->select();
  }
  if (LButton) LButton->onClick.addListener([this] { OnClickL(); });
  if (RButton) RButton->onClick.addListener([this] { OnClickR(); });
  if (engine::Transform* c = scrollContainer()) {
    scrollOrigin_ = c->localPosition().y;
    if (UButton) UButton->onClick.addListener([this] { ScrollWindow(-kButtonScroll); });
    if (DButton) DButton->onClick.addListener([this] { ScrollWindow(kButtonScroll); });
  }
}

float InfoPage::screenHeight() const {
  const auto* in = world().service<engine::Input>();
  return in ? in->screenSize().y : kCanvasHeight;
}

void InfoPage::OnClickClose() {
  if (gameObject()->destroyRequested()) return;  // a click and a key in the same frame close once
  playSe("Cancel");
  if (auto* dialog = DialogManager::GetInstance()) dialog->CloseDialog();
  world().destroy(gameObject());
}

void InfoPage::OnClickL() { turn(false); }
void InfoPage::OnClickR() { turn(true); }

void InfoPage::turn(bool right) {
  if (gameObject()->destroyRequested()) return;
  playSe("Choice");
  // A neighbour that cannot open (its template missing, logged by the manager) leaves this page
  // up: going away with nothing in its place would keep the field paused behind an empty screen.
  if (right ? openRight() : openLeft()) world().destroy(gameObject());
}

void InfoPage::ScrollWindow(float scroll) {
  engine::Transform* c = scrollContainer();
  if (!c || !std::isfinite(scroll)) return;
  auto [low, high] = scrollRange(screenHeight());
  engine::Vector3 p = c->localPosition();
  p.y = std::clamp(p.y + scroll, scrollOrigin_ + low, scrollOrigin_ + high);
  c->setLocalPosition(p);
}

void InfoPage::update() {
  auto* input = InputMng::InputManager::GetInstance();
  if (!input) return;
  const engine::Input* raw = world().service<engine::Input>();

  if (input->onXButtonDown() || input->onAttackButtonDown()) {
    OnClickClose();
    return;
  }
  if (input->onLTriggerDown() || (raw && raw->getKeyDown(engine::Key::L))) {
    OnClickL();
    return;
  }
  if (input->onRTriggerDown() || (raw && raw->getKeyDown(engine::Key::R))) {
    OnClickR();
    return;
  }

  const bool scrolls = scrollContainer() != nullptr;
  if (scrolls && raw && raw->getMouseButton(0) && !raw->getMouseButtonDown(0)) {
    // The content follows the pointer: screen pixels moved, in canvas units.
    const float h = screenHeight();
    ScrollWindow(raw->getAxis("Mouse Y") * kCanvasHeight / h);
    onDrag(h);
    return;
  }

  const engine::Vector2 v = input->ControllPad();
  const float dt = world().time().deltaTime;
  if (scrolls && v.y < -kStickThreshold) {
    ScrollWindow(kStickScrollSpeed * std::abs(v.y) * dt);
    padHit = true;
  } else if (scrolls && v.y > kStickThreshold) {
    ScrollWindow(-kStickScrollSpeed * std::abs(v.y) * dt);
    padHit = true;
  } else if (v.x < -kStickThreshold) {
    if (!padHit) {
      padHit = true;
      OnClickL();
    }
  } else if (v.x > kStickThreshold) {
    if (!padHit) {
      padHit = true;
      OnClickR();
    }
  } else if (padHit) {
    padHit = false;
  } else if (scrolls && raw) {
    // The wheel turned away from the player scrolls up, like the stick pushed up.
    ScrollWindow(-raw->getAxis("Mouse ScrollWheel") * kWheelStep);
  }
}

// ---- item page

std::string ItemDialogController::CountText(int count) { return count > 1 ? "x" + std::to_string(count) : ""; }

void ItemDialogController::start() {
  InfoPage::start();
  auto* game = Game::GameManager::GetInstance();
  if (!game) return;
  if (!ItemParent || !ItemNameText || !ValueText) {
    engine::Log::error(gameObject()->path() + ": ItemDialogController needs ItemParent, ItemNameText and ValueText");
    return;
  }
  if (ItemPool.size() < 2 || !ItemPool[0] || !ItemPool[1]) {
    engine::Log::error(gameObject()->path() + ": ItemDialogController.ItemPool needs its two columns");
    return;
  }
  for (int i = 0; i < Game::GameManager::kItemCount; ++i) {
    const int count = game->itemID[static_cast<std::size_t>(i)];
    if (count <= 0) continue;
    ItemNameText->setText(MasterData::GetText("item" + std::to_string(i)));
    ValueText->setText(CountText(count));
    addRow(world(), *ItemParent, ItemPool[static_cast<std::size_t>(i % 2)]->gameObject());
  }
}

bool ItemDialogController::openLeft() { return DialogManager::GetInstance()->checkFragWindowSet(); }
bool ItemDialogController::openRight() { return DialogManager::GetInstance()->faceWindowSet(); }

// ---- face window

void FaceWindowController::FaceIDSet(int ID) {
  faceID = ID;
  LoadPortrait(*this, faceImage.get(), faceResourcePath, ID);
  if (NameText) NameText->setText(MasterData::GetText("animal" + std::to_string(ID)));
}

void FaceWindowController::OnClick() {
  if (auto* audio = Audio::AudioManager::GetInstance()) audio->VoicePlay(faceID);
}

void FaceWindowController::start() {
  if (thisButton) thisButton->onClick.addListener([this] { OnClick(); });
}

void FaceWindowRootController::FaceWindowReload(int minNum) {
  auto* game = Game::GameManager::GetInstance();
  if (!game) return;
  if (!faceObject) {
    engine::Log::error(gameObject()->path() + ": FaceWindowRootController.faceObject is not set");
    return;
  }
  for (int s = std::max(minNum, 0); s < minNum + kSlotsPerRow && s < Game::GameManager::kLineLength; ++s) {
    const int id = game->animalID[static_cast<std::size_t>(s)];
    if (s != 0 && id <= 0) continue;
    engine::GameObject* copy = world().instantiate(*faceObject->gameObject(), gameObject());
    if (!copy) continue;
    if (auto* face = copy->getComponent<FaceWindowController>()) face->FaceIDSet(id);
    copy->setActive(true);
  }
}

std::string FaceWindowDialogController::AnimalCountText(int joined, bool specialJoined) {
  return MasterData::FormatText(specialJoined ? "{0}+1/{1}" : "{0}/{1}", joined, 100);
}

void FaceWindowDialogController::onEnable() {
  InfoPage::onEnable();
  if (!faceWindow || !facePool) {
    engine::Log::error(gameObject()->path() + ": FaceWindowDialogController needs faceWindow and facePool");
    return;
  }
  // Rows made by an earlier enabling go first: a page shown again lists every animal once.
  engine::GameObject* pool = facePool->gameObject();
  for (std::size_t i = 0; i < pool->childCount(); ++i)
    if (pool->child(i) != faceWindow->gameObject()) world().destroy(pool->child(i));
  for (int first = 0; first < Game::GameManager::kLineLength; first += FaceWindowRootController::kSlotsPerRow) {
    engine::GameObject* row = world().instantiate(*faceWindow->gameObject(), pool);
    if (!row) continue;
    row->setActive(true);
    if (auto* root = row->getComponent<FaceWindowRootController>()) root->FaceWindowReload(first);
  }
}

void FaceWindowDialogController::start() {
  InfoPage::start();
  if (facePool) originPosition = facePool->transform().localPosition();
  auto* game = Game::GameManager::GetInstance();
  if (!game) return;
  if (CountText) CountText->setText(AnimalCountText(game->animalCount(), game->animalJoined(100) > 0));
  else engine::Log::error(gameObject()->path() + ": FaceWindowDialogController.CountText is not set");
}

engine::Transform* FaceWindowDialogController::scrollContainer() const {
  return facePool ? &facePool->transform() : nullptr;
}
std::pair<float, float> FaceWindowDialogController::scrollRange(float h) const { return {0, 2400 + h}; }
bool FaceWindowDialogController::openLeft() { return DialogManager::GetInstance()->itemDialogSet(); }
bool FaceWindowDialogController::openRight() { return DialogManager::GetInstance()->backLogDialogSet(); }

// ---- back log

void BackLogDialogController::start() {
  InfoPage::start();
  auto* game = Game::GameManager::GetInstance();
  if (game && (!MessagePool || !MessageParent || !MessageText)) {
    engine::Log::error(gameObject()->path() + ": BackLogDialogController needs MessagePool, MessageParent and MessageText");
  } else if (game) {
    // Oldest first, so the newest line ends up last, at the bottom.
    for (int i = Game::GameManager::kBackLogLength - 1; i >= 0; --i) {
      const std::string& key = game->backLog[static_cast<std::size_t>(i)];
      if (key.empty()) continue;
      LoadPortrait(*this, FaceImage.get(), faceResourcePath, game->backLogFaceID[static_cast<std::size_t>(i)]);
      // The table's text as it stands: the value the window put in for {0} is not kept.
      MessageText->setText(MasterData::GetText(key));
      addRow(world(), *MessageParent, MessagePool->gameObject());
    }
  }
  if (MessagePool) originPosition = MessagePool->transform().localPosition();
}

engine::Transform* BackLogDialogController::scrollContainer() const {
  return MessagePool ? &MessagePool->transform() : nullptr;
}
std::pair<float, float> BackLogDialogController::scrollRange(float h) const { return {-2400 - h, 0}; }
bool BackLogDialogController::openLeft() { return DialogManager::GetInstance()->faceWindowSet(); }
bool BackLogDialogController::openRight() { return DialogManager::GetInstance()->checkFragWindowSet(); }

// ---- check-flag page

std::string CheckFlagDialog::ProgressText(int setFlags) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f %%", 100.0 * setFlags / kStoryFlags);
  return text;
}

void CheckFlagDialog::start() {
  InfoPage::start();
  if (auto* game = Game::GameManager::GetInstance()) {
    // Only the story's flags count: the ones past 190 would carry the page beyond 100 %.
    int set = 0;
    for (int n = 1; n <= kStoryFlags; ++n) set += game->flagID[static_cast<std::size_t>(n)] ? 1 : 0;
    if (NumText) NumText->setText(ProgressText(set));
    else engine::Log::error(gameObject()->path() + ": CheckFlagDialog.NumText is not set");
  }
  if (flagNameParent) flagOriginPosition = flagNameParent->transform().localPosition();
}

void CheckFlagDialog::onDrag(float h) { engine::Log::debug("Screen.height " + std::to_string(static_cast<int>(h))); }

engine::Transform* CheckFlagDialog::scrollContainer() const {
  return flagNameParent ? &flagNameParent->transform() : nullptr;
}
std::pair<float, float> CheckFlagDialog::scrollRange(float h) const { return {0, 4000 + h}; }
bool CheckFlagDialog::openLeft() { return DialogManager::GetInstance()->backLogDialogSet(); }
bool CheckFlagDialog::openRight() { return DialogManager::GetInstance()->itemDialogSet(); }

}  // namespace Dialog

PAWPARADE_REGISTER_COMPONENT(Dialog::ItemDialogController, "Dialog.ItemDialogController");
PAWPARADE_REGISTER_COMPONENT(Dialog::FaceWindowController, "Dialog.FaceWindowController");
PAWPARADE_REGISTER_COMPONENT(Dialog::FaceWindowRootController, "Dialog.FaceWindowRootController");
PAWPARADE_REGISTER_COMPONENT(Dialog::FaceWindowDialogController, "Dialog.FaceWindowDialogController");
PAWPARADE_REGISTER_COMPONENT(Dialog::BackLogDialogController, "Dialog.BackLogDialogController");
PAWPARADE_REGISTER_COMPONENT(Dialog::CheckFlagDialog, "Dialog.CheckFlagDialog");
// Scene data may call these on any of the four pages.
PAWPARADE_REGISTER_METHOD(Dialog::InfoPage, "OnClickClose", &Dialog::InfoPage::OnClickClose);
PAWPARADE_REGISTER_METHOD(Dialog::InfoPage, "OnClickL", &Dialog::InfoPage::OnClickL);
PAWPARADE_REGISTER_METHOD(Dialog::InfoPage, "OnClickR", &Dialog::InfoPage::OnClickR);
PAWPARADE_REGISTER_METHOD(Dialog::InfoPage, "ScrollWindow", &Dialog::InfoPage::ScrollWindow);
PAWPARADE_REGISTER_METHOD(Dialog::FaceWindowController, "OnClick", &Dialog::FaceWindowController::OnClick);
