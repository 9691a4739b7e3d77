#include "engine/core/Template.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Floats are written in their shortest form so "0.1" stays "0.1" across a save.
Json FloatJson(float f) {
  if (f == static_cast<float>(static_cast<int64_t>(f)) && std::abs(f) < 1e15f)
    return Json(static_cast<int64_t>(f));
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  return Json(std::strtod(std::string(buf, res.ptr).c_str(), nullptr));
}

std::string Describe(const Json& j) {
  std::string s = j.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// Where a value sits, for error messages.
struct Location {
  std::string file;
  std::string objectPath;
  std::string component;
  std::string Prefix() const {
    std::string s = file + ": object \"" + objectPath + "\"";
    if (!component.empty()) s += ": component " + component;
    return s;
  }
};

struct PendingRef {
  std::string path;
  RefFieldInfo info;
  std::function<void(Object*)> set;
  Location where;
  std::string field;
  GameObject* base;  // null: relative to the scene
};

// Resolves a reference path against the template root or the scene's new roots.
GameObject* ResolvePath(const std::string& path, GameObject* base,
                        const std::vector<GameObject*>& sceneRoots) {
  if (base) return path == "." ? base : base->Find(path);
  const size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  for (GameObject* r : sceneRoots) {
    if (r->name() != first) continue;
    if (slash == std::string::npos) return r;
    if (GameObject* g = r->Find(path.substr(slash + 1))) return g;
  }
  return nullptr;
}

class JsonReader final : public FieldVisitor {
 public:
  JsonReader(const Json& j, Location where, std::vector<PendingRef>& refs, GameObject* base)
      : where_(std::move(where)), refs_(refs), base_(base) {
    stack_.push_back({&j, {}});
  }

  // Fields in the file that the component does not have are typos: report them.
  void CheckAllKeysKnown() {
    const Frame& f = stack_.back();
    for (auto it = f.node->begin(); it != f.node->end(); ++it) {
      if (it.key() == "type") continue;
      if (!f.seen.count(it.key()))
        Fail(it.key(), "a field of " + where_.component + " (no such field)", *it);
    }
  }

  void Field(std::string_view name, bool& v) override {
    if (const Json* j = Get(name)) {
      if (!j->is_boolean()) Fail(name, "true or false", *j);
      v = j->get<bool>();
    }
  }
  void Field(std::string_view name, int& v) override {
    if (const Json* j = Get(name)) v = ToInt(name, *j);
  }
  void Field(std::string_view name, float& v) override {
    if (const Json* j = Get(name)) v = ToFloat(name, *j);
  }
  void Field(std::string_view name, std::string& v) override {
    if (const Json* j = Get(name)) {
      if (!j->is_string()) Fail(name, "a text", *j);
      v = j->get<std::string>();
    }
  }
  void Field(std::string_view name, Vec2& v) override {
    if (const Json* j = Get(name)) v = ToVec<2>(name, *j);
  }
  void Field(std::string_view name, Vec3& v) override {
    if (const Json* j = Get(name)) v = ToVec<3>(name, *j);
  }
  void Field(std::string_view name, Vec4& v) override {
    if (const Json* j = Get(name)) v = ToVec<4>(name, *j);
  }
  void Field(std::string_view name, Color& v) override {
    if (const Json* j = Get(name)) {
      if (!j->is_array() || (j->size() != 3 && j->size() != 4))
        Fail(name, "a colour [r, g, b] or [r, g, b, a]", *j);
      float c[4] = {0, 0, 0, 1};
      for (size_t i = 0; i < j->size(); ++i) c[i] = ToFloat(name, (*j)[i]);
      v = Color(c[0], c[1], c[2], c[3]);
    }
  }
  void Field(std::string_view name, std::vector<int>& v) override {
    ReadList(name, v, [&](const Json& e) { return ToInt(name, e); });
  }
  void Field(std::string_view name, std::vector<float>& v) override {
    ReadList(name, v, [&](const Json& e) { return ToFloat(name, e); });
  }
  void Field(std::string_view name, std::vector<std::string>& v) override {
    ReadList(name, v, [&](const Json& e) {
      if (!e.is_string()) Fail(name, "a list of texts", e);
      return e.get<std::string>();
    });
  }
  void Field(std::string_view name, std::vector<Vec2>& v) override {
    ReadList(name, v, [&](const Json& e) { return ToVec<2>(name, e); });
  }
  void Field(std::string_view name, std::vector<Vec3>& v) override {
    ReadList(name, v, [&](const Json& e) { return ToVec<3>(name, e); });
  }

  void RefField(std::string_view name, const RefFieldInfo& info, const std::function<Object*()>&,
                const std::function<void(Object*)>& set) override {
    if (const Json* j = Get(name)) AddRef(name, info, *j, set);
  }
  void RefListField(std::string_view name, const RefFieldInfo& info, size_t& count,
                    const std::function<Object*(size_t)>&,
                    const std::function<void(size_t, Object*)>& set,
                    const std::function<void(size_t)>& resize) override {
    const Json* j = Get(name);
    if (!j) return;
    if (!j->is_array()) Fail(name, "a list of object paths", *j);
    count = j->size();
    resize(count);
    for (size_t i = 0; i < count; ++i)
      AddRef(name, info, (*j)[i], [set, i](Object* o) { set(i, o); });
  }

  void BeginList(std::string_view name, size_t& count) override {
    const Json* j = Get(name);
    static const Json kEmpty = Json::array();
    if (j && !j->is_array()) Fail(name, "a list of records", *j);
    if (j) count = j->size();
    stack_.push_back({j ? j : &kEmpty, {}, std::string(name), !j});
  }
  void BeginElement(size_t index) override {
    const Frame& list = stack_.back();
    if (list.absent) {
      stack_.push_back({nullptr, {}, list.name, true});
      return;
    }
    const Json& e = (*list.node)[index];
    if (!e.is_object()) Fail(list.name, "a record { ... }", e);
    stack_.push_back({&e, {}, list.name + "[" + std::to_string(index) + "]"});
  }
  void EndElement() override {
    if (!stack_.back().absent) CheckAllKeysKnown();
    stack_.pop_back();
  }
  void EndList() override { stack_.pop_back(); }
  void BeginRecord(std::string_view name) override {
    const Json* j = Get(name);
    if (j && !j->is_object()) Fail(name, "a record { ... }", *j);
    stack_.push_back({j, {}, std::string(name), !j});
  }
  void EndRecord() override {
    if (!stack_.back().absent) CheckAllKeysKnown();
    stack_.pop_back();
  }

 private:
  struct Frame {
    const Json* node;
    std::set<std::string> seen;
    std::string name;
    bool absent = false;
  };

  const Json* Get(std::string_view name) {
    Frame& f = stack_.back();
    if (f.absent || !f.node) return nullptr;
    f.seen.insert(std::string(name));
    auto it = f.node->find(std::string(name));
    return it == f.node->end() ? nullptr : &*it;
  }
  std::string FieldName(std::string_view name) const {
    std::string prefix;
    for (size_t i = 1; i < stack_.size(); ++i) prefix += stack_[i].name + ".";
    return prefix + std::string(name);
  }
  [[noreturn]] void Fail(std::string_view name, const std::string& expected, const Json& got) {
    throw TemplateError(where_.Prefix() + ", field \"" + FieldName(name) + "\": expected " +
                        expected + ", got " + Describe(got));
  }
  int ToInt(std::string_view name, const Json& j) {
    if (j.is_number_integer()) return j.get<int>();
    if (j.is_number_float() && j.get<double>() == static_cast<int>(j.get<double>()))
      return static_cast<int>(j.get<double>());
    Fail(name, "a whole number", j);
  }
  float ToFloat(std::string_view name, const Json& j) {
    if (!j.is_number()) Fail(name, "a number", j);
    return j.get<float>();
  }
  template <int N>
  glm::vec<N, float> ToVec(std::string_view name, const Json& j) {
    if (!j.is_array() || j.size() != N)
      Fail(name, "a list of " + std::to_string(N) + " numbers", j);
    glm::vec<N, float> v;
    for (int i = 0; i < N; ++i) v[i] = ToFloat(name, j[i]);
    return v;
  }
  template <class T, class F>
  void ReadList(std::string_view name, std::vector<T>& out, F convert) {
    const Json* j = Get(name);
    if (!j) return;
    if (!j->is_array()) Fail(name, "a list", *j);
    out.clear();
    for (const Json& e : *j) out.push_back(convert(e));
  }
  void AddRef(std::string_view name, const RefFieldInfo& info, const Json& j,
              std::function<void(Object*)> set) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
      set(nullptr);
      return;
    }
    if (!j.is_string()) Fail(name, "a path to an object, or null", j);
    refs_.push_back({j.get<std::string>(), info, std::move(set), where_, FieldName(name), base_});
  }

  Location where_;
  std::vector<PendingRef>& refs_;
  GameObject* base_;
  std::vector<Frame> stack_;
};

class JsonWriter final : public FieldVisitor {
 public:
  explicit JsonWriter(GameObject* base) : base_(base) { stack_.push_back(Json::object()); }
  Json Result() { return std::move(stack_.front()); }

  void Field(std::string_view name, bool& v) override { Put(name, v); }
  void Field(std::string_view name, int& v) override { Put(name, v); }
  void Field(std::string_view name, float& v) override { Put(name, FloatJson(v)); }
  void Field(std::string_view name, std::string& v) override { Put(name, v); }
  void Field(std::string_view name, Vec2& v) override { Put(name, Vec(&v.x, 2)); }
  void Field(std::string_view name, Vec3& v) override { Put(name, Vec(&v.x, 3)); }
  void Field(std::string_view name, Vec4& v) override { Put(name, Vec(&v.x, 4)); }
  void Field(std::string_view name, Color& v) override {
    const float c[4] = {v.r, v.g, v.b, v.a};
    Put(name, Vec(c, 4));
  }
  void Field(std::string_view name, std::vector<int>& v) override { Put(name, Json(v)); }
  void Field(std::string_view name, std::vector<float>& v) override {
    Json a = Json::array();
    for (float f : v) a.push_back(FloatJson(f));
    Put(name, a);
  }
  void Field(std::string_view name, std::vector<std::string>& v) override { Put(name, Json(v)); }
  void Field(std::string_view name, std::vector<Vec2>& v) override {
    Json a = Json::array();
    for (auto& e : v) a.push_back(Vec(&e.x, 2));
    Put(name, a);
  }
  void Field(std::string_view name, std::vector<Vec3>& v) override {
    Json a = Json::array();
    for (auto& e : v) a.push_back(Vec(&e.x, 3));
    Put(name, a);
  }
  void RefField(std::string_view name, const RefFieldInfo& info,
                const std::function<Object*()>& get, const std::function<void(Object*)>&) override {
    Put(name, RefPath(info, get()));
  }
  void RefListField(std::string_view name, const RefFieldInfo& info, size_t& count,
                    const std::function<Object*(size_t)>& get,
                    const std::function<void(size_t, Object*)>&,
                    const std::function<void(size_t)>&) override {
    Json a = Json::array();
    for (size_t i = 0; i < count; ++i) a.push_back(RefPath(info, get(i)));
    Put(name, a);
  }
  void BeginList(std::string_view name, size_t&) override {
    names_.emplace_back(name);
    stack_.push_back(Json::array());
  }
  void BeginElement(size_t) override { stack_.push_back(Json::object()); }
  void EndElement() override {
    Json e = std::move(stack_.back());
    stack_.pop_back();
    stack_.back().push_back(std::move(e));
  }
  void EndList() override { PopInto(); }
  void BeginRecord(std::string_view name) override {
    names_.emplace_back(name);
    stack_.push_back(Json::object());
  }
  void EndRecord() override { PopInto(); }
  bool WantsDefaults() const override { return true; }
  void BeginDefaults() override {
    names_.emplace_back();
    stack_.push_back(Json::object());
  }
  void EndDefaults() override {
    Json defaults = std::move(stack_.back());
    stack_.pop_back();
    names_.pop_back();
    Json& record = stack_.back();
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
      if (record.contains(it.key()) && record[it.key()] == *it) record.erase(it.key());
  }

 private:
  void Put(std::string_view name, Json v) { stack_.back()[std::string(name)] = std::move(v); }
  void PopInto() {
    Json v = std::move(stack_.back());
    stack_.pop_back();
    stack_.back()[names_.back()] = std::move(v);
    names_.pop_back();
  }
  static Json Vec(const float* p, int n) {
    Json a = Json::array();
    for (int i = 0; i < n; ++i) a.push_back(FloatJson(p[i]));
    return a;
  }
  Json RefPath(const RefFieldInfo& info, Object* o) const {
    if (!o) return nullptr;
    GameObject* go = info.toObject(*o);
    if (!go) return nullptr;
    if (!base_) return go->Path();
    if (go != base_ && !go->transform().IsChildOf(&base_->transform())) return nullptr;
    return go->PathFrom(base_);
  }

  GameObject* base_;
  std::vector<Json> stack_;
  std::vector<std::string> names_;
};

// ---- building ------------------------------------------------------------------

struct BuildContext {
  Scene& scene;
  std::string file;
  std::vector<PendingRef> refs;
  std::vector<GameObject*> created;
  int depth = 0;
  bool sceneRefs = false;  // references relative to the scene instead of a root
};

Vec3 ReadTransformVec(const Json& t, const char* key, Vec3 def, const Location& where) {
  auto it = t.find(key);
  if (it == t.end()) return def;
  if (!it->is_array() || it->size() != 3)
    throw TemplateError(where.Prefix() + ", field \"transform." + key +
                        "\": expected a list of 3 numbers, got " + Describe(*it));
  Vec3 v;
  for (int i = 0; i < 3; ++i) {
    if (!(*it)[i].is_number())
      throw TemplateError(where.Prefix() + ", field \"transform." + key +
                          "\": expected a list of 3 numbers, got " + Describe(*it));
    v[i] = (*it)[i].get<float>();
  }
  return v;
}

std::shared_ptr<Template> LoadNested(const std::string& path, const Location& where) {
  auto t = Resources::Load<Template>(path);
  if (!t) throw TemplateError(where.Prefix() + ", field \"template\": " + Resources::LastError());
  return t;
}

// Overlays an instance's overrides on its template's JSON.
Json MergeInstance(const Json& base, const Json& over) {
  Json out = base;
  for (auto it = over.begin(); it != over.end(); ++it) {
    const std::string& key = it.key();
    if (key == "template") continue;
    if (key == "transform" && out.contains("transform")) {
      for (auto t = it->begin(); t != it->end(); ++t) out["transform"][t.key()] = *t;
    } else if (key == "components" && out.contains("components")) {
      std::map<std::string, size_t> seenOfType;
      for (const Json& oc : *it) {
        const std::string type = oc.value("type", "");
        size_t nth = seenOfType[type]++;
        Json* target = nullptr;
        for (Json& bc : out["components"]) {
          if (bc.value("type", "") == type && nth-- == 0) {
            target = &bc;
            break;
          }
        }
        if (target)
          for (auto f = oc.begin(); f != oc.end(); ++f) (*target)[f.key()] = *f;
        else
          out["components"].push_back(oc);
      }
    } else if (key == "children" && out.contains("children")) {
      for (const Json& c : *it) out["children"].push_back(c);
    } else {
      out[key] = *it;
    }
  }
  return out;
}

GameObject* BuildObject(BuildContext& ctx, const Json& jIn, const std::string& parentPath,
                        GameObject*& templateRoot) {
  if (++ctx.depth > 64) throw TemplateError(ctx.file + ": templates nest too deeply");
  if (!jIn.is_object())
    throw TemplateError(ctx.file + ": object under \"" + parentPath +
                        "\": expected an object { ... }, got " + Describe(jIn));
  Json merged;
  const Json* j = &jIn;
  if (auto t = jIn.find("template"); t != jIn.end()) {
    Location where{ctx.file, parentPath + "/" + jIn.value("name", "?"), ""};
    if (!t->is_string())
      throw TemplateError(where.Prefix() + ", field \"template\": expected a resource path");
    const std::string nestedPath = t->get<std::string>();
    merged = MergeInstance(LoadNested(nestedPath, where)->json(), jIn);
    // An instance's own references are relative to the instance.
    const bool sceneRefs = ctx.sceneRefs;
    ctx.sceneRefs = false;
    Json plain = std::move(merged);
    plain.erase("template");
    GameObject* nestedRoot = nullptr;
    GameObject* go = BuildObject(ctx, plain, parentPath, nestedRoot);
    ctx.sceneRefs = sceneRefs;
    go->templatePath = nestedPath;
    if (!templateRoot) templateRoot = go;
    --ctx.depth;
    return go;
  }
  const std::string name = j->value("name", "GameObject");
  const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  Location where{ctx.file, path, ""};
  for (auto it = j->begin(); it != j->end(); ++it) {
    static const std::set<std::string> known{"name",       "active",   "layer",   "transform",
                                             "components", "children", "template"};
    if (!known.count(it.key()))
      throw TemplateError(where.Prefix() + ": unknown key \"" + it.key() + "\"");
  }
  if (!j->contains("name") || !(*j)["name"].is_string())
    throw TemplateError(where.Prefix() + ", field \"name\": expected a text");

  GameObject* go = ctx.scene.CreateDetached(name);
  ctx.created.push_back(go);
  if (!templateRoot) templateRoot = go;
  if (auto a = j->find("active"); a != j->end()) {
    if (!a->is_boolean())
      throw TemplateError(where.Prefix() + ", field \"active\": expected true or false");
    go->SetActive(a->get<bool>());
  }
  if (auto l = j->find("layer"); l != j->end()) {
    if (!l->is_number_integer() || l->get<int>() < 0 || l->get<int>() > 31)
      throw TemplateError(where.Prefix() + ", field \"layer\": expected 0 to 31, got " +
                          Describe(*l));
    go->SetLayer(l->get<int>());
  }
  if (auto t = j->find("transform"); t != j->end()) {
    if (!t->is_object())
      throw TemplateError(where.Prefix() + ", field \"transform\": expected a record");
    go->transform().SetLocalPosition(ReadTransformVec(*t, "position", Vec3(0), where));
    const Vec3 euler = ReadTransformVec(*t, "rotation", Vec3(0), where);
    if (t->contains("rotation")) go->transform().SetLocalEulerAngles(euler);
    go->transform().SetLocalScale(ReadTransformVec(*t, "scale", Vec3(1), where));
  }
  if (auto cs = j->find("components"); cs != j->end()) {
    if (!cs->is_array())
      throw TemplateError(where.Prefix() + ", field \"components\": expected a list");
    for (const Json& cj : *cs) {
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        throw TemplateError(where.Prefix() + ": a component needs a \"type\" text");
      const std::string type = cj["type"].get<std::string>();
      auto comp = ComponentRegistry::Instance().Create(type);
      if (!comp) throw TemplateError(where.Prefix() + ": unknown component type \"" + type + "\"");
      Location cw{ctx.file, path, type};
      JsonReader reader(cj, cw, ctx.refs, ctx.sceneRefs ? nullptr : templateRoot);
      comp->Visit(reader);
      reader.CheckAllKeysKnown();
      go->AddComponentInstance(std::move(comp));
    }
  }
  if (auto ch = j->find("children"); ch != j->end()) {
    if (!ch->is_array())
      throw TemplateError(where.Prefix() + ", field \"children\": expected a list");
    for (const Json& cj : *ch) {
      GameObject* root = templateRoot;
      GameObject* child = BuildObject(ctx, cj, path, root);
      child->transform().SetParent(&go->transform(), false);
    }
  }
  --ctx.depth;
  return go;
}

void ResolveRefs(BuildContext& ctx, const std::vector<GameObject*>& sceneRoots) {
  for (PendingRef& r : ctx.refs) {
    GameObject* target = ResolvePath(r.path, r.base, sceneRoots);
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

void DiscardCreated(BuildContext& ctx) {
  for (auto it = ctx.created.rbegin(); it != ctx.created.rend(); ++it) {
    GameObject* g = *it;
    // Parents come first in `created`; destroying a root takes its subtree.
    if (!g->transform().parent()) ctx.scene.DestroyImmediate(g);
  }
}

// ---- saving ----------------------------------------------------------------------

Json ComponentJson(Component& c, GameObject* base) {
  JsonWriter writer(base);
  c.Visit(writer);
  Json fields = writer.Result();
  Json out = Json::object();
  out["type"] = c.TypeName();
  auto fresh = ComponentRegistry::Instance().Create(c.TypeName());
  Json defaults;
  if (fresh) {
    JsonWriter dw(base);
    fresh->Visit(dw);
    defaults = dw.Result();
  }
  for (auto it = fields.begin(); it != fields.end(); ++it)
    if (!defaults.contains(it.key()) || defaults[it.key()] != *it) out[it.key()] = *it;
  return out;
}

Json FullObjectJson(GameObject& go, GameObject* base);

Json ObjectJson(GameObject& go, GameObject* base) {
  Json full = FullObjectJson(go, base);
  if (go.templatePath.empty()) return full;
  // Keep only what differs from the nested template; if a child of the instance was
  // changed, keep the whole object rather than lose the change.
  auto tmpl = Resources::Load<Template>(go.templatePath);
  if (!tmpl) return full;
  Scene& scene = go.scene();
  GameObject* fresh = nullptr;
  BuildContext ctx{scene, tmpl->source()};
  try {
    GameObject* root = nullptr;
    fresh = BuildObject(ctx, tmpl->json(), "", root);
    ResolveRefs(ctx, {});
  } catch (const TemplateError&) {
    DiscardCreated(ctx);
    return full;
  }
  Json baseJson = FullObjectJson(*fresh, fresh);
  scene.DestroyImmediate(fresh);
  Json out = Json::object();
  out["name"] = full["name"];
  out["template"] = go.templatePath;
  for (const char* key : {"active", "layer"})
    if (full.contains(key) && (!baseJson.contains(key) || baseJson[key] != full[key]))
      out[key] = full[key];
  if (full.contains("transform")) {
    Json t = Json::object();
    for (auto it = full["transform"].begin(); it != full["transform"].end(); ++it)
      if (!baseJson.contains("transform") || !baseJson["transform"].contains(it.key()) ||
          baseJson["transform"][it.key()] != *it)
        t[it.key()] = *it;
    if (!t.empty()) out["transform"] = t;
  }
  const Json& bc = baseJson.contains("components") ? baseJson["components"] : Json::array();
  const Json& fc = full.contains("components") ? full["components"] : Json::array();
  if (fc.size() < bc.size()) return full;
  Json comps = Json::array();
  for (size_t i = 0; i < fc.size(); ++i) {
    if (i < bc.size()) {
      if (bc[i]["type"] != fc[i]["type"]) return full;
      Json diff = Json::object();
      diff["type"] = fc[i]["type"];
      for (auto it = fc[i].begin(); it != fc[i].end(); ++it)
        if (!bc[i].contains(it.key()) || bc[i][it.key()] != *it) diff[it.key()] = *it;
      for (auto it = bc[i].begin(); it != bc[i].end(); ++it)
        if (!fc[i].contains(it.key())) return full;  // a field went back to its default
      if (diff.size() > 1) comps.push_back(diff);
    } else {
      comps.push_back(fc[i]);
    }
  }
  if (!comps.empty()) out["components"] = comps;
  const Json& bch = baseJson.contains("children") ? baseJson["children"] : Json::array();
  const Json& fch = full.contains("children") ? full["children"] : Json::array();
  if (fch.size() < bch.size()) return full;
  for (size_t i = 0; i < bch.size(); ++i)
    if (bch[i] != fch[i]) return full;
  if (fch.size() > bch.size()) {
    Json extra = Json::array();
    for (size_t i = bch.size(); i < fch.size(); ++i) extra.push_back(fch[i]);
    out["children"] = extra;
  }
  return out;
}

Json FullObjectJson(GameObject& go, GameObject* base) {
  Json j = Json::object();
  j["name"] = go.name();
  if (!go.activeSelf()) j["active"] = false;
  if (go.layer() != 0) j["layer"] = go.layer();
  const Transform& t = go.transform();
  Json tj = Json::object();
  auto vec = [](const Vec3& v) {
    return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)});
  };
  if (t.localPosition() != Vec3(0)) tj["position"] = vec(t.localPosition());
  const Vec3 euler = t.localEulerAngles();
  if (t.eulerHint() ? euler != Vec3(0) : t.localRotation() != Quat(1, 0, 0, 0))
    tj["rotation"] = vec(euler);
  if (t.localScale() != Vec3(1)) tj["scale"] = vec(t.localScale());
  if (!tj.empty()) j["transform"] = tj;
  Json comps = Json::array();
  for (const auto& c : go.components())
    if (c->TypeName()[0] != '\0' && !c->destroyed()) comps.push_back(ComponentJson(*c, base));
  if (!comps.empty()) j["components"] = comps;
  Json children = Json::array();
  for (Transform* c : t.children()) {
    GameObject& child = c->gameObject();
    children.push_back(ObjectJson(child, child.templatePath.empty() ? base : &child));
  }
  if (!children.empty()) j["children"] = children;
  return j;
}

}  // namespace

std::shared_ptr<Template> Template::LoadAsset(const fs::path& file, std::string_view) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw TemplateError(file.string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str(), file.string());
}

std::shared_ptr<Template> Template::Parse(const std::string& text, std::string source) {
  auto t = std::make_shared<Template>();
  t->source_ = std::move(source);
  try {
    t->json_ = Json::parse(text);
  } catch (const Json::parse_error& e) {
    throw TemplateError(t->source_ + ": invalid JSON: " + e.what());
  }
  if (!t->json_.is_object()) throw TemplateError(t->source_ + ": expected an object at the top");
  if (t->isScene() && !t->json_["objects"].is_array())
    throw TemplateError(t->source_ + ": \"objects\" must be a list");
  return t;
}

GameObject* Instantiate(Scene& scene, const Template& tmpl, Transform* parent) {
  BuildContext ctx{scene, tmpl.source()};
  GameObject* root = nullptr;
  try {
    root = BuildObject(ctx, tmpl.json(), "", root);
    ResolveRefs(ctx, {});
  } catch (...) {
    DiscardCreated(ctx);
    throw;
  }
  scene.Attach(root, parent, false);
  return root;
}

std::vector<GameObject*> InstantiateScene(Scene& scene, const Template& tmpl) {
  if (!tmpl.isScene()) return {Instantiate(scene, tmpl, nullptr)};
  BuildContext ctx{scene, tmpl.source()};
  ctx.sceneRefs = true;
  std::vector<GameObject*> roots;
  try {
    for (const Json& oj : tmpl.json()["objects"]) {
      GameObject* sceneBase = nullptr;
      GameObject* built = BuildObject(ctx, oj, "", sceneBase);
      roots.push_back(built);
    }
    ResolveRefs(ctx, roots);
  } catch (...) {
    DiscardCreated(ctx);
    throw;
  }
  for (GameObject* r : roots) scene.Attach(r, nullptr, false);
  return roots;
}

Json SaveTemplate(GameObject& root) {
  return FullObjectJson(root, &root);
}

namespace {
// Objects one member a line; lists of plain values on one line, as designers write them.
void WriteText(const Json& j, int indent, std::string& out) {
  const std::string pad(static_cast<size_t>(indent) * 2, ' ');
  const std::string inner(static_cast<size_t>(indent + 1) * 2, ' ');
  if (j.is_object()) {
    if (j.empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
      out += inner + Json(it.key()).dump() + ": ";
      WriteText(*it, indent + 1, out);
      out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += pad + "}";
  } else if (j.is_array()) {
    const bool flat =
        std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_primitive(); });
    if (j.empty()) {
      out += "[]";
    } else if (flat) {
      out += "[";
      for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + j[i].dump();
      out += "]";
    } else {
      out += "[\n";
      for (size_t i = 0; i < j.size(); ++i) {
        out += inner;
        WriteText(j[i], indent + 1, out);
        out += i + 1 < j.size() ? ",\n" : "\n";
      }
      out += pad + "]";
    }
  } else {
    out += j.dump();
  }
}
}  // namespace

std::string TemplateText(const Json& json) {
  std::string out;
  WriteText(json, 0, out);
  return out + "\n";
}

void WriteTextFile(const fs::path& file, const std::string& text) {
  const fs::path tmp = file.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw TemplateError(file.string() + ": cannot be written");
    out << text;
    if (!out.flush()) throw TemplateError(file.string() + ": write failed");
  }
  std::error_code ec;
  fs::rename(tmp, file, ec);
  if (ec) throw TemplateError(file.string() + ": cannot be replaced: " + ec.message());
}

}  // namespace eng
