/*
 * Turns the current video mode into three static layout numbers that GUI code reads: an x scale, a
 * y scale and the height of a letterbox bar. It keeps two black bars over any extra height beyond
 * a 16:9 picture. The engine-init callback prepares the bars, lays them out and builds the list of
 * supported modes, in that order. Video-mode and editor-mode callbacks lay them out again, and a
 * fourth callback checks the full-screen window's focus. The supported list and the selection
 * iterator into it let an options screen step through modes and apply one.
 */
#include "presentation/gui/VantelScreenManager.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/video/VVideo.h"
#include "engine/video/VisVideoChangedDataObject_cl.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"

// Until the engine-init callback runs relayout, elements are drawn unscaled (factor 1) with no
// letterbox offset.
VantelScreenManager* VantelScreenManager::sGlobalManager = nullptr;
float VantelScreenManager::sXResolutionFactor = 1.0f;
float VantelScreenManager::sYResolutionFactor = 1.0f;
float VantelScreenManager::sYOffset = 0.0f;

// These four registrations are undone one by one in the destructor. Otherwise the callbacks would
// still point to a destroyed handler.
VantelScreenManager::VantelScreenManager() {
  Vision::Callbacks.OnVideoChanged.RegisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.RegisterCallback(this);
  Vantel::VantelOnInitEngine.RegisterCallback(this);
  Vantel::VantelCallback3.RegisterCallback(this);
}

VantelScreenManager::~VantelScreenManager() {
  Vision::Callbacks.OnVideoChanged.DeregisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.DeregisterCallback(this);
  Vantel::VantelOnInitEngine.DeregisterCallback(this);
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelScreenManager::findCurrentResolution() {
  const ScreenResolution current{Vision::Video.GetXRes(), Vision::Video.GetYRes()};
  // The selection becomes the end when the current mode is not in the list, for example a mode the
  // filter in buildSupportedResolutions dropped.
  selectedResolution = std::find(supportedResolutions.begin(), supportedResolutions.end(), current);
}

ScreenResolution VantelScreenManager::getNextSupportedResolution() {
  // On an empty list, returns a default-constructed ScreenResolution and leaves the selection as
  // it is.
  if (supportedResolutions.empty())
    return {};
  // Starts from the first entry when there is no selection. Wraps from the last entry to the
  // first. Example with three entries: end gives 0, 0 gives 1, 1 gives 2, and 2 gives 0.
  if (selectedResolution == supportedResolutions.end() || ++selectedResolution == supportedResolutions.end())
    selectedResolution = supportedResolutions.begin();
  return *selectedResolution;
}

ScreenResolution VantelScreenManager::getPrevSupportedResolution() {
  if (supportedResolutions.empty())
    return {};
  // Going back from the first entry, or from no selection, jumps to the end so the decrement below
  // lands on the last entry.
  if (selectedResolution == supportedResolutions.begin() || selectedResolution == supportedResolutions.end())
    selectedResolution = supportedResolutions.end();
  --selectedResolution;
  return *selectedResolution;
}

void VantelScreenManager::applySelectedResolution() {
  // Without a selection (the current mode is unlisted and no step has been made), nothing is
  // applied.
  if (selectedResolution == supportedResolutions.end())
    return;
  applyResolution(selectedResolution->width, selectedResolution->height);
}

void VantelScreenManager::applyResolution(int width, int height) {
  const ScreenResolution wanted{width, height};
  // Sizes outside the filtered list are ignored without any report.
  if (std::find(supportedResolutions.begin(), supportedResolutions.end(), wanted) == supportedResolutions.end())
    return;
  // Asking for the current mode neither changes the video mode nor fires the event.
  if (width == Vision::Video.GetXRes() && height == Vision::Video.GetYRes())
    return;
  // Remember the selection by value: the list does not change, but keep the
  // iterator honest.
  Vision::Video.ChangeScreenResolution(width, height, 0);
  Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
}

void VantelScreenManager::relayout(int width, int height) {
  const float w = float(width);
  const float h = float(height);
  const float ref = float(Vantel::VantelDefaultScreenResolution.width);
  const float refH = float(Vantel::VantelDefaultScreenResolution.height);
  // A screen wider than 16:9 has no bars; its layout is the 16:9 picture
  // that fits its height, so nothing anchored to the top or bottom leaves
  // the screen.
  const float layoutW = w * 0.5625f > h ? h / 0.5625f : w;
  // Example: at 1024 x 768, layoutW = 1024 and 1024 x 0.5625 = 576, so each bar is (768 - 576) / 2
  // = 96 pixels high.
  sYOffset = (h - layoutW * 0.5625f) * 0.5f;
  // Both factors are capped at 1, so screens larger than the default never scale the layout up. At
  // 1024 x 768 both factors are 1024 / 1920 = 576 / 1080 ≈ 0.533.
  sXResolutionFactor = layoutW / ref < 1.0f ? layoutW / ref : 1.0f;
  sYResolutionFactor = layoutW * 0.5625f / refH < 1.0f ? layoutW * 0.5625f / refH : 1.0f;
  // The three statics are already updated at this point. Only placing the bars waits until
  // prepareBars has run.
  if (!barsReady)
    return;
  if (sYOffset != 0.0f) {
    topBar.x = 0.0f;
    topBar.y = 0.0f;
    bottomBar.x = 0.0f;
    // The bottom bar starts one bar height above the bottom edge, so it covers the last sYOffset
    // rows.
    bottomBar.y = h - sYOffset;
    for (auto* bar : {&topBar, &bottomBar}) {
      bar->setSize(w, sYOffset);
      bar->changed = true;
      bar->fadeIn();
    }
  } else {
    // With no spare height, the bars fade out instead of being resized to zero.
    topBar.fadeOut();
    bottomBar.fadeOut();
  }
}

void VantelScreenManager::prepareBars() {
  for (auto* bar : {&topBar, &bottomBar}) {
    // A white texture tinted to RGB 0, 0, 0 gives solid black bars.
    bar->loadTexture("plainwhite.dds");
    bar->color.setRGB(0, 0, 0);
    bar->changed = true;
    // A high layer number keeps the bars above the GUI elements they cover.
    bar->setLayerNumber(9999);
    bar->fadeTime = 0.0f;
    // fadeTime 0 and a blend time of 1e-5 make fadeIn and fadeOut take effect almost at once.
    bar->alphaBlender.setTime(1e-5f);
  }
  barsReady = true;
}

void VantelScreenManager::buildSupportedResolutions() {
  std::vector<VVideoMode> modes;
  // Lists adapter 0's 32-bit modes.
  VVideo::EnumAdapterModes(0, 32, modes);
  supportedResolutions.clear();
  for (const VVideoMode& m : modes) {
    const int w = m.m_iWidth, h = m.m_iHeight;
    // Accepted sizes are 1024 x 768 and 1680 x 1050 exactly, plus 1280 and 1920 widths at or above
    // 720 and 1080 rows. For example, 1280 x 1024 is kept and 1600 x 900 is dropped.
    const bool wanted = (w == 1024 && h == 768) || (w == 1280 && h >= 720) || (w == 1920 && h >= 1080) ||
                        (w == 1680 && h == 1050);
    if (!wanted)
      continue;
    const ScreenResolution r{w, h};
    // A size listed more than once by the adapter is kept only once, in first-seen order.
    if (std::find(supportedResolutions.begin(), supportedResolutions.end(), r) == supportedResolutions.end())
      supportedResolutions.push_back(r);
  }
  // Must come after the list is rebuilt, because clear() invalidates the old selection iterator.
  findCurrentResolution();
}

void VantelScreenManager::checkWindowDeactivation() {
  // A window in the foreground, or any windowed mode, resets the flag, so the next loss of focus
  // in full screen fires again.
  if (Vision::Video.IsWindowInForeground() || !Vision::Video.GetCurrentConfig().m_bFullScreen) {
    windowDeactivated = false;
  } else if (!windowDeactivated) {
    Vantel::fireWithoutData(Vantel::VantelOnWindowDeactivated);
    windowDeactivated = true;
  }
}

void VantelScreenManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  // prepareBars comes before relayout so that barsReady is already true and the bars are placed on
  // the first layout.
  if (data->m_pSender == &Vantel::VantelOnInitEngine) {
    prepareBars();
    relayout(Vision::Video.GetXRes(), Vision::Video.GetYRes());
    buildSupportedResolutions();
  } else if (data->m_pSender == &Vision::Callbacks.OnVideoChanged) {
    // Inside the editor, video changes are followed only when the editor's mode equals 3.
    if (Vision::Editor.IsInEditor() && Vision::Editor.GetMode() != 3)
      return;
    // The cast depends on the sender check above: only OnVideoChanged carries a
    // VisVideoChangedDataObject_cl. A missing config is skipped.
    const VVideoConfig* config = static_cast<VisVideoChangedDataObject_cl*>(data)->m_pConfig;
    if (config)
      relayout(config->m_iWidth, config->m_iHeight);
  } else if (data->m_pSender == &Vision::Callbacks.OnEditorModeChanged) {
    // Re-lays out with the current video size whenever the new editor mode is anything other than
    // 0.
    if (static_cast<VisEditorModeChangedDataObject_cl*>(data)->m_eNewMode != 0)
      relayout(Vision::Video.GetXRes(), Vision::Video.GetYRes());
  } else if (data->m_pSender == &Vantel::VantelCallback3) {
    // Runs on every firing of Vantel::VantelCallback3, and fires the deactivation event at most
    // once per loss of focus.
    checkWindowDeactivation();
  }
}
