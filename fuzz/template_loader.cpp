// Templates and stages: any text either builds a tree that saves back, or is refused with a
// TemplateError (or an AssetError for an asset it names); nothing else may escape or crash.
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Prepare();
  eng::Scene scene;
  try {
    const auto tmpl = eng::Template::Parse(fuzz::Text(data, size), "fuzz.json");
    for (eng::GameObject* root : eng::InstantiateScene(scene, *tmpl))
      eng::TemplateText(eng::SaveTemplate(*root));
  } catch (const eng::TemplateError&) {
  } catch (const eng::AssetError&) {
  }
  return 0;
}
