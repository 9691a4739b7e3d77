/*
 * Turns a scene into sorted, instanced draw batches for the camera and for the sun's shadow map,
 * making no GL calls itself. SetupView derives the camera and light matrices, which Build needs to
 * cull and to measure depth. Build then walks the scene, giving each visible mesh a 64-bit sort
 * key, and Fill sorts the keys and cuts them into batches. Material data, mesh ids and texture ids
 * are gathered anew in each Build, so they hold for one frame only. SetPrograms should come before
 * Build, as materials find their program by name in its table.
 */
#include "engine/render/gl/DrawList.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveMesh.h"

namespace eng::gl {

namespace {

// The sun: behind the camera's left shoulder, so fronts and tops are lit and
// shadows fall away from the player.
const Vec3 kTowardsSun = glm::normalize(Vec3(-0.45f, 1.0f, -0.55f));
constexpr float kShadowMapTexels = 1024;
constexpr float kMinShadowRadius = 14;
constexpr float kMaxShadowRadius = 70;
constexpr float kSunDistance = 120;

// The sort key from the top bit down: pass 4 bits, order 4, program 6, texture 10, mesh 16, depth
// 24. Sorting by the key therefore groups by pass first and by distance last. A value too wide for
// its field would spill into the one above it.
constexpr int kPassShift = 60;
constexpr int kOrderShift = 56;
constexpr int kProgramShift = 50;
constexpr int kTextureShift = 40;
constexpr int kMeshShift = 24;
constexpr uint64_t kDepthMask = (1ull << kMeshShift) - 1;
// The texture field stores the index plus one, with 0 for no texture, so the highest index that
// fits is 1022.
constexpr int kMaxTextures = (1 << 10) - 1;
// Half the screen's height is 1: below this a round shape uses its low-detail twin.
constexpr float kLowDetailScreenRadius = 0.12f;

// Below the ground everything sinks into the dark, unless a material names a fog
// band of its own.
constexpr Color kGroundFog{0.063f, 0.063f, 0.078f, 1};
constexpr float kGroundFogLow = -3;
constexpr float kGroundFogHigh = 0;

Vec4 Rgba(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}

// The world box of a local box: the extents carried through the absolute matrix.
void WorldBox(const Mat4& world, const Vec3& localCenter, const Vec3& localExtents, Vec3& center,
              Vec3& extents) {
  center = Vec3(world * Vec4(localCenter, 1));
  // Absolute values keep negative axes from cancelling extents. Extents (1, 2, 3) turned a quarter
  // about y become (3, 2, 1). At other angles the box may be larger than the shape but never cuts
  // it.
  const glm::mat3 a(glm::abs(Vec3(world[0])), glm::abs(Vec3(world[1])), glm::abs(Vec3(world[2])));
  extents = a * localExtents;
}

Mat4 LocalMatrix(const Transform& t) {
  // Scaling the rotation's columns applies the scale first, then the rotation, then the position,
  // without three matrix products.
  Mat4 m = glm::mat4_cast(t.localRotation());
  const Vec3& s = t.localScale();
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vec4(t.localPosition(), 1);
  return m;
}

// Scatters neighbouring inputs over the whole range, yet gives the same result for the same input,
// which is what lets particles be recomputed each frame instead of stored.
uint32_t Hash(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return static_cast<uint32_t>(x);
}
// Uses the low 24 bits, which a float holds exactly; the result runs from 0 to 1 with both ends
// included.
float Unit(uint32_t h) {
  return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// Bright toon colours for bursts and confetti.
constexpr std::array<Vec4, 6> kParticlePalette{
    Vec4(1.0f, 0.80f, 0.20f, 1), Vec4(1.0f, 0.35f, 0.45f, 1), Vec4(0.35f, 0.80f, 1.0f, 1),
    Vec4(0.55f, 1.0f, 0.45f, 1), Vec4(1.0f, 1.0f, 1.0f, 1),   Vec4(0.80f, 0.50f, 1.0f, 1)};
constexpr float kParticleSize = 0.28f;
constexpr float kParticleSpeed = 3.2f;
constexpr float kParticleGravity = 5.0f;

}  // namespace

DrawList::DrawList() {
  for (PrimitiveType t : {PrimitiveType::Sphere, PrimitiveType::Cylinder, PrimitiveType::Capsule,
                          PrimitiveType::Cone})
    lowDetail_.emplace_back(PrimitiveMesh::Get(t), PrimitiveMesh::GetLowDetail(t));
}

// Programs past kMaxPrograms are dropped, since the key has no room for them. If two share a name,
// emplace keeps the first. A fallback outside the list becomes program 0.
void DrawList::SetPrograms(std::vector<ProgramInfo> programs, uint8_t fallback) {
  programs_ = std::move(programs);
  programs_.resize(std::min(programs_.size(), kMaxPrograms));
  programByName_.clear();
  for (size_t i = 0; i < programs_.size(); ++i)
    programByName_.emplace(programs_[i].name, static_cast<uint8_t>(i));
  fallback_ = fallback < programs_.size() ? fallback : 0;
}

// Matches by the mesh object itself, not by its contents. A mesh without a twin is returned as the
// caller's own reference, so the argument must outlive the result.
const std::shared_ptr<const Mesh>& DrawList::LowDetail(
    const std::shared_ptr<const Mesh>& mesh) const {
  for (const auto& [full, low] : lowDetail_)
    if (full == mesh) return low;
  return mesh;
}

bool DrawList::SetupView(Scene& scene, float aspect, ViewSetup& view) {
  const Camera* camera = scene.FindObjectOfType<Camera>();
  // Without a camera the view is left untouched and must not be used.
  if (!camera) return false;
  const Transform& t = camera->transform();
  view.cameraPos = t.position();
  const Quat rotation = t.rotation();
  view.cameraForward = rotation * kForward;
  view.cameraRight = rotation * kRight;
  view.cameraUp = rotation * kUp;
  view.view = camera->worldToCameraMatrix();
  // Keeps near above zero and far at least one percent beyond it, so the projection cannot divide
  // by zero whatever the camera is set to.
  const float nearZ = std::max(camera->nearClipPlane, 1e-3f);
  view.farPlane = std::max(camera->farClipPlane, nearZ * 1.01f);
  view.projection = glm::perspectiveLH_NO(
      glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f)), aspect, nearZ, view.farPlane);
  view.viewProj = view.projection * view.view;
  view.tanHalfFov = std::tan(glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f)) * 0.5f);
  view.lightDir = kTowardsSun;

  // The shadow map covers the ground the camera looks at, sized by how far away it
  // is, and moves in whole texels so shadow edges do not crawl.
  Vec3 focus = view.cameraPos + view.cameraForward * 20.0f;
  // A camera looking clearly down focuses where its line of sight meets the height 0: from 10
  // units up with a forward y of -0.5 that is 10 / 0.5 = 20 units along. The cap of 60 holds back
  // shallow views, which would meet the ground very far off; level views use the fixed 20 units
  // above.
  if (view.cameraForward.y < -0.05f) {
    const float along = -view.cameraPos.y / view.cameraForward.y;
    focus = view.cameraPos + view.cameraForward * std::min(along, 60.0f);
  }
  const float radius =
      std::clamp(glm::distance(view.cameraPos, focus) * 1.1f, kMinShadowRadius,
                 std::min(kMaxShadowRadius, scene.renderSettings().shadowDistance));
  const Mat4 lightView = glm::lookAtLH(focus + kTowardsSun * kSunDistance, focus, kForward);
  Vec4 origin = lightView * Vec4(focus, 1);
  const float texel = 2 * radius / kShadowMapTexels;
  const Vec2 snapped = glm::floor(Vec2(origin) / texel) * texel;
  const Mat4 lightProj = glm::orthoLH_NO(snapped.x - radius, snapped.x + radius, snapped.y - radius,
                                         snapped.y + radius, 1.0f, kSunDistance * 2);
  view.lightViewProj = lightProj * lightView;
  return true;
}

void DrawList::Build(Scene& scene, const ViewSetup& view, double timeSeconds) {
  time_ = timeSeconds;
  frustum_ = Frustum(view.viewProj);
  lightFrustum_ = Frustum(view.lightViewProj);
  // Looks are keyed by the material's address, so they may not outlive the frame: the address
  // could be reused, and changed properties would go unseen. The sets behind the warnings are not
  // cleared, which keeps each warning from repeating every frame.
  items_.clear();
  casters_.clear();
  blocks_.clear();
  looks_.clear();
  meshIndex_.clear();
  textureIndex_.clear();
  meshes_.clear();
  textures_.clear();
  particles_.clear();
  particleSystems_.clear();
  for (const Transform* root : scene.RootTransforms()) Walk(*root, Mat4(1), view);
  Fill();
}

void DrawList::Walk(const Transform& t, const Mat4& parentWorld, const ViewSetup& view) {
  const GameObject& go = t.gameObject();
  // An inactive object hides its whole subtree, while a disabled component below leaves out only
  // itself.
  if (!go.activeInHierarchy()) return;
  // The parent's matrix is handed down, so no object has to climb its ancestors again.
  const Mat4 world = parentWorld * LocalMatrix(t);
  for (const auto& c : go.components()) {
    if (!c->enabled()) continue;
    if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get()))
      AddRenderer(*r, world, view);
    else if (const auto* ps = dynamic_cast<const ParticleSystem*>(c.get());
             ps && ps->particleCount() > 0)
      AddParticles(*ps, world, time_);
  }
  for (const Transform* child : t.children()) Walk(*child, world, view);
}

// Numbers meshes in the order they are first met. Items and shadow casters share these ids, which
// have to fit the key's 16 bits.
int DrawList::MeshId(const std::shared_ptr<const Mesh>& mesh) {
  auto [it, added] = meshIndex_.try_emplace(mesh.get(), static_cast<int>(meshes_.size()));
  if (added) meshes_.push_back(mesh);
  return it->second;
}

// Works out once per frame how a material is drawn: program, texture, pass, shadow casting and the
// block of numbers for the shader. A null material is valid and gets the fallback program and the
// default values.
const DrawList::Look& DrawList::LookFor(const Material* m) {
  if (auto it = looks_.find(m); it != looks_.end()) return it->second;
  Look look;
  look.program = fallback_;
  if (m && !programs_.empty()) {
    if (auto it = programByName_.find(m->shader); it != programByName_.end())
      look.program = it->second;
    else if (unknownShaders_.insert(m->shader).second)
      spdlog::warn(
          "material \"{}\" names the shader \"{}\", which does not exist; it is drawn "
          "with the fallback program",
          m->name, m->shader);
  }
  const ProgramInfo* program = programs_.empty() ? nullptr : &programs_[look.program];
  // Read from the program the material names, before the next line replaces it with the one it is
  // drawn with.
  const bool textured = program && program->textured;
  look.program = program ? program->drawnWith : 0;
  auto color = [m](std::string_view p, const Color& fallback) {
    return m && m->HasProperty(p) ? m->GetColor(p) : fallback;
  };
  auto number = [m](std::string_view p, float fallback) {
    return m && m->HasProperty(p) ? m->GetFloat(p) : fallback;
  };
  MaterialData d{};
  const Color main = color("_MainColor", Color::White());
  d.mainColor = Rgba(main);
  // Unless authored, the shaded colour is the main one darkened, blue a little less: (1, 0.5, 0.2)
  // gives (0.6, 0.3, 0.13).
  d.shadowColor = Rgba(color("_ShadowColor", {main.r * 0.6f, main.g * 0.6f, main.b * 0.65f, 1}));
  d.rimColor = Rgba(color("_RimColor", Color::White()));
  d.specColor = Rgba(color("_SColor", Color::White()));
  d.fogColor = Rgba(color("_FogColor", kGroundFog));
  d.rim = {number("_RimAmount", 1), number("_RimPower", 0.4f), number("_RimAngle", 0.35f),
           number("_Glossiness", 1)};
  // Both heights are needed for a band of its own; with just one set, the ground's band from -3 to
  // 0 is used.
  const bool ownFog = m && m->HasProperty("_FogMinHeight") && m->HasProperty("_FogMaxHeight");
  d.fog = {number("_specularsmooth", 0.2f), ownFog ? m->GetFloat("_FogMinHeight") : kGroundFogLow,
           ownFog ? m->GetFloat("_FogMaxHeight") : kGroundFogHigh, number("_DistanceFog", 1)};
  d.texST = {1, 1, 0, 0};
  if (m) {
    const Vec2 scale = m->mainTextureScale();
    const Vec2 offset = m->GetTextureOffset(Material::kMainTexture);
    d.texST = {scale.x, scale.y, offset.x, offset.y};
    const std::string path = m->mainTexture();
    if (!path.empty() && textured) {
      auto [it, added] = textureIndex_.try_emplace(path, static_cast<int>(textures_.size()));
      if (added) textures_.push_back(path);
      // Textures beyond what the key can number all share the last index, which keeps them from
      // spilling into the program bits.
      look.texture = std::min(it->second, kMaxTextures - 1);
    }
  }
  // Without a texture of its own a material would sample white all over: its program's
  // twin without the texture draws the same for less.
  if (textured && look.texture < 0 && program->untextured)
    look.program = programs_[*program->untextured].drawnWith;
  auto flag = [&number](std::string_view p) { return number(p, 0) > 0.5f; };
  // The first match wins, so the order matters: a material flagged to draw in front stays in that
  // pass even at half alpha, while see-through ground goes to the transparent pass and is not
  // treated as ground.
  if (flag(Material::kStencilCutOut))
    look.pass = DrawPass::CutOut;
  else if (flag(Material::kBelowGround))
    look.pass = DrawPass::BelowGround;
  else if (flag(Material::kDrawInFront))
    look.pass = DrawPass::Front;
  else if (main.a < 0.99f)
    look.pass = DrawPass::Transparent;
  else if (flag(Material::kGround))
    look.pass = DrawPass::Ground;
  // Cut-outs draw nothing and what lies below the ground is hidden from the sun by
  // it; the ground receives shadows but casts none.
  look.casts = number(Material::kCastShadows, 1) > 0.5f && look.pass != DrawPass::CutOut &&
               look.pass != DrawPass::BelowGround && look.pass != DrawPass::Ground;
  look.lowDetail = flag(Material::kLowDetail);
  look.slot = AddBlock(d);
  look.outline = look.pass == DrawPass::Front ? std::max(0.0f, number("_OutlineWidth", 0)) : 0;
  if (look.outline > 0) {
    // One flat colour on every band, lit or not.
    const Vec4 ink = Rgba(color("_OutlineColor", Color::Black()));
    // Starts from the finished block, so the fog band and the other numbers match those of the
    // piece inside the outline.
    MaterialData o = d;
    o.mainColor = o.shadowColor = o.rimColor = o.specColor = o.fogColor = ink;
    o.texST = {1, 1, 0, 0};
    look.outlineSlot = AddBlock(o);
  }
  return looks_.emplace(m, look).first->second;
}

uint32_t DrawList::AddBlock(const MaterialData& d) {
  if (blocks_.size() < kMaxMaterials) {
    blocks_.push_back(d);
    return static_cast<uint32_t>(blocks_.size() - 1);
  }
  // More looks than a frame holds: the overflow shares the last slot's look.
  if (!overflowReported_)
    spdlog::warn("more than {} materials in one frame; the rest are drawn alike", kMaxMaterials);
  overflowReported_ = true;
  return kMaxMaterials - 1;
}

void DrawList::AddOutline(const Look& look, const Mat4& world, const Bounds& local, float along,
                          const ViewSetup& view, int meshId) {
  // The same thickness on screen wherever the piece is and however it is scaled:
  // each face moves out by that many world units along its own axis.
  const float thickness = look.outline * 2 * std::max(along, 0.01f) * view.tanHalfFov;
  Vec3 grow(1);
  // Measures the piece along its own axes in world units, then finds the scale that moves each
  // face out by thickness. With a thickness of 0.1 and a size of 2, the factor is 1 + 0.2 / 2 =
  // 1.1, so a face 1 unit from the centre moves to 1.1. The lower limit on size keeps a flat mesh
  // from dividing by zero.
  for (int i = 0; i < 3; ++i) {
    const float size = glm::length(Vec3(world[i])) * local.size()[i];
    grow[i] = 1 + 2 * thickness / std::max(size, 1e-4f);
  }
  // Read from right to left: move the box's centre to the origin, grow, move back. Without this a
  // mesh whose origin is off centre would get an outline thicker on one side.
  const Mat4 shell = world * glm::translate(Mat4(1), local.center) * glm::scale(Mat4(1), grow) *
                     glm::translate(Mat4(1), -local.center);
  // The texture bits stay 0, meaning none, and there is no depth.
  const uint64_t key = (static_cast<uint64_t>(DrawPass::FrontOutline) << kPassShift) |
                       (static_cast<uint64_t>(look.program) << kProgramShift) |
                       (static_cast<uint64_t>(meshId) << kMeshShift);
  items_.push_back({key, look.outlineSlot, shell});
}

// Adds one mesh to the shadow casters, the visible items, or both, each with its own test. Nothing
// is added for a renderer without a mesh or with an empty one.
void DrawList::AddRenderer(const MeshRenderer& r, const Mat4& world, const ViewSetup& view) {
  const std::shared_ptr<const Mesh> authored = r.mesh();
  if (!authored || authored->indices.empty()) return;
  const std::shared_ptr<Material> material = r.sharedMaterial();
  const Look& look = LookFor(material.get());
  const Bounds& local = authored->bounds();
  auto batchKey = [&](const std::shared_ptr<const Mesh>& mesh, uint64_t order) {
    // A missing texture is -1; adding one makes it 0, where the cast of -1 would set every bit
    // above the field as well.
    return (static_cast<uint64_t>(look.pass) << kPassShift) | (order << kOrderShift) |
           (static_cast<uint64_t>(look.program) << kProgramShift) |
           (static_cast<uint64_t>(look.texture + 1) << kTextureShift) |
           (static_cast<uint64_t>(MeshId(mesh)) << kMeshShift);
  };

  Vec3 centre, extents;
  WorldBox(world, local.center, local.extents, centre, extents);
  const std::shared_ptr<const Mesh>& low = LowDetail(authored);
  // Tested against the light's volume before the camera's, because an object outside the picture
  // can still throw its shadow into it. The shadow map uses the low-detail twin wherever there is
  // one.
  if (look.casts && lightFrustum_.Sees(centre, extents))
    casters_.push_back({static_cast<uint64_t>(MeshId(low)), world});
  if (!frustum_.Sees(centre, extents)) return;
  // Depth along the view direction, not the distance to the camera. It is negative for a centre
  // behind the camera, which is why the uses below limit it.
  const float along = glm::dot(centre - view.cameraPos, view.cameraForward);
  // Round shapes that cover few pixels may lose facets nobody would see, at the cost
  // of a second call for a batch whose near members keep theirs. A cut-out keeps its
  // exact shape.
  const float screenRadius = glm::length(extents) / (std::max(along, 0.01f) * view.tanHalfFov);
  const bool fewFacets =
      look.lowDetail || (look.pass != DrawPass::CutOut && screenRadius < kLowDetailScreenRadius);
  // Maps 0 to the far plane onto 24 bits: 50 units with the far plane at 100 becomes 8388607.
  uint64_t depth = static_cast<uint64_t>(std::clamp(along / view.farPlane, 0.0f, 1.0f) *
                                         static_cast<float>(kDepthMask));
  // Reversed so that see-through instances run from far to near. This orders the instances inside
  // a batch; program, texture and mesh stand higher in the key and come first.
  if (look.pass == DrawPass::Transparent) depth = kDepthMask - depth;
  if (look.outline > 0) AddOutline(look, world, local, along, view, MeshId(authored));
  // Higher ground first: what lies under the road then fails the depth test
  // before it is shaded.
  const uint64_t order =
      look.pass == DrawPass::Ground
          ? static_cast<uint64_t>(std::clamp(-(centre.y + extents.y) * 20.0f, 0.0f, 15.0f))
          : 0;
  // For ground, order counts how far its top lies below 0 in steps of 0.05: a top at -0.25 gives
  // 5. From -0.75 down it stays at 15, the most four bits hold, and tops at 0 or above all give 0.
  items_.push_back({batchKey(fewFacets ? low : authored, order) | depth, look.slot, world});
}

// Computes every live particle from its age and number alone, so no positions are stored between
// frames. Only the system's position matters; its rotation and scale are not used.
void DrawList::AddParticles(const ParticleSystem& ps, const Mat4& world, double) {
  const Vec3 origin(world[3]);
  const float life = std::max(ps.main.startLifetime, 1e-3f);
  // With 100 emitted and 20 alive, the numbers run from 80 to 99. A particle keeps its number, and
  // so its path and colour, as long as the ages are held oldest first.
  const unsigned long long firstId = ps.emittedCount() - ps.ages().size();
  // Seeded by the system's handle, not its address, so a run draws the same sparks
  // every time.
  const uint64_t seed = (static_cast<uint64_t>(ps.HandleIndex()) << 32) | ps.HandleGeneration();
  for (size_t i = 0; i < ps.ages().size(); ++i) {
    const float age = ps.ages()[i];
    const uint32_t h = Hash(seed * 0x9e3779b97f4a7c15ull + firstId + i);
    const float phi = Unit(h) * 6.2831853f;
    // Directions point upwards, from 0.35 to straight up at 1; side is chosen so that the vector
    // has length 1.
    const float up = 0.35f + 0.65f * Unit(Hash(h));
    const float side = std::sqrt(1 - up * up);
    const Vec3 dir(side * std::cos(phi), up, side * std::sin(phi));
    // Between half and full speed, 1.6 to 3.2 units a second.
    const float speed = kParticleSpeed * (0.5f + 0.5f * Unit(Hash(h + 1)));
    const Vec3 p = origin + dir * speed * age - Vec3(0, 0.5f * kParticleGravity * age * age, 0);
    // Falls from 1 at birth to 0 at the end of life. The particle stays opaque for the first half
    // and then fades: at three quarters of its life, fade is 0.25 and alpha 0.5. Its size shrinks
    // to 60 percent.
    const float fade = 1 - age / life;
    Vec4 colour = kParticlePalette[Hash(h + 2) % kParticlePalette.size()];
    colour.w = std::min(1.0f, fade * 2);
    particles_.push_back({Vec4(p, kParticleSize * (0.6f + 0.4f * fade)), colour});
  }
}

// Cuts the sorted items into runs that one instanced call can draw. Each batch names a range by
// its first index and count, so instances_ has to keep exactly the order of items_.
void DrawList::Fill() {
  std::sort(items_.begin(), items_.end(),
            [](const Item& a, const Item& b) { return a.key < b.key; });
  batches_.clear();
  instances_.resize(items_.size());
  // No real batch key can equal this, since the shift below leaves the top 24 bits zero; the first
  // item therefore opens a batch.
  uint64_t current = ~0ull;
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    // Dropping the depth bits makes objects at different distances fall into the same batch.
    const uint64_t batchKey = item.key >> kMeshShift;
    if (batchKey != current) {
      current = batchKey;
      batches_.push_back({static_cast<DrawPass>(item.key >> kPassShift),
                          static_cast<uint8_t>((item.key >> kProgramShift) & (kMaxPrograms - 1)),
                          static_cast<int>((item.key >> kMeshShift) & 0xffff),
                          static_cast<int>((item.key >> kTextureShift) & 0x3ff) - 1,
                          static_cast<uint32_t>(i), 0});
    }
    ++batches_.back().count;
    // The material slot travels with the instance and is not part of the key, so objects with
    // different materials still share a call when pass, order, program, texture and mesh agree.
    instances_[i] = {item.model, Vec4(static_cast<float>(item.slot), 0, 0, 0)};
  }
  // Opaque batches go nearest first, by their nearest object (each batch's first),
  // so what stands behind fails the depth test before it is shaded; within a batch
  // the instances are near to far already.
  const auto opaque =
      std::equal_range(batches_.begin(), batches_.end(), Batch{DrawPass::Opaque},
                       [](const Batch& a, const Batch& b) { return a.pass < b.pass; });
  // Only the batch records move; the instances stay where they are, and first still points at
  // them. Batches at equal depth keep their order by program, texture and mesh.
  std::stable_sort(opaque.first, opaque.second, [this](const Batch& a, const Batch& b) {
    return (items_[a.first].key & kDepthMask) < (items_[b.first].key & kDepthMask);
  });

  std::sort(casters_.begin(), casters_.end(),
            [](const Caster& a, const Caster& b) { return a.key < b.key; });
  shadowBatches_.clear();
  shadowInstances_.resize(casters_.size());
  for (size_t i = 0; i < casters_.size(); ++i) {
    // A caster's key is its mesh id alone: casters are batched by shape, whatever their material,
    // and their distance plays no part.
    const int mesh = static_cast<int>(casters_[i].key);
    if (shadowBatches_.empty() || shadowBatches_.back().mesh != mesh)
      shadowBatches_.push_back({DrawPass::Opaque, 0, mesh, -1, static_cast<uint32_t>(i), 0});
    ++shadowBatches_.back().count;
    shadowInstances_[i] = casters_[i].model;
  }
}

}  // namespace eng::gl
