// The engine's smoke program: brings the engine up with its standard plug-in
// and shows a small scene: a ground plate, a turning box, a line of text, a
// textured 2D quad, a dust trail circling the box and an explosion every two
// and a half seconds that leaves a scorch mark. Windowed it runs until the
// window closes (or for --frames N frames); with --headless (or without a
// display) it runs on the null video and a fixed 1/60 s clock and prints what
// the last frame drew; --fixed-step runs a window on that clock as well.
// --showcase shows the generated models instead (a buggy with wheels, a gun
// and a ram, an enemy, pick-ups turning, a crate, a creature playing an
// animation, under a point light); --screenshot FILE saves the last frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/file/VisFile_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/render/VisFontResourceManager_cl.h"
#include "engine/render/VisLightSource_cl.h"
#include "engine/render/VisRenderHookDataObject_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/render/VisShaderManager_cl.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VSkeletalBoneProxyObject.h"
#include "engine/scene/VisAnimConfig_cl.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/time/VClock.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/wallmarks/VWallmarkManager.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"

namespace {
const char* kText = "Torvalen engine smoke";
const char* kQuadTexture = "textures/gui/icon_buttons_keyboard.dds";
const char* kFont = "fonts/populaire_32.fnt";
const char* kDust = "particles/dust_trail.xml";
const char* kExplosion = "particles/explosion.xml";
const char* kFire = "particles/trail_fire.xml";
const char* kScorch = "textures/effects/decal_explosion.dds";

// The app is also its own render-hook handler: OnInitEngine builds the demo scene or the showcase,
// OnUpdateScene animates the demo, OnHandleCallback draws the overlay, and Run counts frames and
// stops at the limit.
class SmokeApp : public VisionApp_cl, public IVisCallbackHandler_cl {
public:
  // Number of Run calls so far; main prints it after the loop.
  int frames = 0;
  int maxFrames = 0; // 0: until the window closes
  bool showcase = false;
  // Camera position and the point it looks at (--camera).
  bool ownCamera = false;
  hkvVec3 cameraPos, cameraTarget;

  // Creates a plain entity with the model and yaw at a world position, attached to the parent when
  // one is given so that it follows it; null when the game cannot create it.
  VisBaseEntity_cl* place(const char* model, hkvVec3 pos, float yaw = 0.0f,
                          VisObject3D_cl* parent = nullptr) {
    VisBaseEntity_cl* e = Vision::Game.CreateEntity("VisBaseEntity_cl", pos);
    if (!e)
      return nullptr;
    e->SetMeshFile(model);
    e->SetOrientation(yaw, 0, 0);
    if (parent)
      e->AttachToParent(parent);
    return e;
  }

  // Turns the demo scene into the model gallery; it runs at the end of OnInitEngine's shared
  // setup, so it reuses m_ground and replaces m_box.
  void buildShowcase() {
    Vision::Shaders.LoadShaderLibrary("shaders/ShadyVantel_fx.ShaderLib");
    // The test track's ground and road when the build made them (OBJ files
    // with material libraries), else a plate.
    if (Vision::File.Exists("meshes/tracks/test_track_road.obj")) {
      m_ground->SetMeshFile("meshes/tracks/test_track_ground.obj");
      m_ground->SetPosition(hkvVec3(0, 0, 0));
      // Each extra part is its own static mesh, registered only when its file loads; the ground
      // keeps the instance made in OnInitEngine.
      for (const char* part : {"meshes/tracks/test_track_road.obj", "meshes/tracks/test_track_walls.obj"}) {
        VSmartPtr<VisStaticMeshInstance_cl> mesh = new VisStaticMeshInstance_cl();
        if (mesh->SetMeshFile(part))
          Vision::Game.registerSceneObject(mesh);
      }
    } else {
      // With no track the ground becomes a 60 by 60 plate instead of 40 by 40, left at its height
      // of -0.25.
      m_ground->SetMeshFile("#box 60 60 0.5");
    }
    // The demo box is removed so that the buggy body takes its place and its pointer.
    if (m_box)
      m_box->Remove();
    // A buggy: body, four wheels, a gun on top and a ram in front.
    m_box = place("models/buggy/bodies/serious.glb", hkvVec3(0, 0, 0.75f), 20.0f);
    if (m_box) {
      // Offsets from the body centre are turned by the body's rotation and added to its position,
      // so the wheels at (±1.15, ±1.05, -0.3) sit under its corners at any yaw; they share its yaw
      // of 20 and follow it once attached.
      for (float x : {-1.15f, 1.15f})
        for (float y : {-1.05f, 1.05f})
          place("models/buggy/wheels/wheel.glb",
                m_box->GetPosition() + m_box->GetRotationMatrix() * hkvVec3(x, y, -0.3f), 20.0f, m_box);
      place("models/buggy/primary/blastermaster.glb",
            m_box->GetPosition() + m_box->GetRotationMatrix() * hkvVec3(-0.4f, 0, 0.35f), 20.0f, m_box);
      place("models/buggy/rams/spikeddeath.glb",
            m_box->GetPosition() + m_box->GetRotationMatrix() * hkvVec3(1.6f, 0, -0.2f), 20.0f, m_box);
    }
    place("models/vehicles/racingtub_lvl2.glb", hkvVec3(7, 6, 0.4f), -140.0f);
    place("models/buggy/bodies/uber.glb", hkvVec3(6, -6, 0.75f), 120.0f);
    place("models/props/crate.glb", hkvVec3(-3, 5, 0), 15.0f);
    place("models/props/barrel.glb", hkvVec3(-4.5f, 3.5f, 0));
    for (int i = 0; i < 3; ++i) {
      VisBaseEntity_cl* coin =
          place(i == 1 ? "models/collectables/torvalen.glb" : "models/collectables/coin.glb",
                hkvVec3(3.5f + float(i) * 1.5f, -2.0f, 0));
      // Pick-ups loop "idle" at speeds 1.0, 1.2 and 1.4, so they drift out of step.
      VisAnimConfig_cl::StartSkeletalAnimation(coin, "idle", VANIMCTRL_LOOP, 1.0f + 0.2f * float(i));
    }
    // A row of enemies and one of weapons and rams further off (y 20 and 26).
    const char* enemies[] = {"racingtub_lvl1", "jacuzzi_lvl2", "spatank_lvl3", "gunboat_lvl1", "hornet_lvl2",
                             "blimp_lvl1",     "driller_lvl2", "lorry_lvl3",   "sucker_lvl1"};
    float x = 0.0f;
    // Enemies are 6 apart along x, from 0 to 48, at y 20.
    for (const char* e : enemies) {
      place((std::string("models/vehicles/") + e + ".glb").c_str(), hkvVec3(x, 20, 0.5f), -90.0f);
      x += 6.0f;
    }
    const char* parts[] = {
        "primary/spittingeve",        "primary/blastermaster",    "primary/bouncyblunderbuss",
        "primary/drroruzevesspecial", "secondary/homingmissiles", "secondary/repairkit",
        "rams/grindermaster",         "rams/lancealot",           "rams/ramadam"};
    x = 0.0f;
    // Parts are 2.5 apart, x from 0 to 20, at y 26.
    for (const char* part : parts) {
      place((std::string("models/buggy/") + part + ".glb").c_str(), hkvVec3(x, 26, 0.2f), -90.0f);
      x += 2.5f;
    }
    // The shop's shelf flipping, with pick-ups riding on its slot bones.
    VisBaseEntity_cl* shelf = place("models/shop/shop_shelf.glb", hkvVec3(-2, -14, 0), 90.0f);
    VisAnimConfig_cl::StartSkeletalAnimation(shelf, "flipRight", VANIMCTRL_LOOP, 0.25f);
    // Every fifth bone (1, 6, 11, 16, 21, written with two digits); the first three carry coins.
    // Bones the shelf lacks are skipped.
    for (int i = 1; i <= 24; i += 5) {
      char bone[32];
      std::snprintf(bone, sizeof(bone), "Bone_shelf_%02d", i);
      VSmartPtr<VSkeletalBoneProxyObject> proxy = new VSkeletalBoneProxyObject();
      if (!proxy->AttachToEntityBone(shelf, bone))
        continue;
      VisBaseEntity_cl* item = place(
          i < 12 ? "models/collectables/coin.glb" : "models/collectables/torvalen.glb", proxy->GetPosition());
      item->AttachToParent(proxy);
      // After attaching, the local transform is cleared so that the item sits exactly on its bone
      // proxy and rides with the flip.
      item->ResetLocalTransformation();
      // Held until OnDeInitEngine clears the list.
      m_proxies.push_back(proxy);
    }
    place("models/shop/shop_garage.glb", hkvVec3(-2, -17, 0), 90.0f);
    VisBaseEntity_cl* creature = place("models/characters/zivedavede_driver.glb", hkvVec3(-2, -3, 0), -60.0f);
    VisAnimConfig_cl::StartSkeletalAnimation(creature, "aggro_left", VANIMCTRL_LOOP, 1.0f);
    m_light = new VisLightSource_cl();
    m_light->SetPosition(hkvVec3(2, -1, 3));
    m_light->SetColor(VColorRef(255, 170, 80));
    m_light->SetIntensity(1.5f);
    m_light->SetRadius(9.0f);
    VisContextCamera_cl* camera = VisRenderContext_cl::GetMainRenderContext()->GetCamera();
    // With --camera the view looks from the given position toward the target; otherwise it uses a
    // fixed spot overlooking the buggy.
    camera->SetPosition(ownCamera ? cameraPos : hkvVec3(-9, -8, 5));
    camera->SetDirection(ownCamera ? cameraTarget - cameraPos : hkvVec3(9, 6, -4.5f));
  }

  // Sets up what both modes share: a plate whose top is at 0, the 2-unit box resting on it,
  // camera, clear color, quad texture, font and render hook. Only the demo goes on to create the
  // dust trail and load the scorch texture.
  void OnInitEngine() override {
    m_ground = new VisStaticMeshInstance_cl();
    m_ground->SetMeshFile("#box 40 40 0.5");
    m_ground->SetPosition(hkvVec3(0, 0, -0.25f));
    Vision::Game.registerSceneObject(m_ground);
    m_box = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(0, 0, 1));
    if (m_box)
      m_box->SetMeshFile("#box 2 2 2");
    VisContextCamera_cl* camera = VisRenderContext_cl::GetMainRenderContext()->GetCamera();
    camera->SetPosition(hkvVec3(-10, -5, 5));
    camera->SetDirection(hkvVec3(10, 5, -4));
    VisRenderContext_cl::GetMainRenderContext()->SetClearColor(VColorRef(40, 60, 90));
    m_texture = Vision::TextureManager.Load2DTexture(kQuadTexture);
    m_font = Vision::Fonts.LoadFont(kFont);
    // Registered before the showcase branch, so the overlay draws in both modes.
    Vision::Callbacks.OnRenderHook.RegisterCallback(this);
    if (showcase) {
      buildShowcase();
      return;
    }
    VisParticleGroupManager_cl& particles = VisParticleGroupManager_cl::GlobalManager();
    if (VisParticleEffectFile_cl* dust = particles.LoadFromFile(kDust)) {
      m_dust = dust->CreateParticleEffectInstance(hkvVec3(6, 0, 0), hkvVec3(0, 0, 90));
      // The trail instance stays after its emission ends, so OnUpdateScene can keep moving the
      // same one.
      m_dust->SetRemoveWhenFinished(false);
    }
    m_scorch = Vision::TextureManager.Load2DTexture(kScorch);
  }

  void OnDeInitEngine() override {
    // Deregistered first, so no overlay callback runs while the resources below are released.
    Vision::Callbacks.OnRenderHook.DeregisterCallback(this);
    m_texture = nullptr;
    m_font = nullptr;
    m_ground = nullptr;
    m_box = nullptr;
    m_light = nullptr;
    m_proxies.clear();
    m_dust = nullptr;
    m_scorch = nullptr;
  }

  // In showcase only the base update runs, so nothing below moves. On the fixed clock dt is 1/60
  // s.
  void OnUpdateScene() override {
    VisionApp_cl::OnUpdateScene();
    if (showcase)
      return;
    float dt = Vision::GetTimer()->GetTimeDifference();
    if (m_box)
      m_box->IncOrientation(45.0f * dt, 0.0f, 0.0f);
    m_time += dt;
    if (m_dust)
      m_dust->SetPosition(hkvVec3(6.0f * std::cos(m_time), 6.0f * std::sin(m_time), 0.2f));
    // An explosion at the next of five places around the box, with a scorch
    // mark and a fire that burns down.
    m_nextBlast -= dt;
    if (m_nextBlast <= 0.0f) {
      // Adding instead of resetting keeps the 2.5 s rhythm when a frame overshoots: blasts at 0.5
      // s, 3.0 s, 5.5 s and so on.
      m_nextBlast += 2.5f;
      // Each blast steps 1.3 radians around a circle of radius 8, starting at 0.4: the first lands
      // near (7.37, 3.12).
      float angle = 1.3f * float(m_blasts++) + 0.4f;
      hkvVec3 at(8.0f * std::cos(angle), 8.0f * std::sin(angle), 0.0f);
      VisParticleGroupManager_cl& particles = VisParticleGroupManager_cl::GlobalManager();
      if (VisParticleEffectFile_cl* blast = particles.LoadFromFile(kExplosion))
        blast->CreateParticleEffectInstance(at + hkvVec3(0, 0, 0.5f), hkvVec3());
      if (VisParticleEffectFile_cl* fire = particles.LoadFromFile(kFire))
        fire->CreateParticleEffectInstance(at, hkvVec3());
      // The count has already been incremented, so the argument that grows by 97 per blast is 97
      // for the first mark and 194 for the second.
      VWallmarkManager::GlobalManager().CreateProjectedWallmark(
          at, at + hkvVec3(0, 0, 2), 3.0f, 6.0f, m_scorch, VIS_TRANSP_ALPHA, VColorRef(255, 255, 255),
          97.0f * float(m_blasts), 4.0f, 6.0f);
    }
  }

  // The overlay: the textured quad and the text line.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    // Only the GUI entry of the render hook draws; every other entry returns at once.
    if (static_cast<VisRenderHookDataObject_cl*>(data)->m_iEntryConst != RENDERHOOK_GUI)
      return;
    IVRender2DInterface* r = Vision::Renderer.BeginOverlayRendering();
    // A square 128 pixels wide, from 31.5 to 159.5, showing the whole texture, alpha blended.
    r->DrawTexturedQuad(hkvVec2(31.5f, 31.5f), hkvVec2(159.5f, 159.5f), m_texture, hkvVec2(0, 0),
                        hkvVec2(1, 1), VColorRef(255, 255, 255, 255),
                        VSimpleRenderState_t(VIS_TRANSP_ALPHA, 5));
    // If the font file failed to load, the line is still drawn through the renderer's text call
    // with no font.
    if (m_font)
      m_font->PrintText(r, hkvVec2(192, 40), kText, VColorRef(255, 230, 120, 255),
                        m_font->GetDefaultRenderState());
    else
      r->drawText(nullptr, hkvVec2(192, 40), kText, VColorRef(255, 230, 120, 255), VSimpleRenderState_t(2, 5),
                  1.0f, nullptr);
    Vision::Renderer.EndOverlayRendering();
  }

  // The frame runs first, so the frame that reaches the limit is still drawn: with --frames 3 the
  // third call quits and frames ends at 3. Returning false ends main's loop.
  bool Run() override {
    VisionApp_cl::Run();
    if (maxFrames > 0 && ++frames >= maxFrames)
      Quit();
    else if (maxFrames <= 0)
      ++frames;
    return !WantsToQuit();
  }

private:
  VSmartPtr<VisStaticMeshInstance_cl> m_ground;
  VisBaseEntity_cl* m_box = nullptr;
  VSmartPtr<VTextureObject> m_texture;
  VSmartPtr<VisFont_cl> m_font;
  VSmartPtr<VisLightSource_cl> m_light;
  std::vector<VSmartPtr<VSkeletalBoneProxyObject>> m_proxies;
  VSmartPtr<VisParticleEffect_cl> m_dust;
  VSmartPtr<VTextureObject> m_scorch;
  float m_time = 0.0f;
  float m_nextBlast = 0.5f;
  int m_blasts = 0;
};

// Quotes each item and joins them with ", "; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& items) {
  std::string s;
  for (const std::string& i : items)
    s += (s.empty() ? "" : ", ") + ("\"" + i + "\"");
  return s;
}

// What the last presented frame drew.
void printLastFrame() {
  const VDrawList& f = Vision::Renderer.getLastFrame();
  std::vector<std::string> effects;
  int particles = 0;
  for (const VDrawCommand* g : f.getGeometry()) {
    // Distinct geometry labels in the order they are first seen.
    if (std::find(effects.begin(), effects.end(), g->label) == effects.end())
      effects.push_back(g->label);
    // rfind at position 0 is a prefix test: only labels starting with "particles/" add their item
    // counts, summed over every command, repeats included.
    if (g->label.str().rfind("particles/", 0) == 0)
      particles += g->itemCount;
  }
  std::printf(
      "last frame %d x %d: %zu meshes [%s], %zu quads with %s, %zu text lines [%s], effects [%s] with "
      "%d particles\n",
      f.width, f.height, f.getMeshNames().size(), joined(f.getMeshNames()).c_str(),
      f.getVisibleQuads(kQuadTexture).size(), kQuadTexture, f.getTextLines().size(),
      joined(f.getTextLines()).c_str(), joined(effects).c_str(), particles);
}
} // namespace

int main(int argc, char** argv) {
  int maxFrames = 0;
  bool headless = false;
  bool showcase = false;
  const char* screenshot = nullptr;
  bool fixedStep = false;
  bool ownCamera = false;
  hkvVec3 cameraPos, cameraTarget;
  // An option that needs a value takes it only when one follows; a trailing --frames or --camera
  // falls to the unknown-argument error and exit code 2.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      // atoi gives 0 for text that is not a number, which means no frame limit.
      maxFrames = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--headless") == 0) {
      headless = true;
    } else if (std::strcmp(argv[i], "--showcase") == 0) {
      showcase = true;
    } else if (std::strcmp(argv[i], "--camera") == 0 && i + 1 < argc) {
      float v[6];
      // All six numbers must come from one argument, so they must be quoted together.
      if (std::sscanf(argv[++i], "%f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) {
        std::fprintf(stderr, "engine-smoke: --camera needs \"x y z targetX targetY targetZ\"\n");
        return 2;
      }
      ownCamera = true;
      cameraPos.set(v[0], v[1], v[2]);
      cameraTarget.set(v[3], v[4], v[5]);
    } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      screenshot = argv[++i];
    } else if (std::strcmp(argv[i], "--fixed-step") == 0) {
      fixedStep = true;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: engine-smoke [--headless] [--frames N] [--showcase] [--camera \"x y z tx ty tz\"] "
                  "[--fixed-step] [--screenshot FILE]\n");
      return 0;
    } else {
      std::fprintf(stderr, "engine-smoke: unknown argument '%s' (try --help)\n", argv[i]);
      return 2;
    }
  }
  if (!VisPluginManager_cl::LoadEnginePlugin("VisionEnginePlugin")) {
    Vision::Error.FatalError("Could not load VisionEnginePlugin: %s",
                             VisPluginManager_cl::getLastError().c_str());
    return 1;
  }
  // The build's data folder lies beside the program's folder.
  Vision::File.AddDataDirectory((VisPluginManager_cl::getExecutableDirectory() + "../data").c_str());
  Vision::Video.SetBackendChoice(headless ? VisVideo_cl::Backend::Null : VisVideo_cl::Backend::Auto);
  // Read back after the choice: Auto may still end up on the null video without a display, and the
  // code below goes by the real outcome.
  headless = Vision::Video.IsHeadless();
  if (headless && maxFrames <= 0)
    maxFrames = 600;

  fixedStep = fixedStep || headless;
  VManualClock clock;
  // Installed before the engine starts so its timer reads this clock from the first frame;
  // uninstalled only after Shutdown.
  if (fixedStep)
    clock.install();
  // The options are copied before InitEngine, because OnInitEngine reads showcase and the camera
  // settings.
  VSmartPtr<SmokeApp> app = new SmokeApp;
  app->maxFrames = maxFrames;
  app->showcase = showcase;
  app->ownCamera = ownCamera;
  app->cameraPos = cameraPos;
  app->cameraTarget = cameraTarget;
  Vision::SetApplication(app);
  VisAppConfig_cl config;
  config.m_windowTitle = "Torvalen engine smoke";
  if (!app->InitEngine(config)) {
    Vision::Error.FatalError("engine init failed");
    return 1;
  }
  // Each frame runs, then the clock moves 1/60 s, so the next frame's time difference is exactly
  // one step.
  while (app->Run()) {
    if (fixedStep)
      clock.advance(1.0 / 60.0);
  }
  std::printf("engine-smoke: %d frames (%s), game time %.3f s\n", app->frames,
              headless ? "headless" : "windowed", Vision::GetTimer()->GetTime());
  // Both the report and the screenshot use the last frame and must come before Shutdown.
  printLastFrame();
  if (screenshot)
    Vision::Renderer.SaveScreenShot(screenshot);
  Vision::SetApplication(nullptr);
  Vision::Shutdown();
  if (fixedStep)
    VManualClock::uninstall();
  return 0;
}
