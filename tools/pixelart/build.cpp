/*
 * Turns a parsed project into its output files, kept in memory as a map from path to bytes. One
 * builder walks the project's lists in turn: sprites are packed into sheets or baked into single
 * pictures, and each file goes through one gate that refuses a path used twice. Sheets remember
 * their frame names, and animation tables are checked against them, so sheets and animals have to
 * be made before the tables. Drawn and generated animals share one routine that writes pictures,
 * walk sheet, animation table and object template. The first fault throws, so the caller gets the
 * whole set or nothing.
 */
#include "build.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "animals.hpp"

namespace pixelart {

namespace {

using Json = nlohmann::ordered_json;

// With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path comes back.
std::string leaf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// Renders a value on one line by recursion. The size test puts a comma before every element but
// the first, as s holds just the opening bracket until then.
std::string flat(const Json& j) {
  if (j.is_object()) {
    std::string s = "{";
    for (auto it = j.begin(); it != j.end(); ++it)
      s += (s.size() > 1 ? ", " : "") + Json(it.key()).dump() + ": " + flat(*it);
    return s + "}";
  }
  if (j.is_array()) {
    std::string s = "[";
    for (const auto& e : j) s += (s.size() > 1 ? ", " : "") + flat(e);
    return s + "]";
  }
  return j.dump();
}

// Indented like a person would write it: anything short enough stays on one line.
void layout(std::string& out, const Json& j, int indent) {
  // Tries the one-line form first and splits only when it is too wide. At indent 4 a list of 96
  // characters stays whole and one of 97 is opened up. Scalars and empty containers are never
  // split, whatever their length.
  std::string one = flat(j);
  if (one.size() + indent <= 100 || !(j.is_object() || j.is_array()) || j.empty()) {
    out += one;
    return;
  }
  const std::string pad(indent + 2, ' ');
  bool first = true;
  out += j.is_object() ? "{\n" : "[\n";
  for (auto it = j.begin(); it != j.end(); ++it) {
    out += (first ? "" : ",\n") + pad;
    first = false;
    if (j.is_object()) out += Json(it.key()).dump() + ": ";
    layout(out, *it, indent + 2);
  }
  out += "\n" + std::string(indent, ' ') + (j.is_object() ? "}" : "]");
}

// The engine refuses pictures over 16384 texels on a side; refuse them here, before encoding.
std::string png(const Image& img, const std::string& path, const Where& at) {
  // The area has its own cap of 2^26 texels: 8192x8192 just passes, while 16384x8192 fails though
  // neither side is too long.
  if (img.width() > 16384 || img.height() > 16384 ||
      static_cast<long long>(img.width()) * img.height() > (1 << 26))
    throw ArtError(at, "\"" + path + "\" would be " + std::to_string(img.width()) + "x" +
                           std::to_string(img.height()) + ", larger than a picture may be");
  return encodePng(img);
}

std::string text(const Json& j) {
  std::string out;
  layout(out, j, 0);
  return out + "\n";
}

// 16.0 prints as 16 and 0.5 stays 0.5. The 1e9 bound keeps the cast within the integer's range and
// sends infinities down the other path.
Json number(double v) {
  // Whole numbers print as whole numbers, so the side files read as they were written.
  if (v == std::floor(v) && std::abs(v) < 1e9) return static_cast<long long>(v);
  return v;
}

AnimState state(std::string name, const Where& at, std::vector<AnimFrame> frames) {
  AnimState s;
  s.name = std::move(name), s.at = at, s.loop = true, s.frames = std::move(frames);
  return s;
}

// Borrows its picture, which must outlive the frame: it belongs to the project or to the generated
// art on the caller's stack.
struct Frame {
  std::string name;
  const Image* image;
  Where at;
};

// Good for one run: the finished files are moved out, while the record of taken paths stays behind
// and would reject them the second time.
class Builder {
 public:
  explicit Builder(Project& p) : p_(p) {}

  std::map<std::string, std::string> run() {
    for (const auto& s : p_.sheets) sheet(s);
    for (const auto& a : p_.animals) animal(a);
    // Both ends of the range count, and first above last makes nothing. An id whose face is also
    // drawn by hand stops the build, as both would write the same face.png.
    for (const auto& g : p_.generated)
      for (int id = g.first; id <= g.last; ++id) {
        AnimalArt art = generateAnimal(id, g.seed);
        std::vector<Frame> walk;
        // Bound by reference so that &img points into art, which lives until writeAnimal has
        // encoded it. A copy here would leave the frames dangling.
        for (const auto& [name, img] : art.walk) walk.push_back({name, &img, g.at});
        writeAnimal(id, &art.face, &art.body, walk, g.at);
      }
    for (const auto& m : p_.images) image(m);
    for (const auto& a : p_.anims) anim(a.path, a.sheet, a.defaultState, a.states, a.at);
    return std::move(files_);
  }

 private:
  // Every output passes through here. The place is kept beside the bytes so that a clash can name
  // the earlier writer as well as the later one.
  void put(const std::string& path, std::string bytes, const Where& at) {
    checkOutputPath(path, at);
    if (auto it = from_.find(path); it != from_.end())
      throw ArtError(at, "\"" + path + "\" is already written by " + it->second.text());
    from_[path] = at;
    files_[path] = std::move(bytes);
  }

  // Resolves tokens to sprites in the order written; a '*' token adds its matches in sprite order.
  // The lookup uses the sheet's prefix but the frame name drops it: prefix "crop_" with token "a*"
  // finds sprite "crop_a1" and calls the frame "a1". Pointers are collected while more sprites are
  // being asked for, so references from Project::sprite have to stay valid throughout.
  std::vector<Frame> sheetFrames(const SheetOut& s) {
    std::vector<std::pair<std::string, Where>> tokens = s.frames;
    if (tokens.empty()) {
      // Without this check, an empty prefix and the "*" below would match every sprite in the
      // project.
      if (s.prefix.empty())
        throw ArtError(s.at, "sheet \"" + s.path + "\" names no frames (give frames or prefix)");
      tokens.push_back({"*", s.at});
    }
    std::vector<Frame> out;
    for (const auto& [t, at] : tokens) {
      std::string full = s.prefix + t;
      if (!full.empty() && full.back() == '*') {
        std::string start = full.substr(0, full.size() - 1);
        bool any = false;
        for (const auto& name : p_.spriteOrder())
          if (name.compare(0, start.size(), start) == 0) {
            out.push_back({name.substr(s.prefix.size()), &p_.sprite(name, at), at});
            any = true;
          }
        if (!any) throw ArtError(at, "no sprite's name starts with \"" + start + "\"");
      } else {
        out.push_back({t, &p_.sprite(full, at), at});
      }
    }
    return out;
  }

  void sheet(const SheetOut& s) {
    auto frames = sheetFrames(s);
    writeSheet(s.path, frames, s.cellW, s.cellH, s.columns, s.scale, s.ppu, s.pivotX, s.pivotY,
               s.at);
  }

  // Packs frames into one picture and writes it with its side file. A cellW of 0 lets frames
  // differ in size; otherwise each must match the cell exactly. Names have to be unique because
  // animation tables refer to frames by name.
  void writeSheet(const std::string& path, const std::vector<Frame>& frames, int cellW, int cellH,
                  int columns, int scale, double ppu, double pivotX, double pivotY,
                  const Where& at) {
    std::set<std::string> names;
    for (const auto& f : frames) {
      if (!names.insert(f.name).second)
        throw ArtError(f.at, "sheet \"" + path + "\" has two frames named \"" + f.name + "\"");
      if (cellW && (f.image->width() != cellW || f.image->height() != cellH))
        throw ArtError(f.at, "frame \"" + f.name + "\" is " + std::to_string(f.image->width()) +
                                 "x" + std::to_string(f.image->height()) + ", the cells of \"" +
                                 path + "\" are " + std::to_string(cellW) + "x" +
                                 std::to_string(cellH));
    }
    // Shelf packing: left to right, a new row when the next frame does not fit.
    int maxW = 0;
    for (const auto& f : frames) maxW = std::max(maxW, f.image->width());
    // A column count is turned into a width: 4 columns of 16 texels wrap at 64. Narrower frames in
    // a mixed sheet may therefore fit more to a row. Without a count the limit is 128, or the
    // widest frame if that is more.
    int rowLimit = columns ? columns * maxW : std::max(maxW, 128);
    struct Placed {
      int x, y;
    };
    std::vector<Placed> at_;
    int x = 0, y = 0, rowH = 0, totalW = 0;
    for (const auto& f : frames) {
      // Eight 16x24 frames with a limit of 64: the fourth ends at 64 and fits, the fifth would
      // reach 80 and starts a row at y 24, giving a 64x48 sheet. The x > 0 test keeps a row from
      // being left empty.
      if (x > 0 && x + f.image->width() > rowLimit) x = 0, y += rowH, rowH = 0;
      at_.push_back({x, y});
      x += f.image->width();
      rowH = std::max(rowH, f.image->height());
      totalW = std::max(totalW, x);
    }
    // Measured at the final scale before the sheet is allocated, in long long so the product
    // cannot overflow an int.
    if (static_cast<long long>(totalW) * scale > 16384 ||
        static_cast<long long>(y + rowH) * scale > 16384)
      throw ArtError(at, "sheet \"" + path + "\" would be larger than a picture may be");
    Image sheet(totalW, y + rowH);
    Json list = Json::array();
    for (std::size_t i = 0; i < frames.size(); ++i) {
      // Stamping is done at drawn size and scaling comes later, so the rects are multiplied here:
      // a frame at x 16 with scale 2 is listed at x 32.
      sheet.stamp(*frames[i].image, at_[i].x, at_[i].y);
      list.push_back({{"name", frames[i].name},
                      {"rect",
                       {at_[i].x * scale, at_[i].y * scale, frames[i].image->width() * scale,
                        frames[i].image->height() * scale}}});
    }
    put(path + ".png", png(scale > 1 ? sheet.scaled(scale) : sheet, path, at), at);
    Json j = {{"image", leaf(path) + ".png"},
              {"pixelsPerUnit", number(ppu)},
              {"pivot", {number(pivotX), number(pivotY)}},
              {"frames", list}};
    put(path + ".sheet.json", text(j), at);
    // The key is the path without extension, which is how an animation table names its sheet.
    sheetFrames_[path] = std::move(names);
  }

  void image(const ImageOut& m) {
    Image img = p_.sprite(m.sprite, m.at);
    if (static_cast<long long>(img.width()) * m.scale > 16384 ||
        static_cast<long long>(img.height()) * m.scale > 16384)
      throw ArtError(m.at, "\"" + m.path + "\" would be larger than a picture may be");
    // Scale comes first, then the fixed size, then the border check. So size and border are in
    // final texels: a 16x16 sprite at scale 2 is already 32x32 when it is centred. A sizeW of 0
    // skips that step.
    if (m.scale > 1) img = img.scaled(m.scale);
    if (m.sizeW) img = img.centred(m.sizeW, m.sizeH);
    if (m.border) {
      const auto& b = *m.border;
      // The list must hold four numbers. The first and third share the width, the second and
      // fourth the height, and each pair may use up its side exactly, such as 8 + 8 on 16.
      if (b[0] < 0 || b[1] < 0 || b[2] < 0 || b[3] < 0 || b[0] + b[2] > img.width() ||
          b[1] + b[3] > img.height())
        throw ArtError(m.at, "border does not fit the " + std::to_string(img.width()) + "x" +
                                 std::to_string(img.height()) + " picture");
    }
    put(m.path + ".png", png(img, m.path, m.at), m.at);
    // The side file exists only if the source set at least one of these, and it lists only those
    // that were set.
    if (m.ppu || m.pivot || m.border) {
      Json j = Json::object();
      if (m.pivot) j["pivot"] = {number(m.pivot->first), number(m.pivot->second)};
      if (m.ppu) j["pixelsPerUnit"] = number(*m.ppu);
      if (m.border) j["border"] = *m.border;
      put(m.path + ".sprite.json", text(j), m.at);
    }
  }

  // Writes a table once its sheet, every frame and the default state are known to exist. def is
  // taken by value because an empty one is replaced by the first state's name.
  void anim(const std::string& path, const std::string& sheet, std::string def,
            const std::vector<AnimState>& states, const Where& at) {
    auto frames = sheetFrames_.find(sheet);
    if (sheet.empty() || frames == sheetFrames_.end())
      throw ArtError(
          at, "animation table \"" + path + "\": \"" + sheet + "\" is not a sheet made here");
    if (states.empty()) throw ArtError(at, "animation table \"" + path + "\" has no states");
    if (def.empty()) def = states.front().name;
    Json js = Json::object();
    bool hasDefault = false;
    for (const auto& s : states) {
      Json list = Json::array();
      for (const auto& f : s.frames) {
        if (!frames->second.count(f.name))
          throw ArtError(s.at, "state \"" + s.name + "\": the sheet \"" + sheet +
                                   "\" has no frame \"" + f.name + "\"");
        list.push_back({{"sprite", f.name}, {"duration", number(f.duration)}});
      }
      js[s.name] = {{"loop", s.loop}, {"frames", list}};
      hasDefault = hasDefault || s.name == def;
    }
    if (!hasDefault)
      throw ArtError(at, "default state \"" + def + "\" is not one of the table's states");
    put(path + ".anim.json", text({{"sheet", sheet}, {"defaultState", def}, {"states", js}}), at);
  }

  // A part left empty becomes a null picture or an empty walk, which writeAnimal skips. Frames are
  // named without the walk prefix, so the fixed state tables there fit any prefix.
  void animal(const AnimalOut& a) {
    const Image* face = a.face.empty() ? nullptr : &p_.sprite(a.face, a.at);
    const Image* body = a.body.empty() ? nullptr : &p_.sprite(a.body, a.at);
    std::vector<Frame> walk;
    if (!a.walkPrefix.empty())
      for (const auto& name : walkFrameNames())
        walk.push_back({name, &p_.sprite(a.walkPrefix + name, a.at), a.at});
    writeAnimal(a.id, face, body, walk, a.at);
  }

  void writeAnimal(int id, const Image* face, const Image* body, const std::vector<Frame>& walk,
                   const Where& at) {
    const std::string dir = "Animals/" + std::to_string(id) + "/";
    // The side is checked as drawn, and the picture is then written at twice that size.
    auto baked = [&](const Image* img, int side, const std::string& file) {
      if (!img) return;
      if (img->width() != side || img->height() != side)
        throw ArtError(at, "animal " + std::to_string(id) + ": " + file + " must be drawn " +
                               std::to_string(side) + "x" + std::to_string(side) + ", it is " +
                               std::to_string(img->width()) + "x" + std::to_string(img->height()));
      put(dir + file, png(img->scaled(2), dir + file, at), at);
    };
    baked(face, kFaceSide, "face.png");
    baked(body, kBodySide, "BodyImage.png");
    // Without walk frames there is no sheet, so the animation table and the template that refer to
    // it are left out too.
    if (walk.empty()) return;
    const Image* first = walk.front().image;
    if (first->width() != 16 || (first->height() != 16 && first->height() != 24))
      throw ArtError(at, "animal " + std::to_string(id) + ": walk frames must be 16x16 or 16x24");
    // The first frame's size becomes the cell size, so writeSheet rejects any frame that differs.
    // Four columns put each direction on its own row: two idle frames, then two walk frames.
    writeSheet(dir + "Walk", walk, first->width(), first->height(), 4, 1, 0.5, 0.5, 0, at);
    std::vector<AnimState> states;
    for (const char* d : {"U", "R", "D", "L"}) {
      std::string s = d;
      // A step cycle of four frames with the standing frame between the two strides; the durations
      // add up to 0.6.
      states.push_back(state("Move_" + s, at,
                             {{"walk_" + s + "_0", 0.15},
                              {"idle_" + s + "_0", 0.15},
                              {"walk_" + s + "_1", 0.15},
                              {"idle_" + s + "_0", 0.15}}));
    }
    for (const char* d : {"U", "R", "D", "L"}) {
      std::string s = d;
      states.push_back(
          state("Idle_" + s, at, {{"idle_" + s + "_0", 0.6}, {"idle_" + s + "_1", 0.4}}));
    }
    // Has to follow writeSheet, which records the frames this looks up. Sheet and table can share
    // a path because their file endings differ.
    anim(dir + "Walk", dir + "Walk", "Idle_D", states, at);
    put(dir + "PlayerParent.json", text(followerTemplate(id)), at);
  }

  // Builds the object that shows the animal. Its sprite and controller paths repeat the folder and
  // sheet name used in writeAnimal, and the controller's fields refer to the object by its own
  // name, so these must change together.
  static Json followerTemplate(int id) {
    const std::string self = "Animal" + std::to_string(id);
    const std::string path = "Animals/" + std::to_string(id) + "/Walk";
    Json components = Json::array();
    components.push_back({{"type", "Engine.Rigidbody2D"},
                          {"fields",
                           {{"bodyType", "Dynamic"},
                            {"gravityScale", 0},
                            {"fixedRotation", true},
                            {"linearDrag", 0}}}});
    components.push_back(
        {{"type", "Engine.CircleCollider2D"}, {"fields", {{"radius", 9}, {"offset", {0, 8}}}}});
    components.push_back({{"type", "Engine.SortingGroup"}, {"fields", {{"sortingOrder", 0}}}});
    components.push_back(
        {{"type", "Map.PlayerController"},
         {"fields",
          {{"rigid2D", self}, {"playerAnima", self}, {"sorting", self}, {"walkSpeed", 110}}}});
    components.push_back(
        {{"type", "Engine.SpriteRenderer"}, {"fields", {{"sprite", path + "#idle_D_0"}}}});
    components.push_back({{"type", "Engine.Animator"}, {"fields", {{"controller", path}}}});
    Json shadow = {
        {"name", "Shadow"},
        {"position", {0, 1, 1}},
        {"components",
         Json::array({{{"type", "Engine.SpriteRenderer"},
                       {"fields", {{"sprite", "Sprites/Field/Shadow"}, {"sortingOrder", -1}}}}})}};
    // Json::array is spelled out for the one-element lists because plain braces around a single
    // value can be taken as a copy of that value.
    Json root = {{"name", self},
                 {"tag", "Follower"},
                 {"layer", 8},
                 {"position", {0, 0, 200}},
                 {"components", components},
                 {"children", Json::array({shadow})}};
    return {{"objects", Json::array({root})}};
  }

  // Held by reference, so the project must outlive the builder. It is not const because
  // Project::sprite is not.
  Project& p_;
  std::map<std::string, std::string> files_;
  std::map<std::string, Where> from_;
  // Filled by writeSheet and read by anim.
  std::map<std::string, std::set<std::string>> sheetFrames_;
};

}  // namespace

// Gives sixteen names, U first: idle_U_0, idle_U_1, walk_U_0, walk_U_1, then R, D and L. For drawn
// animals this order is also the sheet's layout, and the states in writeAnimal spell the same
// names, so a change here needs one there.
std::vector<std::string> walkFrameNames() {
  std::vector<std::string> out;
  for (const char* d : {"U", "R", "D", "L"})
    for (const char* kind : {"idle", "walk"})
      for (int i = 0; i < 2; ++i)
        out.push_back(std::string(kind) + "_" + d + "_" + std::to_string(i));
  return out;
}

std::map<std::string, std::string> build(Project& project) {
  return Builder(project).run();
}

}  // namespace pixelart
