// The particle emitter: the stopped notice, emission by rate and bursts, stop and clear, its
// colours on screen, and that it leaves the game's random numbers alone.

#include <gtest/gtest.h>

#include "engine/render/particles/particle_system.hpp"
#include "render_fixture.hpp"

using engine::ParticleSystem;

namespace {

// Drives a particle emitter frame by frame and checks its particle count, state, drawn pixels and
// stop notices. Most tests get a quiet emitter from effect(), set what they need, call play() and
// then step the world. A listener on the same object records the frame of each stop notice. The
// randomness test builds its own worlds instead.
class StopListener : public engine::Component {
 public:
  std::vector<std::uint64_t> noticeFrames;
  void onParticleSystemStopped() override { noticeFrames.push_back(world().time().frameCount); }
};

class Particles : public render_test::RenderFixture {
 protected:
  // Nothing is born until a test adds a rate or bursts and calls play(). Each call repoints
  // listener at the newest object, so earlier listeners are no longer reachable through it.
  ParticleSystem* effect(const std::string& name = "Sparks") {
    auto* o = world().createObject(name);
    listener = o->addComponent<StopListener>();
    auto* p = o->addComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->rateOverTime = 0;
    p->startSpeed = {10, 20};
    p->startLifetime = {0.5f, 0.5f};
    return p;
  }
  StopListener* listener = nullptr;
};

TEST_F(Particles, TheStoppedNoticeArrivesOnceAfterTheLastParticleIsGone) {
  auto* p = effect();
  p->looping = false;
  p->duration = 0.1f;
  p->bursts = {{0, 5}};
  p->play();
  std::uint64_t lastWithParticles = 0;
  for (int i = 0; i < 120; ++i) {
    step();
    if (p->particleCount() > 0) lastWithParticles = frame();
    // Until the notice arrives the emitter must not report itself stopped, even once its 0.1 s of
    // emission is over and only old particles remain.
    if (listener->noticeFrames.empty()) {
      EXPECT_FALSE(p->isStopped());
    }
  }
  ASSERT_EQ(listener->noticeFrames.size(), 1u);
  EXPECT_EQ(listener->noticeFrames[0], lastWithParticles + 1)
      << "in the first frame without particles";
  EXPECT_GT(lastWithParticles, 25u) << "the particles lived their half second";
  EXPECT_TRUE(p->isStopped());
}

TEST_F(Particles, StopLetsTheLiveParticlesFinishAndNoticesOncePerStop) {
  auto* p = effect();
  p->looping = true;
  p->rateOverTime = 60;
  p->play();
  step(30);
  int live = p->particleCount();
  EXPECT_GT(live, 20);
  p->stop();
  step();
  EXPECT_FALSE(p->isEmitting());
  EXPECT_FALSE(p->isStopped()) << "still finishing";
  EXPECT_GT(p->particleCount(), 0);
  // Lifetimes are 0.5 s, about 30 frames, so 41 frames after stop() even the youngest particle is
  // gone.
  step(40);
  EXPECT_TRUE(p->isStopped());
  EXPECT_EQ(listener->noticeFrames.size(), 1u);
  step(10);
  EXPECT_EQ(listener->noticeFrames.size(), 1u);

  p->play();
  step(5);
  p->stop(/*clear=*/true);
  EXPECT_EQ(p->particleCount(), 0);
  step();
  EXPECT_EQ(listener->noticeFrames.size(), 2u) << "cleared: stopped in the next frame";
}

TEST_F(Particles, RateAndBurstsDecideHowManyAreBorn) {
  struct Case {
    const char* name;
    float rate;
    bool looping;
    float duration;
    std::vector<engine::ParticleBurst> bursts;
    int frames;
    int expected;
  } cases[] = {
      {"rate for a second", 30, false, 1, {}, 70, 30},
      {"rate stops with the duration", 30, false, 0.5f, {}, 70, 15},
      {"a burst each cycle", 0, true, 0.5f, {{0, 4}}, 59, 8},
      {"bursts at their times", 0, false, 1, {{0.25f, 3}, {0.75f, 2}}, 30, 3},
      {"more than the cap", 0, false, 1, {{0, 5000}}, 2, 1000},
  };
  for (const Case& c : cases) {
    auto* p = effect(c.name);
    // Nothing dies within the run, so the live count equals the number born. The looping case runs
    // 59 frames, just short of 1 s: bursts at 0 and 0.5 s give 8, and a 60th frame could start a
    // third cycle.
    p->startLifetime = {100, 100};
    p->rateOverTime = c.rate;
    p->looping = c.looping;
    p->duration = c.duration;
    p->bursts = c.bursts;
    p->play();
    step(c.frames);
    EXPECT_NEAR(p->particleCount(), c.expected, 1) << c.name;
    world().destroy(p->gameObject());
    step();
  }
}

TEST_F(Particles, ParticlesTakeTheColourOfTheirAge) {
  camera();
  auto* p = effect();
  // A motionless particle 12 units wide keeps covering the sampled origin.
  p->startSpeed = {0, 0};
  p->startSize = {12, 12};
  p->startLifetime = {1, 1};
  p->looping = false;
  p->duration = 0.05f;
  p->bursts = {{0, 1}};
  p->colorOverLifetime = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
  p->play();
  auto first = drawn();
  EXPECT_EQ(at(*first, {0, 0}), render_test::kRed);
  // With the step inside drawn() this makes 30 more frames, 0.5 s of a 1 s life, so red and blue
  // are each near half of 255.
  step(29);
  auto half = drawn();
  engine::Rgba8 c = at(*half, {0, 0});
  EXPECT_NEAR(c.r, 128, 6);
  EXPECT_NEAR(c.b, 128, 6);
}

TEST_F(Particles, StopActionDestroysTheEffect) {
  auto* p = effect();
  p->looping = false;
  p->duration = 0.05f;
  p->bursts = {{0, 2}};
  p->startLifetime = {0.1f, 0.1f};
  p->stopAction = engine::StopAction::Destroy;
  engine::Ref<engine::GameObject> obj = p->gameObject();
  p->play();
  // Far longer than the 0.1 s lifetime needs; p must not be used afterwards, only obj.
  step(20);
  EXPECT_FALSE(obj) << "gone once it stopped";
}

TEST(ParticleRandomness, EffectsLeaveTheGamesRandomNumbersAlone) {
  auto run = [](bool withEffect) {
    engine::World w(engine::WorldSettings{{}, 42});
    if (withEffect) {
      auto* p = w.createObject("Sparks")->addComponent<ParticleSystem>();
      p->rateOverTime = 100;
    }
    for (int i = 0; i < 10; ++i) w.step(1.0f / 60);
    // Both worlds start from equal settings, so a single draw taken by the emitter from this
    // generator would shift the next value.
    return w.random().nextU32();
  };
  EXPECT_EQ(run(true), run(false));
}

}  // namespace
