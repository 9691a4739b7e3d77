#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/DrawList.h"
#include "engine/render/gl/EdgeSmoothing.h"
#include "engine/render/gl/GlMeshCache.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlShader.h"
#include "engine/render/gl/GlTextureCache.h"
#include "engine/render/gl/ShadowPass.h"
#include "engine/render/gl/WorldCanvasRenderer.h"

namespace eng::gl {

// Turns a scene into draw calls: the draw list's batches, in pass order, with the
// shadow map first, the sky between the opaque and the transparent objects and the
// canvases standing in the world before what is drawn in front of everything.
class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  bool Init(std::string& error);
  FrameStats Render(Scene& scene, int widthPx, int heightPx);
  void SetShadows(bool on) { shadows_ = on; }
  void SetSmoothing(bool on) { smooth_ = on; }

 private:
  bool BuildPrograms(std::string& error);
  void Upload(unsigned buffer, const void* data, size_t bytes);
  void DrawShadows(const ViewSetup& view, FrameStats& stats);
  void SetFrameUniforms(Scene& scene, const ViewSetup& view);
  void DrawBatch(const Batch& b, FrameStats& stats);
  void EnterPass(DrawPass pass);
  void DrawCanvases(Scene& scene, const ViewSetup& view, int widthPx, int heightPx,
                    FrameStats& stats);
  void DrawSky(const ViewSetup& view, int widthPx, int heightPx, FrameStats& stats);
  void DrawParticles(const ViewSetup& view, FrameStats& stats);

  bool shadows_ = true;
  bool smooth_ = false;
  EdgeSmoothing smoothing_;
  // The material programs, in the order the draw list's batches name them.
  std::vector<std::unique_ptr<GlShader>> programs_;
  GlShader depth_;
  GlShader sky_;
  GlShader particle_;
  GlMeshCache meshes_;
  GlTextureCache textures_;
  ShadowPass shadow_;
  WorldCanvasRenderer canvases_;
  DrawList list_;
  unsigned instanceBuffer_ = 0;
  unsigned shadowBuffer_ = 0;
  unsigned particleBuffer_ = 0;
  unsigned particleVao_ = 0;
  unsigned quadBuffer_ = 0;
  unsigned materialBuffer_ = 0;
  unsigned emptyVao_ = 0;
  Vec3 skyTop_{0.4f, 0.8f, 1};
  Vec3 skyBottom_{0.9f, 0.95f, 1};
  const GlShader* bound_ = nullptr;
  int boundTexture_ = -2;
};

}  // namespace eng::gl
