#pragma once
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "presentation/gui/ScreenResolution.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImage.h"

// Turns the video mode into the three numbers every GUI element places and
// scales itself with (layouts are made for 1920 x 1080), keeps a 16:9
// picture with two black letterbox bars, offers the supported video modes,
// applies a chosen one and reports when the full-screen window lost the
// foreground.
class VantelScreenManager : public IVisCallbackHandler_cl {
public:
  VantelScreenManager();
  ~VantelScreenManager() override;
  VantelScreenManager(const VantelScreenManager&) = delete;
  VantelScreenManager& operator=(const VantelScreenManager&) = delete;

  static VantelScreenManager& GlobalManager() { return *sGlobalManager; }
  static VantelScreenManager* sGlobalManager;

  // min(1, width / 1920), min(1, width x 0.5625 / 1080), and the height of
  // one letterbox bar: (height - width x 0.5625) / 2.
  static float sXResolutionFactor;
  static float sYResolutionFactor;
  static float sYOffset;

  bool barsReady = false;
  bool windowDeactivated = false;
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> topBar{0};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> bottomBar{0};
  std::vector<ScreenResolution> supportedResolutions;
  std::vector<ScreenResolution>::iterator selectedResolution = supportedResolutions.end();

  // Selection: the entry equal to the current video mode (the end when none).
  void findCurrentResolution();
  // Moves the selection (wrapping) and returns the entry. The list must not
  // be empty.
  ScreenResolution getNextSupportedResolution();
  ScreenResolution getPrevSupportedResolution();
  void applySelectedResolution();
  // Changes the video mode when the size is supported and not the current
  // one, then fires Vantel::VantelResolutionChanged.
  void applyResolution(int width, int height);

  // The numbers and the bars for a screen of width x height.
  void relayout(int width, int height);
  // Loads the bars' texture and makes them black on top of everything.
  void prepareBars();
  // The supported list from the adapter's 32-bit modes.
  void buildSupportedResolutions();
  // Fires Vantel::VantelOnWindowDeactivated once per loss of the foreground
  // of a full-screen window.
  void checkWindowDeactivation();

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
