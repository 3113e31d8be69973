/*
 * Turns asset paths and JSON descriptions into sprites and sprite sheets, and binds sprite fields
 * in scene files to the results. A path with "#" loads its sheet through the same Assets and cuts
 * one frame from it; a path without loads a whole image and, if present, its side file. JSON
 * readers leave their output alone when they refuse a value, while loaders return null and put the
 * reason in `why`. When a scene field's sprite can't be loaded, the reader logs the reason and
 * binds a checker loaded under the same path. Sprites and sheets share ownership of the decoded
 * image, so cutting frames copies no pixels.
 */
#include "engine/render/sprite.hpp"
#include "engine/core/json_text.hpp"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {

using Json = nlohmann::json;

// The rectangle must already lie inside the image, since texels are read without a further check.
// An empty rectangle would come out as opaque, which is why the constructor tests for that first.
bool scanOpaque(const ImageData& image, PixelRect r) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (image.at(x, y).a != 255) return false;
  return true;
}

// Numbers beyond the float range are refused (detail::readFloat): as infinity a pivot, a border or
// pixelsPerUnit would put a sprite nowhere.
bool readVector2(const Json& j, Vector2& out) {
  // Read into a local first: a bad second number must not leave `out` half changed, as callers
  // pass in variables that already hold their defaults.
  Vector2 v;
  if (!j.is_array() || j.size() != 2 || !detail::readFloat(j[0], v.x) || !detail::readFloat(j[1], v.y))
    return false;
  out = v;
  return true;
}

// The four numbers come in the order left, bottom, right, top, matching SpriteBorder's members. A
// negative width is refused, and `out` changes only when all four are good.
bool readBorder(const Json& j, SpriteBorder& out) {
  if (!j.is_array() || j.size() != 4) return false;
  float v[4];
  for (std::size_t n = 0; n < 4; ++n)
    if (!detail::readFloat(j[n], v[n]) || v[n] < 0) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

// Zero is refused as well as negative numbers, because Sprite::size() divides by this value.
bool readPixelsPerUnit(const Json& j, float& out) {
  float v = 0;
  if (!detail::readFloat(j, v) || v <= 0) return false;
  out = v;
  return true;
}

// `why` is written only on failure and starts with the file name, so callers can pass it on as it
// is.
std::optional<Json> parseJson(std::string_view text, const std::string& file, std::string& why) {
  JsonFailure failure;
  std::optional<Json> parsed = parseContentJson<Json>(text, failure);
  if (!parsed) why = file + ": malformed JSON: " + failure.message;
  return parsed;
}

// Only the first "{0}" is replaced; a pattern without one gets the number at its end so that
// frames still differ. With index 3, "walk_{0}" gives "walk_3" and "walk" gives "walk3".
std::string formatName(const std::string& pattern, int index) {
  std::string out = pattern;
  if (auto at = out.find("{0}"); at != std::string::npos)
    out.replace(at, 3, std::to_string(index));
  else
    out += std::to_string(index);
  return out;
}

// "Sheets/Hero" gives "Sheets"; a path without a slash gives an empty string, which loadSheet
// takes to mean there is no folder to put in front.
std::string folderOf(const std::string& assetPath) {
  auto slash = assetPath.rfind('/');
  return slash == std::string::npos ? std::string() : assetPath.substr(0, slash);
}

std::string leafOf(const std::string& assetPath) {
  auto slash = assetPath.rfind('/');
  return slash == std::string::npos ? assetPath : assetPath.substr(slash + 1);
}

// The checker is made once and shared by every placeholder.
std::shared_ptr<const ImageData> checkerImage() {
  // Squares are 4 pixels wide: (0, 0) gives 0 and is magenta, (5, 0) gives 1 + 0 and is black, (5,
  // 5) gives 2 and is magenta again.
  static std::shared_ptr<const ImageData> image = [] {
    auto img = ImageData::create(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        img->set(x, y, ((x / 4 + y / 4) % 2) ? Rgba8{0, 0, 0, 255} : Rgba8{255, 0, 255, 255});
    return img;
  }();
  return image;
}

// Loads the PNG first, then lets the optional side file replace the default pivot, scale and
// border. A side file that exists but has a mistake fails the whole sprite instead of falling back
// to the defaults.
std::unique_ptr<Sprite> loadSingle(Assets& a, const std::string& path, std::string& why) {
  auto file = a.resolve(path, {".png"}, &why);
  if (!file) return nullptr;
  std::shared_ptr<const ImageData> image = loadImageFile(*file, &why);
  if (!image) {
    why = "sprite \"" + path + "\": " + why;
    return nullptr;
  }
  Vector2 pivot{0.5f, 0.5f};
  float ppu = 1;
  SpriteBorder border;
  // The side file is optional, so the reason for not finding it goes to its own string and doesn't
  // end up in the caller's `why`.
  std::string sideWhy;
  if (a.resolve(path, {".sprite.json"}, &sideWhy)) {
    auto text = a.readText(path, ".sprite.json", &why);
    if (!text) return nullptr;
    std::string sideFile = path + ".sprite.json";
    auto j = parseJson(*text, sideFile, why);
    if (!j) return nullptr;
    if (!j->is_object()) {
      why = sideFile + ": expected an object";
      return nullptr;
    }
    for (auto it = j->begin(); it != j->end(); ++it) {
      bool ok = true;
      if (it.key() == "pivot")
        ok = readVector2(*it, pivot);
      else if (it.key() == "pixelsPerUnit")
        ok = readPixelsPerUnit(*it, ppu);
      else if (it.key() == "border")
        ok = readBorder(*it, border);
      else {
        // Unknown keys are errors, so a misspelt "pivto" is reported instead of silently leaving
        // the centre pivot.
        why = sideFile + ": " + it.key() + ": unknown key";
        return nullptr;
      }
      if (!ok) {
        why = sideFile + ": " + it.key() + ": bad value " + it->dump();
        return nullptr;
      }
    }
  }
  // Measured before the image is moved into the sprite on the next line.
  PixelRect rect{0, 0, image->width(), image->height()};
  return std::make_unique<Sprite>(std::move(image), rect, pivot, ppu, border);
}

// `hash` is the position of the first "#". For "Sheets/Hero#walk_0" it is 11, giving the sheet
// "Sheets/Hero" and the frame "walk_0"; any later "#" belongs to the frame's name.
std::unique_ptr<Sprite> loadFrame(Assets& a, const std::string& path, std::size_t hash,
                                  std::string& why) {
  std::string sheetPath = path.substr(0, hash);
  std::string frameName = path.substr(hash + 1);
  SpriteSheet* sheet = a.load<SpriteSheet>(sheetPath, &why);
  if (!sheet) return nullptr;
  const SpriteSheet::Frame* f = sheet->find(frameName);
  if (!f) {
    why = "sprite sheet \"" + sheetPath + "\" has no frame \"" + frameName + "\"";
    return nullptr;
  }
  // The new sprite takes a share of the sheet's image and its own copy of the frame's numbers, so
  // it keeps no pointer into the sheet. Scale comes from the sheet, pivot and border from the
  // frame.
  return std::make_unique<Sprite>(sheet->image(), f->rect, f->pivot, sheet->pixelsPerUnit(),
                                  f->border);
}

// Works in two passes over the same text: imageName() finds which picture to decode, then parse()
// checks the rest against that picture's real size.
std::unique_ptr<SpriteSheet> loadSheet(Assets& a, const std::string& path, std::string& why) {
  auto text = a.readText(path, ".sheet.json", &why);
  if (!text) return nullptr;
  std::string file = path + ".sheet.json";
  auto name = SpriteSheet::imageName(*text, file, why);
  if (!name) return nullptr;
  // An empty name means the description has no "image" key; the picture is then named after the
  // sheet, so "Sheets/Hero" uses "Hero.png".
  if (name->empty()) *name = leafOf(path) + ".png";
  std::string folder = folderOf(path);
  std::string imagePath = folder.empty() ? *name : folder + "/" + *name;
  // The joined path is checked as an asset path even when the file is then opened beside the
  // sheet.
  if (!Assets::isSafePath(imagePath, &why)) return nullptr;
  // The image is looked for beside the sheet first, in the folder the sheet came from.
  auto sheetFile = a.resolve(path, {".sheet.json"});
  std::filesystem::path imageFile = sheetFile ? sheetFile->parent_path() / *name : a.root() / imagePath;
  std::shared_ptr<const ImageData> image = loadImageFile(imageFile, &why);
  if (!image) {
    why = file + ": image \"" + *name + "\": " + why;
    return nullptr;
  }
  return SpriteSheet::parse(*text, file, std::move(image), why);
}

// Set by a function that runs during static initialisation, so the default loaders are registered
// as a side effect of giving this constant its value.
const bool kLoadersInstalled = [] {
  Assets::setDefaultLoader<Sprite>([](Assets& a, const std::string& path, std::string& why) {
    auto hash = path.find('#');
    return hash == std::string::npos ? loadSingle(a, path, why) : loadFrame(a, path, hash, why);
  });
  Assets::setDefaultLoader<SpriteSheet>(loadSheet);
  // This loader doesn't fail: it always returns a checker, carrying the reason the real sprite
  // gave. Its own `why` parameter is therefore left unnamed.
  Assets::setDefaultLoader<PlaceholderSprite>([](Assets& a, const std::string& path, std::string&) {
    std::string why;
    a.load<Sprite>(path, &why);  // the remembered failure says why
    return std::make_unique<PlaceholderSprite>(why);
  });
  return true;
}();

}  // namespace

// ---- Sprite -----------------------------------------------------------------------------------

Sprite::Sprite(std::shared_ptr<const ImageData> image, PixelRect rect, Vector2 pivot,
               float pixelsPerUnit, SpriteBorder border)
    : image_(std::move(image)),
      rect_(rect),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : 1),
      border_(border) {
  // The corner is clamped before the size, because the room left depends on it. In an image 16
  // wide, x = 12 and w = 10 become x = 12 and w = 4. The opacity scan relies on this and so comes
  // last.
  if (image_) {
    // Keep the rectangle inside the image whatever the caller gave.
    rect_.x = std::clamp(rect_.x, 0, image_->width());
    rect_.y = std::clamp(rect_.y, 0, image_->height());
    rect_.w = std::clamp(rect_.w, 0, image_->width() - rect_.x);
    rect_.h = std::clamp(rect_.h, 0, image_->height() - rect_.y);
    opaque_ = !rect_.empty() && scanOpaque(*image_, rect_);
  } else {
    // Without an image the rectangle is emptied, so size() is zero and alphaAt() returns 0
    // everywhere.
    rect_ = {};
  }
}

int Sprite::alphaAt(int x, int y) const {
  if (!image_ || x < 0 || y < 0 || x >= rect_.w || y >= rect_.h) return 0;
  // Images are stored from the top row down while `y` counts from the bottom, so the row is turned
  // over. For a rectangle at y = 32 with h = 16, y = 0 reads image row 47 and y = 15 reads row 32.
  return image_->at(rect_.x + x, rect_.y + rect_.h - 1 - y).a;
}

// Returns a reference, so the empty string has to outlive the call and is kept static.
const std::string& Sprite::problem() const {
  static const std::string kNone;
  return kNone;
}

// The rectangle repeats the 16 × 16 size made in checkerImage(); the two need to change together.
PlaceholderSprite::PlaceholderSprite(std::string problem)
    : Sprite(checkerImage(), {0, 0, 16, 16}), problem_(std::move(problem)) {}

void installSpriteLoaders(Assets& assets) {
  (void)kLoadersInstalled;
  // Gives this one Assets the same three loaders that the defaults above provide. A change to how
  // paths are split or placeholders made has to go into both places.
  assets.setLoader<Sprite>([](Assets& a, const std::string& path, std::string& why) {
    auto hash = path.find('#');
    return hash == std::string::npos ? loadSingle(a, path, why) : loadFrame(a, path, hash, why);
  });
  assets.setLoader<SpriteSheet>(loadSheet);
  assets.setLoader<PlaceholderSprite>([](Assets& a, const std::string& path, std::string&) {
    std::string why;
    a.load<Sprite>(path, &why);
    return std::make_unique<PlaceholderSprite>(why);
  });
}

// ---- SpriteSheet ------------------------------------------------------------------------------

SpriteSheet::SpriteSheet(std::shared_ptr<const ImageData> image, std::vector<Frame> frames,
                         float pixelsPerUnit)
    : image_(std::move(image)), frames_(std::move(frames)), pixelsPerUnit_(pixelsPerUnit) {}

// A linear search that returns the first match, or null. The pointer refers into the sheet's own
// list and is valid only as long as the sheet.
const SpriteSheet::Frame* SpriteSheet::find(std::string_view name) const {
  for (const Frame& f : frames_)
    if (f.name == name) return &f;
  return nullptr;
}

// Has three outcomes: nothing with `why` set on an error, an empty string when the key is absent,
// and otherwise the name. An empty name in the file is refused, so it can't be mistaken for an
// absent key.
std::optional<std::string> SpriteSheet::imageName(std::string_view text, const std::string& file,
                                                  std::string& why) {
  auto j = parseJson(text, file, why);
  if (!j) return std::nullopt;
  if (!j->is_object()) {
    why = file + ": expected an object";
    return std::nullopt;
  }
  auto it = j->find("image");
  if (it == j->end()) return std::string();
  if (!it->is_string() || it->get<std::string>().empty()) {
    why = file + ": image: expected a file name";
    return std::nullopt;
  }
  std::string name = it->get<std::string>();
  // The caller joins this name to the sheet's folder, so a separator of either kind or ".." could
  // lead out of that folder.
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == ".." ||
      name.find('\0') != std::string::npos) {
    why = file + ": image: \"" + name + "\" must be a plain file name beside the sheet";
    return std::nullopt;
  }
  return name;
}

// Stops at the first mistake and names its place. The sheet-wide pivot is read before the frames
// because it is their starting value. The image must not be null: its size bounds every frame.
std::unique_ptr<SpriteSheet> SpriteSheet::parse(std::string_view text, const std::string& file,
                                                std::shared_ptr<const ImageData> image,
                                                std::string& why) {
  auto parsed = parseJson(text, file, why);
  if (!parsed) return nullptr;
  const Json& j = *parsed;
  auto fail = [&](const std::string& where,
                  const std::string& reason) -> std::unique_ptr<SpriteSheet> {
    why = file + ": " + where + ": " + reason;
    return nullptr;
  };
  if (!j.is_object()) return fail("(top level)", "expected an object");
  static const std::set<std::string> kKeys = {"image", "pixelsPerUnit", "pivot", "grid", "frames"};
  // Checked before any value is read, so a misspelt key is reported even when everything else is
  // good.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!kKeys.count(it.key())) return fail(it.key(), "unknown key");

  float ppu = 1;
  if (auto it = j.find("pixelsPerUnit"); it != j.end()) {
    if (!readPixelsPerUnit(*it, ppu)) return fail("pixelsPerUnit", "expected a number above 0");
  }
  Vector2 pivot{0.5f, 0.5f};
  if (auto it = j.find("pivot"); it != j.end() && !readVector2(*it, pivot))
    return fail("pivot", "expected [x, y]");

  const int iw = image->width(), ih = image->height();
  // In 64 bits: a rectangle near the int range must not wrap round and pass.
  auto inside = [&](PixelRect r) {
    return r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && std::int64_t{r.x} + r.w <= iw &&
           std::int64_t{r.y} + r.h <= ih;
  };
  auto sizeText = std::to_string(iw) + "×" + std::to_string(ih);
  std::vector<Frame> frames;
  // Shared by the grid and the list, so a listed frame can't reuse a name the grid has already
  // made.
  std::set<std::string> names;

  if (auto g = j.find("grid"); g != j.end()) {
    if (!g->is_object()) return fail("grid", "expected an object");
    // Whole pixels within the largest image there can be; gaps are never negative, so a step
    // from one cell to the next is at least one pixel.
    Vector2 cell, offset, spacing;
    // The lower limit is 1 for a cell and 0 for the gaps. The truncation test refuses fractions
    // such as 16.5, which the conversion to int below would otherwise cut off unnoticed.
    auto pixels = [](Vector2 v, float least) {
      return v.x >= least && v.y >= least && v.x <= kMaxImageSide && v.y <= kMaxImageSide &&
             std::trunc(v.x) == v.x && std::trunc(v.y) == v.y;
    };
    if (!g->contains("cell") || !readVector2((*g)["cell"], cell) || !pixels(cell, 1))
      return fail("grid.cell", "expected [width, height] in whole pixels of at least 1");
    if (g->contains("offset") && (!readVector2((*g)["offset"], offset) || !pixels(offset, 0)))
      return fail("grid.offset", "expected [x, y] in whole pixels of at least 0");
    if (g->contains("spacing") && (!readVector2((*g)["spacing"], spacing) || !pixels(spacing, 0)))
      return fail("grid.spacing", "expected [x, y] in whole pixels of at least 0");
    int cw = static_cast<int>(cell.x), ch = static_cast<int>(cell.y);
    int sx = static_cast<int>(spacing.x), sy = static_cast<int>(spacing.y);
    int ox = static_cast<int>(offset.x), oy = static_cast<int>(offset.y);
    // The last cell needs no gap after it, so one gap is added to the width before dividing. For a
    // 70-pixel image with cells of 16 and gaps of 2, (70 + 2) / 18 gives 4, and the fourth cell
    // spans 54 to 70. When not even one cell fits, the minimum of 1 makes cell 0 fail the bounds
    // test with a clear message.
    int columns = std::max(1, (iw - ox + sx) / (cw + sx));
    int rows = std::max(1, (ih - oy + sy) / (ch + sy));
    int count = columns * rows;
    std::string pattern = "{0}";
    // The sizes were read above because the defaults depend on them; this loop takes the remaining
    // keys and refuses unknown ones.
    for (auto it = g->begin(); it != g->end(); ++it) {
      const std::string& k = it.key();
      if (k == "cell" || k == "offset" || k == "spacing") continue;
      auto positive = [&] {
        return it->is_number_integer() && it->get<long long>() >= 1 &&
               it->get<long long>() <= kMaxImageSide;
      };
      if (k == "columns") {
        if (!positive()) return fail("grid.columns", "expected a whole number from 1 to 16384");
        columns = it->get<int>();
      } else if (k == "count") {
        if (!positive()) return fail("grid.count", "expected a whole number from 1 to 16384");
        count = it->get<int>();
      } else if (k == "name") {
        if (!it->is_string()) return fail("grid.name", "expected a pattern such as \"walk_{0}\"");
        pattern = it->get<std::string>();
      } else {
        return fail("grid." + k, "unknown key");
      }
    }
    for (int i = 0; i < count; ++i) {
      // Cells are numbered along each row from the top-left. With 4 columns, cell 6 is in column 2
      // of row 1.
      PixelRect r{ox + (i % columns) * (cw + sx), oy + (i / columns) * (ch + sy), cw, ch};
      if (!inside(r))
        return fail("grid",
                    "cell " + std::to_string(i) + " lies outside the " + sizeText + " image");
      std::string name = formatName(pattern, i);
      if (!names.insert(name).second)
        return fail("grid.name", "frame \"" + name + "\" named twice");
      frames.push_back({name, r, pivot, {}});
    }
  }

  if (auto f = j.find("frames"); f != j.end()) {
    if (!f->is_array()) return fail("frames", "expected a list");
    for (std::size_t i = 0; i < f->size(); ++i) {
      const Json& e = (*f)[i];
      std::string where = "frames[" + std::to_string(i) + "]";
      if (!e.is_object()) return fail(where, "expected an object");
      Frame fr;
      // Starts from the sheet's pivot, which the frame's own "pivot" key may replace.
      fr.pivot = pivot;
      for (auto it = e.begin(); it != e.end(); ++it) {
        const std::string& k = it.key();
        if (k == "name") {
          if (!it->is_string() || it->get<std::string>().empty())
            return fail(where + ".name", "expected a name");
          fr.name = it->get<std::string>();
        } else if (k == "rect") {
          if (!it->is_array() || it->size() != 4)
            return fail(where + ".rect", "expected [x, y, width, height]");
          int v[4];
          for (int n = 0; n < 4; ++n) {
            const Json& e = (*it)[n];
            // The range is tested as a 64-bit number before the conversion to int, so a huge value
            // is refused rather than wrapped.
            if (!e.is_number_integer() || e.get<long long>() < 0 || e.get<long long>() > kMaxImageSide)
              return fail(where + ".rect", "expected whole numbers from 0 to 16384");
            v[n] = e.get<int>();
          }
          fr.rect = {v[0], v[1], v[2], v[3]};
        } else if (k == "pivot") {
          if (!readVector2(*it, fr.pivot)) return fail(where + ".pivot", "expected [x, y]");
        } else if (k == "border") {
          if (!readBorder(*it, fr.border))
            return fail(where + ".border", "expected [left, bottom, right, top]");
        } else {
          return fail(where + "." + k, "unknown key");
        }
      }
      if (fr.name.empty()) return fail(where + ".name", "every frame needs a name");
      // Also catches a frame without "rect": its rectangle keeps zero width and height, which
      // `inside` refuses.
      if (!inside(fr.rect)) return fail(where + ".rect", "lies outside the " + sizeText + " image");
      if (!names.insert(fr.name).second)
        return fail(where + ".name", "frame \"" + fr.name + "\" named twice");
      frames.push_back(std::move(fr));
    }
  }
  // Both keys may be given, with grid frames placed before listed ones. An empty "frames" list
  // without a grid ends here too.
  if (frames.empty()) return fail("(top level)", "no frames: give \"grid\" or \"frames\"");
  return std::make_unique<SpriteSheet>(std::move(image), std::move(frames), ppu);
}

// ---- fields -----------------------------------------------------------------------------------

void FieldIO<Ref<Sprite>, void>::read(const nlohmann::json& j, Ref<Sprite>& v,
                                      FieldReadContext& c) {
  // Null is a valid value and clears the reference. A wrong type or an unacceptable path is
  // reported as a field error and leaves `v` as it was; only a sprite that fails to load gets the
  // placeholder.
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string())
    return c.error("expected a sprite's asset path or null, found " + detail::jsonTypeName(j));
  std::string path = j.get<std::string>();
  std::string why;
  if (!Assets::isSafePath(path, &why)) return c.error(why);
  if (Sprite* s = c.assets->load<Sprite>(path, &why)) {
    v = s;
    return;
  }
  Log::error(
      LoadError{c.file, c.objectPath, c.qualifiedField(), why + "; a placeholder is drawn instead"}
          .message());
  v = c.assets->load<PlaceholderSprite>(path);
}

// Saves the asset path, or null for an empty reference, the same two forms that read() accepts.
nlohmann::json FieldIO<Ref<Sprite>, void>::write(const Ref<Sprite>& v) {
  return v ? nlohmann::json(v->path()) : nlohmann::json(nullptr);
}

}  // namespace engine
