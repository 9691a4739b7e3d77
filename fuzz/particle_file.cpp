// Particle effect files, built and then played for a second: a value the loader lets
// through must not make the effect misbehave (unbounded emission, casts out of range).
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/render/ParticleSystem.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Prepare();
  eng::Scene scene;
  try {
    const auto tmpl = eng::Template::Parse(fuzz::Text(data, size), "fuzz.json");
    eng::GameObject* root = eng::Instantiate(scene, *tmpl);
    for (eng::ParticleSystem* ps : root->GetComponentsInChildren<eng::ParticleSystem>(true))
      ps->Play(false);
    for (int i = 0; i < 60; ++i) scene.Frame(1.0f / 60.0f);
  } catch (const eng::TemplateError&) {
  } catch (const eng::AssetError&) {
  }
  return 0;
}
