#pragma once

#include <array>
#include <cstdint>
#include <memory>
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

// The toon programs, by the shader names materials give.
enum class ToonProgram : uint8_t {
  Object,
  Ground,
  Hole,
  Jelly,
  Building,
  Structure,
  Leaf,
  Plain,
  Enviroment,
  Count
};
constexpr std::array<std::string_view, static_cast<size_t>(ToonProgram::Count)> kToonShaderNames{
    "Toon/Object",    "Toon/Ground", "Toon/Hole",  "Toon/Jelly",     "Toon/Building",
    "Toon/Structure", "Toon/Leaf",   "Toon/Plain", "Toon/Enviroment"};
constexpr std::string_view kSkyShaderName = "Skybox/Gradient";

// The depth below the opening at which the pit's walls are fully dark.
constexpr float kMaxPitFade = 2.2f;

// Drawn in this order. The hole's opening is stamped into the stencil first, so the
// ground leaves it open and the pit's walls show only through it. The ground, which
// fills most of the screen, comes after the objects standing on it so that what
// they hide of it is never shaded. Last, on a cleared depth buffer, what must be
// seen whatever stands between it and the camera (the reward chest), then the dark
// shells that outline it: each piece grown a little and seen from inside, so only
// its rim shows around the silhouette and the chest reads on any floor.
enum class DrawPass : uint8_t { HoleMask, Pit, Opaque, Ground, Transparent, Front, FrontOutline };

// A material's look as the toon programs read it from the frame's material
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
  ToonProgram program;
  int mesh;     // index into meshes()
  int texture;  // index into textures(); -1 for none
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

  // Named shaders that compile to the same program are drawn together: each maps to
  // the one whose program draws it.
  void SetDrawnWith(const std::array<ToonProgram, static_cast<size_t>(ToonProgram::Count)>& map) {
    drawnWith_ = map;
  }

  const std::vector<Batch>& batches() const { return batches_; }
  const std::vector<InstanceData>& instances() const { return instances_; }
  const std::vector<MaterialData>& materials() const { return blocks_; }
  // Casters for the shadow map: model matrices grouped by mesh.
  const std::vector<Batch>& shadowBatches() const { return shadowBatches_; }
  const std::vector<Mat4>& shadowInstances() const { return shadowInstances_; }
  const std::vector<ParticleInstance>& particles() const { return particles_; }
  const std::vector<std::shared_ptr<const Mesh>>& meshes() const { return meshes_; }
  const std::vector<std::string>& textures() const { return textures_; }
  // The opening's top in world height, where the pit's walls start to darken.
  float pitTop() const { return pitTop_; }
  // How far down the walls reach the dark: a share of the opening's width, so a
  // small opening seen from a low camera, which shows only the top of its far
  // wall, still reads dark.
  float pitFade() const { return pitFade_; }

  // Shader names no program exists for, drawn with the plain toon look.
  const std::unordered_set<std::string>& unknownShaders() const { return unknownShaders_; }

 private:
  struct Item {
    uint64_t key;
    uint32_t slot;  // index into blocks_
    Mat4 model;
    int lowMesh;  // the low-detail twin's mesh id if small on screen; negative otherwise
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
    ToonProgram program = ToonProgram::Plain;
    int texture = -1;
    uint32_t slot = 0;
    bool transparent = false;
    bool front = false;
    float outline = 0;  // thickness as a share of the screen's height; 0 for none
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
  std::array<ToonProgram, static_cast<size_t>(ToonProgram::Count)> drawnWith_{};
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
  std::unordered_set<uint64_t> lowDetailRefused_;
  float pitTop_ = 0;
  float pitFade_ = kMaxPitFade;
  bool overflowReported_ = false;
};

}  // namespace eng::gl
