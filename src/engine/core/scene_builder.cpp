/*
 * Turns JSON text into detached object trees, and copies such trees. buildFromText parses the
 * text, has one Builder make a GameObject per entry, and binds references only after the whole
 * tree stands, since they may point at objects further down the file. Problems in the entries are
 * collected as LoadErrors so that building can go on, and roots reach the caller only if the
 * result is ok. loadTemplate runs the same path for a template, and an entry with "template"
 * starts from a clone of that template's root. cloneSubtree copies in two passes, first the
 * objects and components, then the references between them.
 */
#include "engine/core/scene_builder.hpp"
#include "engine/core/json_text.hpp"

#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {

// Templates being loaded right now, to catch a template that contains itself.
std::set<std::string>& templatesInProgress() {
  static std::set<std::string> s;
  return s;
}

std::string lineAndColumn(const std::string& text, std::size_t byte) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;  // count characters, not UTF-8 continuation bytes
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

bool parseJson(const std::string& text, const std::string& file, Json& out, std::vector<LoadError>& errors) {
  JsonFailure failure;
  std::optional<Json> parsed = parseContentJson<Json>(text, failure);
  if (!parsed) {
    errors.push_back({file, "", "",
                      "malformed JSON at " + lineAndColumn(text, failure.offset) + ": " + failure.message});
    return false;
  }
  out = std::move(*parsed);
  return true;
}

class Builder {
 public:
  Builder(World& world, std::string file) : world_(world), file_(std::move(file)) {}

  std::vector<LoadError> errors;

  // Makes the object for one JSON entry and, by recursion, its children. Returns null only when
  // the entry is not an object; other mistakes are recorded and building goes on, so one load can
  // report many of them. The order matters: the template comes first, then this entry's own keys
  // on top of it.
  std::unique_ptr<GameObject> build(const Json& j, const std::string& parentPath) {
    if (!j.is_object()) {
      error(parentPath, "", "expected an object, found " + detail::jsonTypeName(j));
      return nullptr;
    }
    static const std::set<std::string> kKeys = {"name",       "tag",      "layer",    "active",
                                                "position",   "rotation", "scale",    "components",
                                                "children",   "template", "overrides"};
    auto nameIt = j.find("name");
    std::string name;
    if (nameIt == j.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
      error(parentPath.empty() ? "(top level)" : parentPath + "/?", "name", "every object needs a non-empty name");
      // A placeholder lets the rest of the entry be checked; the recorded error keeps the tree
      // from being handed out.
      name = "?";
    } else {
      name = nameIt->get<std::string>();
    }
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!kKeys.count(it.key())) error(path, it.key(), "unknown key");

    std::unique_ptr<GameObject> object;
    if (auto t = j.find("template"); t != j.end()) {
      object = instanceOf(*t, path);
      // An empty object takes the place of a failed template, so the entry's other keys and
      // children are still checked.
      if (!object) object = std::make_unique<GameObject>(world_, name);
      // The clone comes with the name of the template's root, but reference paths go by the name
      // given in this file.
      object->setName(name);
    } else {
      object = std::make_unique<GameObject>(world_, name);
      if (j.contains("overrides")) error(path, "overrides", "only an instance of a template has overrides");
    }

    readString(j, "tag", path, [&](std::string v) { object->setTag(std::move(v)); });
    if (auto it = j.find("layer"); it != j.end()) {
      // Compared in 64 bits: 4294967297 read as an int would pass as layer 1.
      if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 31)
        error(path, "layer", "expected a whole number 0 … 31");
      else object->setLayer(it->get<int>());
    }
    if (auto it = j.find("active"); it != j.end()) {
      if (!it->is_boolean()) error(path, "active", "expected true or false");
      else object->setActive(it->get<bool>());
    }
    // Keys left out change nothing, so an instance keeps its template's position, rotation or
    // scale.
    readTransform(j, path, object->transform());

    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array()) {
        error(path, "components", "expected a list");
      } else {
        for (std::size_t i = 0; i < it->size(); ++i) addComponent((*it)[i], *object, path, i);
      }
    }
    // Runs before this entry's children are attached, so override paths are looked up among the
    // template's own objects.
    if (auto it = j.find("overrides"); it != j.end() && j.contains("template")) applyOverrides(*it, *object, path);
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) {
        error(path, "children", "expected a list");
      } else {
        for (const Json& c : *it)
          if (auto child = build(c, path)) adopt(*object, std::move(child));
      }
    }
    return object;
  }

  // Binds every reference of the file to its target, resolved from the file's top level.
  void resolve(const std::vector<std::unique_ptr<GameObject>>& roots) {
    for (PendingReference& p : pending_) {
      std::string why;
      GameObject* target = findByPath(roots, p.path, why);
      if (target && !p.bind(*target, why)) target = nullptr;
      if (!target) {
        LoadError e = p.where;
        e.reason = "reference \"" + p.path + "\" " + why;
        errors.push_back(e);
      }
    }
    pending_.clear();
  }

  static void adopt(GameObject& parent, std::unique_ptr<GameObject> child);

 private:
  void error(const std::string& objectPath, const std::string& field, std::string reason) {
    errors.push_back({file_, objectPath, field, std::move(reason)});
  }

  template <class F>
  void readString(const Json& j, const char* key, const std::string& path, F set) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_string()) error(path, key, "expected a string, found " + detail::jsonTypeName(*it));
    else set(it->get<std::string>());
  }

  void readTransform(const Json& j, const std::string& path, Transform& t) {
    float f[3];
    if (auto it = j.find("position"); it != j.end()) {
      // Preset for the short form: [3, 4] becomes (3, 4, 0).
      f[2] = 0;
      if (!detail::readFloats(*it, f, 2, 3)) error(path, "position", "expected [x, y] or [x, y, z]");
      else t.setLocalPosition({f[0], f[1], f[2]});
    }
    if (auto it = j.find("rotation"); it != j.end()) {
      if (it->is_number()) {
        if (!detail::readFloat(*it, f[0])) error(path, "rotation", "number out of range");
        else t.setLocalEulerAngles({0, 0, f[0]});
      } else {
        f[2] = 0;
        if (!detail::readFloats(*it, f, 3, 3)) error(path, "rotation", "expected degrees about z, or [x, y, z]");
        else t.setLocalEulerAngles({f[0], f[1], f[2]});
      }
    }
    if (auto it = j.find("scale"); it != j.end()) {
      if (it->is_number()) {
        if (!detail::readFloat(*it, f[0])) error(path, "scale", "number out of range");
        else t.setLocalScale({f[0], f[0], f[0]});
      } else {
        // The missing z of a two-part scale has to be 1, as 0 would flatten the object: [2, 3]
        // becomes (2, 3, 1).
        f[2] = 1;
        if (!detail::readFloats(*it, f, 2, 3)) error(path, "scale", "expected a number, [x, y] or [x, y, z]");
        else t.setLocalScale({f[0], f[1], f[2]});
      }
    }
  }

  std::unique_ptr<GameObject> instanceOf(const Json& t, const std::string& path) {
    if (!t.is_string()) {
      error(path, "template", "expected a template's asset path");
      return nullptr;
    }
    std::string why;
    Template* tmpl = world_.loadTemplate(t.get<std::string>(), &why);
    if (!tmpl) {
      error(path, "template", why);
      return nullptr;
    }
    // Each instance is its own copy, so components and overrides applied to it leave the shared
    // template as it was.
    return SceneBuilder::cloneSubtree(world_, tmpl->root());
  }

  // The context points at this Builder's errors and pending_, so what field reading records lands
  // in the same lists as the structural errors. It must not outlive the Builder.
  FieldReadContext context(const std::string& path, const std::string& component) {
    FieldReadContext c;
    c.file = file_;
    c.objectPath = path;
    c.component = component;
    c.errors = &errors;
    c.pending = &pending_;
    c.assets = &world_.assets();
    return c;
  }

  // Null fields means the key was absent: a new component keeps the values create() gave it, an
  // overridden one those copied from the template.
  void readFields(const Json* fields, Component& c, const ComponentType& type, const std::string& path) {
    if (!fields) return;
    FieldReadContext ctx = context(path, type.name);
    if (!fields->is_object()) return ctx.error("expected an object of fields");
    FieldReader reader(*fields, ctx);
    type.read(c, reader);
    reader.finish();
  }

  // Adds nothing when the entry is not an object or its type is missing or unknown. Errors name
  // the list position, as in "components[2].type".
  void addComponent(const Json& j, GameObject& object, const std::string& path, std::size_t index) {
    std::string where = "components[" + std::to_string(index) + "]";
    if (!j.is_object()) return error(path, where, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
        error(path, where + "." + it.key(), "unknown key");
    auto typeIt = j.find("type");
    if (typeIt == j.end() || !typeIt->is_string()) return error(path, where + ".type", "expected a type name");
    const ComponentType* type = ComponentRegistry::find(typeIt->get<std::string>());
    if (!type) return error(path, where + ".type", "unknown component type \"" + typeIt->get<std::string>() + "\"");
    std::unique_ptr<Component> owned = type->create();
    Component* c = owned.get();
    object.addComponent(std::move(owned));  // the object is detached: nothing wakes yet
    if (auto e = j.find("enabled"); e != j.end()) {
      if (!e->is_boolean()) error(path, where + ".enabled", "expected true or false");
      else c->setEnabled(e->get<bool>());
    }
    auto f = j.find("fields");
    readFields(f == j.end() ? nullptr : &*f, *c, *type, path);
  }

  // Each override picks an object by a path relative to the instance, an empty one meaning the
  // instance itself, and then a component by type name. An entry without a match is reported and
  // skipped; the ones after it still apply.
  void applyOverrides(const Json& list, GameObject& instance, const std::string& path) {
    if (!list.is_array()) return error(path, "overrides", "expected a list");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& o = list[i];
      std::string where = "overrides[" + std::to_string(i) + "]";
      if (!o.is_object()) {
        error(path, where, "expected an object");
        continue;
      }
      std::string sub = o.value("path", std::string());
      GameObject* target = sub.empty() ? &instance : instance.find(sub);
      if (!target) {
        error(path, where + ".path", "no object \"" + sub + "\" in the template");
        continue;
      }
      std::string typeName = o.value("type", std::string());
      // The search stops at the first match, so of two components with the same type name only the
      // earlier one can be overridden. type() can be null for an unregistered class, hence the
      // check before its name is read.
      Component* c = nullptr;
      for (std::size_t k = 0; k < target->componentCount() && !c; ++k)
        if (target->component(k)->type() && target->component(k)->type()->name == typeName) c = target->component(k);
      if (!c) {
        error(path, where + ".type", "the object has no component \"" + typeName + "\"");
        continue;
      }
      if (auto e = o.find("enabled"); e != o.end() && e->is_boolean()) c->setEnabled(e->get<bool>());
      auto f = o.find("fields");
      std::string targetPath = sub.empty() ? path : path + "/" + sub;
      readFields(f == o.end() ? nullptr : &*f, *c, *c->type(), targetPath);
    }
  }

  // Walks the path one segment at a time from the top level; on failure it returns null with the
  // reason in why. Empty segments are dropped, so "/Canvas//Window" means the same as
  // "Canvas/Window", while "/" alone is refused as empty.
  static GameObject* findByPath(const std::vector<std::unique_ptr<GameObject>>& roots, const std::string& path,
                                std::string& why) {
    std::vector<std::string> parts;
    std::stringstream ss(path);
    for (std::string part; std::getline(ss, part, '/');)
      if (!part.empty()) parts.push_back(part);
    if (parts.empty()) {
      why = "is empty";
      return nullptr;
    }
    // Goes through the whole list even after a match, since a second sibling of that name makes
    // the path ambiguous. Scene::find differs: it takes the first match.
    auto pick = [&](const std::vector<std::unique_ptr<GameObject>>& list, const std::string& name,
                    const std::string& at) -> GameObject* {
      GameObject* found = nullptr;
      for (auto& o : list) {
        if (o->name() != name) continue;
        if (found) {
          why = "is ambiguous: two siblings are named \"" + name + "\"" + (at.empty() ? "" : " under \"" + at + "\"");
          return nullptr;
        }
        found = o.get();
      }
      if (!found) why = "leads nowhere: no \"" + name + "\"" + (at.empty() ? " at the top level" : " under \"" + at + "\"");
      return found;
    };
    GameObject* at = pick(roots, parts[0], "");
    std::string walked = parts[0];
    // walked trails one segment behind so that a message can name the parent: if
    // "Canvas/Window/Title" lacks its last part, the reason is no "Title" under "Canvas/Window".
    for (std::size_t i = 1; at && i < parts.size(); ++i) {
      at = pick(at->children(), parts[i], walked);
      walked += "/" + parts[i];
    }
    return at;
  }

  World& world_;
  std::string file_;
  std::vector<PendingReference> pending_;
};

}  // namespace

void Builder::adopt(GameObject& parent, std::unique_ptr<GameObject> child) {
  SceneBuilder::adoptDetached(parent, std::move(child));
}

void SceneBuilder::adoptDetached(GameObject& parent, std::unique_ptr<GameObject> child) {
  parent.adoptChild(std::move(child));
}

LoadResult SceneBuilder::buildFromText(World& world, const std::string& text, const std::string& file,
                                       std::vector<std::unique_ptr<GameObject>>& roots) {
  LoadResult result;
  Json doc;
  if (!parseJson(text, file, doc, result.errors)) return result;
  if (!doc.is_object()) {
    result.errors.push_back({file, "", "", "expected an object with \"objects\" at the top level"});
    return result;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects") result.errors.push_back({file, "", it.key(), "unknown key"});
  auto objects = doc.find("objects");
  if (objects == doc.end() || !objects->is_array()) {
    result.errors.push_back({file, "", "objects", "expected a list of objects"});
    return result;
  }
  // loadTemplate comes through here with a Builder of its own, so a template's references are
  // looked up among the template's objects, not those of the file using it.
  Builder b(world, file);
  std::vector<std::unique_ptr<GameObject>> built;
  for (const Json& o : *objects)
    if (auto obj = b.build(o, "")) built.push_back(std::move(obj));
  // Skipped after errors: objects that could not be built would only cause further messages about
  // references that lead nowhere.
  if (b.errors.empty()) b.resolve(built);
  result.errors = std::move(b.errors);
  if (result.ok()) {
    for (auto& r : built) roots.push_back(std::move(r));
  }
  return result;  // on error `built` goes here, before anything woke
}

std::shared_ptr<PreparedScene> SceneBuilder::prepareScene(World& world, const std::filesystem::path& file,
                                                          std::string name) {
  auto prepared = std::make_shared<PreparedScene>();
  prepared->name = std::move(name);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    prepared->result.errors.push_back({file.string(), "", "", "cannot open the scene file"});
    return prepared;
  }
  std::ostringstream text;
  text << in.rdbuf();
  prepared->result = buildFromText(world, text.str(), file.string(), prepared->roots);
  return prepared;
}

std::unique_ptr<Template> SceneBuilder::loadTemplate(World& world, const std::string& assetPath, std::string& why) {
  auto file = world.assets().resolve(assetPath, {".json"}, &why);
  if (!file) return nullptr;
  // A path still in the set means an outer call is building this same template, so going on would
  // recurse without end.
  if (templatesInProgress().count(assetPath)) {
    why = "template \"" + assetPath + "\" contains an instance of itself";
    return nullptr;
  }
  templatesInProgress().insert(assetPath);
  std::ifstream in(*file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<std::unique_ptr<GameObject>> roots;
  LoadResult r = buildFromText(world, text.str(), file->string(), roots);
  // Erased ahead of the checks below so that their early returns cannot leave the path behind; a
  // leftover would make the next load of this template report a cycle.
  templatesInProgress().erase(assetPath);
  if (!r.ok()) {
    why = "template \"" + assetPath + "\" failed to load:\n" + r.message();
    return nullptr;
  }
  // An instance is one object with one name, so a file with none or several top-level objects is
  // refused.
  if (roots.size() != 1) {
    why = file->string() + ": a template file holds exactly one object, found " + std::to_string(roots.size());
    return nullptr;
  }
  return std::make_unique<Template>(std::move(roots.front()));
}

namespace {

// Fills a copy that already has its name, then descends into the children. References are not
// adjusted yet, because their targets may not have been copied: remap collects each original with
// its copy, and pairs lists the components to go back to.
void cloneInto(World& world, const GameObject& from, GameObject& to, RefRemap& remap,
               std::vector<std::pair<const Component*, Component*>>& pairs) {
  to.setTag(from.tag());
  to.setLayer(from.layer());
  to.setActive(from.activeSelf());
  to.transform().copyLocalFrom(from.transform());
  remap.add(from, to);
  remap.add(from.transform(), to.transform());
  for (std::size_t i = 0; i < from.componentCount(); ++i) {
    const Component* src = from.component(i);
    if (src->destroyRequested()) continue;
    const ComponentType* type = src->type();
    if (!type) {
      Log::error("instantiate: component class " + std::string(src->typeName()) + " on \"" + from.path() +
                 "\" is not registered and cannot be copied");
      continue;
    }
    std::unique_ptr<Component> owned = type->create();
    Component* dst = owned.get();
    type->copy(*src, *dst);
    dst->setEnabled(src->enabled());
    to.addComponent(std::move(owned));
    remap.add(*src, *dst);
    pairs.emplace_back(src, dst);
  }
  for (std::size_t i = 0; i < from.childCount(); ++i) {
    const GameObject& child = *from.child(i);
    if (child.destroyRequested()) continue;
    auto copy = std::make_unique<GameObject>(world, child.name());
    // Taken before the move; the object itself stays where it is on the heap, so c remains valid
    // once its parent owns it.
    GameObject& c = *copy;
    Builder::adopt(to, std::move(copy));
    cloneInto(world, child, c, remap, pairs);
  }
}

}  // namespace

// The second pass has to wait until remap knows the whole copy, since a component near the root
// may refer to an object deep in the tree. remap holds only pairs from inside this subtree.
std::unique_ptr<GameObject> SceneBuilder::cloneSubtree(World& world, const GameObject& original) {
  auto root = std::make_unique<GameObject>(world, original.name());
  RefRemap remap;
  std::vector<std::pair<const Component*, Component*>> pairs;
  cloneInto(world, original, *root, remap, pairs);
  // type() is not null here: cloneInto skips unregistered classes before adding to pairs.
  for (auto& [src, dst] : pairs) src->type()->remap(*dst, remap);
  return root;
}

}  // namespace engine
