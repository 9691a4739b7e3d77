/*
 * Turns one scene into GL draws for each call of Render. Init must succeed first: it builds the
 * material programs from the shader folder and makes the buffers and vertex arrays. Render then
 * fills the draw list, uploads its instances and materials, draws the shadow map and walks the
 * batches pass by pass, fitting the sky and world canvases in between, with particles last.
 * Methods share the GL state and a small cache of the bound program and texture (bound_,
 * boundTexture_), so whatever binds its own must update or reset that cache.
 */
#include "engine/render/gl/SceneRenderer.h"

#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <optional>
#include <sstream>

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/gl/Gl.h"

namespace eng::gl {

namespace {

// Far objects melt into the horizon colour, which hides where the course ends.
constexpr float kDistanceFogStart = 45;
// Both fog distances go to the material programs and to the world canvases, so signs fade at the
// same rate as the objects around them.
constexpr float kDistanceFogEnd = 190;
constexpr GLint kMainTextureUnit = 0;
constexpr GLint kShadowTextureUnit = 1;
// The line of a features file that makes its program sample the main texture.
constexpr std::string_view kMainTexture = "#define MAIN_TEX";

Vec3 Rgb(const Color& c) {
  return {c.r, c.g, c.b};
}
constexpr GLuint kMaterialBinding = 0;

// Where a pass draws against the cut-outs' stamp in the stencil.
enum class Stencil : uint8_t { Off, Stamp, Inside, Outside };

// The GL state each pass draws with, set whole on entering it: a frame may lack any
// pass, so none may count on the one before.
struct PassState {
  bool colour;
  bool depthTest;
  bool depthWrite;
  bool blend;
  Stencil stencil;
  bool cullFront;
  bool clearDepth;
};
// Indexed by the numeric value of DrawPass, so the rows must stay in the enum's order. The
// assertion below checks the number of rows, not their order.
constexpr std::array<PassState, 7> kPassStates{{
    {false, false, false, false, Stencil::Stamp, false, false},  // cut-out
    {true, true, true, false, Stencil::Inside, false, false},    // below the ground
    {true, true, true, false, Stencil::Off, false, false},       // opaque
    {true, true, true, false, Stencil::Outside, false, false},   // ground
    {true, true, false, true, Stencil::Off, false, false},       // transparent
    {true, true, true, false, Stencil::Off, false, true},        // in front
    // The shells' far sides: what the pieces in front cover fails the depth test.
    {true, true, true, false, Stencil::Off, true, false},  // outlines of what is in front
}};
static_assert(kPassStates.size() == static_cast<size_t>(DrawPass::FrontOutline) + 1);

void Enable(GLenum capability, bool on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
}

const char* PassName(DrawPass pass) {
  switch (pass) {
    case DrawPass::CutOut:
      return "the cut-out pass";
    case DrawPass::BelowGround:
      return "the below-ground pass";
    case DrawPass::Opaque:
      return "the opaque pass";
    case DrawPass::Ground:
      return "the ground pass";
    case DrawPass::Transparent:
      return "the transparent pass";
    case DrawPass::Front:
      return "the front pass";
    case DrawPass::FrontOutline:
      return "the front outline pass";
  }
  return "an unknown pass";
}

// A named shader's source without its comments: two names with the same code are
// the same program.
std::string Code(const std::string& source) {
  // Drops just the lines that begin with // in their first column. An indented or trailing comment
  // stays and makes two sources differ, which costs an extra program but draws the same.
  std::string code, line;
  std::istringstream in(source);
  while (std::getline(in, line))
    if (line.rfind("//", 0) != 0) code += line + "\n";
  return code;
}

// Every material program a material may name: each features file in a family's
// folder ("Toon/Jelly.glsl") switches parts of the family's shared stages ("Toon.vert",
// "Toon.frag") on, and the family's own name draws them with none. Sorted, so a
// family comes before its variants.
std::vector<std::string> MaterialProgramNames() {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  // With an error code, a missing folder gives an empty list instead of an exception, and
  // BuildPrograms reports that as an error.
  std::error_code ec;
  for (const auto& dir : fs::directory_iterator(Resources::Root() / "Shaders", ec)) {
    if (!dir.is_directory(ec)) continue;
    const std::string family = dir.path().filename().string();
    for (const auto& file : fs::directory_iterator(dir.path(), ec))
      if (file.path().extension() == ".glsl")
        names.push_back(family + "/" + file.path().stem().string());
    // The family's own name is added once, and just when its folder gave at least one features
    // file: the last name pushed then starts with the family.
    if (!names.empty() && names.back().starts_with(family + "/")) names.push_back(family);
  }
  // Directory order is unspecified, so sorting also keeps the program indexes the same from run to
  // run.
  std::sort(names.begin(), names.end());
  return names;
}

bool BuildMaterialProgram(GlShader& shader, const std::string& name, const std::string& features,
                          std::string& error) {
  // Without a slash, find returns npos and substr keeps the whole name, so "Toon" is its own
  // family.
  const std::string family = name.substr(0, name.find('/'));
  std::string vertex, fragment, materials;
  if (!GlShader::ReadSource(family + ".vert", vertex, error) ||
      !GlShader::ReadSource(family + ".frag", fragment, error) ||
      !GlShader::ReadSource("Material.glsl", materials, error))
    return false;
  // The named shader's features switch parts of its family's stages on.
  const std::vector<GlShader::Source> shared{
      {name + ".glsl", features},
      {"(the material count)", "#define MAX_MATERIALS " + std::to_string(kMaxMaterials)},
      {"Material.glsl", materials}};
  // The stage's code goes in after the shared pieces, so the feature switches and MAX_MATERIALS
  // are defined before the code that depends on them.
  std::vector<GlShader::Source> vertexPieces = shared, fragmentPieces = shared;
  vertexPieces.push_back({family + ".vert", vertex});
  fragmentPieces.push_back({family + ".frag", fragment});
  if (!shader.Build(name, vertexPieces, fragmentPieces, error)) return false;
  // Points the program's Materials block at the binding where Render puts the material buffer, so
  // one buffer serves the material programs.
  glUniformBlockBinding(shader.id(), glGetUniformBlockIndex(shader.id(), "Materials"),
                        kMaterialBinding);
  return true;
}

// The part of the screen that sees the sky above the horizon, as a scissor box in
// pixels; nothing when the camera sees none. Below the horizon the sky is its bottom
// colour, which the frame is cleared to, so only that part needs drawing. A view
// ray's height changes linearly across the screen, so the part is the screen cut
// by one straight line: the box holds the corners above it and the line's ends.
std::optional<std::array<int, 4>> SkyAboveHorizon(const ViewSetup& view, int widthPx,
                                                  int heightPx) {
  // Each corner is taken back to the world on the near plane (-1) and the far plane (1). The
  // height gained between the two points is positive where the view ray climbs.
  const Mat4 inverse = glm::inverse(view.viewProj);
  const std::array<Vec2, 4> corners{Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)};
  std::array<float, 4> rise{};
  for (size_t i = 0; i < corners.size(); ++i) {
    const Vec4 far = inverse * Vec4(corners[i], 1, 1);
    const Vec4 near = inverse * Vec4(corners[i], -1, 1);
    rise[i] = far.y / far.w - near.y / near.w;
  }
  // Starts inside out, so that if no point is taken the box stays inverted and the test after the
  // loop returns nothing.
  Vec2 low(1), high(-1);
  auto take = [&](const Vec2& p) {
    low = glm::min(low, p);
    high = glm::max(high, p);
  };
  for (size_t i = 0; i < corners.size(); ++i) {
    const size_t j = (i + 1) % corners.size();
    if (rise[i] > 0) take(corners[i]);
    // The horizon crosses an edge whose ends differ in sign, so the divisor cannot be zero. With
    // rises of -1 at the bottom right and 3 at the top right, the share is -1 / -4 = 0.25 and the
    // crossing lies at y = -0.5. On a surface 800 pixels high that is row 200, or 199 with the
    // margin.
    if ((rise[i] > 0) != (rise[j] > 0))
      take(glm::mix(corners[i], corners[j], rise[i] / (rise[i] - rise[j])));
  }
  if (high.x < low.x || high.y < low.y) return std::nullopt;
  const Vec2 size(static_cast<float>(widthPx), static_cast<float>(heightPx));
  // A pixel's margin around the box keeps the pixels the line crosses.
  const glm::ivec2 from = glm::max(glm::ivec2(glm::floor((low + 1.0f) * 0.5f * size)) - 1, 0);
  const glm::ivec2 to = glm::min(glm::ivec2(glm::ceil((high + 1.0f) * 0.5f * size)) + 1,
                                 glm::ivec2(widthPx, heightPx));
  // Catches a surface of zero width or height, where clamping leaves an empty box.
  if (to.x <= from.x || to.y <= from.y) return std::nullopt;
  return std::array<int, 4>{from.x, from.y, to.x - from.x, to.y - from.y};
}

// Uniform calls write to the program in use, so s.Use() must come before this and SetVec3.
void SetMat4(const GlShader& s, const char* name, const Mat4& m) {
  glUniformMatrix4fv(s.Uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}
void SetVec3(const GlShader& s, const char* name, const Vec3& v) {
  glUniform3f(s.Uniform(name), v.x, v.y, v.z);
}

}  // namespace

SceneRenderer::~SceneRenderer() {
  // Names still at zero are skipped, so an object whose Init did not reach their creation deletes
  // nothing here. The others need the context to be current.
  const GLuint buffers[] = {instanceBuffer_, shadowBuffer_, particleBuffer_, quadBuffer_,
                            materialBuffer_};
  for (GLuint b : buffers)
    if (b) glDeleteBuffers(1, &b);
  if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

bool SceneRenderer::BuildPrograms(std::string& error) {
  const std::vector<std::string> names = MaterialProgramNames();
  // Each named program may bring its twin without the texture.
  if (names.empty() || names.size() > kMaxPrograms / 2) {
    error = "the shader folder " + (Resources::Root() / "Shaders").string() + " holds " +
            std::to_string(names.size()) + " material programs; from 1 to " +
            std::to_string(kMaxPrograms / 2) + " can be drawn";
    return false;
  }
  std::vector<ProgramInfo> infos;
  std::vector<std::string> code;
  // A program is built once for each code: another name for the same code is drawn
  // with the first.
  auto add = [&](const std::string& name, const std::string& features) {
    const auto index = static_cast<uint8_t>(infos.size());
    ProgramInfo info{name, features.find(kMainTexture) != std::string::npos, index, {}};
    // The family leads the key because the same features in two families switch on parts of
    // different stages and must not be merged.
    code.push_back(name.substr(0, name.find('/')) + "\n" + Code(features));
    const auto same = std::find(code.begin(), code.end() - 1, code.back());
    // A slot is added even for a repeated name, and stays null, so that programs_, infos and code
    // keep the same indexes.
    programs_.push_back(nullptr);
    if (same != code.end() - 1) {
      // The search finds the earliest equal code, whose program was built. For example, a features
      // file holding nothing but comment lines has the same key as its family, which sorts first,
      // and is drawn with the family's program.
      info.drawnWith = infos[static_cast<size_t>(same - code.begin())].drawnWith;
    } else {
      programs_.back() = std::make_unique<GlShader>();
      if (!BuildMaterialProgram(*programs_.back(), name, features, error)) return false;
    }
    infos.push_back(std::move(info));
    return true;
  };
  std::vector<std::string> features(names.size());
  // A family's own name has no features file to read, so its features stay empty.
  for (size_t i = 0; i < names.size(); ++i)
    if ((names[i].find('/') != std::string::npos &&
         !GlShader::ReadSource(names[i] + ".glsl", features[i], error)) ||
        !add(names[i], features[i]))
      return false;
  // Twins are appended after the named programs, which keeps the indexes of the names unchanged.
  // The bound is names.size(), so the twins are not visited themselves.
  for (size_t i = 0; i < names.size(); ++i) {
    if (!infos[i].textured) continue;
    // Removing the switch from the features is the whole difference between a program and its
    // twin. The twin goes through add too, so it may share a program that already has its code.
    features[i].erase(features[i].find(kMainTexture), kMainTexture.size());
    infos[i].untextured = static_cast<uint8_t>(infos.size());
    if (!add(names[i] + " untextured", features[i])) return false;
  }
  list_.SetPrograms(std::move(infos), 0);
  return true;
}

bool SceneRenderer::Init(std::string& error) {
  if (!BuildPrograms(error)) return false;
  if (!depth_.BuildFiles("Depth", "Depth.vert", "Depth.frag", error) ||
      !sky_.BuildFiles("Sky", "Sky.vert", "Sky.frag", error) ||
      !particle_.BuildFiles("Particle", "Particle.vert", "Particle.frag", error))
    return false;
  if (!canvases_.Init(error) || !smoothing_.Init(error)) return false;
  if (!shadow_.Init()) {
    // ShadowPass::Init reports no reason of its own, so the message is set here.
    error = "the shadow map's framebuffer is incomplete";
    return false;
  }
  GLuint buffers[5];
  glGenBuffers(5, buffers);
  instanceBuffer_ = buffers[0];
  shadowBuffer_ = buffers[1];
  particleBuffer_ = buffers[2];
  quadBuffer_ = buffers[3];
  materialBuffer_ = buffers[4];
  // Holds no attributes. A core profile refuses to draw without a bound vertex array, even when
  // the shader reads no vertex data.
  glGenVertexArrays(1, &emptyVao_);

  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  // A vertex array remembers the buffer bound when each attribute is set: attribute 0 reads the
  // shared quad corners, and the next two read the particle buffer. Upload can later replace that
  // buffer's storage without setting the attributes again.
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
  // Each particle is read as two Vec4s, at byte offsets 0 and 16, into attributes 3 and 4. The
  // divisor of 1 advances them once per particle instead of once per corner.
  for (GLuint a = 0; a < 2; ++a) {
    glEnableVertexAttribArray(3 + a);
    glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<const void*>(a * sizeof(Vec4)));
    glVertexAttribDivisor(3 + a, 1);
  }
  glBindVertexArray(0);
  return true;
}

void SceneRenderer::Upload(unsigned buffer, const void* data, size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // Orphaning lets the driver hand out fresh storage instead of waiting on the last frame.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
  // An empty list may have no data pointer, so nothing is copied for zero bytes. The buffer stays
  // bound to GL_ARRAY_BUFFER afterwards.
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

FrameStats SceneRenderer::Render(Scene& scene, int widthPx, int heightPx) {
  FrameStats stats;
  GLint target = 0;
  // The caller's framebuffer is noted before the shadow pass binds its own, so the frame can
  // return to it.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  // Other code may have bound programs and textures since the last frame, and texture indexes
  // belong to one frame's draw list, so the cache starts empty. The value -2 marks no known
  // texture; a batch's negative index selects the white one.
  bound_ = nullptr;
  boundTexture_ = -2;

  const std::string_view skyPath = scene.renderSettings().skyMaterialPath();
  // Without a sky material, or without one of its properties, the colour from earlier frames or
  // the default stays in use.
  if (auto sky = skyPath.empty() ? nullptr : Resources::Load<Material>(skyPath)) {
    if (sky->HasProperty("_Top")) skyTop_ = Rgb(sky->GetColor("_Top"));
    if (sky->HasProperty("_Bottom")) skyBottom_ = Rgb(sky->GetColor("_Bottom"));
  }
  ViewSetup view;
  const float aspect = static_cast<float>(widthPx) / static_cast<float>(std::max(heightPx, 1));
  const bool hasCamera = DrawList::SetupView(scene, aspect, view);
  if (hasCamera) list_.Build(scene, view, scene.time().time);

  glEnable(GL_DEPTH_TEST);
  // Clearing obeys the write masks, so depth and colour must be writable before the shadow map and
  // the frame are cleared.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  // Meshes wind their fronts clockwise, and the left-handed view keeps that on screen.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  if (hasCamera) {
    Upload(instanceBuffer_, list_.instances().data(),
           list_.instances().size() * sizeof(InstanceData));
    glBindBuffer(GL_UNIFORM_BUFFER, materialBuffer_);
    // Storage is made for the full kMaxMaterials even when few are used, because the programs are
    // compiled with that count and GL needs the bound buffer to cover the whole block. Only the
    // entries in the list are then filled.
    glBufferData(GL_UNIFORM_BUFFER, kMaxMaterials * sizeof(MaterialData), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_UNIFORM_BUFFER, 0,
                    static_cast<GLsizeiptr>(list_.materials().size() * sizeof(MaterialData)),
                    list_.materials().data());
    glBindBufferBase(GL_UNIFORM_BUFFER, kMaterialBinding, materialBuffer_);
    if (shadows_) DrawShadows(view, stats);
    CheckErrors("the shadow pass");
  }
  // The shadow pass leaves its framebuffer bound and its viewport at the map's size, so both are
  // set again before the frame is cleared.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  const bool smoothed =
      smooth_ && hasCamera && smoothing_.Begin(static_cast<GLuint>(target), widthPx, heightPx);
  glViewport(0, 0, widthPx, heightPx);
  glClearColor(skyBottom_.x, skyBottom_.y, skyBottom_.z, 1);
  // Zero means outside the cut-outs; the cut-out pass writes 1 where it draws.
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // Smoothing did not begin without a camera, so there is nothing to finish and the surface keeps
  // the plain bottom sky colour.
  if (!hasCamera) return stats;

  SetFrameUniforms(scene, view);
  bool skyDrawn = false;
  bool canvasesDrawn = false;
  DrawPass pass = DrawPass::CutOut;
  // Entered before the loop because the loop sets state just when the pass changes, and the first
  // batch may already be a cut-out.
  EnterPass(pass);
  for (const Batch& b : list_.batches()) {
    // Errors are checked before the change of pass so that they are reported under the pass that
    // caused them.
    if (b.pass != pass) CheckErrors(PassName(pass));
    // The sky waits until the solid objects have filled the depth buffer, which saves drawing it
    // behind them. This first holds on a batch whose pass differs from the current one, so
    // EnterPass follows and replaces the state DrawSky set. The same goes for the canvases below.
    if (b.pass >= DrawPass::Transparent && !skyDrawn) {
      DrawSky(view, widthPx, heightPx, stats);
      skyDrawn = true;
    }
    // Signs and labels are part of the world, so what is drawn in front of
    // everything is drawn in front of them too.
    if (b.pass >= DrawPass::Front && !canvasesDrawn) {
      DrawCanvases(scene, view, widthPx, heightPx, stats);
      canvasesDrawn = true;
    }
    if (b.pass != pass) EnterPass(pass = b.pass);
    DrawBatch(b, stats);
  }
  CheckErrors(PassName(pass));
  // Covers frames with no batch from the transparent pass on, or none from the front pass on.
  if (!skyDrawn) DrawSky(view, widthPx, heightPx, stats);
  if (!canvasesDrawn) DrawCanvases(scene, view, widthPx, heightPx, stats);
  DrawParticles(view, stats);
  CheckErrors("the particle pass");

  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBindVertexArray(0);
  if (smoothed) {
    // Bound again because the smoothing is drawn without vertex data of its own from here.
    glBindVertexArray(emptyVao_);
    smoothing_.Finish(static_cast<GLuint>(target));
    glBindVertexArray(0);
    CheckErrors("the edge smoothing pass");
  }
  meshes_.Collect();
  return stats;
}

void SceneRenderer::DrawShadows(const ViewSetup& view, FrameStats& stats) {
  Upload(shadowBuffer_, list_.shadowInstances().data(),
         list_.shadowInstances().size() * sizeof(Mat4));
  shadow_.Begin();
  depth_.Use();
  // The cut-out pass uses this program too. SetFrameUniforms later puts the camera's matrix in
  // place of the light's, so it must run after the shadows.
  SetMat4(depth_, "u_viewProj", view.lightViewProj);
  // Only faces turned to the sun are drawn: a closed shape's far side lies behind
  // them in the map, and only the ground, never the casters, reads it.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  for (const Batch& b : list_.shadowBatches()) {
    const auto& mesh = list_.meshes()[static_cast<size_t>(b.mesh)];
    // The batch's first instance is chosen by a byte offset into the buffer, as the draw call
    // takes no first instance. With 64-byte matrices, a batch starting at instance 10 reads from
    // byte 640.
    const int indices =
        meshes_.Bind(mesh, shadowBuffer_, InstanceLayout::ModelOnly, b.first * sizeof(Mat4));
    glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(b.count));
    ++stats.drawCalls;
    stats.triangles += static_cast<long long>(indices / 3) * b.count;
  }
  // Without this the frame's colour clear would have no effect.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void SceneRenderer::SetFrameUniforms(Scene& scene, const ViewSetup& view) {
  for (const auto& program : programs_) {
    // A null slot belongs to a name drawn with another program, which gets its uniforms from its
    // own slot.
    if (!program) continue;
    const GlShader& s = *program;
    // Uniform values stay with their program, so setting them once per frame is enough and
    // DrawBatch just switches programs.
    s.Use();
    SetMat4(s, "u_viewProj", view.viewProj);
    SetMat4(s, "u_lightViewProj", view.lightViewProj);
    glUniform1f(s.Uniform("u_time"), static_cast<float>(scene.time().time));
    glUniform1i(s.Uniform("u_mainTex"), kMainTextureUnit);
    glUniform1i(s.Uniform("u_shadowMap"), kShadowTextureUnit);
    glUniform1f(s.Uniform("u_shadowsOn"), shadows_ ? 1.0f : 0.0f);
    SetVec3(s, "u_lightDir", view.lightDir);
    SetVec3(s, "u_cameraPos", view.cameraPos);
    SetVec3(s, "u_horizon", skyBottom_);
    glUniform2f(s.Uniform("u_distanceFog"), kDistanceFogStart, kDistanceFogEnd);
  }
  depth_.Use();
  SetMat4(depth_, "u_viewProj", view.viewProj);
  glActiveTexture(GL_TEXTURE0 + kShadowTextureUnit);
  glBindTexture(GL_TEXTURE_2D, shadow_.texture());
  // Unit 0 must be the active one from here on, as DrawBatch binds its textures without choosing a
  // unit.
  glActiveTexture(GL_TEXTURE0 + kMainTextureUnit);
  bound_ = &depth_;
}

void SceneRenderer::EnterPass(DrawPass pass) {
  const PassState& p = kPassStates[static_cast<size_t>(pass)];
  const GLboolean colour = p.colour ? GL_TRUE : GL_FALSE;
  glColorMask(colour, colour, colour, colour);
  Enable(GL_DEPTH_TEST, p.depthTest);
  glDepthMask(p.depthWrite ? GL_TRUE : GL_FALSE);
  Enable(GL_BLEND, p.blend);
  if (p.blend) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  Enable(GL_STENCIL_TEST, p.stencil != Stencil::Off);
  if (p.stencil == Stencil::Stamp) {
    // The depth test is off in the stamping pass, so each covered pixel takes the last operation
    // and becomes 1. Inside then draws where the stencil equals 1 and Outside where it does not,
    // both leaving the stamp unchanged.
    glStencilFunc(GL_ALWAYS, 1, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  } else if (p.stencil != Stencil::Off) {
    glStencilFunc(p.stencil == Stencil::Inside ? GL_EQUAL : GL_NOTEQUAL, 1, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  }
  glCullFace(p.cullFront ? GL_FRONT : GL_BACK);
  // This must follow glDepthMask above, since a depth clear does nothing while depth writes are
  // off.
  if (p.clearDepth) glClear(GL_DEPTH_BUFFER_BIT);
}

void SceneRenderer::DrawBatch(const Batch& b, FrameStats& stats) {
  // Cut-outs need no colour, so they use the depth program and skip the texture. For the rest,
  // b.program must be a slot with a built program, not the null slot of a repeated name.
  const GlShader& program = b.pass == DrawPass::CutOut ? depth_ : *programs_[b.program];
  if (bound_ != &program) {
    program.Use();
    bound_ = &program;
  }
  if (b.pass != DrawPass::CutOut && b.texture != boundTexture_) {
    glBindTexture(GL_TEXTURE_2D,
                  b.texture < 0 ? textures_.White()
                                : textures_.Get(list_.textures()[static_cast<size_t>(b.texture)]));
    boundTexture_ = b.texture;
  }
  const auto& mesh = list_.meshes()[static_cast<size_t>(b.mesh)];
  const int indices =
      meshes_.Bind(mesh, instanceBuffer_, InstanceLayout::Toon, b.first * sizeof(InstanceData));
  glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(b.count));
  ++stats.drawCalls;
  // An instance has a third as many triangles as indices: 36 indices drawn 5 times count as 60.
  stats.triangles += static_cast<long long>(indices / 3) * b.count;
}

void SceneRenderer::DrawCanvases(Scene& scene, const ViewSetup& view, int widthPx, int heightPx,
                                 FrameStats& stats) {
  const int calls =
      canvases_.Draw(scene, view, widthPx, heightPx,
                     {view.cameraPos, kDistanceFogStart, kDistanceFogEnd, skyBottom_});
  CheckErrors("the world canvas pass");
  if (calls == 0) return;
  stats.drawCalls += calls;
  // These vertices are not indexed, so three of them make one triangle.
  stats.triangles += static_cast<long long>(
      (canvases_.onGround().vertices().size() + canvases_.standing().vertices().size()) / 3);
  // The canvases bound their own program, buffers and textures.
  bound_ = nullptr;
  boundTexture_ = -2;
}

void SceneRenderer::DrawSky(const ViewSetup& view, int widthPx, int heightPx, FrameStats& stats) {
  const auto box = SkyAboveHorizon(view, widthPx, heightPx);
  if (!box) return;
  // The state is set in full because this runs after whichever pass came last, such as the
  // cut-outs with colour writes off.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  // The cleared depth is 1, and a sky fragment at that same depth would fail under GL_LESS.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  sky_.Use();
  bound_ = &sky_;
  SetMat4(sky_, "u_inverseViewProj", glm::inverse(view.viewProj));
  SetVec3(sky_, "u_top", skyTop_);
  SetVec3(sky_, "u_bottom", skyBottom_);
  glBindVertexArray(emptyVao_);
  glEnable(GL_SCISSOR_TEST);
  glScissor((*box)[0], (*box)[1], (*box)[2], (*box)[3]);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDisable(GL_SCISSOR_TEST);
  CheckErrors("the sky pass");
  ++stats.drawCalls;
  ++stats.triangles;
  // EnterPass sets neither the depth function nor the switch for face culling, so both must be
  // restored here for the passes that follow.
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void SceneRenderer::DrawParticles(const ViewSetup& view, FrameStats& stats) {
  const auto& particles = list_.particles();
  if (particles.empty()) return;
  Upload(particleBuffer_, particles.data(), particles.size() * sizeof(ParticleInstance));
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  // Particles are hidden by nearer objects but write no depth, so they do not cut holes in one
  // another where they overlap.
  glDepthMask(GL_FALSE);
  // The quad's corners run anticlockwise while fronts in this frame are clockwise, so culling
  // could drop the particles.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  particle_.Use();
  bound_ = &particle_;
  SetMat4(particle_, "u_viewProj", view.viewProj);
  SetVec3(particle_, "u_cameraRight", view.cameraRight);
  SetVec3(particle_, "u_cameraUp", view.cameraUp);
  glBindVertexArray(particleVao_);
  // A fan of four corners gives two triangles per particle, which is what the count below adds.
  glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(particles.size()));
  ++stats.drawCalls;
  stats.triangles += 2 * static_cast<long long>(particles.size());
  glEnable(GL_CULL_FACE);
}

}  // namespace eng::gl
