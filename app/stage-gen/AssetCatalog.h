#pragma once

#include <string>
#include <vector>

#include "app/stage-gen/TemplateNode.h"

// The assets one generator run writes, in the order they must be written: the
// materials and effects that prefabs name, then the prefabs that stages name,
// then the stages.
class AssetCatalog {
 public:
  enum class Kind { Material, Template };
  struct Asset {
    std::string resourcePath;
    Kind kind;
    eng::Json json;
  };

  void AddMaterial(std::string resourcePath, eng::Json json);
  void AddTemplate(std::string resourcePath, const TemplateNode& root);

  const std::vector<Asset>& assets() const { return assets_; }

 private:
  std::vector<Asset> assets_;
};
