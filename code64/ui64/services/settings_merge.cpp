// The interface build's DEVMODE merge and default settings.
#include "ui64/services/settings_merge.h"

#include <utility>

#include "bidi/bidi_session.h"
#include "context/context.h"
#include "description/description_papers.h"
#include "files/user_paper_sizes.h"
#include "devmode/default_settings.h"
#include "devmode/settings_state.h"
#include "library/settings_apply.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "outside/job_control.h"
#include "ui64/services/compact_settings.h"
#include "ui64/services/help_loader.h"

namespace {

// The conversation flag of this DLL's silent device query.
constexpr uint16_t kInterfaceSilentQuery = 0x4;
// Item 85 on: the custom size is over-size.
constexpr ULONG_PTR kOverSizeOn = 1;

// Only a merge flagged kApplyFromUi asks for the job-control values, limited to
// kPromptJobControlMask.
void ReceiveJobValuesOnPrompt(SettingsContext* context, uint32_t flags) {
  if ((flags & kApplyFromUi) != 0) ReceiveJobControlValuesIfEnabled(context, kPromptJobControlMask);
}

// The fixed steps every interface merge passes to ApplySettingsStateWith.
const SettingsStateSteps kInterfaceSteps = {DevmodePrivatePart, ApplyPrinterLocksAnySystem, true,
                                            ApplyCompactSettings, ReceiveJobValuesOnPrompt};

uint16_t HelpFileLanguage(SettingsContext* context) { return GetHelpFileLanguageId(context); }

// True when the size of the DEVMODE kind comes from dmPaperWidth and
// dmPaperLength themselves (no paper slot stands behind it).
bool SizeFromDevmodeFields(SettingsContext* context) {
  auto fields = static_cast<uint32_t>(GetItemValue(context, kItemFields));
  auto paper = static_cast<uint16_t>(GetItemValue(context, kItemPaperSize));
  // A paper-size field naming a paper other than the custom one means a slot stands behind the
  // size.
  if ((fields & DM_PAPERSIZE) != 0 && paper != kCustomPaperId) return false;
  // Otherwise the fields count as the source unless item kItemFreeShortOver is 1 (over-size).
  return GetItemValue(context, kItemFreeShortOver) != kOverSizeOn;
}

}  // namespace

int InterfaceApplySettingsState(SettingsContext* context, const DEVMODEW* devmode, uint32_t flags) {
  return ApplySettingsStateWith(context, devmode, flags, kInterfaceSteps);
}

void InterfaceInitDerivedSettings(SettingsContext* context) {
  InitDerivedSettingsWith(context, CompanionToolFlags::kFromRegistry);
}

void InterfaceInitItemDefaults(SettingsContext* context) {
  const ItemDefaultsSteps steps = {false, false, HelpFileLanguage};
  InitItemDefaultsWith(context, steps);
}

int InterfaceGetSpecialPaperSize(SettingsContext* context, SIZE* size, uint32_t paperId, int kind) {
  if (context == nullptr || size == nullptr) return 0;
  // Decided before the size is read, from the current items.
  bool fromFields = kind == kSpecialSizeFromDevmode && SizeFromDevmodeFields(context);
  int result = GetSpecialPaperSize(context, size, paperId, kind);
  // The sides are swapped only on success in landscape. Example: 2100 x 2970 becomes 2970 x 2100.
  if (result == 1 && fromFields && GetItemValue(context, kItemOrientation) == kLandscape) {
    std::swap(size->cx, size->cy);
  }
  return result;
}

int InterfaceQueryDeviceConfigSilently(SettingsContext* context) {
  return QueryDeviceConfig(context, nullptr, kInterfaceSilentQuery);
}
