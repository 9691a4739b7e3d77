#include "engine/render/gl/WorldCanvasRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/OverlayHitTest.h"
#include "engine/render/gl/DrawList.h"
#include "engine/render/gl/Frustum.h"
#include "engine/render/gl/Gl.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace eng::gl {

namespace {

// A canvas facing the sky this squarely is a marking on the ground.
constexpr float kGroundFacing = 0.7f;
// Letters are rasterised at a power of two of the size they need, so a canvas
// gliding towards the camera steps through a few glyph atlases instead of making one
// per frame, and is never magnified past its atlas.
constexpr float kMinGlyphPixels = 1.0f / 8;
constexpr float kMaxGlyphPixels = 4;

struct Box {
  Vec3 lo{1e30f};
  Vec3 hi{-1e30f};
  bool empty() const { return lo.x > hi.x; }
};

void Extend(const Transform& t, Box& box) {
  const GameObject& obj = t.gameObject();
  if (!obj.activeInHierarchy()) return;
  if (const RectTransform* rt = obj.GetComponent<RectTransform>()) {
    const RectTransform::Rect r = rt->rect();
    const Mat4 m = t.LocalToWorldMatrix();
    for (const Vec2 corner : {r.min, Vec2{r.min.x, r.max().y}, r.max(), Vec2{r.max().x, r.min.y}}) {
      const Vec3 p(m * Vec4(corner, 0, 1));
      box.lo = glm::min(box.lo, p);
      box.hi = glm::max(box.hi, p);
    }
  }
  for (const Transform* child : t.children()) Extend(*child, box);
}

float GlyphPixels(const Transform& canvas, float along, const ViewSetup& view, int heightPx) {
  const float worldPerUnit = std::abs(canvas.lossyScale().y);
  const float pixelsPerWorld =
      static_cast<float>(heightPx) / (2 * std::max(along, 1e-3f) * view.tanHalfFov);
  const float needed = std::clamp(worldPerUnit * pixelsPerWorld, kMinGlyphPixels, kMaxGlyphPixels);
  return std::exp2(std::ceil(std::log2(needed)));
}

}  // namespace

bool WorldCanvasRenderer::Init(std::string& error) {
  return elements_.Init(error);
}

void WorldCanvasRenderer::Gather(Scene& scene, const ViewSetup& view) {
  seen_.clear();
  const Frustum frustum(view.viewProj);
  for (Canvas* canvas : WorldCanvases(scene)) {
    Box box;
    Extend(canvas->transform(), box);
    if (box.empty()) continue;
    const Vec3 centre = (box.lo + box.hi) * 0.5f;
    if (!frustum.Sees(centre, (box.hi - box.lo) * 0.5f)) continue;
    // A canvas shows its face to a camera looking along its forward axis.
    const Vec3 facing = -canvas->transform().forward();
    seen_.push_back(
        {canvas, glm::dot(centre - view.cameraPos, view.cameraForward), facing.y > kGroundFacing});
  }
  // Blended without writing depth, so the far ones go down first.
  std::stable_sort(seen_.begin(), seen_.end(),
                   [](const Seen& a, const Seen& b) { return a.along > b.along; });
}

// Markings on the ground lie side by side, never over one another, so they need no
// order among themselves: each one's first run goes down, then each one's second,
// and runs of the same texture (the outlines of every label, then their letters)
// become one draw call.
void WorldCanvasRenderer::MergeMarkings(size_t count) {
  for (size_t run = 0;; ++run) {
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
      const auto& commands = markings_[i].commands();
      if (run >= commands.size()) continue;
      any = true;
      const UiBatch::Command& c = commands[run];
      onGround_.AddTriangles(c.texture, &markings_[i].vertices()[static_cast<size_t>(c.first)],
                             c.count);
    }
    if (!any) return;
  }
}

int WorldCanvasRenderer::Draw(Scene& scene, const ViewSetup& view, int widthPx, int heightPx,
                              const DistanceFog& fog) {
  if (!elements_.ready()) return 0;
  const UiScissor whole{0, 0, widthPx, heightPx};
  onGround_.Clear(whole);
  standing_.Clear(whole);
  Gather(scene, view);
  size_t grounds = 0;
  for (const Seen& s : seen_) {
    UiBatch* into = &standing_;
    if (s.onGround) {
      if (grounds == markings_.size()) markings_.emplace_back();
      into = &markings_[grounds++];
      into->Clear(whole);
    }
    elements_.Add(s.canvas->gameObject(), Mat4(1),
                  GlyphPixels(s.canvas->transform(), s.along, view, heightPx), *into);
  }
  MergeMarkings(grounds);
  if (onGround_.commands().empty() && standing_.commands().empty()) return 0;

  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // The hole's opening is marked in the stencil: no road there, so no road marking.
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_NOTEQUAL, 1, 0xff);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  elements_.Submit(onGround_, view.viewProj, fog);
  glDisable(GL_STENCIL_TEST);
  elements_.Submit(standing_, view.viewProj, fog);

  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
  return static_cast<int>(onGround_.commands().size() + standing_.commands().size());
}

}  // namespace eng::gl
