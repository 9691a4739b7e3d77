/*
 * Turns a parsed template into detached game objects, which are attached to the scene only once
 * the whole tree or scene has been built. BuildObject recurses through the JSON; an object with a
 * "template" key goes through BuildInstance, which merges its overrides into the named template
 * and hands the result back to BuildObject. References are collected in refs_ while components are
 * read and set by ResolveRefs at the end, since a target may be built later than the field that
 * names it. Created objects are noted in created_, so the destructor can destroy them when an
 * error cuts the build short.
 */
#include "engine/core/TemplateBuilder.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"

namespace eng {

namespace {

// The object's name for messages, whatever the file holds there.
std::string NameForMessages(const Json& j, const char* fallback) {
  auto it = j.find("name");
  return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Gives an empty string for anything without a text "type"; callers take that as a malformed
// component.
std::string ComponentType(const Json& c) {
  if (!c.is_object()) return {};
  auto it = c.find("type");
  return it != c.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool BothOf(const Json& a, const Json& b, bool (Json::*is)() const noexcept) {
  return (a.*is)() && (b.*is)();
}

// Overlays an instance's overrides on its template's JSON. Where either side has an
// unexpected kind of value the override replaces it whole, and the builder reports it.
Json MergeInstance(const Json& base, const Json& over) {
  Json out = base;
  out.erase("template");
  if (auto t = base.find("template"); t != base.end()) out["template"] = *t;
  for (auto it = over.begin(); it != over.end(); ++it) {
    const std::string& key = it.key();
    // This key named the base that is being merged. Copying it would make BuildObject expand the
    // same template again, whereas the base's own "template" key, if any, has to stay for the next
    // expansion.
    if (key == "template") continue;
    auto mine = out.find(key);
    if (mine == out.end()) {
      out[key] = *it;
    } else if (key == "transform" && BothOf(*mine, *it, &Json::is_object)) {
      // Merged field by field: a base with a position and an override with only a scale give a
      // transform with both.
      for (auto t = it->begin(); t != it->end(); ++t) (*mine)[t.key()] = *t;
    } else if (key == "components" && BothOf(*mine, *it, &Json::is_array)) {
      std::map<std::string, size_t> seenOfType;
      for (const Json& oc : *it) {
        const std::string type = ComponentType(oc);
        // Components are paired by type and by their turn within that type. For the second
        // override of a type nth is 1: the first match in the base counts it down to 0, and the
        // second match becomes the target. The count goes down only on a match, as the type is
        // compared first.
        size_t nth = seenOfType[type]++;
        Json* target = nullptr;
        if (!type.empty()) {
          for (Json& bc : *mine) {
            if (ComponentType(bc) == type && nth-- == 0) {
              target = &bc;
              break;
            }
          }
        }
        // An override with no partner is added as a new component. One without a type ends up here
        // too, and ReadComponents then reports it.
        if (target)
          for (auto f = oc.begin(); f != oc.end(); ++f) (*target)[f.key()] = *f;
        else
          mine->push_back(oc);
      }
    } else if (key == "children" && BothOf(*mine, *it, &Json::is_array)) {
      // Children are not paired by name: those of the instance are added after the template's own.
      for (const Json& c : *it) mine->push_back(c);
    } else {
      *mine = *it;
    }
  }
  return out;
}

Vec3 ReadTransformVec(const Json& t, const char* key, Vec3 def, const TemplateLocation& where) {
  auto it = t.find(key);
  if (it == t.end()) return def;
  auto fail = [&](const char* expected) {
    throw TemplateError(where.Prefix() + ", field \"transform." + key + "\": expected " + expected +
                        ", got " + DescribeJson(*it));
  };
  // fail always throws, so the code after each check can count on the value having passed it.
  if (!it->is_array() || it->size() != 3) fail("a list of 3 numbers");
  Vec3 v;
  for (int i = 0; i < 3; ++i) {
    const Json& n = (*it)[static_cast<size_t>(i)];
    if (!n.is_number()) fail("a list of 3 numbers");
    const std::optional<float> f = JsonFloat(n);
    if (!f) fail(kExpectedFloat);
    v[i] = *f;
  }
  return v;
}

}  // namespace

TemplateBuilder::TemplateBuilder(Scene& scene, const Template& tmpl) : scene_(scene), tmpl_(tmpl) {
  // The chain starts with the template itself, so a child that instantiates its own file is caught
  // at the first level. Parsed text has no path to compare.
  if (!tmpl.resourcePath().empty()) chain_.push_back(tmpl.resourcePath());
}

TemplateBuilder::~TemplateBuilder() {
  DiscardCreated();
}

GameObject* TemplateBuilder::BuildTree() {
  GameObject* root = nullptr;
  // root is passed as the still empty template root, which the first object created fills in. No
  // scene roots are given to ResolveRefs, because references here start from a template root.
  root = BuildObject(tmpl_.json(), "", root);
  ResolveRefs({});
  return root;
}

std::vector<GameObject*> TemplateBuilder::BuildScene() {
  if (!tmpl_.isScene()) return {BuildTree()};
  // References in the scene's own objects are looked up by root name instead of from a template
  // root; BuildInstance switches this off inside instances.
  sceneRefs_ = true;
  std::vector<GameObject*> roots;
  for (const Json& oj : tmpl_.json()["objects"]) {
    GameObject* sceneBase = nullptr;
    roots.push_back(BuildObject(oj, "", sceneBase));
  }
  // Done after the last root is built, so objects can refer to roots further down the list.
  ResolveRefs(roots);
  return roots;
}

std::string TemplateBuilder::Chain(const std::string& closing) const {
  std::string s;
  for (const std::string& link : chain_) s += link + " -> ";
  return s + closing;
}

GameObject* TemplateBuilder::BuildObject(const Json& j, const std::string& parentPath,
                                         GameObject*& templateRoot) {
  if (!j.is_object())
    throw TemplateError(tmpl_.source() + ": object under \"" + parentPath +
                        "\": expected an object { ... }, got " + DescribeJson(j));
  // An instance takes one level for itself and one for the merged object. If its template's root
  // is again an instance, that makes three levels for a single game object.
  if (++depth_ > kMaxDepth) throw TemplateError(tmpl_.source() + ": templates nest too deeply");
  GameObject* go = j.contains("template") ? BuildInstance(j, parentPath, templateRoot) : nullptr;
  if (go) {
    --depth_;
    return go;
  }
  const std::string name = NameForMessages(j, "?");
  const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  const TemplateLocation where{tmpl_.source(), path, ""};
  // Unknown keys are errors, so a misspelt "children" is reported instead of silently dropping a
  // subtree.
  for (auto it = j.begin(); it != j.end(); ++it) {
    static const std::set<std::string> known{"name",       "active",   "layer",   "transform",
                                             "components", "children", "template"};
    if (!known.count(it.key()))
      throw TemplateError(where.Prefix() + ": unknown key \"" + it.key() + "\"");
  }
  if (auto n = j.find("name"); n == j.end() || !n->is_string())
    throw TemplateError(where.Prefix() + ", field \"name\": expected a text" +
                        (n == j.end() ? std::string() : ", got " + DescribeJson(*n)));

  go = scene_.CreateDetached(name);
  // Noted before anything else is read, so a failure in the keys, components or children below
  // still gets this object destroyed.
  created_.push_back(go);
  if (!templateRoot) templateRoot = go;
  ReadObjectKeys(*go, j, where);
  if (auto cs = j.find("components"); cs != j.end()) {
    if (!cs->is_array())
      throw TemplateError(where.Prefix() + ", field \"components\": expected a list, got " +
                          DescribeJson(*cs));
    ReadComponents(*go, *cs, path, templateRoot);
  }
  if (auto ch = j.find("children"); ch != j.end()) {
    if (!ch->is_array())
      throw TemplateError(where.Prefix() + ", field \"children\": expected a list, got " +
                          DescribeJson(*ch));
    for (const Json& cj : *ch) {
      // By now the template root is set, so plain children share it as the base of their
      // references, while a nested instance starts a base of its own.
      GameObject* root = templateRoot;
      GameObject* child = BuildObject(cj, path, root);
      child->transform().SetParent(&go->transform(), false);
    }
  }
  --depth_;
  return go;
}

GameObject* TemplateBuilder::BuildInstance(const Json& j, const std::string& parentPath,
                                           GameObject*& templateRoot) {
  const TemplateLocation where{tmpl_.source(), parentPath + "/" + NameForMessages(j, "?"), ""};
  const Json& ref = j["template"];
  if (!ref.is_string())
    throw TemplateError(where.Prefix() + ", field \"template\": expected a resource path, got " +
                        DescribeJson(ref));
  const std::string nestedPath = ref.get<std::string>();
  // Only templates still being expanded are on the chain, so two siblings may use the same one. If
  // A holds B and B holds A, the message reads A -> B -> A.
  if (std::find(chain_.begin(), chain_.end(), nestedPath) != chain_.end())
    throw TemplateError(where.Prefix() + ", field \"template\": the template contains itself (" +
                        Chain(nestedPath) + ")");
  auto nested = Resources::Load<Template>(nestedPath);
  if (!nested)
    throw TemplateError(where.Prefix() + ", field \"template\": " + Resources::LastError());
  if (nested->isScene())
    throw TemplateError(where.Prefix() + ", field \"template\": \"" + nestedPath +
                        "\" is a scene, not an object template");
  // The merged object may itself be an instance (its template's root is one); building it
  // expands that in turn, with this template on the chain.
  const Json merged = MergeInstance(nested->json(), j);
  chain_.push_back(nestedPath);
  // An instance's own references are relative to the instance.
  const bool sceneRefs = sceneRefs_;
  sceneRefs_ = false;
  GameObject* nestedRoot = nullptr;
  GameObject* go = BuildObject(merged, parentPath, nestedRoot);
  sceneRefs_ = sceneRefs;
  chain_.pop_back();
  // Set after the inner build, so the outermost template wins: if A's root is an instance of B,
  // the object first gets B's path and then A's.
  go->templatePath = nestedPath;
  if (!templateRoot) templateRoot = go;
  return go;
}

void TemplateBuilder::ReadObjectKeys(GameObject& go, const Json& j, const TemplateLocation& where) {
  if (auto a = j.find("active"); a != j.end()) {
    if (!a->is_boolean())
      throw TemplateError(where.Prefix() + ", field \"active\": expected true or false, got " +
                          DescribeJson(*a));
    go.SetActive(a->get<bool>());
  }
  if (auto l = j.find("layer"); l != j.end()) {
    const std::optional<std::int32_t> layer = JsonInt32(*l);
    if (!layer || *layer < 0 || *layer > 31)
      throw TemplateError(where.Prefix() + ", field \"layer\": expected 0 to 31, got " +
                          DescribeJson(*l));
    go.SetLayer(*layer);
  }
  if (auto t = j.find("transform"); t != j.end()) {
    if (!t->is_object())
      throw TemplateError(where.Prefix() + ", field \"transform\": expected a record, got " +
                          DescribeJson(*t));
    for (auto it = t->begin(); it != t->end(); ++it)
      if (it.key() != "position" && it.key() != "rotation" && it.key() != "scale")
        throw TemplateError(where.Prefix() + ", field \"transform." + it.key() +
                            "\": expected position, rotation or scale (no such field)");
    // Once a transform is given, a missing position becomes 0 and a missing scale 1, while the
    // rotation is touched only when it is present.
    go.transform().SetLocalPosition(ReadTransformVec(*t, "position", Vec3(0), where));
    if (t->contains("rotation"))
      go.transform().SetLocalEulerAngles(ReadTransformVec(*t, "rotation", Vec3(0), where));
    go.transform().SetLocalScale(ReadTransformVec(*t, "scale", Vec3(1), where));
  }
}

void TemplateBuilder::ReadComponents(GameObject& go, const Json& list, const std::string& path,
                                     GameObject* templateRoot) {
  const TemplateLocation where{tmpl_.source(), path, ""};
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& cj = list[i];
    const std::string type = ComponentType(cj);
    if (type.empty())
      throw TemplateError(where.Prefix() + ", field \"components[" + std::to_string(i) +
                          "]\": expected a component { \"type\": ... }, got " + DescribeJson(cj));
    auto comp = ComponentRegistry::Instance().Create(type);
    if (!comp) throw TemplateError(where.Prefix() + ": unknown component type \"" + type + "\"");
    TemplateFieldReader reader(cj, {tmpl_.source(), path, type}, refs_,
                               sceneRefs_ ? nullptr : templateRoot);
    // The keys can be checked only after the visit, which is what tells the reader the component's
    // fields.
    comp->Visit(reader);
    reader.CheckAllKeysKnown();
    // Runs before ResolveRefs, so a component cannot judge its reference fields in this check.
    if (std::optional<FieldProblem> problem = comp->CheckLoadedFields())
      reader.FailField(problem->field, problem->expected);
    go.AddComponentInstance(std::move(comp));
  }
}

void TemplateBuilder::ResolveRefs(const std::vector<GameObject*>& sceneRoots) {
  for (PendingRef& r : refs_) {
    GameObject* target = nullptr;
    if (r.base) {
      target = r.path == "." ? r.base : r.base->Find(r.path);
    } else {
      // "Door/Hinge/Pin" is split into the root name "Door" and the path "Hinge/Pin" below it.
      // Several roots may share a name: the search goes on until one of them has the path.
      const size_t slash = r.path.find('/');
      const std::string first = r.path.substr(0, slash);
      for (GameObject* root : sceneRoots) {
        if (root->name() != first) continue;
        target = slash == std::string::npos ? root : root->Find(r.path.substr(slash + 1));
        if (target) break;
      }
    }
    // A path that finds an object can still fail here, when that object has nothing of the type
    // the field wants.
    Object* obj = target ? r.info.fromObject(*target) : nullptr;
    if (!obj) {
      const std::string what =
          target ? std::string("has no ") + r.info.typeName : "resolves to nothing";
      throw TemplateError(r.where.Prefix() + ", field \"" + r.field + "\": reference \"" + r.path +
                          "\" " + what);
    }
    r.set(obj);
  }
}

void TemplateBuilder::DiscardCreated() {
  // Goes backwards so that each descendant is looked at while it still exists. Going forwards,
  // destroying a root would leave later entries pointing at its destroyed children. An object
  // whose build failed before it got its parent is destroyed by itself.
  for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
    GameObject* g = *it;
    // Parents come first in `created_`; destroying a root takes its subtree.
    if (!g->transform().parent()) scene_.DestroyImmediate(g);
  }
  created_.clear();
}

GameObject* Instantiate(Scene& scene, const Template& tmpl, Transform* parent) {
  TemplateBuilder builder(scene, tmpl);
  GameObject* root = builder.BuildTree();
  // Called only once the build has succeeded; until then an exception leaves the objects to the
  // builder's destructor.
  builder.Keep();
  scene.Attach(root, parent, false);
  return root;
}

std::vector<GameObject*> InstantiateScene(Scene& scene, const Template& tmpl) {
  TemplateBuilder builder(scene, tmpl);
  std::vector<GameObject*> roots = builder.BuildScene();
  builder.Keep();
  // Every root is built and every reference set before the first one is attached, so code run by
  // attaching finds its references in place.
  for (GameObject* r : roots) scene.Attach(r, nullptr, false);
  return roots;
}

}  // namespace eng
