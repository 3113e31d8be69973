#pragma once
// UI on a screen-space canvas in front of a camera at the origin: canvas units are world units
// are canvas pixels, so an element at anchored position (x, y) is drawn around world (x, y).

#include "engine/render/ui/canvas.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/rect_transform.hpp"
#include "engine/render/ui/text.hpp"
#include "render_fixture.hpp"

namespace render_test {

class UiFixture : public RenderFixture {
 protected:
  void SetUp() override {
    camera();
    canvas_ = world().createObject("Canvas");
    canvas_->addComponent<engine::Canvas>();
  }

  engine::GameObject* canvasObject() { return canvas_; }

  engine::RectTransform* element(const std::string& name, engine::Vector2 size, engine::Vector2 at,
                                 engine::GameObject* parent = nullptr) {
    auto* o = world().createObject(name, parent ? parent : canvas_);
    auto* rt = o->addComponent<engine::RectTransform>();
    rt->sizeDelta = size;
    rt->setAnchoredPosition(at);
    return rt;
  }

  engine::Image* image(const std::string& name, engine::Vector2 size, engine::Vector2 at,
                       engine::Color colour, engine::GameObject* parent = nullptr) {
    auto* rt = element(name, size, at, parent);
    auto* img = rt->gameObject()->addComponent<engine::Image>();
    img->color = colour;
    return img;
  }

  engine::Text* label(const std::string& name, const std::string& text, engine::Vector2 size,
                      engine::Vector2 at, int fontSize = 16) {
    auto* rt = element(name, size, at);
    auto* t = rt->gameObject()->addComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    return t;
  }

  // Lit (not black) pixels of the canvas within world rectangle [x0, x1] × [y0, y1].
  static int litIn(const engine::ImageData& img, float x0, float y0, float x1, float y1) {
    int n = 0;
    for (int py = 0; py < img.height(); ++py)
      for (int px = 0; px < img.width(); ++px) {
        float wx = px + 0.5f - engine::kCanvasWidth / 2.0f,
              wy = engine::kCanvasHeight / 2.0f - py - 0.5f;
        if (wx < x0 || wx > x1 || wy < y0 || wy > y1) continue;
        engine::Rgba8 c = img.at(px, py);
        n += (c.r | c.g | c.b) > 40;
      }
    return n;
  }

 private:
  engine::GameObject* canvas_ = nullptr;
};

}  // namespace render_test
