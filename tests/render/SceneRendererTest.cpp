#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/wiring/GameApp.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonValue.h"
#include "engine/core/Resources.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/EglContext.h"
#include "engine/render/gl/Gl.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/OverlayRenderer.h"
#include "engine/ui/Screen.h"
#include "game/CameraControl.h"
#include "game/GameManager.h"
#include "hole/GroundControl.h"
#include "hole/Hole.h"
#include "hole/HolePit.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

namespace fs = std::filesystem;
using eng::Vec3;

struct Rgb {
  float r, g, b;
  // The weights add up to 1, so a grey returns its own value and the result stays within 0 to 1.
  // Pure red gives 0.3 and magenta 0.41, which keeps both well above the 0.1 that the tests take
  // for black.
  float luma() const { return 0.3f * r + 0.59f * g + 0.11f * b; }
  // Straight-line distance between two colours, from 0 for equal ones to about 1.73 between black
  // and white.
  float distance(const Rgb& o) const {
    return std::sqrt((r - o.r) * (r - o.r) + (g - o.g) * (g - o.g) + (b - o.b) * (b - o.b));
  }
};

// One offscreen frame, read back top row first.
class Frame {
 public:
  // The buffer must hold w * h * 4 bytes, since At indexes it without looking at its size.
  Frame(int w, int h, std::vector<unsigned char> rgba) : w_(w), h_(h), rgba_(std::move(rgba)) {}
  // x, y in pixels from the top-left corner.
  Rgb At(int x, int y) const {
    // A point outside the frame reads the nearest border pixel instead of memory past the buffer.
    // A caller for whom off-screen matters has to test the bounds before asking.
    x = std::clamp(x, 0, w_ - 1);
    y = std::clamp(y, 0, h_ - 1);
    // Four bytes a pixel, with alpha left out of the result: in a frame 270 wide, pixel (135, 240)
    // starts at byte (240 * 270 + 135) * 4 = 259740.
    const unsigned char* p = &rgba_[static_cast<size_t>((y * w_ + x) * 4)];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
  }
  // A screen point of the overlay's convention (y up from the bottom).
  Rgb AtScreen(const Vec3& s) const {
    // Flips y, because rows are stored from the top: in a frame 480 high, s.y = 0.5 reads row 479
    // and s.y = 479.5 reads row 0. The depth in s.z is ignored.
    return At(static_cast<int>(s.x), h_ - 1 - static_cast<int>(s.y));
  }
  int w() const { return w_; }

 private:
  int w_, h_;
  std::vector<unsigned char> rgba_;
};

Rgb TextureMean(const fs::path& png) {
  int w = 0, h = 0, n = 0;
  // The last argument makes stb_image deliver three channels whatever the file holds, which the i
  // * 3 + c indexing relies on. The file's own channel count lands in n and is not used.
  unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 3);
  EXPECT_NE(px, nullptr) << png;
  double sum[3] = {0, 0, 0};
  for (int i = 0; i < w * h; ++i)
    for (int c = 0; c < 3; ++c) sum[c] += px[i * 3 + c];
  stbi_image_free(px);
  // Dividing by 255 as well as by the pixel count puts the mean on the 0 to 1 scale of Frame::At,
  // so the two can be compared directly.
  const double k = 255.0 * w * h;
  return {float(sum[0] / k), float(sum[1] / k), float(sum[2] / k)};
}

// A minute of a shipped stage with the built-in player, its saves kept in data.
AppOptions AutoplayOn(int stage, const testing_support::TempDir& data) {
  eng::AppPaths::SetDataDir(data.path());
  eng::Prefs::OpenDefault(data.path());
  AppOptions options;
  options.headless = true;
  options.autoplay = true;
  options.stage = stage;
  options.seconds = 60;
  return options;
}

class SceneRendererTest : public ::testing::Test {
 protected:
  static constexpr int kW = 270;
  static constexpr int kH = 480;
  void SetUp() override {
    std::string error;
    context = eng::gl::EglContext::Create(kW, kH, error);
    ASSERT_TRUE(context) << error;
    eng::Screen::SetSize(kW, kH);
    eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
    // Cleared after the root is set, so that nothing loaded under an earlier test's root is handed
    // out under this one.
    eng::Resources::ClearCache();
  }
  void TearDown() override {
    eng::Screen::ResetSize();
    eng::Resources::ClearCache();
  }
  // Binds the context first, as GL calls act on whichever context is current, and reads the pixels
  // straight after rendering, before another frame can replace them. The statistics are copied out
  // only when the caller passes a place for them.
  Frame Draw(eng::Scene& scene, eng::gl::FrameStats* stats = nullptr) {
    context->Bind();
    const eng::gl::FrameStats s = renderer.Render(scene, kW, kH);
    if (stats) *stats = s;
    return Frame(kW, kH, renderer.ReadPixels(kW, kH));
  }
  // Declared before the renderer, so it is destroyed after it: the renderer's destructor still
  // finds the context in existence.
  std::unique_ptr<eng::gl::EglContext> context;
  eng::gl::GlRenderer renderer;
};

// A shipped stage in play: the sky above, the road around the hole and a pit darker
// than the road, found where the camera's own world-to-screen conversion puts them.
TEST_F(SceneRendererTest, AStageInPlayShowsSkyRoadAndADarkPitWhereTheCameraPutsThem) {
  std::string error;
  ASSERT_TRUE(renderer.Init(error)) << error;
  testing_support::TempDir data;
  GameSession session(AutoplayOn(2, data));
  ASSERT_TRUE(session.Start()) << session.error();
  // Just after the start, before anything has reached the hole.
  while (session.scene().time().time < 0.5) ASSERT_TRUE(session.Step());
  eng::gl::FrameStats stats;
  const Frame frame = Draw(session.scene(), &stats);
  EXPECT_GT(stats.drawCalls, 3);
  EXPECT_GT(stats.triangles, 100);

  const GameManager* gm = GameManager::Instance;
  ASSERT_NE(gm, nullptr);
  const eng::Camera* camera = gm->GetCameraControl()->GetMainCamera();
  const Hole* hole = gm->GetHoleObject();
  const Vec3 centre = hole->transform().position();
  const float radius = 0.5f * hole->transform().lossyScale().x;

  // Sky: the top row lies within the theme's gradient.
  const auto sky = eng::Resources::Load<eng::Material>("Theme/Sky");
  const eng::Color top = sky->GetColor("_Top"), bottom = sky->GetColor("_Bottom");
  int skyPixels = 0;
  for (int x = 0; x < frame.w(); x += 9) {
    const Rgb p = frame.At(x, 1);
    auto within = [](float v, float a, float b) {
      return v >= std::min(a, b) - 0.05f && v <= std::max(a, b) + 0.05f;
    };
    skyPixels += within(p.r, top.r, bottom.r) && within(p.g, top.g, bottom.g) &&
                 within(p.b, top.b, bottom.b);
  }
  EXPECT_GE(skyPixels, 15) << "of 30 samples along the top row";

  // The road's colour is the road texture's, lit; the pit is much darker.
  const auto road = gm->GetHoleObject()->GetGroundGenerator()->groundMaterial;
  ASSERT_TRUE(road);
  const Rgb roadMean = TextureMean(fs::path(HOLE_SOURCE_ASSETS) / (road->mainTexture() + ".png"));
  const Rgb pit = frame.AtScreen(camera->WorldToScreenPoint(centre));
  int roadPixels = 0;
  for (int i = 0; i < 8; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 8;
    const Vec3 around = centre + Vec3(std::cos(a), 0, std::sin(a)) * (radius * 1.8f + 0.3f);
    const Rgb p = frame.AtScreen(camera->WorldToScreenPoint(around));
    roadPixels += p.distance(roadMean) < 0.2f;
    EXPECT_GT(p.luma(), pit.luma() + 0.25f) << "around the hole, sample " << i;
  }
  EXPECT_GE(roadPixels, 5) << "of 8 samples around the hole";
  EXPECT_LT(pit.luma(), 0.35f);
  session.Shutdown();
  eng::Prefs::CloseDefault();
}

// Browsers and phones give GL ES 3.0: the same stage frame, world and overlay, draws
// there with no GL error and looks as it does on desktop GL.
TEST(GlEsFrameTest, AStageFrameDrawsOnGlEsWithNoErrorAndAsOnDesktopGl) {
  constexpr int kW = 270, kH = 480;
  eng::Screen::SetSize(kW, kH);
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  testing_support::TempDir data;
  GameSession session(AutoplayOn(3, data));
  ASSERT_TRUE(session.Start()) << session.error();
  while (session.scene().time().time < 4) ASSERT_TRUE(session.Step());

  std::vector<unsigned char> frames[2];
  for (const auto api : {eng::gl::EglContext::Api::Desktop, eng::gl::EglContext::Api::Es}) {
    const bool es = api == eng::gl::EglContext::Api::Es;
    SCOPED_TRACE(es ? "GL ES 3.0" : "GL 3.3 core");
    std::string error;
    auto context = eng::gl::EglContext::Create(kW, kH, error, api);
    ASSERT_TRUE(context) << error;
    EXPECT_EQ(eng::gl::IsEs(), es);
    eng::gl::GlRenderer world;
    eng::gl::OverlayRenderer overlay;
    ASSERT_TRUE(world.Init(error)) << error;
    ASSERT_TRUE(overlay.Init(error)) << error;
    context->Bind();
    world.Render(session.scene(), kW, kH);
    EXPECT_GT(overlay.Draw(session.scene(), kW, kH), 0);
    frames[es] = world.ReadPixels(kW, kH);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  int differing = 0;
  for (size_t i = 0; i < frames[0].size(); i += 4)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(frames[0][i + c] - frames[1][i + c]) > 24) {
        ++differing;
        break;
      }
  EXPECT_LT(differing, kW * kH / 200) << "pixels of " << kW * kH;
  session.Shutdown();
  eng::Prefs::CloseDefault();
  eng::Screen::ResetSize();
  eng::Resources::ClearCache();
}

// A minimal world: a camera looking at one object.
class OneObjectTest : public SceneRendererTest {
 protected:
  // The cube, scaled to 2, is centred on the point the camera looks at, so it covers the middle of
  // the frame. It gets no material here; the tests that draw it set their own.
  void SetUp() override {
    SceneRendererTest::SetUp();
    eng::GameObject* cam = scene.CreateObject("Main Camera");
    cam->AddComponent<eng::Camera>();
    cam->transform().SetPosition({0, 1, -4});
    cam->transform().LookAt({0, 0, 0});
    eng::GameObject* obj = scene.CreateObject("Object");
    object = obj->AddComponent<eng::MeshRenderer>();
    object->SetMeshName("Cube");
    obj->transform().SetLocalScale({2, 2, 2});
  }
  Rgb Centre(const Frame& f) const { return f.At(kW / 2, kH / 2); }
  eng::Scene scene;
  eng::MeshRenderer* object = nullptr;
};

TEST_F(OneObjectTest, AMissingTextureDrawsACheckerAndIsReportedOnce) {
  std::string error;
  ASSERT_TRUE(renderer.Init(error)) << error;
  auto m = std::make_shared<eng::Material>("Toon/Object");
  m->SetColor("_MainColor", eng::Color::White());
  m->SetMainTexture("Theme/no_such_texture");
  object->SetSharedMaterial(m);
  // Starts listening after Init, so only messages from drawing count. Two frames are drawn with
  // the same missing texture, and a warning repeated per frame would make the count 2.
  LogCapture log;
  Draw(scene);
  const Frame frame = Draw(scene);
  EXPECT_EQ(log.CountAt(spdlog::level::warn, "Theme/no_such_texture"), 1u);
  int magenta = 0, black = 0;
  // Every second pixel of a 40 by 40 window gives 400 samples. More than 20 of each colour are
  // needed, so a plain magenta or a plain black face fails.
  for (int y = kH / 2 - 20; y < kH / 2 + 20; y += 2)
    for (int x = kW / 2 - 20; x < kW / 2 + 20; x += 2) {
      const Rgb p = frame.At(x, y);
      magenta += p.r > 0.6f && p.b > 0.6f && p.g < 0.25f;
      black += p.luma() < 0.1f;
    }
  EXPECT_GT(magenta, 20);
  EXPECT_GT(black, 20);
}

TEST_F(OneObjectTest, ChangingAMaterialsFogHeightsChangesWhatIsSeen) {
  std::string error;
  ASSERT_TRUE(renderer.Init(error)) << error;
  // An object sunk below the road, as one falling into the hole is.
  object->transform().SetPosition({0, -2, 0});
  scene.Find("Main Camera")->transform().LookAt({0, -2, 0});
  auto m = std::make_shared<eng::Material>("Toon/Jelly");
  m->SetColor("_MainColor", {1, 0.6f, 0.1f, 1});
  m->SetColor("_ShadowColor", {0.5f, 0.3f, 0.1f, 1});
  m->SetColor("_FogColor", {0.1f, 0.1f, 0.1f, 1});
  // The view's middle meets the cube's front face at about y = -1.25. That is 42 % of the way from
  // 0 down to -3, but only half a percent of the way down to -250, so the second setting leaves
  // the colour almost free of fog.
  m->SetFloat("_FogMaxHeight", 0);
  m->SetFloat("_FogMinHeight", -3);
  object->SetSharedMaterial(m);
  const Rgb fogged = Centre(Draw(scene));
  // Changes the material that has already been drawn, so the second frame is right only if the
  // renderer picks up the new value.
  m->SetFloat("_FogMinHeight", -250);
  const Rgb clear = Centre(Draw(scene));
  EXPECT_LT(fogged.luma() + 0.2f, clear.luma());
  EXPECT_GT(clear.r, 0.6f);
}

// A piece drawn in front of everything (the reward chest's) with an outline: a dark
// rim of the asked share of the screen's height hugs its silhouette, and only there.
TEST_F(OneObjectTest, AnOutlinedFrontPieceShowsADarkRimJustOutsideItsEdge) {
  std::string error;
  ASSERT_TRUE(renderer.Init(error)) << error;
  auto m = std::make_shared<eng::Material>("Toon/Plain");
  // The main and shadow colours are the same, so shading cannot push part of the face out of the
  // red test that finds the edge.
  m->SetColor("_MainColor", {1, 0, 0, 1});
  m->SetColor("_ShadowColor", {1, 0, 0, 1});
  m->SetFloat("_DrawInFront", 1);
  object->SetSharedMaterial(m);
  object->transform().SetLocalScale({1, 1, 1});
  const Frame plain = Draw(scene);
  auto red = [](const Rgb& p) { return p.r > 0.6f && p.g < 0.3f; };
  // The cube's right edge along the middle row.
  int edge = kW / 2;
  while (edge < kW - 1 && red(plain.At(edge + 1, kH / 2))) ++edge;
  // The samples below reach 20 pixels past the edge, so they must have room before the frame's
  // border, where At would clamp them.
  ASSERT_LT(edge, kW - 30);
  const Rgb sky = plain.At(edge + 4, kH / 2);

  m->SetFloat("_OutlineWidth", 0.02f);  // 2 % of 480 pixels: about 10
  m->SetColor("_OutlineColor", eng::Color::Black());
  const Frame outlined = Draw(scene);
  EXPECT_TRUE(red(outlined.At(edge - 4, kH / 2))) << "the face itself is untouched";
  // The rim is 0.02 * 480 = 9.6 pixels wide, so 4 and 7 pixels out lie inside it and 20 lies well
  // beyond, where the sky of the plain frame must be back.
  EXPECT_LT(outlined.At(edge + 4, kH / 2).luma(), 0.1f);
  EXPECT_LT(outlined.At(edge + 7, kH / 2).luma(), 0.1f);
  EXPECT_LT(outlined.At(edge + 20, kH / 2).distance(sky), 0.05f) << "and it ends there";
}

// Smoothed edges blend the stair steps of a turned cube's outline with the sky and
// leave flat areas alone; Low quality drops shadows and smoothing alike.
TEST_F(OneObjectTest, SmoothingBlendsEdgesOnlyAndQualityChoosesWhatIsDrawn) {
  std::string error;
  ASSERT_TRUE(renderer.Init(error)) << error;
  auto m = std::make_shared<eng::Material>("Toon/Plain");
  m->SetColor("_MainColor", {1, 0, 0, 1});
  m->SetColor("_ShadowColor", {1, 0, 0, 1});
  object->SetSharedMaterial(m);
  object->transform().SetEulerAngles({0, 0, 30});
  auto inBetween = [](const Frame& f) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const Rgb p = f.At(x, y);
        n += p.r > 0.3f && p.r < 0.9f && p.g < 0.6f;
      }
    return n;
  };
  renderer.SetQuality(eng::RenderQuality::Medium);
  const Frame stepped = Draw(scene);
  eng::gl::FrameStats high;
  renderer.SetQuality(eng::RenderQuality::High);
  const Frame smoothed = Draw(scene, &high);
  EXPECT_GT(inBetween(smoothed), inBetween(stepped) + 100);
  EXPECT_LT(smoothed.At(kW / 2, kH / 2).distance(stepped.At(kW / 2, kH / 2)), 0.01f);
  EXPECT_LT(smoothed.At(5, 5).distance(stepped.At(5, 5)), 0.01f);

  eng::gl::FrameStats low;
  renderer.SetQuality(eng::RenderQuality::Low);
  Draw(scene, &low);
  EXPECT_LT(low.drawCalls, high.drawCalls) << "no shadow pass";
}

// The sky's gradient rises from the horizon wherever a rolled camera puts it, and a
// camera that sees only the ground below the horizon costs no sky at all.
TEST_F(OneObjectTest, TheSkyRisesFromTheHorizonWhereverTheCameraTurns) {
  std::string error;
  ASSERT_TRUE(renderer.Init(error)) << error;
  object->gameObject().SetActive(false);
  eng::Transform& camera = scene.Find("Main Camera")->transform();
  const Rgb bottom{0.9f, 0.95f, 1};
  auto isBottom = [&](const Rgb& p) { return p.distance(bottom) < 0.01f; };

  // Level and rolled: the horizon crosses the middle row aslant, so one end of that
  // row sees the sky above it and the other the ground's side below it.
  camera.SetEulerAngles({0, 0, 30});
  eng::gl::FrameStats level;
  const Frame rolled = Draw(scene, &level);
  EXPECT_LT(rolled.At(2, 2).r, bottom.r - 0.2f);
  EXPECT_LT(rolled.At(kW - 3, 2).r, bottom.r - 0.2f);
  const Rgb left = rolled.At(2, kH / 2), right = rolled.At(kW - 3, kH / 2);
  EXPECT_NE(isBottom(left), isBottom(right));
  EXPECT_LT(std::min(left.r, right.r), bottom.r - 0.1f);
  EXPECT_TRUE(isBottom(rolled.At(kW / 2, kH - 3)));

  camera.SetEulerAngles({60, 0, 10});
  eng::gl::FrameStats down;
  const Frame ground = Draw(scene, &down);
  EXPECT_EQ(down.drawCalls, level.drawCalls - 1) << "no sky drawn";
  for (int y = 0; y < kH; y += 40)
    for (int x = 0; x < kW; x += 40) EXPECT_TRUE(isBottom(ground.At(x, y))) << x << ", " << y;
}

TEST_F(OneObjectTest, AShaderThatDoesNotCompileIsNamedWithItsFileAndTheDriversMessage) {
  testing_support::TempDir assets;
  fs::copy(fs::path(HOLE_SOURCE_ASSETS) / "Shaders", assets / "Shaders",
           fs::copy_options::recursive);
  testing_support::WriteFile(assets / "Shaders/Toon/Jelly.glsl",
                             "#define RIM\nthis is not glsl;\n");
  eng::Resources::SetRoot(assets.path());
  eng::gl::GlRenderer broken;
  std::string error;
  EXPECT_FALSE(broken.Init(error));
  EXPECT_NE(error.find("\"Toon/Jelly\""), std::string::npos) << error;
  // The driver's complaint at the file and line it is about.
  EXPECT_NE(error.find("Shaders/Toon/Jelly.glsl:2"), std::string::npos) << error;
  EXPECT_NE(error.find("error"), std::string::npos) << "the driver's log: " << error;

  fs::remove(assets / "Shaders/Toon/Jelly.glsl");
  fs::remove(assets / "Shaders/Toon.frag");
  error.clear();
  eng::gl::GlRenderer missing;
  EXPECT_FALSE(missing.Init(error));
  EXPECT_NE(error.find("Toon.frag"), std::string::npos) << error;
}

}  // namespace

// The end floor with a painted rank mark across the hole, seen through each of the
// game's camera set-ups as the scene file places them around the hole: the opening
// shows the pit's dark inside even where the paint crosses it, and right past its
// far rim, where a low camera sees the floor behind the pit, the paint is back.
TEST_F(SceneRendererTest, ThePitReadsAsAnOpeningInThePaintedFloorFromEveryCamera) {
  std::string error;
  ASSERT_TRUE(renderer.Init(error)) << error;
  std::ifstream in(fs::path(HOLE_SOURCE_ASSETS) / "Scenes/Game.json");
  const eng::Json game = eng::Json::parse(in);
  const eng::Json* rig = nullptr;
  for (const eng::Json& o : game["objects"])
    if (o.value("name", "") == "Camera Control") rig = &o;
  ASSERT_NE(rig, nullptr);
  ASSERT_TRUE(rig->contains("children"));

  const auto floorPaint = eng::Resources::Load<eng::Material>("Prefabs/Materials/Mark High");
  const auto floor = eng::Resources::Load<eng::Material>("Prefabs/Materials/End Floor");
  const auto hole = eng::Resources::Load<eng::Material>("Prefabs/Materials/Hole");
  ASSERT_TRUE(floorPaint && floor && hole);
  int cameras = 0;
  for (const eng::Json& set : (*rig)["children"]) {
    const eng::Json& rotation = set["transform"]["rotation"];
    const eng::Json& virtualCamera = set["components"][0];
    const Vec3 offset(virtualCamera["followOffset"][0], virtualCamera["followOffset"][1],
                      virtualCamera["followOffset"][2]);
    for (const float diameter : {2.0f, 6.0f}) {
      SCOPED_TRACE(set.value("name", "") + " with a hole " + std::to_string(diameter) + " across");
      eng::Scene scene;
      auto add = [&](const char* mesh, const std::shared_ptr<eng::Material>& m, Vec3 at,
                     Vec3 scale) {
        eng::GameObject* o = scene.CreateObject(mesh);
        auto* r = o->AddComponent<eng::MeshRenderer>();
        r->SetMeshName(mesh);
        r->SetSharedMaterial(m);
        o->transform().SetPosition(at);
        o->transform().SetLocalScale(scale);
        return r;
      };
      add("Plane", floor, {0, 0, 0}, {8, 1, 8});
      add("Cube", floorPaint, {0, 0.015f, 0}, {18, 0.02f, 14});
      auto* opening = add("Cylinder", hole, {0, 0.01f, 0}, {diameter, 0.005f * diameter, diameter});
      HolePit pit;
      pit.Create(opening->gameObject(), *opening);
      eng::GameObject* cam = scene.CreateObject("Main Camera");
      auto* camera = cam->AddComponent<eng::Camera>();
      camera->fieldOfView = virtualCamera["lens"]["fieldOfView"];
      cam->transform().SetPosition(offset);
      cam->transform().SetEulerAngles({rotation[0], rotation[1], rotation[2]});
      const Frame frame = Draw(scene);

      const float r = 0.5f * diameter;
      const Rgb inside = frame.AtScreen(camera->WorldToScreenPoint({0, 0, 0}));
      EXPECT_LT(inside.luma(), 0.25f) << "the opening's middle";
      const Rgb nearSide = frame.AtScreen(camera->WorldToScreenPoint({0, 0, -0.6f * r}));
      EXPECT_LT(nearSide.luma(), 0.25f) << "towards its near rim";
      // A close camera sees only part of a wide opening; what lies beside it may be
      // off the screen.
      int seen = 0;
      for (const Vec3 past : {Vec3(0, 0, r + 0.6f), Vec3(r + 0.6f, 0, 0), Vec3(-r - 0.6f, 0, 0)}) {
        const Vec3 s = camera->WorldToScreenPoint(past);
        if (s.x < 0 || s.x >= kW || s.y < 0 || s.y >= kH) continue;
        ++seen;
        EXPECT_GT(frame.AtScreen(s).luma(), 0.55f)
            << "the painted floor at " << past.x << ", " << past.z;
      }
      EXPECT_GE(seen, 1) << "the far rim is in view";
    }
    ++cameras;
  }
  EXPECT_GE(cameras, 9);
}
