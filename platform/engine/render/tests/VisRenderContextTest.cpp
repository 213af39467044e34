/*
 * Tests VisRenderContext_cl projection on a 1280 x 720 headless screen. It covers Project2D from
 * world point to pixel, GetTraceDirFromScreenPos from pixel back to a direction, the
 * view-projection matrix from makeView, and refusal of bad field-of-view and clip-plane values.
 * The fixture gives each test a context with a camera, 90 degrees of horizontal field of view and
 * clip planes at 0.2 and 1000.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "HeadlessEngine.h"

namespace {
class Projection : public HeadlessEngine {
protected:
  void SetUp() override {
    HeadlessEngine::SetUp();
    context = new VisRenderContext_cl();
    context->SetCamera(new VisContextCamera_cl());
    context->SetFOV(90.0f);
    context->SetClipPlanes(0.2f, 1000.0f);
  }
  void TearDown() override {
    context = nullptr;
    HeadlessEngine::TearDown();
  }
  VSmartPtr<VisRenderContext_cl> context;
};
} // namespace

TEST_F(Projection, WorldPointsLandOnTheScreen) {
  // Camera at the origin looking along +x (z up, +y to the left), 90 degrees
  // wide on 1280 x 720: the vertical half-angle's tangent is 720 / 1280.
  struct Case {
    hkvVec3 point;
    bool onScreen;
    bool written;
    float x, y;
  };
  // The half-angle tangent is 1 horizontally and 0.5625 vertically, at depth 10. y -5 is 0.5 of
  // the half-width, so x = 640 + 320 = 960. z 2.8125 is 0.28125 / 0.5625 = 0.5 of the half-height,
  // so y = 360 - 180 = 180. The screen range is half-open: 0 is in, 1280 and 720 are out. Points
  // past the clip planes still get coordinates but return false.
  const Case cases[] = {
      {{10, 0, 0}, true, true, 640, 360},
      {{10, -5, 0}, true, true, 960, 360},
      {{10, 5, 0}, true, true, 320, 360},
      {{10, 0, 2.8125f}, true, true, 640, 180},
      {{10, 0, -5.625f}, false, true, 640, 720}, // bottom edge is outside
      {{10, -10, 0}, false, true, 1280, 360},    // right edge is outside
      {{10, 10, 0}, true, true, 0, 360},         // left edge is inside
      {{10, -20, 0}, false, true, 1920, 360},
      {{0.1f, 0, 0}, false, true, 640, 360}, // nearer than the near plane
      {{2000, 0, 0}, false, true, 640, 360}, // beyond the far plane
      {{-10, 0, 0}, false, false, 0, 0},     // behind the camera
      {{0, 5, 0}, false, false, 0, 0},       // on the camera plane
      {{NAN, 10, 0}, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    float x = -1, y = -1;
    EXPECT_EQ(context->Project2D(c.point, x, y), c.onScreen)
        << c.point.x << " " << c.point.y << " " << c.point.z;
    if (c.written) {
      EXPECT_NEAR(x, c.x, 1e-3f) << c.point.x << " " << c.point.y << " " << c.point.z;
      EXPECT_NEAR(y, c.y, 1e-3f) << c.point.x << " " << c.point.y << " " << c.point.z;
    } else {
      // Points behind the camera, on its plane or NaN leave the outputs at -1.
      EXPECT_EQ(x, -1);
      EXPECT_EQ(y, -1);
    }
  }
}

TEST_F(Projection, FollowsTheCameraAndTheViewport) {
  context->GetCamera()->SetPosition(hkvVec3(100, 0, 0));
  context->GetCamera()->SetDirection(hkvVec3(0, 1, 0));
  // Viewport at (100, 50), 640 x 360. The center lands at 100 + 320 = 420 and 50 + 180 = 230. A
  // point 5 units off at depth 10 moves 0.5 of 320, to 580 or 260.
  context->SetViewport(100, 50, 640, 360);
  struct Case {
    hkvVec3 point;
    float x, y;
  };
  // Looking along +y with z up, +x lies to the right.
  const Case cases[] = {{{100, 10, 0}, 420, 230}, {{105, 10, 0}, 580, 230}, {{95, 10, 0}, 260, 230}};
  for (const Case& c : cases) {
    float x = 0, y = 0;
    EXPECT_TRUE(context->Project2D(c.point, x, y));
    EXPECT_NEAR(x, c.x, 1e-3f);
    EXPECT_NEAR(y, c.y, 1e-3f);
  }
}

TEST_F(Projection, TraceDirectionsInvertTheProjection) {
  context->GetCamera()->SetPosition(hkvVec3(3, -4, 2));
  hkvMat3 rot;
  rot.setFromEulerAngles(30.0f, -10.0f, 0.0f);
  context->GetCamera()->SetRotationMatrix(rot);
  const float screen[][2] = {{640, 360}, {0, 0}, {1000, 600}, {123.5f, 700}};
  for (const auto& s : screen) {
    hkvVec3 dir;
    // Asks for a direction of length 100 through screen point s; projecting the camera position
    // plus that direction must return s.
    context->GetTraceDirFromScreenPos(s[0], s[1], dir, 100.0f);
    EXPECT_NEAR(dir.getLength(), 100.0f, 1e-3f);
    float x = 0, y = 0;
    context->Project2D(context->GetCamera()->GetPosition() + dir, x, y);
    EXPECT_NEAR(x, s[0], 1e-2f);
    EXPECT_NEAR(y, s[1], 1e-2f);
  }
}

TEST_F(Projection, FieldOfViewAndClipPlanesRefuseNonsense) {
  WarningLog warnings;
  float h = 0, v = 0;
  context->GetFOV(h, v);
  EXPECT_EQ(h, 90.0f);
  // The vertical angle is derived from the horizontal 90 as 2 * atan(0.5625) in degrees.
  EXPECT_NEAR(v, 2.0f * hkvMath::radToDeg(std::atan(0.5625f)), 1e-3f);
  context->SetFOV(60.0f, 40.0f);
  context->GetFOV(h, v);
  EXPECT_EQ(h, 60.0f);
  EXPECT_EQ(v, 40.0f);
  // The four refused angles, one refused pair and two refused clip-plane pairs below give the 7
  // warnings, and none of them changes the stored values.
  for (float bad : {0.0f, -10.0f, 180.0f, NAN})
    context->SetFOV(bad);
  context->SetFOV(60.0f, -1.0f);
  context->GetFOV(h, v);
  EXPECT_EQ(h, 60.0f);
  EXPECT_EQ(v, 40.0f);
  // A near plane beyond the far one and a zero near plane are both refused.
  context->SetClipPlanes(10.0f, 5.0f);
  context->SetClipPlanes(0.0f, 5.0f);
  float n = 0, f = 0;
  context->GetClipPlanes(n, f);
  EXPECT_EQ(n, 0.2f);
  EXPECT_EQ(f, 1000.0f);
  EXPECT_EQ(warnings.warnings.size(), 7u);
}

TEST_F(Projection, ViewMatrixAgreesWithProject2D) {
  context->GetCamera()->SetPosition(hkvVec3(1, 2, 3));
  hkvMat3 rot;
  rot.setFromEulerAngles(-70.0f, 20.0f, 5.0f);
  context->GetCamera()->SetRotationMatrix(rot);
  VRenderView view = context->makeView();
  const hkvVec3 points[] = {{30, 2, 3}, {-20, 10, 0}, {5, 5, 10}, {40, -30, 2}, {-3, -30, 2}};
  for (const hkvVec3& p : points) {
    float x = 0, y = 0;
    // Off-screen points are skipped; only points that Project2D accepts must agree with the
    // matrix.
    if (!context->Project2D(p, x, y))
      continue;
    // Column-major 4 x 4: clip coordinates are divided by w. x maps -1..1 to 0..1280, y is flipped
    // to run 0..720 top-down, and depth must stay within -1..1.
    const float* m = view.viewProjection;
    float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float cz = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    EXPECT_NEAR((cx / cw + 1) * 0.5f * 1280, x, 1e-2f);
    EXPECT_NEAR((1 - cy / cw) * 0.5f * 720, y, 1e-2f);
    EXPECT_GE(cz / cw, -1.0f);
    EXPECT_LE(cz / cw, 1.0f);
  }
}
