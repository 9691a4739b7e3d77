#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "course/StageCheckPoint.h"
#include "engine/camera/Camera.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "hud/ShippedScene.h"

namespace {

using testing_support::ShippedScene;

struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  void Add(float x, float y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool Inside(float w, float h) const { return x0 >= 0 && y0 >= 0 && x1 <= w && y1 <= h; }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "[" << b.x0 << ", " << b.y0 << " .. " << b.x1 << ", " << b.y1 << "]";
}

// The end of a stage played by the built-in player, looked at on the screens players
// have: whatever the overlay puts up must leave the result on the road readable.
class EndScreenLayout : public ShippedScene, public testing::WithParamInterface<int> {
 protected:
  void PlayToTheOpenChest(int stage) {
    Launch(/*autoplay=*/true, stage);
    for (int frame = 0; frame < 60 * 120 && gm->State() != GameState::END_SCENE; ++frame) Frames(1);
    ASSERT_EQ(gm->State(), GameState::END_SCENE);
    // The lid has swung open and the gems are on their way.
    RunFor(1.0f);
    for (StageCheckPoint* c : scene().FindObjectsOfType<StageCheckPoint>())
      if (c->GetCheckType() == StageCheckPoint::CheckType::END) end = c;
    ASSERT_NE(end, nullptr);
    camera = scene().FindObjectOfType<eng::Camera>();
    ASSERT_NE(camera, nullptr);
  }

  // An overlay element as it lies on the screen.
  Box OnOverlay(const std::string& path) {
    Box b;
    const eng::GameObject* obj = scene().Find(path);
    EXPECT_NE(obj, nullptr) << path;
    if (!obj || !obj->activeInHierarchy()) return b;
    for (const eng::Vec3& c : obj->GetComponent<eng::RectTransform>()->GetWorldCorners())
      b.Add(c.x, c.y);
    return b;
  }
  // An element standing on the road, seen through the main camera.
  Box OnRoad(const eng::RectTransform& rect) const {
    Box b;
    for (const eng::Vec3& c : rect.GetWorldCorners()) {
      const eng::Vec3 s = camera->WorldToScreenPoint(c);
      b.Add(s.x, s.y);
    }
    return b;
  }
  Box Chest() const {
    Box b;
    eng::GameObject* chest = end->chestObject.Get();
    if (!chest) return b;
    // Its corners, not its box: a turned chest's box reaches well past what is drawn.
    for (const eng::MeshRenderer* r : chest->GetComponentsInChildren<eng::MeshRenderer>()) {
      const auto mesh = r->mesh();
      if (!mesh) continue;
      const eng::Mat4 toWorld = r->transform().LocalToWorldMatrix();
      for (const eng::Vec3& p : mesh->positions) {
        const eng::Vec3 s = camera->WorldToScreenPoint(eng::Vec3(toWorld * eng::Vec4(p, 1)));
        b.Add(s.x, s.y);
      }
    }
    return b;
  }
  // The label of end point k, and its sign while it still stands on the road.
  const eng::RectTransform* Label(int k) const {
    eng::GameObject* point = end->GetEndPoints()[static_cast<size_t>(k)].Get();
    const eng::Text* text = point ? point->GetComponentInChildren<eng::Text>() : nullptr;
    return text ? text->gameObject().GetComponent<eng::RectTransform>() : nullptr;
  }

  StageCheckPoint* end = nullptr;
  eng::Camera* camera = nullptr;
};

// On every shape: the labels of the marks the hole passed, the one it stopped on and
// the next one, and the next one's sign, are covered neither by the chest nor by the
// NEXT button, the tier banner, the title or the gem counter; and those four and the
// chest keep clear of each other. The mark the result stands on is wholly on screen.
TEST_P(EndScreenLayout, TheChestAndTheOverlayLeaveTheResultOnTheRoadReadable) {
  PlayToTheOpenChest(GetParam());
  const int stop = gm->GetHoleEndScore();
  struct Shape {
    int w, h;
  };
  for (const Shape shape : {Shape{540, 960}, Shape{390, 844}, Shape{768, 1024}, {1280, 720}}) {
    SCOPED_TRACE(testing::Message() << shape.w << "x" << shape.h);
    eng::Screen::SetSurfaceSize(shape.w, shape.h);
    Frames(1);
    const float w = static_cast<float>(eng::Screen::width());
    const float h = static_cast<float>(eng::Screen::height());
    const std::vector<std::pair<std::string, Box>> overlay = {
        {"NEXT", OnOverlay("Canvas/End/Clear Button")},
        {"banner", OnOverlay("Canvas/End/Banner Holder/Banner")},
        {"title", OnOverlay("Canvas/Clear/Title")},
        {"gems", OnOverlay("Canvas/Gems/Back")},
        {"chest", Chest()},
    };
    for (size_t i = 0; i < overlay.size(); ++i) {
      EXPECT_TRUE(overlay[i].second.Inside(w, h)) << overlay[i].first << " " << overlay[i].second;
      for (size_t j = i + 1; j < overlay.size(); ++j)
        EXPECT_FALSE(overlay[i].second.Overlaps(overlay[j].second))
            << overlay[i].first << " covers " << overlay[j].first;
    }
    std::vector<std::pair<std::string, Box>> road;
    for (int k = 0; k <= std::min(stop + 1, 12); ++k)
      if (const eng::RectTransform* label = Label(k))
        road.emplace_back("the label of mark " + std::to_string(k), OnRoad(*label));
    ASSERT_FALSE(road.empty());
    EXPECT_TRUE(road[static_cast<size_t>(stop)].second.Inside(w, h))
        << "the mark stopped on " << road[static_cast<size_t>(stop)].second;
    if (stop < 12) {
      eng::GameObject* next = end->GetEndPoints()[static_cast<size_t>(stop + 1)].Get();
      eng::GameObject* sign = next ? next->Find("Rank") : nullptr;
      ASSERT_NE(sign, nullptr);
      road.emplace_back("the next mark's sign", OnRoad(*sign->GetComponent<eng::RectTransform>()));
    }
    for (const auto& [what, at] : road) {
      // What the screen's edge cuts off is not covered by anything.
      if (!at.Inside(w, h)) continue;
      for (const auto& [name, over] : overlay)
        EXPECT_FALSE(over.Overlaps(at)) << name << " " << over << " covers " << what << " " << at;
    }
  }
  eng::Screen::ResetSize();
}

// Stage 3 stops the hole part-way along the marks, stage 1 on the last one.
INSTANTIATE_TEST_SUITE_P(Stages, EndScreenLayout, testing::Values(3, 1),
                         [](const auto& param) { return "Stage" + std::to_string(param.param); });

}  // namespace
