/*
 * Loads scenes in the background through a transfer component and checks when they replace the
 * running scene. A test writes scene files into a temporary asset folder, adds a transfer with a
 * scene name, and runs frames with real pauses so that the worker thread can parse. The switch
 * needs both a finished load and a call to Transfer, in either order. Objects marked to be kept
 * survive it, and a failed load leaves the current scene in place.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/PlatformPump.h"
#include "publisher/AsyncSceneTransfer.h"
#include "publisher/DonDestroyObj.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace {

using Larkspur::AsyncSceneTransfer;
using testing_support::WriteFile;

class SceneTransfer : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    eng::Resources::SetRoot(assets.path());
    // The running scene has services after the scene manager, as the game has.
    scenes();
    scene.System<eng::PlatformPump>();
    WriteFile(assets / "Scenes/Next.json",
              R"({"objects": [{"name": "Next Root", "children": [{"name": "Child"}]},)"
              R"( {"name": "Floor", "components": [{"type": "BoxCollider"}]}]})");
  }
  void TearDown() override { eng::Resources::SetRoot(HOLE_SOURCE_ASSETS); }

  AsyncSceneTransfer* AddTransfer(const std::string& sceneName) {
    auto* t = scene.CreateObject("Transfer")->AddComponent<AsyncSceneTransfer>();
    // The name is set after the component was added, so the component may not depend on it while
    // it is being added.
    t->sceneName = sceneName;
    return t;
  }
  // Frames with short pauses, so the worker thread gets to finish its parse.
  bool FramesUntil(const std::function<bool()>& done, double maxSeconds = 5.0) {
    // The limit is wall-clock time because the parse runs in real time, whatever the game clock
    // says. Running out returns false, so a load that hangs fails the test and does not block it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      scene.Frame(kFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Has no condition to wait for, so it suits tests that something does not happen: 40 frames give
  // the worker at least 200 ms.
  void PausedFrames(int n) {
    for (int i = 0; i < n; ++i) {
      scene.Frame(kFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  eng::SceneManager& scenes() { return scene.System<eng::SceneManager>(); }

  testing_support::TempDir assets;
};

TEST_F(SceneTransfer, TheLoadedSceneWaitsForTransferThenReplacesTheCurrentOne) {
  AddTransfer("Next");
  PausedFrames(40);
  EXPECT_EQ(scene.Find("Next Root"), nullptr) << "shown before Transfer";
  ASSERT_NE(scene.Find("Transfer"), nullptr);

  scene.FindObjectOfType<AsyncSceneTransfer>()->Transfer();
  ASSERT_TRUE(FramesUntil([&] { return scene.Find("Next Root") != nullptr; }));
  EXPECT_NE(scene.Find("Next Root/Child"), nullptr);
  EXPECT_NE(scene.Find("Floor"), nullptr)
      << "objects that bring their own engine services load too";
  EXPECT_EQ(scene.Find("Transfer"), nullptr);
  EXPECT_EQ(scenes().activeSceneName(), "Next");
}

TEST_F(SceneTransfer, ATransferAskedForAtOnceActivatesWhenLoadingEnds) {
  // Transfer is called before any frame has run, so the request has to be remembered until the
  // load is done.
  AddTransfer("Next")->Transfer();
  ASSERT_TRUE(FramesUntil([&] { return scene.Find("Next Root") != nullptr; }));
}

TEST_F(SceneTransfer, KeptObjectsSurviveTheTransfer) {
  scene.CreateObject("Kept")->AddComponent<Larkspur::DonDestroyObj>();
  scene.CreateObject("Dropped");
  AddTransfer("Next")->Transfer();
  ASSERT_TRUE(FramesUntil([&] { return scene.Find("Next Root") != nullptr; }));
  EXPECT_NE(scene.Find("Kept"), nullptr);
  EXPECT_EQ(scene.Find("Dropped"), nullptr);
}

TEST_F(SceneTransfer, KeepingAChildIsReportedBecauseOnlyRootsSurvive) {
  LogCapture log;
  eng::GameObject* root = scene.CreateObject("Root");
  // The warning is expected from adding the component itself, as no frame runs before the log is
  // read.
  scene.CreateObject("Inner", &root->transform())->AddComponent<Larkspur::DonDestroyObj>();
  EXPECT_EQ(log.Count("DonDestroyObj on \"Root/Inner\": only root objects survive"), 1u);
}

TEST_F(SceneTransfer, ABrokenOrMissingSceneIsReportedAndTheCurrentSceneStays) {
  // The text breaks off after a key, so the file exists but cannot be parsed; the other case has
  // no file at all.
  WriteFile(assets / "Scenes/Broken.json", R"({"objects": [ {"name": )");
  struct Case {
    const char* scene;
    const char* logged;
  };
  for (const Case& c : {Case{"Broken", "Broken.json: invalid JSON"},
                        Case{"Absent", "scene \"Absent\" cannot be loaded"}}) {
    SCOPED_TRACE(c.scene);
    LogCapture log;
    AsyncSceneTransfer* t = AddTransfer(c.scene);
    t->Transfer();
    PausedFrames(40);
    EXPECT_TRUE(log.Contains(c.logged));
    EXPECT_FALSE(t->isDone());
    EXPECT_NE(scene.Find("Transfer"), nullptr);
    // Removes this case's transfer, so that the search by name in the next case cannot find the
    // old object.
    scene.DestroyImmediate(&t->gameObject());
  }
}

}  // namespace
