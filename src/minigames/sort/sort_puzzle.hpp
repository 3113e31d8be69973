#pragma once
// The sort puzzle: three tubes of coloured layers in three colours. A tube keeps a count per
// colour and always shows them in colour order (colour 0 at the bottom), so its top colour is the
// highest one it holds. The arrow picks a tube; select lifts it, select on another tube pours its
// top colour there, as much as fits (three layers a tube). Solved when no tube holds two colours:
// reports 2 after the confetti, 1 when the player gives up with attack. Opened only by
// MessageWindowManager::OpenSortPuzzleDisplay.

#include <array>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "engine/render/ui/image.hpp"

namespace MiniGame {

class SortPuzzleController : public engine::Component {
 public:
  static constexpr int kTubes = 3;
  static constexpr int kColours = 3;
  static constexpr int kCapacity = 3;
  static constexpr float kLayerFill = 0.3f;  // one layer's share of a bar
  static constexpr float kRepeat = 2;        // seconds a held stick waits before moving again
  static constexpr float kTubeSpacing = 50;
  static constexpr float kLifted = 10;
  using Counts = std::array<int, kColours>;

  std::array<engine::Ref<engine::Image>, kTubes> tubeImage{};
  std::array<engine::Ref<engine::Image>, kColours> image0{}, image1{}, image2{};
  engine::Ref<engine::Image> selectArrow;
  engine::Ref<engine::ParticleSystem> confettiParticle;
  engine::Ref<engine::AudioClip> pingpongAudio;
  Counts tube0value{1, 1, 1};
  Counts tube1value{0, 1, 1};
  Counts tube2value{1, 0, 0};
  int selectTubeID = 1;
  int selectedTubeID = 1;
  bool pourPhase = false;
  float keyCount = 0;
  bool finish = false;

  template <class V>
  void fields(V& v) {
    v("tubeImage", tubeImage);
    v("image0", image0);
    v("image1", image1);
    v("image2", image2);
    v("selectArrow", selectArrow);
    v("confettiParticle", confettiParticle);
    v("pingpongAudio", pingpongAudio);
    v("tube0value", tube0value);
    v("tube1value", tube1value);
    v("tube2value", tube2value);
    v("selectTubeID", selectTubeID);
    v("selectedTubeID", selectedTubeID);
    v("pourPhase", pourPhase);
    v("keyCount", keyCount);
    v("finish", finish);
  }

  // Layers in a tube; 0 for an id that is not a tube.
  [[nodiscard]] int PourTotal(int tubeId) const;
  // Adds layers of a colour to the tube under the arrow.
  void Pour(int rgbid, int value);
  void Next(int returnValue);
  void Clear();
  // Whether no tube holds more than one colour.
  [[nodiscard]] bool Solved() const;
  // What bar k of tube t fills to: its colour and every colour below it.
  [[nodiscard]] float FillTarget(int tube, int bar) const;

  void awake() override;
  void start() override;
  void update() override;

 private:
  Counts* tube(int id);
  [[nodiscard]] const Counts* tube(int id) const;
  std::array<engine::Ref<engine::Image>, kColours>* bars(int id);
  void select();
  void lower();
  void close();
  engine::Routine ClearRoutine();
};

}  // namespace MiniGame
