#include "hole/HolePit.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"

namespace {

// As deep as this at least, and this many times as deep as the opening is wide.
constexpr float kMinDepth = 3.5f;
constexpr float kDepthPerWidth = 2.5f;
// The walls reach the dark over this share of the opening's width, from this depth.
constexpr float kFadePerWidth = 0.4f;
constexpr float kMinFade = 0.6f;

constexpr const char* kMainColor = "_MainColor";
constexpr const char* kRimColor = "_RimColor";

}  // namespace

std::shared_ptr<const eng::Mesh> HolePit::Mesh() {
  static const std::shared_ptr<const eng::Mesh> pit = [] {
    // The opening's own round shape, two units tall, without its top cap and turned
    // inside out: the walls and floor as seen from within.
    const auto& shape = *eng::PrimitiveMesh::Get(eng::PrimitiveType::Cylinder);
    auto m = std::make_shared<eng::Mesh>();
    m->name = "Pit";
    for (size_t i = 0; i < shape.positions.size(); ++i) {
      const eng::Vec3& p = shape.positions[i];
      m->positions.push_back({p.x, (p.y - 1) * 0.5f, p.z});
      m->normals.push_back(-shape.normals[i]);
      m->uvs.push_back(shape.uvs[i]);
    }
    for (size_t t = 0; t + 2 < shape.indices.size(); t += 3) {
      const uint32_t a = shape.indices[t], b = shape.indices[t + 1], c = shape.indices[t + 2];
      const bool topCap =
          shape.normals[a].y > 0.5f && shape.normals[b].y > 0.5f && shape.normals[c].y > 0.5f;
      if (!topCap) m->indices.insert(m->indices.end(), {a, c, b});
    }
    m->RecalculateBounds();
    return m;
  }();
  return pit;
}

void HolePit::Create(eng::GameObject& parent, eng::MeshRenderer& model) {
  model_ = &model;
  eng::GameObject* pit = parent.scene().CreateObject("Pit", &parent.transform());
  auto* renderer = pit->AddComponent<eng::MeshRenderer>();
  renderer->SetMesh(Mesh());
  const std::shared_ptr<eng::Material> look = model.sharedMaterial();
  auto m = look ? eng::Material::InstanceOf(*look) : std::make_shared<eng::Material>();
  m->SetFloat(eng::Material::kStencilCutOut, 0);
  m->SetFloat(eng::Material::kBelowGround, 1);
  renderer->SetSharedMaterial(std::move(m));
  pit_ = renderer;
  Follow();
}

void HolePit::Follow() {
  eng::MeshRenderer* model = model_.Get();
  eng::MeshRenderer* pit = pit_.Get();
  const std::shared_ptr<const eng::Mesh> shape = model ? model->mesh() : nullptr;
  if (!pit || !shape) return;
  const eng::Bounds& local = shape->bounds();
  const eng::Mat4 world = model->transform().LocalToWorldMatrix();
  const float top = (world * eng::Vec4(0, local.max().y, 0, 1)).y;
  const eng::Vec3 centre(world * eng::Vec4(local.center, 1));
  const eng::Vec3 size(glm::length(eng::Vec3(world[0])) * local.size().x, 0,
                       glm::length(eng::Vec3(world[2])) * local.size().z);
  const float depth = std::max(kMinDepth, kDepthPerWidth * size.x);
  eng::Transform& t = pit->transform();
  t.SetPosition({centre.x, top, centre.z});
  t.SetRotation(model->transform().rotation());
  const eng::Vec3 parentScale = t.parent() ? t.parent()->lossyScale() : eng::Vec3(1);
  t.SetLocalScale(eng::Vec3(size.x, depth, size.z) / glm::max(glm::abs(parentScale), 1e-6f));

  // The walls take the model's colours as they change (a hit flashes them), and
  // darken over the fog band down from the opening.
  const std::shared_ptr<eng::Material> look = model->sharedMaterial();
  const std::shared_ptr<eng::Material> own = pit->sharedMaterial();
  if (!own) return;
  if (look) {
    own->SetColor(kMainColor, look->GetColor(kMainColor));
    own->SetColor(kRimColor, look->GetColor(kRimColor));
  }
  const float fade = std::clamp(kFadePerWidth * size.x, kMinFade, kMaxFade);
  own->SetFloat("_FogMinHeight", top - fade);
  own->SetFloat("_FogMaxHeight", top);
}
