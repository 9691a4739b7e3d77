/*
 * Turns a live object tree into template JSON that leaves out values equal to the defaults.
 * FullObjectJson writes one object with its components and hands each child to ObjectJson, which
 * calls back into FullObjectJson, so the two recurse together. For a nested instance ObjectJson
 * also builds a fresh copy of the template in the same scene, writes that too and compares the
 * results.
 */
#include "engine/core/TemplateSaver.h"

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/TemplateBuilder.h"
#include "engine/core/TemplateFieldWriter.h"

namespace eng {

Json SaveTemplate(GameObject& root) {
  return TemplateSaver::Save(root);
}

Json TemplateSaver::Save(GameObject& root) {
  // A tree whose root is itself an instance is written back as that instance.
  return root.templatePath.empty() ? FullObjectJson(root, &root) : ObjectJson(root, &root);
}

Json TemplateSaver::ComponentJson(Component& c, GameObject* base) {
  TemplateFieldWriter writer(base);
  c.Visit(writer);
  Json fields = writer.Result();
  Json out = Json::object();
  out["type"] = c.TypeName();
  auto fresh = ComponentRegistry::Instance().Create(c.TypeName());
  // If Create gives nothing, this stays null, contains finds no key in it and all fields are
  // written.
  Json defaults;
  if (fresh) {
    TemplateFieldWriter dw(base);
    fresh->Visit(dw);
    defaults = dw.Result();
  }
  for (auto it = fields.begin(); it != fields.end(); ++it)
    if (!defaults.contains(it.key()) || defaults[it.key()] != *it) out[it.key()] = *it;
  return out;
}

Json TemplateSaver::ObjectJson(GameObject& go, GameObject* base) {
  Json full = FullObjectJson(go, base);
  if (go.templatePath.empty()) return full;
  // Keep only what differs from the nested template; if a child of the instance was
  // changed, keep the whole object rather than lose the change.
  auto tmpl = Resources::Load<Template>(go.templatePath);
  // Here and in the later fallbacks the object is written out in full, without a "template" key.
  if (!tmpl) return full;
  Scene& scene = go.scene();
  GameObject* fresh = nullptr;
  try {
    TemplateBuilder builder(scene, *tmpl);
    fresh = builder.BuildTree();
    // The fresh tree is used after the builder's scope ends, so it is taken over here and
    // destroyed below.
    builder.Keep();
  } catch (const TemplateError&) {
    return full;
  }
  // Both sides are written in full and relative to their own root, so matching references give
  // equal paths. The JSON holds no pointers into the tree, which can then be destroyed.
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
  // Components are matched by position, and the diff has no way to say that one was removed.
  if (fc.size() < bc.size()) return full;
  Json comps = Json::array();
  for (size_t i = 0; i < fc.size(); ++i) {
    if (i < bc.size()) {
      if (bc[i]["type"] != fc[i]["type"]) return full;
      Json diff = Json::object();
      diff["type"] = fc[i]["type"];
      for (auto it = fc[i].begin(); it != fc[i].end(); ++it)
        if (!bc[i].contains(it.key()) || bc[i][it.key()] != *it) diff[it.key()] = *it;
      // With a class default of 10, a template value of 5 and an instance back at 10, fc lacks the
      // field, and a diff without it would let the template's 5 return.
      for (auto it = bc[i].begin(); it != bc[i].end(); ++it)
        if (!fc[i].contains(it.key())) return full;  // a field went back to its default
      // The type is always in diff, so a size of 1 means that no field differs.
      if (diff.size() > 1) comps.push_back(diff);
    } else {
      comps.push_back(fc[i]);
    }
  }
  if (!comps.empty()) out["components"] = comps;
  const Json& bch = baseJson.contains("children") ? baseJson["children"] : Json::array();
  const Json& fch = full.contains("children") ? full["children"] : Json::array();
  if (fch.size() < bch.size()) return full;
  // The template's own children must match exactly; only those added after them are written as
  // extra.
  for (size_t i = 0; i < bch.size(); ++i)
    if (bch[i] != fch[i]) return full;
  if (fch.size() > bch.size()) {
    Json extra = Json::array();
    for (size_t i = bch.size(); i < fch.size(); ++i) extra.push_back(fch[i]);
    out["children"] = extra;
  }
  return out;
}

Json TemplateSaver::FullObjectJson(GameObject& go, GameObject* base) {
  Json j = Json::object();
  j["name"] = go.name();
  if (!go.activeSelf()) j["active"] = false;
  if (go.layer() != 0) j["layer"] = go.layer();
  const Transform& t = go.transform();
  Json tj = Json::object();
  auto vec = [](const Vec3& v) {
    return Json::array({TemplateFieldWriter::Number(v.x), TemplateFieldWriter::Number(v.y),
                        TemplateFieldWriter::Number(v.z)});
  };
  if (t.localPosition() != Vec3(0)) tj["position"] = vec(t.localPosition());
  const Vec3 euler = t.localEulerAngles();
  // With an euler hint the angles decide, so non-zero angles are written even if they amount to no
  // rotation. Otherwise the quaternion is compared with identity.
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
    // A nested instance becomes its own base, so its paths can be compared with those of a fresh
    // copy.
    children.push_back(ObjectJson(child, child.templatePath.empty() ? base : &child));
  }
  if (!children.empty()) j["children"] = children;
  return j;
}

}  // namespace eng
