#include "framework/VantelServices.h"

namespace Vantel {

namespace {
bool g_inEditorPlayingAndStillLoading = false;
}

void setInEditorPlayingAndStillLoading(bool loading) {
  g_inEditorPlayingAndStillLoading = loading;
}
bool isInEditorPlayingAndStillLoading() {
  return g_inEditorPlayingAndStillLoading;
}

} // namespace Vantel
