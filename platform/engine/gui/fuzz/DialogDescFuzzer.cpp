// Feeds arbitrary bytes to the dialog description reader and builds and
// drives what it accepts: bad descriptions must be refused with a reason,
// good ones must build, take typing and clicks, and draw nothing outside
// the rules without fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Vision.h"
#include "engine/gui/VDialogDesc.h"
#include "engine/gui/VGUIMainContext.h"
#include "engine/gui/VUtf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    Vision::Error.setEchoToStderr(false);
    return true;
  }();
  (void)quiet;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  VDialogDesc desc;
  std::string error;
  if (!parseDialogDesc(bytes, desc, error)) {
    if (error.empty())
      __builtin_trap(); // a refusal always says why
    return 0;
  }
  VSmartPtr<VGUIMainContext> host = new VGUIMainContext();
  host->fontResolver = nullptr;
  host->SetActivate(true);
  VDialog* dialog = host->ShowDialog(desc, false, error);
  if (!dialog)
    return 0;
  // Type the input's own bytes into whatever has the focus, then step
  // through every item.
  for (int i = 0; i < dialog->Items().Count() + 1; ++i) {
    host->handleText(std::string(bytes.substr(0, 64)).c_str());
    host->handleKey(VGUIKey::Backspace, 0);
    if (VWindowBase* item = dialog->GetFocusItem()) {
      if (!VUtf8::isValid(item->GetText()))
        __builtin_trap();
      if (auto* control = dynamic_cast<VTextControl*>(item))
        if (control->GetText().size() > static_cast<std::size_t>(control->GetMaxBytes()))
          __builtin_trap();
    }
    host->handleKey(VGUIKey::Tab, 0);
  }
  for (int i = 0; i < dialog->Items().Count(); ++i) {
    const VRectanglef r = dialog->Items().GetAt(i)->GetScreenRect();
    host->handleClick(r.m_vMin.x, r.m_vMin.y);
  }
  host->OnTickFunction(1.0f / 60.0f);
  return 0;
}
