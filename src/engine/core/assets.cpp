/*
 * Turns content paths into files under an ordered list of root folders, and into typed assets that
 * are built once and then owned by a cache. Both routes start with the same check of the path's
 * text; the file route then follows links to see where the file really lies. Loaders get the
 * Assets object itself, so they can find files or load further assets through it. Failures are
 * cached beside successes until everything is unloaded.
 */
#include "engine/core/assets.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"

namespace engine {

// The default loaders are copied here, so one registered later reaches only objects made after it.
Assets::Assets(std::filesystem::path root) : roots_{std::move(root)}, loaders_(defaultLoaders()) {}

// A function-local static is built on first call, so loaders can register during static
// initialization, whatever order the source files initialize in.
std::map<std::type_index, Assets::UntypedLoader>& Assets::defaultLoaders() {
  static std::map<std::type_index, UntypedLoader> loaders;
  return loaders;
}
Assets::~Assets() = default;

namespace {

// A refused path as a log line may show it: control bytes escaped, at most 200 bytes.
std::string shown(std::string_view p) {
  std::string out;
  for (std::size_t i = 0; i < p.size() && i < 200; ++i) {
    // Where char is signed, a UTF-8 byte of 0x80 or more would be negative and pass the test below
    // 0x20; unsigned keeps such text unescaped.
    auto c = static_cast<unsigned char>(p[i]);
    if (c < 0x20 || c == 0x7f) {
      static const char kHex[] = "0123456789abcdef";
      out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    } else {
      out += static_cast<char>(c);
    }
  }
  if (p.size() > 200) out += "…";
  return out;
}

// Both paths have their links resolved and are compared part by part, not as text: /data/art2 is
// not inside /data/art. A path that cannot be resolved counts as outside.
bool insideRoot(const std::filesystem::path& root, const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path realRoot = std::filesystem::canonical(root, ec);
  if (ec) return false;
  std::filesystem::path realFile = std::filesystem::canonical(file, ec);
  if (ec) return false;
  auto [r, f] = std::mismatch(realRoot.begin(), realRoot.end(), realFile.begin(), realFile.end());
  return r == realRoot.end();
}

}  // namespace

bool Assets::isSafePath(std::string_view p, std::string* why) {
  auto refuse = [&](const char* reason) {
    if (why) *why = "refused asset path \"" + shown(p) + "\": " + reason;
    return false;
  };
  if (p.empty()) return refuse("empty");
  if (p.find('\0') != std::string_view::npos) return refuse("contains a NUL");
  if (p.find('\\') != std::string_view::npos) return refuse("contains a backslash");
  if (p.front() == '/') return refuse("absolute");
  if (p.size() >= 2 && p[1] == ':') return refuse("absolute");
  std::size_t start = 0;
  // Compares whole parts, so "a..b" passes and "a/.." does not: its parts start at 0 and 2, then
  // start becomes 5, past the size of 4.
  while (start <= p.size()) {
    std::size_t end = p.find('/', start);
    if (end == std::string_view::npos) end = p.size();
    if (p.substr(start, end - start) == "..") return refuse("contains \"..\"");
    start = end + 1;
  }
  return true;
}

std::optional<std::filesystem::path> Assets::resolve(std::string_view assetPath,
                                                      std::initializer_list<std::string_view> endings,
                                                      std::string* why) const {
  if (!isSafePath(assetPath, why)) return std::nullopt;
  // Every ending in one folder before the next folder, so a folder's copy of an asset wins whole.
  for (const std::filesystem::path& root : roots_) {
    for (std::string_view ending : endings) {
      std::filesystem::path file = root / (std::string(assetPath) + std::string(ending));
      std::error_code ec;
      if (!std::filesystem::is_regular_file(file, ec)) continue;
      // A link inside the content folder must not lead content to files outside it.
      if (!insideRoot(root, file)) {
        if (why) *why = "refused asset \"" + shown(assetPath) + "\": " + file.string() +
                        " leads outside its content folder " + root.string();
        // Ends the whole search: later endings and roots are not tried.
        return std::nullopt;
      }
      return file;
    }
  }
  if (why) {
    std::string tried, folders;
    for (std::string_view e : endings) tried += (tried.empty() ? "" : ", ") + std::string(e);
    for (const auto& r : roots_) folders += (folders.empty() ? "" : ", ") + r.string();
    *why = "asset \"" + std::string(assetPath) + "\" not found in " + folders + " (" + tried + ")";
  }
  return std::nullopt;
}

std::optional<std::string> Assets::readText(std::string_view assetPath, std::string_view ending,
                                            std::string* why) const {
  auto file = resolve(assetPath, {ending}, why);
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) {
    if (why) *why = "cannot open " + file->string();
    return std::nullopt;
  }
  std::ostringstream s;
  s << in.rdbuf();
  // An empty file gives an empty string, not nullopt, though inserting no characters sets the
  // stream's failbit.
  return std::move(s).str();
}

Asset* Assets::loadUntyped(std::type_index type, std::string_view assetPath, std::string* why) {
  auto key = std::make_pair(type, std::string(assetPath));
  if (auto it = cache_.find(key); it != cache_.end()) {
    // Without why, a remembered failure returns null silently, as it was logged the first time.
    if (!it->second.asset && why) *why = it->second.error;
    return it->second.asset.get();
  }
  Entry entry;
  auto loader = loaders_.find(type);
  if (!isSafePath(assetPath, &entry.error)) {
    // refused before any loader runs
  } else if (loader == loaders_.end()) {
    entry.error = std::string("no loader for assets of type ") + type.name();
  } else {
    entry.asset = loader->second(*this, key.second, entry.error);
    if (entry.asset) entry.asset->path_ = key.second;
    else if (entry.error.empty()) entry.error = "asset \"" + key.second + "\" could not be loaded";
  }
  if (!entry.asset) {
    if (why) *why = entry.error;
    else Log::error(entry.error);
  }
  // Taken before entry is moved from; the asset itself stays at the same address.
  Asset* result = entry.asset.get();
  cache_.emplace(std::move(key), std::move(entry));
  return result;
}

// Remembered failures go too, so a missing asset is looked for again.
void Assets::unloadAll() { cache_.clear(); }

}  // namespace engine
