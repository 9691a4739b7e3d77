#pragma once

#include <future>
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace eng {
class Template;
}

namespace Larkspur {

// Loads the next scene in the background and holds it back until Transfer: the file
// is read and parsed on a worker thread, and the scene replaces the current one on
// the main thread once both the parse has finished and Transfer has been called.
class AsyncSceneTransfer : public eng::Component {
 public:
  const char* TypeName() const override { return "AsyncSceneTransfer"; }
  void Visit(eng::FieldVisitor& v) override;

  void Start() override;
  void Update() override;

  // Lets the pending scene become active as soon as its loading has finished.
  void Transfer() { allowSceneActivation = true; }
  // The scene has been handed to the scene manager; it replaces this one next frame.
  bool isDone() const { return done_; }

  std::string sceneName;

 private:
  std::future<std::shared_ptr<const eng::Template>> asyncOp;
  bool allowSceneActivation = false;
  bool done_ = false;
};

}  // namespace Larkspur
