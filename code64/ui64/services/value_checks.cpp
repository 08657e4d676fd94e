// The interface build's value check, user macro, DEVMODE paper sizes and
// header names; the user paper slot of the custom paper dialog; the flag
// byte setters.
#include "ui64/services/value_checks.h"

#include <cstring>

#include "context/context.h"
#include "devmode/merge_completion.h"
#include "devmode/paper_geometry.h"
#include "devmode/value_validation.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"

namespace {

// User macros are 32 to 39 and the single value 160. The quality file index is the macro minus 32,
// so 32 gives 0, 39 gives 7 and 160 gives 128.
constexpr uint32_t kUserMacroFirst = 32;
constexpr uint32_t kUserMacroLast = 39;
constexpr uint32_t kUserMacroQuality128 = 160;
// The merge flag under which the macro's entry name is loaded too.
constexpr uint32_t kMergeLoadsUserSetName = 0x80000;

// True only for the closed range 32..39 or exactly 160. For example, 40 and 159 are both false.
bool IsUserMacro(uint32_t macro) {
  return (macro >= kUserMacroFirst && macro <= kUserMacroLast) || macro == kUserMacroQuality128;
}

// True for the free-size paper range, both ends included, and for the two custom paper ids.
// SelectFreeSizePaper rejects every other paper before touching anything.
bool OwnsFreeSizeSlot(uint32_t paper) {
  return (paper >= kFirstFreeSizePaper && paper <= kLastFreeSizePaper) || paper == kCustomPaperId ||
         paper == kCustomPrintPaperId;
}

// Writes the byte straight into the image through DmSetStatusByte. With no image, or a placeholder
// image, every setter below does nothing.
void PutFlagByte(SettingsContext* context, uint16_t item, uint8_t value) {
  BYTE* image = GetSettingsImage(context);
  if (image == nullptr || IsImagePlaceholder(image)) return;
  DmSetStatusByte(image, item, value);
}

}  // namespace

// Forwards every argument unchanged and returns the library check's answer.
int InterfaceCheckItemValue(SettingItem* row, uint16_t id, ULONG_PTR value, SettingsContext* context,
                            const uint8_t* node) {
  return CheckItemValueAsDescribed(row, id, value, context, node);
}

int InterfaceLoadUserMacroSettings(SettingsContext* context) {
  // A null context answers 0 without reading any item.
  if (context == nullptr) return 0;
  auto use = static_cast<int>(GetItemValue(context, kItemUseUserMacro));
  // Any use value other than 1 is returned as it stands, so 0 answers 0 and 2 answers 2.
  if (use != 1) return use;
  auto macro = static_cast<uint32_t>(GetItemValue(context, kItemUserPrintMacro));
  // A macro that is not a user macro is returned as its own value, for example 5 answers 5.
  if (!IsUserMacro(macro)) return static_cast<int>(macro);
  WCHAR key[kUserMacroKeyChars] = {};
  // The zeroed key is filled by the read. A failed read answers 0 before any name is loaded.
  if (ReadUserMacroQualityFile(context, static_cast<int>(macro - kUserMacroFirst), key) == 0) return 0;
  // The name is loaded only when a work record exists and its apply flags carry the merge bit. It
  // uses the key the read just filled.
  if (context->work != nullptr && (context->work->applyFlags & kMergeLoadsUserSetName) != 0) {
    LoadUserSetName(context, key);
  }
  // A loaded macro and a failed read both answer 0, so the return value cannot tell them apart.
  return 0;
}

void InterfaceApplyPaperSizeToDevmode(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image,
                                      uint32_t mode) {
  // Only kPaperModeRotated asks for the all-in-landscape turn. Every other mode passes kNever.
  ApplyPaperSizeTurned(paper, item, context, image,
                       mode == kPaperModeRotated ? UserSizeTurn::kAllInLandscape : UserSizeTurn::kNever);
}

void InterfaceWritePrivateHeaderNames(SettingsContext* context) {
  // The library names are written first, so the mark below lands on top of them.
  WritePrivateHeaderNames(context);
  BYTE* image = GetSettingsImage(context);
  if (image == nullptr || IsImagePlaceholder(image)) return;
  // The mark is seven characters plus its terminator. The copy therefore writes the terminator
  // too.
  static_assert(sizeof(kCommonMark) == 8);
  std::memcpy(image + kZcomMarkOffset, kCommonMark, sizeof(kCommonMark));
  StoreU8(image, kZcomVersionOffset, kCommonMarkVersion);
}

uint16_t SelectFreeSizePaper(SettingsContext* context, uint32_t paperId, int mode) {
  // Rejected papers answer 0 with nothing changed.
  if (context == nullptr || context->work == nullptr || !OwnsFreeSizeSlot(paperId)) return 0;
  int slot = GetSlotOfPaperId(paperId, context);
  // The slot is bounds-checked before it indexes freeSizes.
  if (slot < 0 || slot >= kFreeSizeSlotCount) return 0;
  // The slot is stored before the mode is looked at. An unknown mode still answers 0 but leaves
  // the slot changed.
  StoreCustomPaperSlot(context, paperId, slot);
  auto tray = static_cast<uint16_t>(context->work->freeSizes[slot].tray);
  if (mode == kFreeSizeAnswerTray) return tray;
  if (mode != kFreeSizeSelectTray) return 0;
  // The tray goes through SetItemValue, then the answer is 1.
  SetItemValue(context, kItemSelectedTray, tray);
  return 1;
}

// Each setter writes one fixed byte through PutFlagByte: the two Clear forms write 0, the Set
// forms write 1.
void ClearCallSrcFlag(SettingsContext* context) { PutFlagByte(context, kItemCallSrc, 0); }
void ClearBatchInstFlag(SettingsContext* context) { PutFlagByte(context, kItemBatchInst, 0); }
void SetPrintLogFlag(SettingsContext* context) { PutFlagByte(context, kItemPrintLog, 1); }
void SetNoPermissionFlag(SettingsContext* context) { PutFlagByte(context, kItemNoPermission, 1); }

// true routes to SetNoPermissionFlag and false routes to the clearing call.
void SetNoPermission(SettingsContext* context, bool noPermission) {
  if (noPermission) {
    SetNoPermissionFlag(context);
  } else {
    ClearNoPermissionFlag(context);
  }
}
void SetUserCodeGetFlag(SettingsContext* context) { PutFlagByte(context, kItemUserCodeGet, 1); }
void SetPropertyTypeFlag(SettingsContext* context) { PutFlagByte(context, kItemPropertyType, 1); }
void SetUserCodeDllFlag(SettingsContext* context) { PutFlagByte(context, kItemUserCodeDLL, 1); }
