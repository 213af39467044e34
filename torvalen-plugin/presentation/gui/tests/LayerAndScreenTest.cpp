// GUI layers and the manager's drawing, the screen manager's scaling and
// letterbox bars, and the font manager's choice of files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GUITestSupport.h"
#include "engine/app/VisEditorManager_cl.h"
#include "engine/render/VisRenderHookDataObject_cl.h"
#include "engine/video/VNullVideoBackend.h"
#include "presentation/gui/GUIBaseClass.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelImageAutoUnload.h"

namespace {
// Shared by every Probe, so one log shows the order of draws and re-fits across objects; drawOrder
// clears it before each render, but the other tests clear it themselves.
std::vector<std::string> gLog;

// Records its draws and re-fits by name.
struct Probe : GUIBaseClass {
  // Constructing a Probe is all it takes to be drawn: the tests never add it to the manager, so
  // passing the layer to GUIBaseClass is expected to join the global manager on that layer.
  Probe(const char* n, int layer) : GUIBaseClass(layer), name(n) {}
  void render(IVRender2DInterface*) override { gLog.push_back(name); }
  // Logged with a suffix so the resolution test can tell this call from the scale call and check
  // that stretch comes first.
  void stretchToFillScreen() override { gLog.push_back(name + ":stretch"); }
  void scaleToResolution() override { gLog.push_back(name + ":scale"); }
  std::string name;
};

// Reads the manager's layer records in their stored order, so comparing against a sorted list
// checks that the records are kept sorted.
std::vector<int> layerNumbers() {
  std::vector<int> out;
  for (const GUILayer& l : GUIManager::GlobalManager().layers)
    out.push_back(l.layerNumber);
  return out;
}

// Only Probes write to gLog, so other registered objects such as the letterbox bars draw without
// leaving entries here.
std::vector<std::string> drawOrder() {
  gLog.clear();
  GUIManager::GlobalManager().renderAll();
  return gLog;
}
} // namespace

class GUILayers : public GUITest {};

TEST_F(GUILayers, DrawsLayersInAscendingOrderAndObjectsInJoiningOrder) {
  // Taken before any Probe exists, so the last check can tell which layers the test added.
  const std::vector<int> before = layerNumbers(); // the letterbox bars' and the cursor's layers
  struct Case {
    std::vector<std::pair<const char*, int>> objects;
    std::vector<std::string> order;
  };
  // Objects on one layer draw in the order they joined, and layers draw ascending: in the first
  // case b and d share layer 1, then a on 5, then c on 9999.
  const Case cases[] = {
      {{{"a", 5}, {"b", 1}, {"c", 9999}, {"d", 1}}, {"b", "d", "a", "c"}},
      {{{"a", 0}, {"b", -3}, {"c", 0}}, {"b", "a", "c"}},
      {{{"a", 52}, {"b", 50}, {"c", 51}, {"d", 50}}, {"b", "d", "c", "a"}},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so each case's probes are destroyed before the next case runs and
    // cannot appear in its draw order.
    std::vector<std::unique_ptr<Probe>> probes;
    for (const auto& [name, layer] : c.objects)
      probes.push_back(std::make_unique<Probe>(name, layer));
    EXPECT_EQ(drawOrder(), c.order);
  }
  // Layer records stay (empty) after their objects are gone, sorted.
  std::vector<int> expected = {-3, 0, 1, 5, 50, 51, 52, 9999, 10000};
  // All case layers merged with the three existing ones: -3, 0, 1, 5, 50, 51, 52, 9999 and 10000,
  // with 0 and 9999 each listed once.
  EXPECT_EQ(layerNumbers(), expected);
  EXPECT_EQ(before, (std::vector<int>{0, 9999, 10000}));
}

TEST_F(GUILayers, SetLayerNumberMovesToTheEndAndEmptyLayersAreReused) {
  Probe a("a", 7), b("b", 7), c("c", 7);
  // Setting the layer a already has still moves it behind b and c on layer 7.
  a.setLayerNumber(7);
  EXPECT_EQ(drawOrder(), (std::vector<std::string>{"b", "c", "a"}));
  b.setLayerNumber(3);
  EXPECT_EQ(b.getLayerNumber(), 3);
  // The order is the same as before, but now because layer 3 draws ahead of layer 7.
  EXPECT_EQ(drawOrder(), (std::vector<std::string>{"b", "c", "a"}));
  {
    // Destroyed at the end of the block, leaving an empty record for layer 12.
    Probe lone("lone", 12);
  }
  const auto count = GUIManager::GlobalManager().layers.size();
  Probe again("again", 12);
  // The empty layer-12 record is reused, so no record is added.
  EXPECT_EQ(GUIManager::GlobalManager().layers.size(), count);
  EXPECT_EQ(drawOrder(), (std::vector<std::string>{"b", "c", "a", "again"}));
}

TEST_F(GUILayers, DrawsOnTheRenderHookEntryOfTheLoadingStateAndNotInTheEditor) {
  Probe p("p", 1);
  // Builds the hook data for one render-hook entry, fires the engine's render-hook callback and
  // returns how many Probe draws it caused.
  auto fire = [](unsigned entry) {
    gLog.clear();
    VisRenderHookDataObject_cl data(&Vision::Callbacks.OnRenderHook, entry);
    Vision::Callbacks.OnRenderHook.TriggerCallbacks(&data);
    return gLog.size();
  };
  struct Step {
    VisCallback_cl* event;
    std::size_t normal, loading;
  };
  // Each step fires an event and then states how many draws happen on the GUI entry and on the
  // screen-mask entry: once loading starts, drawing stays on screen masks until
  // OnAfterSceneLoaded, which moves it back to the GUI entry.
  const Step steps[] = {
      {nullptr, 1, 0},
      {&Vantel::VantelLevelLoadingStarted, 0, 1},
      {&Vantel::VantelLevelLoadingFinished, 0, 1},
      {&Vision::Callbacks.OnAfterSceneLoaded, 1, 0},
  };
  for (const Step& s : steps) {
    if (s.event)
      Vantel::fireWithoutData(*s.event);
    EXPECT_EQ(fire(RENDERHOOK_GUI), s.normal);
    EXPECT_EQ(fire(RENDERHOOK_SCREENMASKS), s.loading);
  }
  for (int mode : {0, 1, 2, 3}) {
    Vision::Editor.SetInEditor(true);
    Vision::Editor.SetMode(mode);
    // Inside the editor, only mode 3 draws the GUI.
    EXPECT_EQ(fire(RENDERHOOK_GUI), mode == 3 ? 1u : 0u) << mode;
  }
  // Resets the editor flags so the tests that follow do not run as if inside the editor.
  Vision::Editor.SetInEditor(false);
  Vision::Editor.SetMode(0);
}

TEST_F(GUILayers, ResolutionChangeRefitsEveryObjectInDrawOrder) {
  Probe a("a", 2), b("b", 1);
  gLog.clear();
  Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
  std::vector<std::string> probeLog;
  for (const std::string& s : gLog)
    probeLog.push_back(s);
  // Objects are re-fitted in draw order, b on layer 1 before a on layer 2, and each one gets
  // stretch before scale.
  EXPECT_EQ(probeLog, (std::vector<std::string>{"b:stretch", "b:scale", "a:stretch", "a:scale"}));
}

// --- screen manager ---

class ScreenManager : public GUITest {};

TEST_F(ScreenManager, ScalesFromTheReferenceLayoutAndLetterboxesToSixteenByNine) {
  struct Case {
    int w, h;
    float xFactor, yFactor, offset;
  };
  // The expected factors equal min(w/1920, h/1080, 1) and the offset equals (h − 1080·factor)/2;
  // for 1024x768 the factor is 0.5333, the scaled height is 576 and each bar is (768 − 576)/2 = 96
  // high.
  const Case cases[] = {
      {1920, 1080, 1.0f, 1.0f, 0.0f},         // 16:9 reference
      {1280, 720, 0.6667f, 0.6667f, 0.0f},    // 16:9 smaller
      {1024, 768, 0.5333f, 0.5333f, 96.0f},   // 4:3
      {1680, 1050, 0.875f, 0.875f, 52.5f},    // 16:10
      {1920, 1200, 1.0f, 1.0f, 60.0f},        // 16:10, never grows
      {2560, 1080, 1.0f, 1.0f, 0.0f},         // 21:9: no bars, nothing pushed off the top
      {1680, 720, 0.6667f, 0.6667f, 0.0f},    // 21:9 smaller: scaled by its height
      {320, 200, 0.1667f, 0.1667f, 10.0f},    // tiny
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Vision::Video.ChangeScreenResolution(c.w, c.h, 0)) << c.w << "x" << c.h;
    EXPECT_NEAR(VantelScreenManager::sXResolutionFactor, c.xFactor, 1e-3) << c.w << "x" << c.h;
    EXPECT_NEAR(VantelScreenManager::sYResolutionFactor, c.yFactor, 1e-3) << c.w << "x" << c.h;
    EXPECT_NEAR(VantelScreenManager::sYOffset, c.offset, 1e-3) << c.w << "x" << c.h;
    // Two ticks pass before the frame is read, so the checked draw list comes after the resolution
    // change.
    steps(2);
    const VDrawList& f = frame();
    // The test expects the top bar first and the bottom bar second.
    auto bars = f.getVisibleQuads("plainwhite.dds");
    if (c.offset > 0.0f) {
      ASSERT_EQ(bars.size(), 2u) << c.w << "x" << c.h;
      const VRectanglef top = bars[0]->getQuadBounds(), bottom = bars[1]->getQuadBounds();
      EXPECT_NEAR(top.m_vMin.y, 0.0f, 0.01f);
      EXPECT_NEAR(top.m_vMax.y, c.offset, 0.01f);
      EXPECT_NEAR(bottom.m_vMin.y, float(c.h) - c.offset, 0.01f);
      EXPECT_NEAR(bottom.m_vMax.y, float(c.h), 0.01f);
      EXPECT_NEAR(top.m_vMax.x - top.m_vMin.x, float(c.w), 0.01f);
      EXPECT_TRUE(bars[0]->vertices[0].color.isBlack());
    } else {
      // Without room above and below, the bars are gone.
      EXPECT_TRUE(bars.empty()) << c.w << "x" << c.h;
    }
  }
}

TEST_F(ScreenManager, KeepsTheSupportedModesInOrderWithoutDuplicates) {
  VantelScreenManager& sm = VantelScreenManager::GlobalManager();
  // The null video's modes: 800x600 ... 2560x1440.
  const std::vector<ScreenResolution> expected = {{1024, 768}, {1280, 720},  {1280, 800}, {1280, 1024},
                                                  {1680, 1050}, {1920, 1080}, {1920, 1200}};
  // 800x600 and 2560x1440 are absent from the expected list, even though the null video offers
  // them.
  EXPECT_EQ(sm.supportedResolutions, expected);
  // The selection points at the current mode, 1920x1080, which is index 5.
  EXPECT_EQ(sm.selectedResolution - sm.supportedResolutions.begin(), 5); // 1920 x 1080
  EXPECT_EQ(sm.getNextSupportedResolution(), (ScreenResolution{1920, 1200}));
  // Stepping past the last mode wraps to the first, and stepping back from the first wraps to the
  // last.
  EXPECT_EQ(sm.getNextSupportedResolution(), (ScreenResolution{1024, 768})); // wraps
  EXPECT_EQ(sm.getPrevSupportedResolution(), (ScreenResolution{1920, 1200}));
  // A past-the-end selection is still handled: the next mode after it is the first.
  sm.selectedResolution = sm.supportedResolutions.end();
  EXPECT_EQ(sm.getNextSupportedResolution(), (ScreenResolution{1024, 768}));
}

TEST_F(ScreenManager, AppliesOnlySupportedModesThatDiffer) {
  int fired = 0;
  struct Counter : IVisCallbackHandler_cl {
    int* n;
    explicit Counter(int* c) : n(c) { Vantel::VantelResolutionChanged.RegisterCallback(this); }
    void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++*n; }
  } counter(&fired);
  VantelScreenManager& sm = VantelScreenManager::GlobalManager();
  struct Case {
    int w, h;
    int fired;
    int nowW;
  };
  // 1920x1080 is already set and 1600x900 is not in the list, so neither fires; 1280x720 fires
  // once, and asking for it again adds nothing.
  const Case cases[] = {{1920, 1080, 0, 1920}, {1600, 900, 0, 1920}, {1280, 720, 1, 1280}, {1280, 720, 1, 1280}};
  for (const Case& c : cases) {
    sm.applyResolution(c.w, c.h);
    EXPECT_EQ(fired, c.fired) << c.w;
    EXPECT_EQ(Vision::Video.GetXRes(), c.nowW);
  }
}

TEST_F(ScreenManager, ReportsTheLossOfTheForegroundOncePerLossInFullScreen) {
  int fired = 0;
  struct Counter : IVisCallbackHandler_cl {
    int* n;
    explicit Counter(int* c) : n(c) { Vantel::VantelOnWindowDeactivated.RegisterCallback(this); }
    void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++*n; }
  } counter(&fired);
  // The null backend lets the test switch the foreground flag directly.
  auto* null = static_cast<VNullVideoBackend*>(Vision::Video.getBackend());
  null->setForeground(false);
  steps(3);
  EXPECT_EQ(fired, 0); // windowed
  // The fourth argument switches to full screen; three ticks in the background then give one
  // event, not one per tick.
  Vision::Video.ChangeScreenResolution(1920, 1080, 0, true);
  steps(3);
  EXPECT_EQ(fired, 1);
  null->setForeground(true);
  step();
  // Regaining the foreground resets the report, so the next loss fires again.
  null->setForeground(false);
  steps(2);
  EXPECT_EQ(fired, 2);
}

// --- font manager ---

class FontManager : public GUITest {};

TEST_F(FontManager, ChoosesFilesByLanguageAndScreenWidth) {
  struct Case {
    VantelLanguages::Enum language;
    int w, h;
    std::vector<std::string> files;
    bool offsets;
  };
  // Builds one file name per slot, as "fonts/populaire_" followed by the size and the suffix.
  auto names = [](const char* suffix, std::vector<int> sizes) {
    std::vector<std::string> out;
    for (int s : sizes)
      out.push_back("fonts/populaire_" + std::to_string(s) + suffix);
    return out;
  };
  // Files follow the width: 1280x1024 gets the same sizes as 1280x720, and 1600x900 differs from
  // them only in slot 6. Polish and Russian take the alternative files.
  const Case cases[] = {
      {VantelLanguages::English, 1920, 1080, names(".fnt", {32, 42, 58, 58, 72, 58, 42}), false},
      {VantelLanguages::German, 1280, 720, names(".fnt", {32, 42, 58, 42, 58, 42, 28}), false},
      {VantelLanguages::Polish, 1024, 768, names("_alternative.fnt", {32, 42, 58, 32, 42, 32, 22}), true},
      {VantelLanguages::Russian, 1680, 1050, names("_alternative.fnt", {32, 42, 58, 50, 65, 50, 36}), true},
      {VantelLanguages::English, 1280, 1024, names(".fnt", {32, 42, 58, 42, 58, 42, 28}), false},
      {VantelLanguages::English, 1600, 900, names(".fnt", {32, 42, 58, 42, 58, 42, 32}), false},
  };
  for (const Case& c : cases) {
    VantelStringLocalizationManager::GlobalManager().changeLanguage(c.language);
    Vision::Video.ChangeScreenResolution(c.w, c.h, 0);
    Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
    VantelFontManager& fm = VantelFontManager::GlobalManager();
    for (int slot = 0; slot < 7; ++slot) {
      ASSERT_NE(fm.fonts[slot], nullptr) << slot;
      // Both names go through the same makeKey, so the test compares keys rather than raw file
      // names.
      EXPECT_EQ(VisTextureManager_cl::makeKey(fm.fonts[slot]->GetFilename()),
                VisTextureManager_cl::makeKey(c.files[std::size_t(slot)].c_str()))
          << c.w << " slot " << slot;
      // The int conversion truncates toward zero: a font 42 high would give int(-6.3) = -6.
      const int expected = c.offsets ? int(fm.fonts[slot]->GetFontHeight() * -0.15f) : 0;
      EXPECT_EQ(fm.yOffsets[slot], expected) << slot;
      if (c.offsets)
        EXPECT_LT(fm.yOffsets[slot], 0);
    }
  }
}

// --- images ---

class Images : public GUITest {
protected:
  // The Images tests start at 1280x720 instead of the fixture's default resolution.
  int startWidth() const override { return 1280; }
  int startHeight() const override { return 720; }
};

TEST_F(Images, ScaleDownToSmallerScreensAndStretchToTheWidth) {
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> image(3);
  image.scaleToScreen = true;
  ASSERT_TRUE(image.loadTexture("textures/gui/hud_boss_healthbar.dds"));
  const float w = image.referenceWidth, h = image.referenceHeight;
  struct Case {
    int sw, sh;
    float fx, fy;
  };
  // Both factors match the screen manager's: 1024x768 scales by 1024/1920 on both axes, which the
  // y column writes as 576/1080, and 2560x1440 stays at 1, so images never grow.
  for (const Case& c : {Case{1280, 720, 1280.0f / 1920, 720.0f / 1080}, Case{1920, 1080, 1, 1},
                        Case{2560, 1440, 1, 1}, Case{1024, 768, 1024.0f / 1920, 576.0f / 1080}}) {
    Vision::Video.ChangeScreenResolution(c.sw, c.sh, 0);
    Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
    EXPECT_NEAR(image.width, w * c.fx, 0.01f) << c.sw;
    EXPECT_NEAR(image.height, h * c.fy, 0.01f) << c.sw;
  }
  image.scaleToScreen = false;
  image.stretch = true;
  Vision::Video.ChangeScreenResolution(1024, 768, 0);
  Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
  // Stretching fills the 16:9 area between the bars, which is 1024x576, not the full 768 height.
  EXPECT_FLOAT_EQ(image.width, 1024.0f);
  EXPECT_FLOAT_EQ(image.height, 576.0f);
  image.keepWidth = true;
  image.setSize(300.0f, 10.0f);
  // With keepWidth set, the width from setSize (300) is kept and only the height is stretched.
  image.stretchToFillScreen();
  EXPECT_FLOAT_EQ(image.width, 300.0f);
  EXPECT_FLOAT_EQ(image.height, 576.0f);
}

TEST_F(Images, DrawTheSelectedRectangleScaledAboutItsCentre) {
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> image(3);
  ASSERT_TRUE(image.loadTexture("textures/gui/icon_buttons_keyboard.dds")); // 512 x 512
  image.x = 100;
  image.y = 50;
  image.setAlphaNow(1.0f);
  // The selected rectangle is in texture pixels: u from 64 to 128 of 512 gives 0.125 to 0.25, and
  // the quad is 64 wide starting at x = 100.
  image.uvRect[0] = 64;
  image.uvRect[1] = 128;
  image.uvRect[2] = 0;
  image.uvRect[3] = 64;
  auto quad = [&]() {
    auto q = frame().getVisibleQuads("textures/gui/icon_buttons_keyboard.dds");
    EXPECT_EQ(q.size(), 1u);
    // Returns an empty command when no quad was drawn, so the checks after a failed count do not
    // index an empty list.
    return q.empty() ? VDrawCommand() : *q[0];
  };
  VDrawCommand q = quad();
  EXPECT_EQ(q.getQuadBounds().m_vMin.x, 100.0f);
  EXPECT_EQ(q.getQuadBounds().m_vMax.x, 164.0f);
  EXPECT_FLOAT_EQ(q.vertices[0].texCoord.x, 0.125f);
  EXPECT_FLOAT_EQ(q.vertices[4].texCoord.x, 0.25f);
  // Halving the size halves the rectangle, so the right edge goes from 128 to 64 and the quad
  // becomes 32 wide.
  image.setSize(256, 256); // half: the rectangle follows
  EXPECT_FLOAT_EQ(image.uvRect[1], 64.0f);
  q = quad();
  EXPECT_EQ(q.getQuadBounds().GetSizeX(), 32.0f);
  image.scale = 0.5f;
  q = quad();
  // Scale shrinks the quad about its centre: 32 × 0.5 = 16 wide, so it starts at 100 + (32 − 16)/2
  // = 108.
  EXPECT_EQ(q.getQuadBounds().m_vMin.x, 108.0f);
  EXPECT_EQ(q.getQuadBounds().GetSizeX(), 16.0f);
  image.scale = 0.0f;
  EXPECT_TRUE(frame().getVisibleQuads("textures/gui/icon_buttons_keyboard.dds").empty());
}

TEST_F(Images, AMissingTextureWarnsOnceAndDrawsNothing) {
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> image(3);
  capture->warnings.clear();
  EXPECT_FALSE(image.loadTexture("textures/gui/no_such_picture.dds"));
  image.setAlphaNow(1.0f);
  // Five frames with full alpha still draw nothing.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(frame().count(VDrawCommand::Type::Quad), 0);
  int mine = 0;
  for (const std::string& w : capture->warnings)
    mine += w == "Konnte Textur textures/gui/no_such_picture.dds nicht laden!";
  // Exactly one matching warning is expected, not one per frame.
  EXPECT_EQ(mine, 1);
  EXPECT_EQ(image.texture, nullptr);
}

TEST_F(Images, AnAutoUnloadingImageHoldsItsTextureOnlyWhileVisible) {
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> image(3);
  // Loaded through the plain image's interface, as shared layout helpers do.
  VantelImage<VantelGUIObjectAlphaBlenderPolicy>& plain = image;
  // Loaded through the base-class reference, and the auto-unloading behaviour must still apply.
  ASSERT_TRUE(plain.loadTexture("textures/gui/menu_bg.dds"));
  frame();
  // At alpha 0 one frame is enough to release the texture.
  EXPECT_EQ(image.texture, nullptr); // alpha 0
  // Two rounds show that a released texture is loaded again when the image becomes visible.
  for (int round = 0; round < 2; ++round) {
    image.fadeIn();
    step(0.1f);
    EXPECT_EQ(frame().getVisibleQuads("textures/gui/menu_bg.dds").size(), 1u) << round;
    EXPECT_NE(image.texture, nullptr);
    image.setAlphaNow(0.0f);
    frame();
    EXPECT_EQ(image.texture, nullptr) << round;
  }
  // An image that never loaded a texture has nothing to reload, even at full alpha.
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> empty(3);
  empty.setAlphaNow(1.0f);
  frame();
  EXPECT_EQ(empty.texture, nullptr);

  // A box its owner made taller than its texture keeps that size when it
  // loads the texture again.
  image.scaleToScreen = true;
  ASSERT_TRUE(plain.loadTexture("textures/gui/menu_bg.dds"));
  const float tall = 2.0f * image.referenceHeight;
  image.referenceHeight = tall;
  image.scaleToResolution();
  const float drawn = image.getSizeY();
  image.setAlphaNow(0.0f);
  frame();
  ASSERT_EQ(image.texture, nullptr);
  image.setAlphaNow(1.0f);
  ASSERT_EQ(frame().getVisibleQuads("textures/gui/menu_bg.dds").size(), 1u);
  // Reloading after a release keeps the enlarged reference height and the drawn size.
  EXPECT_EQ(image.referenceHeight, tall);
  EXPECT_EQ(image.getSizeY(), drawn);
}
