/*
 * Runs a puzzle of three tubes holding layers of three colours, solved when no tube mixes colours.
 * Each tube is just a count per colour, and the layers are taken to lie in index order, with the
 * highest index on top. select() changes the counts at once, while update() moves the bars towards
 * them a little each frame, so the picture trails the state. A win or a cancel sets finish, which
 * stops input; the result goes to the message window, and the puzzle removes itself when that
 * window is closed.
 */
#include "minigames/sort/sort_puzzle.hpp"

#include <algorithm>
#include <string>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "input/input_manager.hpp"
#include "message/message_window_manager.hpp"

namespace MiniGame {
namespace {
constexpr float kStick = 0.1f;
constexpr float kClearWait = 0.5f;
constexpr float kConfetti = 2;

Audio::AudioManager* audio() { return Audio::AudioManager::GetInstance(); }
void se(const char* name) {
  if (auto* a = audio()) a->SePlay(name);
}
void setY(engine::Transform& t, float y) {
  engine::Vector3 p = t.localPosition();
  p.y = y;
  t.setLocalPosition(p);
}
}  // namespace

SortPuzzleController::Counts* SortPuzzleController::tube(int id) {
  switch (id) {
    case 0: return &tube0value;
    case 1: return &tube1value;
    case 2: return &tube2value;
    default: return nullptr;
  }
}
const SortPuzzleController::Counts* SortPuzzleController::tube(int id) const {
  return const_cast<SortPuzzleController*>(this)->tube(id);
}
std::array<engine::Ref<engine::Image>, SortPuzzleController::kColours>* SortPuzzleController::bars(int id) {
  switch (id) {
    case 0: return &image0;
    case 1: return &image1;
    case 2: return &image2;
    default: return nullptr;
  }
}

// An id outside the tubes counts as empty.
int SortPuzzleController::PourTotal(int tubeId) const {
  const Counts* t = tube(tubeId);
  return t ? (*t)[0] + (*t)[1] + (*t)[2] : 0;
}

// Adds to the tube under the arrow only. The caller takes the same number from the source and
// makes sure that it fits.
void SortPuzzleController::Pour(int rgbid, int value) {
  Counts* t = tube(selectTubeID);
  if (!t || rgbid < 0 || rgbid >= kColours) return;
  (*t)[static_cast<std::size_t>(rgbid)] += value;
}

// Bars are cumulative: each reaches the top of its own colour, counting the layers below it.
// Counts of 1, 0, 2 give targets of 1, 1 and 3 layers.
float SortPuzzleController::FillTarget(int tubeId, int bar) const {
  const Counts* t = tube(tubeId);
  if (!t || bar < 0 || bar >= kColours) return 0;
  int layers = 0;
  for (int c = 0; c <= bar; ++c) layers += (*t)[static_cast<std::size_t>(c)];
  return kLayerFill * static_cast<float>(layers);
}

// Empty tubes are fine, and so is one colour spread over two tubes; only a mixed tube fails.
bool SortPuzzleController::Solved() const {
  for (int id = 0; id < kTubes; ++id) {
    int colours = 0;
    for (int n : *tube(id)) colours += n >= 1 ? 1 : 0;
    if (colours > 1) return false;
  }
  return true;
}

void SortPuzzleController::awake() {
  // A missing tube or bar only leaves that picture still; each is told once.
  const std::string at = gameObject()->path() + ": SortPuzzleController.";
  for (int id = 0; id < kTubes; ++id) {
    if (!tubeImage[static_cast<std::size_t>(id)])
      engine::Log::error(at + "tubeImage[" + std::to_string(id) + "] is not set");
    for (int k = 0; k < kColours; ++k)
      if (!(*bars(id))[static_cast<std::size_t>(k)])
        engine::Log::error(at + "image" + std::to_string(id) + "[" + std::to_string(k) + "] is not set");
  }
  if (!selectArrow) engine::Log::error(at + "selectArrow is not set");
  // Counts that break the tube's rules would pour layers out of nothing, or past the top: they
  // are logged and kept within 0 … 3 a tube.
  for (int id = 0; id < kTubes; ++id) {
    Counts& t = *tube(id);
    bool bad = false;
    // Negatives go first, or they would hide an overfull tube: 5, -2, 0 adds up to 3 but really
    // holds 5 layers.
    for (int& n : t) {
      if (n < 0) {
        n = 0;
        bad = true;
      }
    }
    // Takes layers off the top one at a time, so 2, 1, 2 is cut to 2, 1, 0. A total above the
    // limit with no negatives means there is a layer to remove, so the loop ends.
    while (PourTotal(id) > kCapacity) {
      bad = true;
      for (int c = kColours - 1; c >= 0; --c)
        if (t[static_cast<std::size_t>(c)] > 0) {
          --t[static_cast<std::size_t>(c)];
          break;
        }
    }
    if (bad)
      engine::Log::error(gameObject()->path() + ": SortPuzzleController.tube" + std::to_string(id) +
                         "value holds a negative count or more than 3 layers; cut back to " +
                         std::to_string(t[0]) + ", " + std::to_string(t[1]) + ", " + std::to_string(t[2]));
  }
  // select() indexes tubeImage with this number unchecked, so it has to be in range from the
  // start.
  selectTubeID = std::clamp(selectTubeID, 0, kTubes - 1);
}

// Sets the bars straight to their levels, so the puzzle opens already filled instead of rising
// from the template's values.
void SortPuzzleController::start() {
  for (int id = 0; id < kTubes; ++id)
    for (int k = 0; k < kColours; ++k)
      if (engine::Image* bar = (*bars(id))[static_cast<std::size_t>(k)].get()) bar->fillAmount = FillTarget(id, k);
}

void SortPuzzleController::update() {
  auto* message = Message::MessageWindowManager::GetInstance();
  // Tested before finish, because after a cancel this is what removes the puzzle: Next() only
  // sends the value.
  if (!message || !message->isOpen) {
    close();
    return;
  }
  const float dt = world().time().deltaTime;
  for (int id = 0; id < kTubes; ++id)
    for (int k = 0; k < kColours; ++k) {
      engine::Image* bar = (*bars(id))[static_cast<std::size_t>(k)].get();
      if (!bar) continue;
      const float target = FillTarget(id, k);
      // Moves one full bar a second and snaps when within a step, so it does not swing around the
      // target: at 0.50 with a step of 0.02 and a target of 0.51, it lands on 0.51.
      if (bar->fillAmount + dt < target) bar->fillAmount += dt;
      else if (bar->fillAmount - dt > target) bar->fillAmount -= dt;
      else bar->fillAmount = target;
    }
  if (selectArrow) {
    engine::Vector3 p = selectArrow->transform().localPosition();
    // The middle tube sits at x = 0, with its neighbours one spacing to either side.
    p.x = kTubeSpacing * static_cast<float>(selectTubeID) - kTubeSpacing;
    selectArrow->transform().setLocalPosition(p);
  }
  // Placed after the bars, so the last pour still settles on screen once input has stopped.
  if (finish) return;

  InputMng::InputManager* input = InputMng::InputManager::GetInstance();
  const float x = input ? input->ControllPad().x : 0;
  if (x > kStick) {
    // A held stick steps again each time keyCount runs out, and letting go clears it, so separate
    // pushes are not delayed. At either end the arrow stays put without a sound.
    if (keyCount <= 0) {
      keyCount = kRepeat;
      if (++selectTubeID < kTubes) se("Choice");
      else selectTubeID = kTubes - 1;
    }
  } else if (x < -kStick) {
    if (keyCount <= 0) {
      keyCount = kRepeat;
      if (--selectTubeID < 0) selectTubeID = 0;
      else se("Choice");
    }
  } else {
    keyCount = 0;
  }
  if (keyCount > 0) keyCount -= dt;

  if (input && input->onSelectButtonDown()) select();
  // Comes right after select(), so the winning pour ends the game in the same frame, and ahead of
  // the cancel, so a win beats a cancel pressed in that frame.
  if (Solved()) {
    finish = true;
    Clear();
    return;
  }
  if (input && input->onAttackButtonDown()) {
    finish = true;
    Next(1);
  }
}

// The first press lifts a tube and remembers it; the second pours into the tube then under the
// arrow, or just puts the first one down if that is the same tube or a full one.
void SortPuzzleController::select() {
  se("Select");
  if (!pourPhase) {
    if (engine::Image* t = tubeImage[static_cast<std::size_t>(selectTubeID)].get()) setY(t->transform(), kLifted);
    selectedTubeID = selectTubeID;
    pourPhase = true;
    return;
  }
  if (selectTubeID != selectedTubeID && PourTotal(selectTubeID) <= kCapacity - 1) {
    Counts& source = *tube(selectedTubeID);
    for (int c = kColours - 1; c >= 0; --c) {
      int& have = source[static_cast<std::size_t>(c)];
      if (have < 1) continue;
      // Only the top colour moves, and only as much as fits, whatever colours the target holds.
      // From 0, 1, 2 into 2, 0, 0 there is room for one, leaving 0, 1, 1 and 2, 0, 1.
      const int n = std::min(have, kCapacity - PourTotal(selectTubeID));
      Pour(c, n);
      have -= n;
      break;
    }
  }
  lower();
}

// Puts every tube back to height 0, so it need not know which one was lifted.
void SortPuzzleController::lower() {
  for (auto& t : tubeImage)
    if (t) setY(t->transform(), 0);
  pourPhase = false;
}

void SortPuzzleController::Next(int returnValue) {
  if (auto* message = Message::MessageWindowManager::GetInstance()) message->SetReturnValue(returnValue);
}

void SortPuzzleController::Clear() { startRoutine(ClearRoutine()); }

engine::Routine SortPuzzleController::ClearRoutine() {
  co_await engine::WaitSeconds{kClearWait};
  if (pingpongAudio) {
    if (auto* a = audio()) a->SePlay(pingpongAudio.get());
  }
  if (confettiParticle) confettiParticle->play();
  co_await engine::WaitSeconds{kConfetti};
  // The result is sent before the puzzle is destroyed.
  Next(2);
  close();
}

void SortPuzzleController::close() {
  // Both update() and ClearRoutine() can get here, so a second call must not stop the music or log
  // again.
  if (gameObject()->destroyRequested()) return;
  if (auto* a = audio()) a->BgmStop(1);
  engine::Log::info(gameObject()->name() + " Destroy");
  world().destroy(gameObject());
}

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::SortPuzzleController, "MiniGame.SortPuzzleController");
