#pragma once
// A world drawn on the offscreen software backend at the canvas's own 667×375, so that canvas
// pixels and captured pixels coincide. Sprites are made in code; asset files go to a temp folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/camera.hpp"
#include "engine/render/offscreen.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "world_fixture.hpp"

namespace render_test {

inline void headlessVideo() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
}

struct TempAssets {
  testing_support::TempDir assetDir;
};

constexpr engine::Rgba8 kRed{255, 0, 0, 255};
constexpr engine::Rgba8 kGreen{0, 255, 0, 255};
constexpr engine::Rgba8 kBlue{0, 0, 255, 255};
constexpr engine::Rgba8 kWhite{255, 255, 255, 255};
constexpr engine::Rgba8 kBlack{0, 0, 0, 255};

class RenderFixture : protected TempAssets, public testing_support::WorldFixture {
 protected:
  explicit RenderFixture(int outputWidth = engine::kCanvasWidth,
                         int outputHeight = engine::kCanvasHeight)
      : WorldFixture(assetDir.path()) {
    headlessVideo();
    std::string why;
    auto backend = engine::createOffscreenBackend(outputWidth, outputHeight, &why);
    EXPECT_TRUE(backend) << why;
    render_ = std::make_unique<engine::RenderSystem>(world(), std::move(backend));
  }
  void TearDown() override {
    render_.reset();
    WorldFixture::TearDown();
  }

  engine::RenderSystem& render() { return *render_; }

  // The first log line of this level that holds every one of the pieces ("" if none).
  std::string logged(engine::LogLevel level, std::initializer_list<std::string_view> pieces) {
    for (const auto& e : log().entries()) {
      if (e.level != level) continue;
      bool all = true;
      for (auto p : pieces) all = all && e.text.find(p) != std::string::npos;
      if (all) return e.text;
    }
    return {};
  }

  // A camera at the origin showing the art at 1× on black.
  engine::Camera* camera(engine::Vector2 at = {}, float size = 187.5f) {
    auto* o = world().createObject("Main Camera");
    o->setTag("MainCamera");
    o->transform().setPosition({at.x, at.y, -10});
    auto* c = o->addComponent<engine::Camera>();
    c->orthographicSize = size;
    c->backgroundColor = engine::Color::black();
    return c;
  }

  // A solid sprite w×h texels, owned by the test.
  engine::Sprite* solid(int w, int h, engine::Rgba8 colour, engine::Vector2 pivot = {0.5f, 0.5f}) {
    sprites_.push_back(std::make_unique<engine::Sprite>(engine::ImageData::create(w, h, colour),
                                                        engine::PixelRect{0, 0, w, h}, pivot));
    return sprites_.back().get();
  }
  engine::Sprite* own(std::unique_ptr<engine::Sprite> s) {
    sprites_.push_back(std::move(s));
    return sprites_.back().get();
  }

  engine::SpriteRenderer* spriteAt(const std::string& name, engine::Sprite* s, engine::Vector2 at,
                                   int order, engine::GameObject* parent = nullptr) {
    auto* o = world().createObject(name, parent);
    o->transform().setPosition({at.x, at.y, 0});
    auto* r = o->addComponent<engine::SpriteRenderer>();
    r->sprite = s;
    r->sortingOrder = order;
    return r;
  }

  // Steps one frame and returns the canvas as drawn.
  std::shared_ptr<engine::ImageData> drawn() {
    step();
    std::string why;
    auto img = render_->captureFrame(true, &why);
    EXPECT_TRUE(img) << why;
    return img;
  }

  // The canvas pixel under a world point of a camera at the origin with size 187.5.
  static engine::Rgba8 at(const engine::ImageData& img, engine::Vector2 world) {
    int x = static_cast<int>(world.x + engine::kCanvasWidth / 2.0f);
    int y = static_cast<int>(engine::kCanvasHeight / 2.0f - world.y);
    return img.at(x, y);
  }

  // Keeps a picture for a person to look at (build/…/render-shots/NAME.png).
  static void keep(const engine::ImageData& img, const std::string& name) {
    std::filesystem::create_directories(PAWPARADE_RENDER_SHOTS);
    std::string why;
    EXPECT_TRUE(engine::saveImagePng(
        img, std::filesystem::path(PAWPARADE_RENDER_SHOTS) / (name + ".png"), &why))
        << why;
  }

 private:
  std::vector<std::unique_ptr<engine::Sprite>> sprites_;
  std::unique_ptr<engine::RenderSystem> render_;
};

}  // namespace render_test

namespace engine {
inline std::ostream& operator<<(std::ostream& os, const Rgba8& c) {
  return os << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
}  // namespace engine
