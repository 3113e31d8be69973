/*
 * Reads the line-based art description into a Project and draws its sprites when they are asked
 * for. A FileParser goes through one file: an unindented line opens a block, the indented lines
 * below fill it, and closing the block checks it. Drawing operations are only recorded while
 * parsing; Project::sprite runs them later, so a sprite may refer to one defined further down or
 * in another file. The shared palette has to be parsed first, because each file starts from a copy
 * of it. Bad input ends in an ArtError that carries its file and line.
 */
#include "art.hpp"

#include <charconv>
#include <cstdlib>
#include <sstream>

namespace pixelart {

namespace {

// Splits at any run of white space; a blank line gives an empty list.
std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A comment is "//" at the start of a line or after a space; rows never contain spaces.
std::string dropComment(const std::string& line) {
  // Slashes after another character belong to a row: "a//b" is kept whole, while "ab //c" is cut
  // to "ab ". A sprite row therefore cannot begin with two slashes, as the indent before them
  // makes them a comment.
  std::size_t from = 0;
  while (true) {
    auto p = line.find("//", from);
    if (p == std::string::npos) return line;
    if (p == 0 || line[p - 1] == ' ' || line[p - 1] == '\t') return line.substr(0, p);
    from = p + 2;
  }
}

// The whole word has to be used up, so "12x" fails although from_chars reads 12 from it. An empty
// word, a leading plus sign and a value too large for int fail as well.
int toInt(const std::string& t, const Where& at, const std::string& what) {
  int v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc{} || end != t.data() + t.size())
    throw ArtError(at, what + ": expected a whole number, found \"" + t + "\"");
  return v;
}

// stod throws on text that is no number or is out of range, and stops quietly at trailing
// characters, as in "1.5s". Both cases end at the one throw below, so the message is the same.
double toNumber(const std::string& t, const Where& at, const std::string& what) {
  try {
    std::size_t used = 0;
    double v = std::stod(t, &used);
    if (used == t.size()) return v;
  } catch (const std::exception&) {
  }
  throw ArtError(at, what + ": expected a number, found \"" + t + "\"");
}

// Splits at the first x, so "16x24" gives 16 and 24, while "16x24x2" fails because "24x2" is not a
// whole number.
std::pair<int, int> toSize(const std::string& t, const Where& at) {
  auto x = t.find('x');
  if (x == std::string::npos)
    throw ArtError(at, "expected a size such as 16x16, found \"" + t + "\"");
  int w = toInt(t.substr(0, x), at, "width"), h = toInt(t.substr(x + 1), at, "height");
  if (w < 1 || h < 1 || w > 4096 || h > 4096)
    throw ArtError(at, "size " + t + " must be 1 … 4096 on a side");
  return {w, h};
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Returns nothing on bad text instead of throwing, so that each caller can word its own error for
// the place it was used in.
std::optional<Rgba> hexColour(const std::string& t) {
  if (t == "transparent") return Rgba{};
  if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return std::nullopt;
  // Alpha starts at 255, so the six-digit form is opaque and only the eight-digit form replaces
  // it. The length check above makes sure that digits come in pairs: "e8" is 14 * 16 + 8 = 232.
  std::uint8_t v[4] = {0, 0, 0, 255};
  for (std::size_t i = 1, k = 0; i < t.size(); i += 2, ++k) {
    int hi = hexDigit(t[i]), lo = hexDigit(t[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    v[k] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Rgba{v[0], v[1], v[2], v[3]};
}

// An empty name is refused on its own, since the loop would let it through.
bool validName(const std::string& n) {
  if (n.empty()) return false;
  for (char c : n)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-'))
      return false;
  return true;
}

// Far beyond any picture, near enough that a line or a loop over it stays quick.
constexpr int kMaxCoordinate = 16384;

// Keeps the position with the operation, so that errors found while drawing can still point to the
// line it was written on.
Op makeOp(const std::string& kind, const Where& at) {
  Op op;
  op.kind = kind, op.at = at;
  return op;
}

// How many numbers each drawing operation takes after its colour or sprite.
struct OpShape {
  // One row of the table that drives spriteLine: how many colours, whether a sprite name follows,
  // how many numbers, and the text shown when a line does not fit.
  const char* kind;
  int colours;
  bool sprite;
  int numbers;
  const char* usage;
};
// This table and the chain in Project::sprite have to agree. The chain reads its numbers by index
// without checking how many there are, so a count that is too small here would read past the end,
// and a kind listed only here would parse and then draw nothing.
const OpShape kOps[] = {
    {"fill", 1, false, 0, "fill C"},
    {"rect", 1, false, 4, "rect C x y w h"},
    {"oval", 1, false, 4, "oval C x y w h"},
    {"ring", 1, false, 4, "ring C x y w h"},
    {"line", 1, false, 4, "line C x0 y0 x1 y1"},
    {"tri", 1, false, 6, "tri C x0 y0 x1 y1 x2 y2"},
    {"turn", 0, false, 0, "turn"},
    {"dot", 1, false, 2, "dot C x y"},
    {"stamp", 0, true, 2, "stamp SPRITE x y [mirror] [flip]"},
    {"mirror", 0, false, 0, "mirror"},
    {"flip", 0, false, 0, "flip"},
    {"shift", 0, false, 2, "shift dx dy"},
    {"move", 0, false, 6, "move x y w h dx dy"},
    {"outline", 1, false, 0, "outline C"},
    {"recolor", 2, false, 0, "recolor FROM TO"},
    {"tint", 1, false, 0, "tint C"},
    {"speckle", 1, false, 6, "speckle C x y w h permille seed"},
};

// Parses one file. The project's containers are held by reference and grow with every file, while
// the palette is a copy, so palette blocks in one file do not reach the next.
class FileParser {
 public:
  FileParser(Project& p, std::map<std::string, SpriteDef>& sprites, std::vector<std::string>& order,
             std::map<char, Rgba> palette, std::string file)
      : p_(p),
        sprites_(sprites),
        order_(order),
        palette_(std::move(palette)),
        file_(std::move(file)) {}

  // Lets parseSharedPalette take the colours gathered by run.
  [[nodiscard]] const std::map<char, Rgba>& palette() const { return palette_; }

  // Blank and comment lines are counted but otherwise skipped, so they neither close a block nor
  // shift the line numbers in errors.
  void run(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
      ++n;
      // getline leaves the carriage return of a CRLF line ending in place, where it could count as
      // part of the text.
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      Where at{file_, n};
      std::string line = dropComment(raw);
      // After this check the line has at least one word, which line[0] here and w[0] in header and
      // the line handlers rely on.
      if (words(line).empty()) continue;
      bool indented = line[0] == ' ' || line[0] == '\t';
      if (indented)
        body(line, at);
      else {
        // The open block is checked before header runs, because a new sprite overwrites current_
        // and rowCount_.
        closeBlock();
        header(words(line), at);
      }
    }
    // The last block has no header after it to close it.
    closeBlock();
  }

 private:
  // The kind of block the next indented line belongs to.
  enum class Block { None, Palette, Sprite, Sheet, Image, Anim, Animal };

  // A single character is looked up in the palette and never read as hex. The colour is resolved
  // right away, so its palette line has to come earlier, and redefining the character later does
  // not change operations already read.
  Rgba colour(const std::string& t, const Where& at) {
    if (t.size() == 1) {
      auto it = palette_.find(t[0]);
      if (it == palette_.end())
        throw ArtError(at, std::string("unknown palette character '") + t + "'");
      return it->second;
    }
    if (auto c = hexColour(t)) return *c;
    throw ArtError(at, "expected a palette character or #rrggbb, found \"" + t + "\"");
  }

  // Every branch checks the word count before it stores anything, then sets block_ so that body
  // knows where the indented lines go.
  void header(const std::vector<std::string>& w, const Where& at) {
    const std::string& k = w[0];
    auto need = [&](std::size_t n, const char* usage) {
      if (w.size() != n) throw ArtError(at, std::string("expected \"") + usage + "\"");
    };
    if (k == "palette") {
      need(1, "palette");
      block_ = Block::Palette;
    } else if (k == "sprite") {
      spriteHeader(w, at);
    } else if (k == "sheet") {
      need(2, "sheet PATH");
      checkOutputPath(w[1], at);
      // The line handlers reach the open block through back(), which works because nothing else is
      // appended until the next header.
      p_.sheets.emplace_back();
      p_.sheets.back().path = w[1], p_.sheets.back().at = at;
      block_ = Block::Sheet;
    } else if (k == "image") {
      need(3, "image PATH SPRITE");
      checkOutputPath(w[1], at);
      p_.images.emplace_back();
      p_.images.back().path = w[1], p_.images.back().sprite = w[2], p_.images.back().at = at;
      block_ = Block::Image;
    } else if (k == "anim") {
      need(2, "anim PATH");
      checkOutputPath(w[1], at);
      p_.anims.emplace_back();
      p_.anims.back().path = w[1], p_.anims.back().at = at;
      block_ = Block::Anim;
    } else if (k == "animal") {
      need(2, "animal ID");
      int id = toInt(w[1], at, "animal id");
      // Id 0 can be drawn by hand only: the range form below starts at 1.
      if (id < 0) throw ArtError(at, "animal ids start at 0 (0 is the player's own portrait)");
      p_.animals.emplace_back();
      p_.animals.back().id = id, p_.animals.back().at = at;
      block_ = Block::Animal;
    } else if (k == "animals") {
      need(4, "animals FIRST-LAST seed N");
      // The first dash separates the ids, so "1-40" gives 1 and 40. A leading minus sign leaves an
      // empty first id, which toInt refuses.
      auto dash = w[1].find('-');
      if (dash == std::string::npos || w[2] != "seed")
        throw ArtError(at, "expected \"animals FIRST-LAST seed N\"");
      AnimalsOut a{.first = toInt(w[1].substr(0, dash), at, "first id"),
                   .last = toInt(w[1].substr(dash + 1), at, "last id"),
                   .seed = static_cast<std::uint64_t>(toInt(w[3], at, "seed")),
                   .at = at};
      // Allows up to 10000 ids, such as 1-10000. The order of the tests matters: once first is at
      // least 1 and last is not below it, the subtraction cannot overflow.
      if (a.first < 1 || a.last < a.first || a.last - a.first > 9999)
        throw ArtError(at, "bad id range " + w[1]);
      // This directive is complete on one line and opens no block, so an indented line after it is
      // an error.
      p_.generated.push_back(a);
    } else {
      throw ArtError(at, "unknown directive \"" + k +
                             "\" (palette, sprite, sheet, image, anim, animal, animals)");
    }
  }

  // Accepts a size for a sprite with rows or drawing of its own, or a reference to another sprite.
  // The reference is kept as a name and not looked up here, so the other sprite may come later.
  void spriteHeader(const std::vector<std::string>& w, const Where& at) {
    if (w.size() < 3)
      throw ArtError(at,
                     "expected \"sprite NAME WxH\", \"sprite NAME from OTHER\" or \"sprite NAME = "
                     "mirror OTHER\"");
    const std::string& name = w[1];
    if (!validName(name))
      throw ArtError(at, "bad sprite name \"" + name + "\" (letters, digits, _ . -)");
    // The map is shared by all files of the project, so a name must be unique across all of them.
    if (auto it = sprites_.find(name); it != sprites_.end())
      throw ArtError(at, "sprite \"" + name + "\" is already defined at " + it->second.at.text());
    SpriteDef d;
    d.at = at;
    if (w[2] == "from" && w.size() == 4) {
      d.from = w[3];
    } else if (w[2] == "=" && w.size() >= 4) {
      const std::string& how = w[3];
      // The short forms become a base sprite plus one recorded operation, and "copy" is the same
      // as "from". More operations may follow in the block and are applied after it.
      if ((how == "mirror" || how == "flip" || how == "turn" || how == "copy") && w.size() == 5) {
        d.from = w[4];
        if (how != "copy") d.ops.push_back(makeOp(how, at));
      } else if (how == "shift" && w.size() == 7) {
        d.from = w[4];
        d.ops.push_back(makeOp("shift", at));
        d.ops.back().n = {toInt(w[5], at, "dx"), toInt(w[6], at, "dy")};
      } else {
        throw ArtError(at,
                       "expected \"= mirror OTHER\", \"= flip OTHER\", \"= turn OTHER\", \"= copy "
                       "OTHER\" or \"= shift OTHER dx dy\"");
      }
    } else if (w.size() == 3) {
      auto [sw, sh] = toSize(w[2], at);
      d.w = sw, d.h = sh;
      // Starts as a blank picture of the given size; rows fill it if there are any, and without
      // them it is the canvas for the drawing operations.
      d.rows = Image(sw, sh);
    } else {
      throw ArtError(at, "expected \"sprite NAME WxH\" or \"sprite NAME from OTHER\"");
    }
    // Stored before its lines are read; spriteLine then completes the stored entry, which it finds
    // through current_.
    sprites_[name] = std::move(d);
    order_.push_back(name);
    current_ = name;
    rowCount_ = 0;
    block_ = Block::Sprite;
  }

  void body(const std::string& line, const Where& at) {
    auto w = words(line);
    switch (block_) {
      case Block::None:
        throw ArtError(at, "an indented line outside any block");
      case Block::Palette: {
        if (w.size() < 2 || w[0].size() != 1)
          throw ArtError(at, "expected \"C #rrggbb [name]\" with a single character C");
        auto c = hexColour(w[1]);
        if (!c)
          throw ArtError(at, "expected #rrggbb, #rrggbbaa or transparent, found \"" + w[1] + "\"");
        // A character that is already known, from the shared palette too, gets the new colour from
        // here on in this file.
        palette_[w[0][0]] = *c;
        return;
      }
      case Block::Sprite:
        return spriteLine(w, at);
      case Block::Sheet:
        return sheetLine(w, at);
      case Block::Image:
        return imageLine(w, at);
      case Block::Anim:
        return animLine(w, at);
      case Block::Animal: {
        // A setting given twice keeps the later value.
        auto& a = p_.animals.back();
        if (w.size() != 2)
          throw ArtError(at, "expected \"face SPRITE\", \"body SPRITE\" or \"walk PREFIX\"");
        if (w[0] == "face")
          a.face = w[1];
        else if (w[0] == "body")
          a.body = w[1];
        else if (w[0] == "walk")
          a.walkPrefix = w[1];
        else
          throw ArtError(at, "unknown animal setting \"" + w[0] + "\"");
        return;
      }
    }
  }

  // Rows come first and operations after them. Once one operation has been read, any further line
  // is taken as an operation, even a single word.
  void spriteLine(const std::vector<std::string>& w, const Where& at) {
    SpriteDef& d = sprites_[current_];
    // A single word is a row only in a sprite of its own without operations so far. The names
    // mirror, flip and turn win over a row, so a row spelled "flip" is read as the operation.
    const bool isRow = w.size() == 1 && w[0] != "mirror" && w[0] != "flip" && w[0] != "turn" &&
                       d.ops.empty() && d.from.empty();
    if (isRow) {
      const std::string& row = w[0];
      if (rowCount_ >= d.h)
        throw ArtError(
            at, "sprite \"" + current_ + "\" has more than its " + std::to_string(d.h) + " rows");
      if (static_cast<int>(row.size()) != d.w)
        throw ArtError(at, "row is " + std::to_string(row.size()) + " texels wide, sprite \"" +
                               current_ + "\" is " + std::to_string(d.w));
      for (int x = 0; x < d.w; ++x) {
        auto it = palette_.find(row[x]);
        if (it == palette_.end())
          throw ArtError(at, std::string("unknown palette character '") + row[x] + "' at column " +
                                 std::to_string(x + 1));
        // The colour itself is stored, not the character, so later palette changes leave the row
        // as it is.
        d.rows.set(x, rowCount_, it->second);
      }
      ++rowCount_;
      return;
    }
    // The first operation ends the rows, so by then there must be none of them or the full number.
    checkRows(d);
    const OpShape* shape = nullptr;
    for (const auto& s : kOps)
      if (w[0] == s.kind) shape = &s;
    if (!shape) throw ArtError(at, "unknown drawing operation \"" + w[0] + "\"");
    Op op = makeOp(w[0], at);
    // i walks through the words in the table's order. For "stamp EAR 3 4 mirror" word 1 is the
    // sprite, words 2 and 3 are the numbers, and word 4 is left for the flags.
    std::size_t i = 1;
    // Builds the error and leaves the throw to the caller.
    auto bad = [&] { return ArtError(at, std::string("expected \"") + shape->usage + "\""); };
    if (shape->colours >= 1) {
      if (i >= w.size()) throw bad();
      op.c = colour(w[i++], at);
    }
    if (shape->colours >= 2) {
      if (i >= w.size()) throw bad();
      op.c2 = colour(w[i++], at);
    }
    if (shape->sprite) {
      if (i >= w.size()) throw bad();
      op.ref = w[i++];
    }
    for (int k = 0; k < shape->numbers; ++k) {
      if (i >= w.size()) throw bad();
      op.n.push_back(toInt(w[i++], at, shape->kind));
      if (std::abs(op.n.back()) > kMaxCoordinate)
        throw ArtError(
            at, std::string(shape->kind) + ": " + std::to_string(op.n.back()) + " is out of range");
    }
    // Whatever is left must be a flag of an operation that takes a sprite; any other surplus word
    // is an error, so extra numbers are not silently dropped.
    for (; i < w.size(); ++i) {
      if (shape->sprite && w[i] == "mirror")
        op.mirror = true;
      else if (shape->sprite && w[i] == "flip")
        op.flip = true;
      else
        throw bad();
    }
    d.ops.push_back(std::move(op));
  }

  // Reports at the sprite's header line, as the missing rows have no line of their own. No rows at
  // all pass here; closeBlock refuses that case if there is no drawing either.
  void checkRows(const SpriteDef& d) {
    if (d.from.empty() && rowCount_ != 0 && rowCount_ != d.h)
      throw ArtError(d.at, "sprite \"" + current_ + "\" has " + std::to_string(rowCount_) +
                               " rows, its size says " + std::to_string(d.h));
  }

  void sheetLine(const std::vector<std::string>& w, const Where& at) {
    auto& s = p_.sheets.back();
    const std::string& k = w[0];
    auto need = [&](std::size_t n) {
      if (w.size() != n)
        throw ArtError(at, "\"" + k + "\": expected " + std::to_string(n - 1) + " value(s)");
    };
    // In these comma expressions need runs first and throws on a wrong count, so w[1] and w[2] are
    // not read when they are absent.
    if (k == "ppu")
      need(2), s.ppu = toNumber(w[1], at, "ppu");
    else if (k == "pivot")
      need(3), s.pivotX = toNumber(w[1], at, "pivot x"), s.pivotY = toNumber(w[2], at, "pivot y");
    else if (k == "columns")
      need(2), s.columns = toInt(w[1], at, "columns");
    else if (k == "scale")
      need(2), s.scale = toInt(w[1], at, "scale");
    else if (k == "prefix")
      need(2), s.prefix = w[1];
    else if (k == "cell") {
      need(2);
      std::tie(s.cellW, s.cellH) = toSize(w[1], at);
    } else if (k == "frames") {
      if (w.size() < 2) throw ArtError(at, "\"frames\": name at least one sprite");
      // Frames are appended, so a long list can be split over several lines. Each name keeps its
      // own position for later errors.
      for (std::size_t i = 1; i < w.size(); ++i) s.frames.push_back({w[i], at});
    } else {
      throw ArtError(at, "unknown sheet setting \"" + k +
                             "\" (ppu, pivot, columns, cell, scale, prefix, frames)");
    }
    // Runs after every setting and tests them all, so the error can name the line just read. The
    // initial values have to lie in range too, or the first setting of any kind would fail.
    if (s.scale < 1 || s.scale > 16 || s.columns < 0 || s.ppu <= 0)
      throw ArtError(at, "\"" + k + "\": value out of range");
  }

  void imageLine(const std::vector<std::string>& w, const Where& at) {
    auto& m = p_.images.back();
    const std::string& k = w[0];
    auto need = [&](std::size_t n) {
      if (w.size() != n)
        throw ArtError(at, "\"" + k + "\": expected " + std::to_string(n - 1) + " value(s)");
    };
    if (k == "scale") {
      need(2), m.scale = toInt(w[1], at, "scale");
      if (m.scale < 1 || m.scale > 16) throw ArtError(at, "scale must be 1 … 16");
    } else if (k == "ppu") {
      need(2), m.ppu = toNumber(w[1], at, "ppu");
      // Safe to dereference, since the line above has just given it a value.
      if (*m.ppu <= 0) throw ArtError(at, "ppu must be above 0");
    } else if (k == "pivot") {
      need(3), m.pivot = {toNumber(w[1], at, "pivot x"), toNumber(w[2], at, "pivot y")};
    } else if (k == "border") {
      need(5);
      std::vector<int> b;
      for (int i = 1; i <= 4; ++i) b.push_back(toInt(w[i], at, "border"));
      m.border = b;
    } else if (k == "size") {
      need(3), m.sizeW = toInt(w[1], at, "width"), m.sizeH = toInt(w[2], at, "height");
      if (m.sizeW < 1 || m.sizeH < 1 || m.sizeW > 4096 || m.sizeH > 4096)
        throw ArtError(at, "size must be 1 … 4096");
    } else {
      throw ArtError(at, "unknown image setting \"" + k + "\" (scale, ppu, pivot, border, size)");
    }
  }

  void animLine(const std::vector<std::string>& w, const Where& at) {
    auto& a = p_.anims.back();
    if (w[0] == "sheet" && w.size() == 2)
      a.sheet = w[1];
    else if (w[0] == "default" && w.size() == 2)
      a.defaultState = w[1];
    else if (w[0] == "state" && w.size() >= 5) {
      AnimState s;
      s.name = w[1], s.at = at;
      if (w[2] != "loop" && w[2] != "once")
        throw ArtError(at, "a state is \"loop\" or \"once\", found \"" + w[2] + "\"");
      s.loop = w[2] == "loop";
      double d = toNumber(w[3], at, "frame time");
      if (d <= 0) throw ArtError(at, "frame time must be above 0");
      for (std::size_t i = 4; i < w.size(); ++i) {
        auto colon = w[i].find(':');
        // Without a colon the position is npos, and substr takes the whole word. In "state walk
        // loop 0.2 a b:0.5" frame a lasts 0.2 and frame b its own 0.5.
        AnimFrame f{w[i].substr(0, colon), d};
        if (colon != std::string::npos)
          f.duration = toNumber(w[i].substr(colon + 1), at, "frame time");
        if (f.duration <= 0) throw ArtError(at, "frame time must be above 0");
        s.frames.push_back(f);
      }
      // Names are compared within this animation only, so another one may use the same state
      // names.
      for (const auto& o : a.states)
        if (o.name == s.name)
          throw ArtError(at, "state \"" + s.name + "\" is already defined at " + o.at.text());
      a.states.push_back(std::move(s));
    } else {
      throw ArtError(
          at,
          "expected \"sheet PATH\", \"default STATE\" or \"state NAME loop|once SECONDS FRAME…\"");
    }
  }

  // Also runs when no block is open, where it changes nothing. Only sprites have something to
  // check at the end.
  void closeBlock() {
    if (block_ == Block::Sprite) {
      const SpriteDef& d = sprites_[current_];
      // A sprite taken from another one may have an empty block, since its base already gives it a
      // picture.
      if (d.from.empty() && d.ops.empty() && rowCount_ == 0)
        throw ArtError(d.at, "sprite \"" + current_ + "\" has no rows and no drawing");
      checkRows(d);
    }
    block_ = Block::None;
  }

  Project& p_;
  std::map<std::string, SpriteDef>& sprites_;
  std::vector<std::string>& order_;
  std::map<char, Rgba> palette_;
  std::string file_;
  Block block_ = Block::None;
  // The sprite whose block is open and how many of its rows have been read; both are set by
  // spriteHeader and mean something only while block_ is Sprite.
  std::string current_;
  int rowCount_ = 0;
};

}  // namespace

// Accepts relative paths made of plain parts. The empty test comes first, so front and back are
// not called on an empty string.
void checkOutputPath(const std::string& path, const Where& at) {
  bool ok = !path.empty() && path.front() != '/' && path.back() != '/';
  for (char c : path)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/' ||
          c == '.'))
      ok = false;
  // Splitting catches "a//b", which has an empty part, and the parts "." and "..", while a name
  // like "a..b" passes. getline yields no empty part after a final slash, which is why back() is
  // tested separately above.
  std::istringstream parts(path);
  for (std::string part; std::getline(parts, part, '/');)
    if (part.empty() || part == "." || part == "..") ok = false;
  if (!ok)
    throw ArtError(at, "output path \"" + path +
                           "\" must be a relative path of plain names (A-Z a-z 0-9 _ - .)");
}

// Adds to what earlier files defined. If the text is faulty, whatever was read before the error
// stays in the project.
void Project::parse(const std::string& file, const std::string& text) {
  FileParser(*this, sprites_, order_, shared_, file).run(text);
}

void Project::parseSharedPalette(const std::string& file, const std::string& text) {
  // Parsing into a scratch project shows whether the file defined anything besides colours,
  // without touching this one.
  Project scratch;
  FileParser parser(scratch, scratch.sprites_, scratch.order_, {}, file);
  parser.run(text);
  if (!scratch.sprites_.empty() || !scratch.sheets.empty() || !scratch.images.empty() ||
      !scratch.anims.empty() || !scratch.animals.empty() || !scratch.generated.empty())
    throw ArtError({file, 1}, "the shared palette file may hold palette blocks only");
  // Replaces the shared palette as a whole, and only after all checks, so a failed call leaves the
  // old one in place. Files parsed earlier keep the colours they were read with.
  shared_ = parser.palette();
}

// Draws a sprite on first use and keeps the result in done_, so one used in many places is drawn
// once. The position passed in is that of the user, which is where an unknown name is reported.
const Image& Project::sprite(const std::string& name, const Where& used) {
  if (auto it = done_.find(name); it != done_.end()) return it->second;
  auto def = sprites_.find(name);
  if (def == sprites_.end()) throw ArtError(used, "unknown sprite \"" + name + "\"");
  // drawing_ holds the names being drawn at the moment. If A is made from B and B from A, the
  // second request for A finds its name still there and throws instead of recursing without end.
  if (!drawing_.insert(name).second)
    throw ArtError(used, "sprite \"" + name + "\" is drawn from itself");
  const SpriteDef& d = def->second;
  // The base is copied, so the operations below change this sprite alone.
  Image img = d.from.empty() ? d.rows : sprite(d.from, d.at);
  // Operations run in the order written, each on the result of the one before. A stamp calls
  // sprite again and may draw its source on the way, under the same guard against loops.
  for (const Op& op : d.ops) {
    const auto& n = op.n;
    if (op.kind == "fill")
      img.fill(op.c);
    else if (op.kind == "rect")
      img.rect(op.c, n[0], n[1], n[2], n[3]);
    else if (op.kind == "oval")
      img.oval(op.c, n[0], n[1], n[2], n[3]);
    else if (op.kind == "ring")
      img.ring(op.c, n[0], n[1], n[2], n[3]);
    else if (op.kind == "line")
      img.line(op.c, n[0], n[1], n[2], n[3]);
    else if (op.kind == "tri")
      img.triangle(op.c, n[0], n[1], n[2], n[3], n[4], n[5]);
    else if (op.kind == "turn")
      img = img.turned();
    else if (op.kind == "dot")
      img.set(n[0], n[1], op.c);
    else if (op.kind == "stamp")
      img.stamp(sprite(op.ref, op.at), n[0], n[1], op.mirror, op.flip);
    else if (op.kind == "mirror")
      img = img.mirrored();
    else if (op.kind == "flip")
      img = img.flipped();
    else if (op.kind == "shift")
      img = img.shifted(n[0], n[1]);
    else if (op.kind == "move")
      img.move(n[0], n[1], n[2], n[3], n[4], n[5]);
    else if (op.kind == "outline")
      img.outline(op.c);
    else if (op.kind == "recolor")
      img.recolor(op.c, op.c2);
    else if (op.kind == "tint")
      img.tint(op.c);
    else if (op.kind == "speckle") {
      // This range is tested only when the sprite is drawn, so the error appears then and not
      // while parsing.
      if (n[4] < 0 || n[4] > 1000) throw ArtError(op.at, "speckle: permille must be 0 … 1000");
      img.speckle(op.c, n[0], n[1], n[2], n[3], n[4], static_cast<std::uint32_t>(n[5]));
    }
  }
  // The name leaves the set once the picture is complete; later requests are answered from done_.
  drawing_.erase(name);
  return done_[name] = std::move(img);
}

}  // namespace pixelart
