/*
 * Reads template text into JSON and checks only its outer shape; the keys inside are checked when
 * objects are built from it.
 */
#include "engine/core/Template.h"

#include <fstream>
#include <sstream>

namespace eng {

std::shared_ptr<Template> Template::LoadAsset(const std::filesystem::path& file,
                                              std::string_view resourcePath) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw TemplateError(file.string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  // The file path becomes the source named in error messages, while the resource path is kept
  // apart for recognising templates that contain themselves.
  auto t = Parse(ss.str(), file.string());
  t->resourcePath_ = std::string(resourcePath);
  return t;
}

std::shared_ptr<Template> Template::Parse(const std::string& text, std::string source) {
  auto t = std::make_shared<Template>();
  t->source_ = std::move(source);
  try {
    t->json_ = Json::parse(text);
  } catch (const Json::exception& e) {
    // Parse errors and numbers beyond the double range (1e400) alike.
    throw TemplateError(t->source_ + ": invalid JSON: " + e.what());
  }
  if (!t->json_.is_object()) throw TemplateError(t->source_ + ": expected an object at the top");
  // isScene comes first, so "objects" is known to exist when it is indexed.
  if (t->isScene() && !t->json_["objects"].is_array())
    throw TemplateError(t->source_ + ": \"objects\" must be a list");
  return t;
}

}  // namespace eng
