#include "publisher/AsyncSceneTransfer.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/platform/BackgroundWork.h"

namespace Larkspur {

namespace {

// Runs on the worker. Anything thrown here is kept in the future and thrown again by get() in
// Update.
std::shared_ptr<const eng::Template> ReadAndParse(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw eng::TemplateError(file.string() + ": cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  return eng::Template::Parse(text.str(), file.string());
}

}  // namespace

void AsyncSceneTransfer::Visit(eng::FieldVisitor& v) {
  v.Field("sceneName", sceneName);
}

void AsyncSceneTransfer::Start() {
  std::string error;
  const auto file =
      eng::Resources::Resolve("Scenes/" + sceneName, eng::Template::kAssetExtension, &error);
  if (!file) {
    spdlog::error("AsyncSceneTransfer on \"{}\": scene \"{}\" cannot be loaded: {}",
                  gameObject().Path(), sceneName, error);
    return;
  }
  asyncOp = eng::StartInBackground(ReadAndParse, *file);
}

void AsyncSceneTransfer::Update() {
  if (!allowSceneActivation || !asyncOp.valid()) return;
  if (asyncOp.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  try {
    // get() empties the future, so a result or an error is handled once.
    scene().System<eng::SceneManager>().LoadSceneNextFrame(sceneName, asyncOp.get());
    done_ = true;
  } catch (const std::exception& e) {
    spdlog::error("AsyncSceneTransfer on \"{}\": scene \"{}\" cannot be loaded: {}",
                  gameObject().Path(), sceneName, e.what());
  }
}

ENG_REGISTER_COMPONENT(AsyncSceneTransfer)

}  // namespace Larkspur
