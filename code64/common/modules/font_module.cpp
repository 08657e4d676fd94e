// The font module.
#include "modules/font_module.h"

#include "context/context.h"
#include "items/settings_image.h"
#include "items/name_tables.h"

namespace {

constexpr uint32_t kNotifyControlState = 3;
constexpr uint16_t kControlFontSubstitution = 2384;
constexpr uint16_t kDialogFonts = 4004;
constexpr uint32_t kConstraintMask = 0xC;
constexpr uint32_t kConstraintSet = 0x4;

}  // namespace

// Only notification 3 with a record is handled; any other code, a null record or a control other
// than 2384 returns 0 and leaves the record untouched.
int32_t FontModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void*) {
  if (code != kNotifyControlState || parameter == nullptr) return 0;
  auto* record = static_cast<FontControlStateRecord*>(parameter);
  auto* control = reinterpret_cast<ControlRecord*>(record->control);
  if (control == nullptr || control->controlId != kControlFontSubstitution) return 0;
  const auto* dialog = reinterpret_cast<const DialogRecord*>(record->dialog);
  bool onFontDialog = dialog != nullptr && dialog->dialogId == kDialogFonts;
  // With a call-source flag of 0, or on dialog 4004 whatever the flag, the control's bits 2-3
  // become 01 and the keep flag 1; otherwise nothing changes, yet 1 is still returned.
  if (GetCallSrcFlag(context) == 0 || onFontDialog) {
    control->state = (control->state & ~kConstraintMask) | kConstraintSet;
    record->keep = 1;
  }
  return 1;
}
