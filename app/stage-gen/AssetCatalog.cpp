/*
 * Appends materials and templates to one list in call order; a template is stored as its node's
 * JSON at that moment.
 */
#include "app/stage-gen/AssetCatalog.h"

#include <utility>

void AssetCatalog::AddMaterial(std::string resourcePath, eng::Json json) {
  assets_.push_back({std::move(resourcePath), Kind::Material, std::move(json)});
}

void AssetCatalog::AddTemplate(std::string resourcePath, const TemplateNode& root) {
  assets_.push_back({std::move(resourcePath), Kind::Template, root.json()});
}
