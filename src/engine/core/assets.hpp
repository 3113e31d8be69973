#pragma once
// Assets are loaded by the content's paths ("Animals/3/face", "MasterData/Localization") from the
// assets folders: the first root, then each added root in order (the art made at build time lives
// in a second root); the kind of asset decides the file ending. A path that is absolute, contains
// "..", a backslash or a NUL is refused, never opened.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

class Asset : public Object {
 public:
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  friend class Assets;
  std::string path_;
};

class Assets {
 public:
  explicit Assets(std::filesystem::path root = {});
  ~Assets();
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  // The first root; paths that name a new file (a scene file to write) are made there.
  [[nodiscard]] const std::filesystem::path& root() const { return roots_.front(); }
  [[nodiscard]] const std::vector<std::filesystem::path>& roots() const { return roots_; }
  void setRoot(std::filesystem::path root) { roots_.front() = std::move(root); }
  // A further folder searched after the ones before it.
  void addRoot(std::filesystem::path root) { roots_.push_back(std::move(root)); }

  // Whether an asset path may be opened at all; sets why when it may not.
  [[nodiscard]] static bool isSafePath(std::string_view assetPath, std::string* why = nullptr);
  // The file of an asset path with the first of the endings that exists, or nothing (with why).
  [[nodiscard]] std::optional<std::filesystem::path> resolve(
      std::string_view assetPath, std::initializer_list<std::string_view> endings,
      std::string* why = nullptr) const;
  // The whole content of a text asset.
  [[nodiscard]] std::optional<std::string> readText(std::string_view assetPath, std::string_view ending,
                                                    std::string* why = nullptr) const;

  // Each asset class has one loader; it returns nothing and sets why on failure.
  template <class T>
  using Loader = std::function<std::unique_ptr<T>(Assets&, const std::string& path, std::string& why)>;
  template <class T>
  void setLoader(Loader<T> loader) {
    loaders_[std::type_index(typeid(T))] = [loader](Assets& a, const std::string& p, std::string& why)
        -> std::unique_ptr<Asset> { return loader(a, p, why); };
  }

  // A loader that every Assets made from now on starts with (modules register theirs at start-up).
  template <class T>
  static bool setDefaultLoader(Loader<T> loader) {
    defaultLoaders()[std::type_index(typeid(T))] = [loader](Assets& a, const std::string& p, std::string& why)
        -> std::unique_ptr<Asset> { return loader(a, p, why); };
    return true;
  }

  // A cached asset, loaded on first use. Without `why` a failure is logged here; with it, the
  // caller reports. A failure is remembered, so a missing asset is reported once per path.
  template <class T>
  T* load(std::string_view assetPath, std::string* why = nullptr) {
    return static_cast<T*>(loadUntyped(std::type_index(typeid(T)), assetPath, why));
  }

  // Forgets every cached asset; references to them read as null afterwards.
  void unloadAll();

 private:
  using UntypedLoader = std::function<std::unique_ptr<Asset>(Assets&, const std::string&, std::string&)>;

  Asset* loadUntyped(std::type_index type, std::string_view assetPath, std::string* why);
  static std::map<std::type_index, UntypedLoader>& defaultLoaders();

  struct Entry {
    std::unique_ptr<Asset> asset;
    std::string error;  // set when loading failed
  };

  std::vector<std::filesystem::path> roots_;  // never empty
  std::map<std::type_index, UntypedLoader> loaders_;
  std::map<std::pair<std::type_index, std::string>, Entry> cache_;
};

}  // namespace engine
