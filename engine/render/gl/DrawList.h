#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/Frustum.h"

namespace eng {
struct Bounds;
class Camera;
class Material;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class Scene;
class Transform;
}  // namespace eng

namespace eng::gl {

// A material program as the renderer built it: the shader name materials give, whether
// it samples the main texture, the program that draws it (named shaders that
// compile to the same code share one) and, for a textured one, the program that
// draws it without its texture, for materials that give none.
struct ProgramInfo {
  std::string name;
  bool textured = false;
  uint8_t drawnWith = 0;
  std::optional<uint8_t> untextured;
};
// Programs one frame can tell apart: the width of their field in the sort key.
constexpr size_t kMaxPrograms = 64;

// Drawn in this order. Materials flagged as cut-outs stamp their shape into the
// stencil first, drawing nothing; what lies below the ground is drawn only inside
// those shapes, and the ground only outside them, so an opening shows what is under
// it. The ground, which fills most of the screen, comes after the objects standing
// on it so that what they hide of it is never shaded. Last, on a cleared depth
// buffer, what is drawn in front of everything whatever stands between it and the
// camera, then the dark shells that outline it: each piece grown a little and seen
// from inside, so only its rim shows around the silhouette and it reads on any floor.
enum class DrawPass : uint8_t {
  CutOut,
  BelowGround,
  Opaque,
  Ground,
  Transparent,
  Front,
  FrontOutline
};

// A material's look as the material programs read it from the frame's material
// table: eight vec4s, laid out as the shaders' std140 block declares them.
struct MaterialData {
  Vec4 mainColor;
  Vec4 shadowColor;
  Vec4 rimColor;
  Vec4 specColor;
  Vec4 fogColor;
  Vec4 rim;    // amount, power, angle, glossiness
  Vec4 fog;    // specular smoothness, fog min height, fog max height, unused
  Vec4 texST;  // tiling xy, offset zw
};
static_assert(sizeof(MaterialData) == 8 * sizeof(Vec4));
// Materials one frame can hold: 16 KB, the smallest uniform block every driver takes.
constexpr int kMaxMaterials = 128;

// One object as the GPU reads it: its model matrix and its material's slot.
struct InstanceData {
  Mat4 model;
  Vec4 material;  // slot, unused...
};

struct ParticleInstance {
  Vec4 centerSize;
  Vec4 color;
};

// A run of instances drawn with one call.
struct Batch {
  DrawPass pass;
  uint8_t program;  // index into the programs the list was given
  int mesh;         // index into meshes()
  int texture;      // index into textures(); -1 for none
  uint32_t first;
  uint32_t count;
};

// What the camera sees this frame, and the sun's view for the shadow map.
struct ViewSetup {
  Mat4 view{1};
  Mat4 projection{1};
  Mat4 viewProj{1};
  Vec3 cameraPos{0, 0, 0};
  Vec3 cameraForward{0, 0, 1};
  Vec3 cameraRight{1, 0, 0};
  Vec3 cameraUp{0, 1, 0};
  Mat4 lightViewProj{1};
  Vec3 lightDir{0, 1, 0};  // towards the sun
  float farPlane = 1000;
  float tanHalfFov = 0.577f;
};

// The CPU side of a frame: walks the scene once, culls what the camera and the sun
// cannot see, sorts every draw by one 64-bit key (pass, program, texture, mesh,
// depth) and fills the instance buffers batch by batch. Holds no GL state, so it
// can be measured and tested on its own.
class DrawList {
 public:
  DrawList();

  // The view of the scene's main camera at this aspect; false when there is none.
  static bool SetupView(Scene& scene, float aspect, ViewSetup& view);

  void Build(Scene& scene, const ViewSetup& view, double timeSeconds);

  // The programs materials may name, and the one that draws a shader no program
  // exists for; at most kMaxPrograms. Without any, every material is drawn alike.
  void SetPrograms(std::vector<ProgramInfo> programs, uint8_t fallback);

  const std::vector<Batch>& batches() const { return batches_; }
  const std::vector<InstanceData>& instances() const { return instances_; }
  const std::vector<MaterialData>& materials() const { return blocks_; }
  // Casters for the shadow map: model matrices grouped by mesh.
  const std::vector<Batch>& shadowBatches() const { return shadowBatches_; }
  const std::vector<Mat4>& shadowInstances() const { return shadowInstances_; }
  const std::vector<ParticleInstance>& particles() const { return particles_; }
  const std::vector<std::shared_ptr<const Mesh>>& meshes() const { return meshes_; }
  const std::vector<std::string>& textures() const { return textures_; }

  // Shader names no program exists for, drawn with the fallback program.
  const std::unordered_set<std::string>& unknownShaders() const { return unknownShaders_; }

 private:
  struct Item {
    uint64_t key;
    uint32_t slot;  // index into blocks_
    Mat4 model;
  };
  struct Caster {
    uint64_t key;
    Mat4 model;
  };

  void Walk(const Transform& t, const Mat4& parentWorld, const ViewSetup& view);
  void AddRenderer(const MeshRenderer& r, const Mat4& world, const ViewSetup& view);
  void AddParticles(const ParticleSystem& ps, const Mat4& world, double timeSeconds);
  // How a material draws: its program, texture and slot in the frame's table.
  struct Look {
    uint8_t program = 0;
    int texture = -1;
    uint32_t slot = 0;
    DrawPass pass = DrawPass::Opaque;
    bool casts = true;
    bool lowDetail = false;  // always the low-detail twin of a round built-in shape
    float outline = 0;       // thickness as a share of the screen's height; 0 for none
    uint32_t outlineSlot = 0;
  };
  const Look& LookFor(const Material* m);
  uint32_t AddBlock(const MaterialData& d);
  void AddOutline(const Look& look, const Mat4& world, const Bounds& local, float along,
                  const ViewSetup& view, int meshId);
  int MeshId(const std::shared_ptr<const Mesh>& mesh);
  // A round built-in shape's low-detail twin, or the mesh itself.
  const std::shared_ptr<const Mesh>& LowDetail(const std::shared_ptr<const Mesh>& mesh) const;
  void Fill();

  std::vector<std::pair<std::shared_ptr<const Mesh>, std::shared_ptr<const Mesh>>> lowDetail_;
  std::vector<ProgramInfo> programs_;
  std::unordered_map<std::string, uint8_t> programByName_;
  uint8_t fallback_ = 0;
  Frustum frustum_;
  Frustum lightFrustum_;
  double time_ = 0;
  std::vector<Item> items_;
  std::vector<Caster> casters_;
  std::vector<MaterialData> blocks_;
  std::unordered_map<const Material*, Look> looks_;
  std::unordered_map<const Mesh*, int> meshIndex_;
  std::unordered_map<std::string, int> textureIndex_;
  std::vector<std::shared_ptr<const Mesh>> meshes_;
  std::vector<std::string> textures_;
  std::vector<Batch> batches_;
  std::vector<InstanceData> instances_;
  std::vector<Batch> shadowBatches_;
  std::vector<Mat4> shadowInstances_;
  std::vector<ParticleInstance> particles_;
  std::vector<const ParticleSystem*> particleSystems_;
  std::unordered_set<std::string> unknownShaders_;
  bool overflowReported_ = false;
};

}  // namespace eng::gl
