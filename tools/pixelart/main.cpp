// pixelart: makes the game's pictures from the art sources.
//   pixelart --out DIR [--palette FILE] FILE.art…
// Writes DIR/<asset path> for everything the sources name, rewriting only files whose bytes
// changed, removes what an earlier run wrote and this one no longer makes, and lists what it
// wrote in DIR/.pixelart-files (the build's stamp).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "art.hpp"
#include "build.hpp"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool writeIfChanged(const fs::path& p, const std::string& bytes) {
  if (auto old = readFile(p); old && *old == bytes) return true;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

int usage() {
  std::cerr << "usage: pixelart --out DIR [--palette FILE] FILE.art...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out;
  std::string palette;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc)
      out = argv[++i];
    else if (a == "--palette" && i + 1 < argc)
      palette = argv[++i];
    else if (!a.empty() && a[0] == '-')
      return usage();
    else
      files.push_back(a);
  }
  if (out.empty() || files.empty()) return usage();

  std::map<std::string, std::string> made;
  try {
    pixelart::Project project;
    if (!palette.empty()) {
      auto text = readFile(palette);
      if (!text) throw pixelart::ArtError({palette, 0}, "cannot be read");
      project.parseSharedPalette(palette, *text);
    }
    for (const auto& f : files) {
      if (f == palette) continue;
      auto text = readFile(f);
      if (!text) throw pixelart::ArtError({f, 0}, "cannot be read");
      project.parse(f, *text);
    }
    made = pixelart::build(project);
  } catch (const std::exception& e) {
    std::cerr << "pixelart: " << e.what() << "\n";
    return 1;
  }

  const fs::path list = out / ".pixelart-files";
  // What the last run made and this one does not is removed, so renamed art leaves nothing stale.
  if (auto old = readFile(list)) {
    std::istringstream in(*old);
    for (std::string line; std::getline(in, line);) {
      if (made.count(line)) continue;
      try {
        pixelart::checkOutputPath(line, {list.string(), 0});
      } catch (const pixelart::ArtError&) {
        continue;  // never follow a path that could lead outside the folder
      }
      std::error_code ec;
      fs::remove(out / line, ec);
    }
  }
  std::string listing;
  for (const auto& [path, bytes] : made) {
    if (!writeIfChanged(out / path, bytes)) {
      std::cerr << "pixelart: cannot write " << (out / path).string() << "\n";
      return 1;
    }
    listing += path + "\n";
  }
  std::ofstream stamp(list, std::ios::binary | std::ios::trunc);
  stamp << listing;
  if (!stamp.flush()) {
    std::cerr << "pixelart: cannot write " << list.string() << "\n";
    return 1;
  }
  return 0;
}
