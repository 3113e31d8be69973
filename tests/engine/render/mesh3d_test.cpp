// The flat-shaded mesh drawer: what is culled, the painting order, the pixel snapping, the shade
// steps in the palette, the die's faces, and a MeshImage drawn for real on a canvas.

#include "engine/render/mesh3d.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

#include "engine/core/log.hpp"
#include "engine/render/ui/mesh_image.hpp"
#include "ui_fixture.hpp"

namespace {

using engine::Color;
using engine::Mesh;
using engine::MeshProjector;
using engine::MeshView;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// Plain canvas pixels: local (x, y) lands on canvas (x, 375 − y).
const MeshProjector kPixels{};

MeshView view(Vector2 centre, float scale, Quaternion turn = Quaternion::identity()) {
  MeshView v;
  v.centre = centre;
  v.scale = scale;
  v.rotation = turn;
  return v;
}

bool loggedError(const engine::LogCapture& log, const std::string& part) {
  return std::any_of(log.entries().begin(), log.entries().end(), [&](const engine::LogEntry& e) {
    return e.level == engine::LogLevel::Error && e.text.find(part) != std::string::npos;
  });
}

// A square facing the viewer at depth z, side 2 about (x, y).
void square(Mesh& m, float x, float y, float z, Color c) {
  std::vector<Vector3> q{{x - 1, y - 1, z}, {x + 1, y - 1, z}, {x + 1, y + 1, z}, {x - 1, y + 1, z}};
  m.polygon(q, c);
}

TEST(Mesh3d, OnlyFacesTurnedTowardsTheViewerAreDrawn) {
  Mesh box = engine::boxMesh({1, 1, 1}, Color::white());
  struct Case {
    const char* name;
    Quaternion turn;
    std::size_t triangles;
  } cases[] = {
      {"straight on: the front only", Quaternion::identity(), 2},
      {"a quarter turn about y: the side that came round", Quaternion::euler(0, 90, 0), 2},
      {"turned about y: front and one side", Quaternion::euler(0, 35, 0), 4},
      {"turned about x and y: three faces", Quaternion::euler(30, 40, 0), 6},
  };
  for (const Case& c : cases) {
    auto faces = engine::projectMesh(box, view({300, 200}, 20, c.turn), kPixels);
    EXPECT_EQ(faces.size(), c.triangles) << c.name;
    for (const auto& f : faces) {
      // Every face drawn has its outward normal towards the viewer (−z) after turning.
      const auto& mf = box.faces[f.face];
      Vector3 a = c.turn * box.vertices[mf.corners[0]], b = c.turn * box.vertices[mf.corners[1]],
              d = c.turn * box.vertices[mf.corners[2]];
      EXPECT_LT(Vector3::cross(d - a, b - a).z, 0) << c.name;
    }
  }
  // A face listed clockwise (inside out) is taken as facing away.
  Mesh back;
  std::vector<Vector3> cw{{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
  back.polygon(cw, Color::white());
  EXPECT_TRUE(engine::projectMesh(back, view({0, 0}, 10), kPixels).empty());
}

TEST(Mesh3d, FarFacesArePaintedFirstWhateverTheirOrderInTheMesh) {
  Mesh m;
  square(m, 0, 0, -1, Color{1, 0, 0});  // nearest, listed first
  square(m, 0.5f, 0, 2, Color{0, 1, 0});
  square(m, -0.5f, 0, 0.5f, Color{0, 0, 1});
  MeshView flat = view({100, 100}, 10);
  flat.usePalette = false;
  auto faces = engine::projectMesh(m, flat, kPixels);
  ASSERT_EQ(faces.size(), 6u);
  for (std::size_t i = 1; i < faces.size(); ++i) EXPECT_GE(faces[i - 1].depth, faces[i].depth);
  EXPECT_LT(faces.front().face, 6u);
  EXPECT_GE(faces.front().face, 2u);  // a triangle of the far square
  EXPECT_LT(faces.back().face, 2u);   // the near square's triangles come last

  // Meshes as wholes: the farther mesh's triangles reach the context first.
  struct Recorder : engine::DrawContext {
    std::vector<std::vector<engine::WorldVertex>> calls;
    std::vector<const engine::ImageData*> images;
    engine::Matrix4 m;
    [[nodiscard]] const engine::Camera* camera() const override { return nullptr; }
    [[nodiscard]] const engine::Matrix4& worldMatrix() const override { return m; }
    void image(const engine::ImageData*, engine::PixelRect, const Vector3*, Color) override {}
    void triangles(const engine::ImageData* image, std::span<const engine::WorldVertex> v) override {
      calls.emplace_back(v.begin(), v.end());
      images.push_back(image);
    }
    void text(engine::ObjectId, std::string_view, const engine::TextStyle&, const Vector3*, Color,
              const std::string&) override {}
  } rec;
  Mesh near, far;
  square(near, 0, 0, 0, Color{1, 0, 0});
  square(far, 0, 0, 0, Color{0, 1, 0});
  engine::MeshInstance both[] = {{&near, view({50, 50}, 5)}, {&far, view({52, 50}, 5)}};
  both[0].view.depth = 1;
  both[1].view.depth = 3;
  engine::drawMeshes(rec, both);
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_NEAR(rec.calls[0][0].position.x, 52 - 5, 1e-3);  // the far one, drawn first
  EXPECT_NEAR(rec.calls[1][0].position.x, 50 - 5, 1e-3);
  // Opaque faces go untextured; a see-through one through a texel, since only that blends.
  EXPECT_EQ(rec.images[0], nullptr);
  Mesh shadow;
  square(shadow, 0, 0, 0, Color{0.2f, 0.1f, 0.1f, 0.3f});
  MeshView see = view({50, 50}, 5);
  see.usePalette = false;
  engine::drawMesh(rec, shadow, see);
  ASSERT_EQ(rec.calls.size(), 3u);
  EXPECT_NE(rec.images[2], nullptr);
  EXPECT_NEAR(rec.calls[2][0].color.a, 0.3f, 1e-6);
}

TEST(Mesh3d, CornersLandOnWholeCanvasPixels) {
  Mesh die = engine::dieMesh();
  for (float angle : {0.0f, 13.0f, 47.5f, 101.0f}) {
    MeshView v = view({120.37f, 80.61f}, 17.3f, Quaternion::euler(angle, angle * 0.7f, angle * 0.3f));
    // Through a camera that sits between pixels, as the field's does.
    engine::Matrix4 shifted = engine::Matrix4::trs({0.25f, -0.4f, 0}, {}, {1, 1, 1});
    for (const MeshProjector& p : {kPixels, MeshProjector{shifted, nullptr}}) {
      auto faces = engine::projectMesh(die, v, p);
      ASSERT_FALSE(faces.empty());
      for (const auto& f : faces)
        for (Vector2 c : f.corners) {
          EXPECT_EQ(c.x, std::round(c.x)) << angle;
          EXPECT_EQ(c.y, std::round(c.y)) << angle;
        }
    }
  }
  // On the 2× grid of the windows' art every corner lands on an even pixel.
  MeshView coarse = view({120.37f, 80.61f}, 17.3f, Quaternion::euler(31, 17, 5));
  coarse.pixelSize = 2;
  for (const auto& f : engine::projectMesh(die, coarse, kPixels))
    for (Vector2 c : f.corners) {
      EXPECT_EQ(std::fmod(c.x, 2.0f), 0.0f);
      EXPECT_EQ(std::fmod(c.y, 2.0f), 0.0f);
    }
  // A face smaller than a pixel snaps to nothing and is left out rather than drawn as a speck.
  Mesh tiny;
  std::vector<Vector3> t{{0, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0}};
  tiny.polygon(t, Color::white());
  EXPECT_TRUE(engine::projectMesh(tiny, view({10.2f, 10.2f}, 10), kPixels).empty());
}

TEST(Mesh3d, ShadesTakeAFewStepsOfTheGamesPalette) {
  // The palette the drawer snaps to is the art's own.
  std::ifstream in(std::string(PAWPARADE_SOURCE_DIR) + "/art/palette.art");
  ASSERT_TRUE(in);
  std::vector<std::string> art;
  std::regex line(R"(^\s+\S\s+#([0-9a-fA-F]{6})(\s|$))");
  for (std::string s; std::getline(in, s);) {
    std::smatch m;
    if (std::regex_search(s, m, line)) art.push_back(m[1]);
  }
  auto pal = engine::gamePalette();
  ASSERT_EQ(pal.size(), art.size());
  for (std::size_t i = 0; i < pal.size(); ++i) {
    int hex = std::stoi(art[i], nullptr, 16);
    EXPECT_EQ(std::lround(pal[i].r * 255), (hex >> 16) & 0xff) << i;
    EXPECT_EQ(std::lround(pal[i].g * 255), (hex >> 8) & 0xff) << i;
    EXPECT_EQ(std::lround(pal[i].b * 255), hex & 0xff) << i;
  }

  Mesh die = engine::dieMesh();
  for (int steps : {1, 2, 3, 5}) {
    std::set<int> shades;
    std::set<std::tuple<float, float, float>> bodyColours;
    for (int i = 0; i < 40; ++i) {
      MeshView v = view({200, 200}, 24, Quaternion::euler(i * 37.0f, i * 23.0f, i * 11.0f));
      v.shadeSteps = steps;
      for (const auto& f : engine::projectMesh(die, v, kPixels)) {
        shades.insert(f.shade);
        EXPECT_TRUE(std::any_of(pal.begin(), pal.end(), [&](Color p) { return p == f.color; }));
        if (die.faces[f.face].color == engine::DieStyle{}.body)
          bodyColours.insert({f.color.r, f.color.g, f.color.b});
      }
    }
    EXPECT_LE(static_cast<int>(bodyColours.size()), steps) << steps;
    EXPECT_EQ(static_cast<int>(shades.size()), steps) << steps;  // every step is reached
  }
  // Lit faces are lighter than faces in shade.
  Color lit = engine::shadeColor({1, 0.957f, 0.863f}, 2, 3, 0.45f, true);
  Color dark = engine::shadeColor({1, 0.957f, 0.863f}, 0, 3, 0.45f, true);
  EXPECT_GT(lit.r + lit.g + lit.b, dark.r + dark.g + dark.b + 0.5f);
}

TEST(Mesh3d, EachDieFaceCarriesItsPipsAndOppositeFacesSumToSeven) {
  auto layout = engine::defaultDieLayout();
  for (int n = 1; n <= 6; ++n) {
    EXPECT_NEAR(Vector3::dot(layout[n - 1], layout[6 - n]), -1, 1e-6) << n;
    EXPECT_EQ(engine::diePips(n).size(), static_cast<std::size_t>(n));
  }
  // A die turned so that each face in turn meets the viewer shows exactly that many pips
  // (octagons are six triangles, squares two); the loaded die shows six on every face.
  struct Style {
    const char* name;
    bool square, allSix;
    int trianglesPerPip;
  } styles[] = {{"octagons", false, false, 6}, {"squares", true, false, 2}, {"loaded", true, true, 2}};
  for (const Style& st : styles) {
    SCOPED_TRACE(st.name);
    engine::DieStyle style;
    style.squarePips = st.square;
    style.allSix = st.allSix;
    Mesh die = engine::dieMesh(layout, style);
    for (int n = 1; n <= 6; ++n) {
      Vector3 d = layout[n - 1];
      // The turn that brings d to −z.
      Vector3 axis = Vector3::cross(d, {0, 0, -1});
      float dot = Vector3::dot(d, {0, 0, -1});
      Quaternion q = axis.length() < 1e-6f
                         ? (dot > 0 ? Quaternion::identity() : Quaternion::euler(0, 180, 0))
                         : Quaternion::angleAxis(std::acos(dot) * engine::kRadToDeg, axis.normalized());
      auto faces = engine::projectMesh(die, view({300, 180}, 40, q), kPixels);
      int pipTriangles = 0;
      for (const auto& f : faces) {
        Color c = die.faces[f.face].color;
        if (c == style.pip || c == style.one) ++pipTriangles;
      }
      EXPECT_EQ(pipTriangles, (st.allSix ? 6 : n) * st.trianglesPerPip) << "face " << n;
    }
  }
}

class MeshImageTest : public render_test::UiFixture {};

TEST_F(MeshImageTest, DrawsItsMeshInsideItsRectangle) {
  auto* rt = element("Gem", {60, 60}, {-100, 40});
  auto* mi = rt->gameObject()->addComponent<engine::MeshImage>();
  mi->shape = engine::MeshShape::Gem;
  mi->faceColor = {0.83f, 0.29f, 0.38f};
  mi->outline = {0.23f, 0.16f, 0.1f};
  mi->rebuild();
  auto* dieRt = element("Die", {60, 60}, {100, 40});
  auto* die = dieRt->gameObject()->addComponent<engine::MeshImage>();
  die->rotation = {25, 35, 0};
  die->outline = {0.23f, 0.16f, 0.1f};
  auto img = drawn();
  keep(*img, "mesh_image_gem_and_die");
  EXPECT_GT(litIn(*img, -130, 10, -70, 70), 1500);
  EXPECT_GT(litIn(*img, 70, 10, 130, 70), 1500);
  EXPECT_EQ(litIn(*img, -300, -180, -135, 180), 0);
  EXPECT_EQ(litIn(*img, -65, -180, 65, 180), 0);
  EXPECT_EQ(litIn(*img, 135, -180, 300, 180), 0);
}

TEST_F(MeshImageTest, ABrokenCustomMeshIsLoggedAndDrawsWhatIsSound) {
  engine::LogCapture log;
  auto* rt = element("Broken", {40, 40}, {0, 0});
  auto* mi = rt->gameObject()->addComponent<engine::MeshImage>();
  mi->shape = engine::MeshShape::Custom;
  mi->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}};
  mi->faces = {{{0, 1, 7}, Color::white()}, {{0, 1, 2}, Color::white()}, {{-1, 0, 1}, Color::white()}};
  mi->shadeSteps = 40;
  mi->rebuild();
  EXPECT_EQ(mi->mesh().faces.size(), 1u);
  EXPECT_TRUE(loggedError(log, "Broken: MeshImage.faces[0].corners"));
  EXPECT_TRUE(loggedError(log, "Broken: MeshImage.faces[2].corners"));
  EXPECT_TRUE(loggedError(log, "Broken: MeshImage.shadeSteps 40"));
  auto img = drawn();
  EXPECT_GT(litIn(*img, -20, -20, 20, 20), 100);
}

}  // namespace
