// Material files: parsed or refused with an AssetError, never anything else.
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Prepare();
  try {
    eng::Material::Parse(fuzz::Text(data, size), "fuzz.mat.json");
  } catch (const eng::AssetError&) {
  }
  return 0;
}
