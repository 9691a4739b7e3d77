/*
 * Builds the JSON of one template object step by step. Setters write into the node's own JSON and
 * return the node for chaining, while Child moves a finished node's JSON into its parent. Keys
 * that are not set stay absent, which lets an instance keep its template's values.
 */
#include "app/stage-gen/TemplateNode.h"

#include <utility>

TemplateNode::TemplateNode(std::string name) {
  json_["name"] = std::move(name);
}

TemplateNode TemplateNode::Instance(std::string name, const std::string& templatePath) {
  TemplateNode n(std::move(name));
  n.json_["template"] = templatePath;
  return n;
}

TemplateNode TemplateNode::Shape(std::string name, const char* mesh, const char* material,
                                 const eng::Vec3& at, const eng::Vec3& scale) {
  TemplateNode n(std::move(name));
  n.At(at).Scale(scale).Add("MeshRenderer", {{"material", material}, {"mesh", mesh}});
  return n;
}

// Created on first use, so a node that is never placed has no transform entry.
eng::Json& TemplateNode::Transform() {
  if (!json_.contains("transform")) json_["transform"] = eng::Json::object();
  return json_["transform"];
}

TemplateNode& TemplateNode::At(const eng::Vec3& position) {
  Transform()["position"] = Vec(position);
  return *this;
}

TemplateNode& TemplateNode::Rotate(const eng::Vec3& eulerDegrees) {
  Transform()["rotation"] = Vec(eulerDegrees);
  return *this;
}

TemplateNode& TemplateNode::Scale(const eng::Vec3& scale) {
  Transform()["scale"] = Vec(scale);
  return *this;
}

TemplateNode& TemplateNode::Layer(int layer) {
  json_["layer"] = layer;
  return *this;
}

TemplateNode& TemplateNode::Inactive() {
  json_["active"] = false;
  return *this;
}

// The list appears with the first component, as push_back turns a missing entry into an array.
// Adding a type twice gives two entries, and a field called "type" would replace the type itself.
TemplateNode& TemplateNode::Add(const std::string& type, eng::Json fields) {
  eng::Json c = eng::Json::object();
  c["type"] = type;
  for (auto it = fields.begin(); it != fields.end(); ++it) c[it.key()] = *it;
  json_["components"].push_back(std::move(c));
  return *this;
}

// The parent takes its own copy of the JSON, so a child must be complete first; later changes to
// it do not reach the parent.
TemplateNode& TemplateNode::Child(TemplateNode child) {
  json_["children"].push_back(std::move(child.json_));
  return *this;
}

// Both ways of making a node set the name. The reference is valid only while the node lives.
const std::string& TemplateNode::name() const {
  return json_["name"].get_ref<const std::string&>();
}

eng::Json TemplateNode::Vec(const eng::Vec2& v) {
  return eng::Json::array({v.x, v.y});
}

eng::Json TemplateNode::Vec(const eng::Vec3& v) {
  return eng::Json::array({v.x, v.y, v.z});
}
