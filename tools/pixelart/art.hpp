// The art source files (art/*.art) read into a project: palettes, sprites and what to write.
// docs/art.md describes the format.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "image.hpp"

namespace pixelart {

struct Where {
  std::string file;
  int line = 0;
  [[nodiscard]] std::string text() const { return file + ":" + std::to_string(line); }
};

// Every fault in the sources: "art/field/tiles.art:12: unknown palette character 'q'".
class ArtError : public std::runtime_error {
 public:
  ArtError(Where where, const std::string& why)
      : std::runtime_error(where.text() + ": " + why), where_(std::move(where)) {}
  [[nodiscard]] const Where& where() const { return where_; }

 private:
  Where where_;
};

struct Op {
  std::string kind;
  Where at;
  Rgba c, c2;
  std::vector<int> n;
  std::string ref;
  bool mirror = false, flip = false;
};

struct SpriteDef {
  Where at;
  int w = 0, h = 0;
  Image rows;        // the drawn rows (transparent when the sprite has none)
  std::string from;  // a sprite this one starts as a copy of
  std::vector<Op> ops;
};

struct SheetOut {
  std::string path;
  Where at;
  double ppu = 1, pivotX = 0.5, pivotY = 0;
  int columns = 0, cellW = 0, cellH = 0, scale = 1;
  std::string prefix;
  std::vector<std::pair<std::string, Where>> frames;  // tokens as written; '*' ends a prefix
};

struct ImageOut {
  std::string path, sprite;
  Where at;
  int scale = 1;
  std::optional<double> ppu;
  std::optional<std::pair<double, double>> pivot;
  std::optional<std::vector<int>> border;
  int sizeW = 0, sizeH = 0;
};

struct AnimFrame {
  std::string name;
  double duration = 0;
};

struct AnimState {
  std::string name;
  Where at;
  bool loop = true;
  std::vector<AnimFrame> frames;
};

struct AnimOut {
  std::string path, sheet, defaultState;
  Where at;
  std::vector<AnimState> states;
};

// A hand-drawn animal: any of its portrait, body picture and walk frames (prefix + idle_D_0 …).
struct AnimalOut {
  int id = 0;
  Where at;
  std::string face, body, walkPrefix;
};

struct AnimalsOut {
  int first = 0, last = 0;
  std::uint64_t seed = 0;
  Where at;
};

class Project {
 public:
  // Reads one source file; the shared palette (from --palette) is where every file starts.
  void parse(const std::string& file, const std::string& text);
  // Reads the shared palette: a file of palette blocks only, read before the others.
  void parseSharedPalette(const std::string& file, const std::string& text);

  // The finished picture of a sprite (copies, stamps and ops applied); used names the place asking.
  const Image& sprite(const std::string& name, const Where& used);
  [[nodiscard]] bool hasSprite(const std::string& name) const { return sprites_.count(name) != 0; }
  [[nodiscard]] const std::vector<std::string>& spriteOrder() const { return order_; }

  std::vector<SheetOut> sheets;
  std::vector<ImageOut> images;
  std::vector<AnimOut> anims;
  std::vector<AnimalOut> animals;
  std::vector<AnimalsOut> generated;

 private:
  std::map<char, Rgba> shared_;
  std::map<std::string, SpriteDef> sprites_;
  std::vector<std::string> order_;
  std::map<std::string, Image> done_;
  std::set<std::string> drawing_;
};

// Output paths are relative, inside the output folder, of plain names: a source never writes
// elsewhere.
void checkOutputPath(const std::string& path, const Where& at);

}  // namespace pixelart
