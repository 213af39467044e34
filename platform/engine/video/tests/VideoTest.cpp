/*
 * Tests the engine's video on the null backend, so no display is needed. The HeadlessVideo fixture
 * picks the Null backend before Vision::Init, which starts the video with the chosen backend, and
 * shuts the engine down after each test; tests outside the fixture run while the video is down.
 * Handlers registered on Vision::Callbacks record mode changes and foreground switches, and
 * VMessageCapture gathers warnings so refusals can be counted. Results are read from Vision::Video
 * and from the state the null backend records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/render/VDdsImage.h"
#include "engine/video/VNullVideoBackend.h"
#include "engine/video/VVideo.h"
#include "engine/video/VisVideoChangedDataObject_cl.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/video/VisionAppHelpers.h"

namespace {
using Warnings = VMessageCapture;

// Keeps a copy of each configuration announced through OnVideoChanged, so a test can check both
// how many changes fired and which sizes they carried.
struct VideoChanges : IVisCallbackHandler_cl {
  std::vector<VVideoConfig> seen;
  VideoChanges() { Vision::Callbacks.OnVideoChanged.RegisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    // The cast holds only if OnVideoChanged passes a VisVideoChangedDataObject_cl.
    seen.push_back(*static_cast<VisVideoChangedDataObject_cl*>(data)->m_pConfig);
  }
};

// Counts how often the one callback given to it fires.
struct Counter : IVisCallbackHandler_cl {
  int count = 0;
  explicit Counter(VisCallback_cl& callback) { callback.RegisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++count; }
};

// The engine started headless with a configuration.
class HeadlessVideo : public ::testing::Test {
protected:
  void start(const VisAppConfig_cl& config) {
    // The choice must come before Vision::Init, since the start opens the backend chosen at that
    // point.
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
    ASSERT_TRUE(Vision::Init(config));
  }
  void SetUp() override {
    VisAppConfig_cl config;
    config.m_iWidth = 1280;
    config.m_iHeight = 720;
    start(config);
  }
  void TearDown() override { Vision::DeInit(); }
  // The cast is valid only because the fixture chose the Null backend.
  VNullVideoBackend* backend() { return static_cast<VNullVideoBackend*>(Vision::Video.getBackend()); }
};
} // namespace

TEST(VideoModes, ListIsNeverEmptyAscendingAndAvailableBeforeTheStart) {
  Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
  // The video is down, so the modes come from the backend the next start would use.
  ASSERT_FALSE(Vision::Video.IsInitialized());
  // Prefilled with a dummy mode so the test sees that listing replaces the vector's contents
  // instead of appending to them.
  std::vector<VVideoMode> modes{{1, 1, 32, 0}};
  int count = VVideo::EnumAdapterModes(0, 32, modes);
  EXPECT_EQ(count, VVideo::GetAdapterModeCount(0, 32));
  ASSERT_EQ(int(modes.size()), count);
  ASSERT_GT(count, 0);
  EXPECT_EQ(modes, VNullVideoBackend::fixedModes());
  for (std::size_t i = 1; i < modes.size(); ++i) {
    // Ordered by width, then by height for equal widths: 1024 x 768 comes before 1280 x 720.
    bool ascending =
        modes[i - 1].m_iWidth < modes[i].m_iWidth ||
        (modes[i - 1].m_iWidth == modes[i].m_iWidth && modes[i - 1].m_iHeight < modes[i].m_iHeight);
    EXPECT_TRUE(ascending) << i;
  }
  for (const VVideoMode& m : modes)
    EXPECT_EQ(m.m_iBitsPerPixel, 32);
  // The modes the game's layouts are made for are offered.
  auto has = [&](int w, int h) {
    for (const VVideoMode& m : modes) {
      if (m.m_iWidth == w && m.m_iHeight == h)
        return true;
    }
    return false;
  };
  EXPECT_TRUE(has(1024, 768));
  EXPECT_TRUE(has(1280, 720));
  EXPECT_TRUE(has(1680, 1050));
  EXPECT_TRUE(has(1920, 1080));
  // Other adapters and depths have no modes; the list is emptied.
  EXPECT_EQ(VVideo::EnumAdapterModes(1, 32, modes), 0);
  EXPECT_TRUE(modes.empty());
  EXPECT_EQ(VVideo::GetAdapterModeCount(0, 16), 0);
}

TEST(VideoStart, ConfigurationDecidesModeCursorAndTitle) {
  struct Case {
    unsigned flags;
    bool fullScreen;
    bool cursorVisible;
  };
  // Each case pairs an init-flag value with the cursor visibility the start must derive from it.
  const Case cases[] = {{0xD2, false, true}, {0xCA, true, false}};
  for (const Case& c : cases) {
    VisAppConfig_cl config;
    config.m_iInitFlags = c.flags;
    config.m_iWidth = 1024;
    config.m_iHeight = 768;
    config.m_bFullScreen = c.fullScreen;
    config.m_windowTitle = "Torvalen";
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
    ASSERT_TRUE(Vision::Init(config));
    const VVideoConfig& cur = Vision::Video.GetCurrentConfig();
    EXPECT_EQ(cur.m_iWidth, 1024);
    EXPECT_EQ(cur.m_iHeight, 768);
    EXPECT_EQ(cur.m_bFullScreen, c.fullScreen);
    EXPECT_TRUE(Vision::Video.IsHeadless());
    auto* null = static_cast<VNullVideoBackend*>(Vision::Video.getBackend());
    EXPECT_EQ(null->isCursorVisible(), c.cursorVisible) << std::hex << c.flags;
    EXPECT_EQ(Vision::Video.IsMouseCursorVisible(), c.cursorVisible);
    EXPECT_EQ(null->getTitle(), "Torvalen");
    Vision::DeInit();
    EXPECT_FALSE(Vision::Video.IsInitialized());
    EXPECT_EQ(Vision::Video.GetXRes(), 0);
    EXPECT_EQ(Vision::Video.GetYRes(), 0);
  }
}

TEST(VideoStart, AnImpossibleSizeStopsTheEngineStart) {
  Warnings warnings;
  VisAppConfig_cl config;
  config.m_iWidth = 0;
  config.m_iHeight = 720;
  Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
  // A zero width fails the whole engine start, not only the video, and the first warning names the
  // size.
  EXPECT_FALSE(Vision::Init(config));
  EXPECT_FALSE(Vision::IsInitialized());
  EXPECT_FALSE(Vision::Video.IsInitialized());
  ASSERT_FALSE(warnings.warnings.empty());
  EXPECT_NE(warnings.warnings.front().find("invalid video size 0 x 720"), std::string::npos)
      << warnings.warnings.front();
}

TEST_F(HeadlessVideo, ModeChangesAreSynchronousAndAnnounced) {
  Warnings warnings;
  VideoChanges changes;
  struct Case {
    int width, height, depth;
    int fullScreen; // -1: the three-argument form
    bool ok;
    int expectWidth, expectHeight;
    bool expectFullScreen;
  };
  // Rows run in order and each starts from the previous state: the three-argument row after 1024 x
  // 768 in full screen keeps full screen, and every refused row leaves 1366 x 700 from the last
  // accepted one.
  const Case cases[] = {
      {1920, 1080, 32, 0, true, 1920, 1080, false}, {1024, 768, 0, -1, true, 1024, 768, false},
      {1024, 768, 32, 1, true, 1024, 768, true},    {1280, 720, 0, -1, true, 1280, 720, true},
      {1366, 700, 32, 0, true, 1366, 700, false}, // windows may have any size
      {0, 600, 32, 0, false, 1366, 700, false},     {800, -1, 32, 0, false, 1366, 700, false},
      {20000, 600, 32, 0, false, 1366, 700, false}, {800, 600, 16, 0, false, 1366, 700, false},
  };
  // Grows by one per accepted row, since a refused change must fire no OnVideoChanged.
  int expectedEvents = 0;
  for (const Case& c : cases) {
    bool ok = c.fullScreen < 0
                  ? Vision::Video.ChangeScreenResolution(c.width, c.height, c.depth)
                  : Vision::Video.ChangeScreenResolution(c.width, c.height, c.depth, c.fullScreen == 1);
    EXPECT_EQ(ok, c.ok) << c.width << "x" << c.height;
    // The new size is in effect right after the call.
    EXPECT_EQ(Vision::Video.GetXRes(), c.expectWidth);
    EXPECT_EQ(Vision::Video.GetYRes(), c.expectHeight);
    EXPECT_EQ(Vision::Video.GetCurrentConfig().m_bFullScreen, c.expectFullScreen);
    expectedEvents += c.ok;
    ASSERT_EQ(int(changes.seen.size()), expectedEvents);
    if (c.ok) {
      EXPECT_EQ(changes.seen.back().m_iWidth, c.expectWidth);
      EXPECT_EQ(changes.seen.back().m_iHeight, c.expectHeight);
    }
  }
  // One warning per refused row: zero width, negative height, 20000 width and 16-bit depth.
  EXPECT_EQ(warnings.warnings.size(), 4u);
}

TEST(VideoModeChange, RefusedWhileTheVideoIsDown) {
  Warnings warnings;
  // No fixture here, so the video is not running and the change is refused with exactly one
  // warning.
  EXPECT_FALSE(Vision::Video.ChangeScreenResolution(1280, 720, 32, false));
  EXPECT_EQ(warnings.warnings.size(), 1u);
}

TEST_F(HeadlessVideo, GammaAcceptsSensibleExponentsOnly) {
  Warnings warnings;
  struct Case {
    float r, g, b;
    bool ok;
  };
  // Refused rows show the limits: 0 and -1 fall below 0.1, 1e30 exceeds 10 and NAN is not finite.
  const Case cases[] = {
      {0.9375f, 0.9375f, 0.9375f, true}, {1.5f, 1.5f, 1.5f, true},   {0.5f, 1.0f, 2.0f, true},
      {0.0f, 1.0f, 1.0f, false},         {-1.0f, 1.0f, 1.0f, false}, {1.0f, 1e30f, 1.0f, false},
      {1.0f, 1.0f, NAN, false},
  };
  // Tracks the last accepted triple: after 0.5, 1, 2 is taken, the refused 0, 1, 1 must leave
  // GetGamma reading 0.5, 1, 2.
  float lr = 1, lg = 1, lb = 1;
  for (const Case& c : cases) {
    EXPECT_EQ(VVideo::SetGamma(0, c.r, c.g, c.b), c.ok) << c.r << " " << c.g << " " << c.b;
    if (c.ok) {
      lr = c.r;
      lg = c.g;
      lb = c.b;
    }
    float r, g, b;
    Vision::Video.GetGamma(r, g, b);
    EXPECT_EQ(r, lr);
    EXPECT_EQ(g, lg);
    EXPECT_EQ(b, lb);
  }
  // Adapter 1 is refused even with neutral exponents.
  EXPECT_FALSE(VVideo::SetGamma(1, 1.0f, 1.0f, 1.0f));
}

TEST_F(HeadlessVideo, ForegroundChangesFireOncePerChange) {
  Counter left(Vision::Callbacks.OnLeaveForeground), entered(Vision::Callbacks.OnEnterForeground);
  EXPECT_TRUE(Vision::Video.IsWindowInForeground());
  // Two identical reports and two presents must still yield a single leave event, since events
  // fire on a change of state, not on each report.
  backend()->setForeground(false);
  backend()->setForeground(false);
  Vision::Video.Present();
  Vision::Video.Present();
  EXPECT_FALSE(Vision::Video.IsWindowInForeground());
  EXPECT_EQ(left.count, 1);
  EXPECT_EQ(entered.count, 0);
  backend()->setForeground(true);
  // pumpEvents alone delivers the switch back, without a Present.
  Vision::Video.pumpEvents();
  EXPECT_TRUE(Vision::Video.IsWindowInForeground());
  EXPECT_EQ(entered.count, 1);
  EXPECT_EQ(left.count, 1);
}

TEST_F(HeadlessVideo, PresentShowsFramesUnlessSuspended) {
  int before = Vision::Video.getPresentCount();
  Vision::Video.Present();
  EXPECT_EQ(Vision::Video.getPresentCount(), before + 1);
  // The null backend swaps once per shown frame, so its count tracks getPresentCount.
  EXPECT_EQ(backend()->getSwapCount(), before + 1);
  Vision::Video.SuspendRendering();
  EXPECT_TRUE(Vision::Video.IsRenderingSuspended());
  Vision::Video.Present();
  EXPECT_EQ(Vision::Video.getPresentCount(), before + 1);
  Vision::Video.ResumeRendering();
  Vision::Video.Present();
  EXPECT_EQ(Vision::Video.getPresentCount(), before + 2);
}

TEST_F(HeadlessVideo, ShaderCheckPassesWithoutAPictureToDraw) {
  EXPECT_TRUE(VisionAppHelpers::TestShaderCompatibility(0, 0));
}

TEST(VideoShaderCheck, FailsWhileTheVideoIsDown) {
  Warnings warnings;
  // Without the fixture the video is down, so the check fails early with a warning.
  EXPECT_FALSE(VisionAppHelpers::TestShaderCompatibility(0, 0));
}

TEST_F(HeadlessVideo, WindowIconComesFromADdsFile) {
  Warnings warnings;
  VDdsImage icon;
  icon.width = 2;
  icon.height = 3;
  // A 2 x 3 RGBA picture takes 2 * 3 * 4 = 24 bytes.
  icon.rgba.assign(2 * 3 * 4, 200);
  std::vector<std::uint8_t> bytes = icon.encode();
  std::string path = ::testing::TempDir() + "video_icon.dds";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  EXPECT_TRUE(Vision::Video.SetWindowIcon(path.c_str()));
  // The backend records the size of the icon it was given.
  EXPECT_EQ(backend()->getIconWidth(), 2);
  EXPECT_EQ(backend()->getIconHeight(), 3);
  EXPECT_FALSE(Vision::Video.SetWindowIcon((::testing::TempDir() + "no_such_icon.dds").c_str()));
  // Only the missing file warns; the good icon raised none.
  EXPECT_EQ(warnings.warnings.size(), 1u);
  std::remove(path.c_str());
}
