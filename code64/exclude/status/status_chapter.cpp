// Chapter status handlers.
#include "status_chapter.h"

#include <cstddef>
#include <string>

#include "exclude/api/api_chapters.h"
#include "exclude/support/api_versions.h"
#include "context/api_state.h"
#include "context/context.h"
#include "devmode/value_validation.h"
#include "modules/module_list.h"
#include "exclude/support/handle_tables.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "status_fields.h"
#include "status_get.h"
#include "exclude/support/tplx_api.h"

namespace {


// The chapter structure: the operation at 8 and its fields.
constexpr size_t kSwitchAt = 4;
// The number at 16 is 1-based and used only by delete; page, kind, tray and print at 20 to 32 are
// used only by add, and the last page at 36 only when the record version is 2 or more.
constexpr size_t kOperationAt = 8;
constexpr size_t kNumberAt = 16;
constexpr size_t kPageAt = 20;
constexpr size_t kKindAt = 24;
constexpr size_t kTrayAt = 28;
constexpr size_t kPrintAt = 32;
constexpr size_t kLastPageAt = 36;

// Any other operation is refused by SetChapterStatus and passes VerifyChapterStatus.
constexpr uint32_t kOperationSwitch = 0;
constexpr uint32_t kOperationAdd = 1;
constexpr uint32_t kOperationDelete = 2;
constexpr uint32_t kOperationClear = 3;

// Kind 2 is refused, and kind 3 needs API version 15 or more.
constexpr uint32_t kKindPage = 0;
constexpr uint32_t kKindPlain = 1;
constexpr uint32_t kKindRange = 3;
constexpr int32_t kRangeMinApi = 15;
constexpr uint32_t kLastPage = 30000;
constexpr uint32_t kPrintBothSides = 2;
// The CheckItemValueById answer that refuses a chapter's print value.
constexpr int kOptionDisabled = 4;

uint32_t Field(const void* record, size_t offset) { return GetStatusU32(record, offset); }
uint32_t ChapterCount(SettingsContext* context) { return static_cast<uint32_t>(GetItemValue(context, kItemChapterNum)); }
bool IsPage(uint32_t page) { return page >= 1 && page <= kLastPage; }
bool TrayAccepted(SettingsContext* context, uint32_t tray) {
  return IsItemValueValid(kItemChapterTray, tray, context) == 1;
}

// Step 4 for an added chapter: page, kind, tray and print; last error 15
// for a print that the duplex setting or the print option's rule refuses.
bool CheckAddedChapter(SettingsContext* context, const void* record, uint32_t version) {
  uint32_t page = Field(record, kPageAt);
  uint32_t kind = Field(record, kKindAt);
  // The page check applies to every kind, whatever tray or print the record holds.
  if (!IsPage(page)) return false;
  if (kind != kKindPage && kind != kKindPlain && kind != kKindRange) return false;
  if (kind == kKindRange && GetApiVersion() < kRangeMinApi) return false;
  uint32_t tray = Field(record, kTrayAt);
  if (kind == kKindPage) {
    // The tray is stored before the print checks and stays stored when a later check refuses the
    // chapter.
    if (!TrayAccepted(context, tray)) return false;
    SetItemValue(context, kItemChapterTray, tray);
    uint32_t print = Field(record, kPrintAt);
    if (print > kPrintBothSides) return false;
    SettingItem* row = FindItem(context, kItemChapterPrint);
    bool duplexOff = GetItemValue(context, kItemDuplexOn) == 0;
    // Both sides with duplex off, or a print the option refuses, sets kApiErrorConflict; a print
    // above 2 fails above without it.
    if ((duplexOff && print == kPrintBothSides) ||
        (row != nullptr && CheckItemValueById(row, kItemChapterPrint, print, context) == kOptionDisabled)) {
      SetApiLastError(context, kApiErrorConflict);
      return false;
    }
  }
  if (kind == kKindRange) {
    if (!TrayAccepted(context, tray)) return false;
    if (version >= 2) {
      uint32_t last = Field(record, kLastPageAt);
      // Example: a range from page 5 with last page 3 is refused, as is a last page of 0 or one
      // above 30000.
      if (!IsPage(last) || last < page) return false;
    }
  }
  return true;
}

// Step 6: the operation through the chapter access.
bool RunChapterOperation(SettingsContext* context, const void* record, uint32_t version, uint32_t operation,
                         uint32_t count) {
  // Add puts the start page in cell 0 and the last page, or 0, in cell 2, and delete puts the
  // zero-based chapter in cell 0; afterwards a nonzero cell 3 fails an add, cell 1 a delete and
  // cell 0 a clear.
  ChapterCell cells[6] = {};
  if (operation == kOperationAdd) {
    cells[0].value = static_cast<int32_t>(Field(record, kPageAt));
    cells[2].value = version >= 2 && Field(record, kKindAt) == kKindRange ? static_cast<int32_t>(Field(record, kLastPageAt)) : 0;
    if (ChapterCmmCommand(context, kChapterAdd, cells) != 1) {
      SetApiLastError(context, kApiErrorPrinter);
      return false;
    }
    if (cells[3].value != 0) {
      SetApiLastError(context, kApiErrorConflict);
      return false;
    }
    return true;
  }
  if (operation == kOperationDelete) {
    // Record numbers are 1-based, so chapter 3 is index 2.
    cells[0].value = static_cast<int32_t>(Field(record, kNumberAt)) - 1;
    if (ChapterCmmCommand(context, kChapterDelete, cells) != 1 || cells[1].value != 0) {
      SetApiLastError(context, kApiErrorPrinter);
      return false;
    }
    // Deleting the only chapter (count 1 before the delete) turns the chapter switch off.
    if (count == 1) SetItemValue(context, kItemChapterOn, 0);
    return true;
  }
  // Only clear reaches here, since SetChapterStatus refuses other operations before this call.
  if (ChapterCmmCommand(context, kChapterClear, cells) != 1 || cells[0].value != 0) {
    SetApiLastError(context, kApiErrorPrinter);
    return false;
  }
  SetItemValue(context, kItemChapterOn, 0);
  return true;
}

}  // namespace

int32_t SetChapterStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t version = SetRecordVersion(context, statusId, record);
  if (version == 0) return -1;
  uint32_t on = Field(record, kSwitchAt);
  // The switch must be 0 or 1.
  if (on > 1) return -1;
  // The chapter module reloads the table before the count is read.
  if (ApiState* state = GetApiState(context)) state->chapterLoaded = 0;
  QueryHookFlag(context);
  uint32_t count = ChapterCount(context);
  uint32_t operation = Field(record, kOperationAt);
  if (operation == kOperationSwitch) {
    // The switch cannot be turned on with no chapters: on 1 with count 0 stores 0.
    SetItemValue(context, kItemChapterOn, on == 1 && count == 0 ? 0 : on);
    return 1;
  }
  // The switch is held at 1 while the operation is checked; a refused check returns with it still
  // 1, and only a passed check stores the record's switch.
  SetItemValue(context, kItemChapterOn, 1);
  if (operation == kOperationDelete) {
    uint32_t number = Field(record, kNumberAt);
    // Example: with 3 chapters, numbers 1 to 3 pass.
    if (number < 1 || number > count) return -1;
  } else if (operation == kOperationAdd) {
    if (!CheckAddedChapter(context, record, version)) return -1;
  } else if (operation != kOperationClear) {
    return -1;
  }
  SetItemValue(context, kItemChapterOn, on);
  // These items are written before the chapter operation runs and are not put back when it fails.
  if (operation == kOperationAdd) {
    uint32_t kind = Field(record, kKindAt);
    SetItemValue(context, kItemChapterKind, kind);
    // The start page is stored as decimal text, which VerifyChapterStatus compares as text.
    SetItemAnsiText(context, kItemChapterPage, std::to_string(Field(record, kPageAt)));
    if (kind == kKindPage || kind == kKindRange) SetItemValue(context, kItemChapterTray, Field(record, kTrayAt));
    if (kind == kKindPage) SetItemValue(context, kItemChapterPrint, Field(record, kPrintAt));
  }
  return RunChapterOperation(context, record, version, operation, count) ? 1 : -1;
}

int32_t VerifyChapterStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t operation = Field(record, kOperationAt);
  // Read after the set, so the count includes the operation's result.
  uint32_t count = ChapterCount(context);
  uint32_t switchHeld = static_cast<uint32_t>(GetItemValue(context, kItemChapterOn));
  uint32_t on = Field(record, kSwitchAt);
  switch (operation) {
    case kOperationAdd: {
      uint32_t kind = Field(record, kKindAt);
      // An add passes only when at least one chapter exists and each item set from the record
      // still holds its value.
      if (count == 0 || switchHeld != on || static_cast<uint32_t>(GetItemValue(context, kItemChapterKind)) != kind ||
          GetItemAnsiText(context, kItemChapterPage) != std::to_string(Field(record, kPageAt))) {
        return -1;
      }
      if ((kind == kKindPage || kind == kKindRange) &&
          static_cast<uint32_t>(GetItemValue(context, kItemChapterTray)) != Field(record, kTrayAt)) {
        return -1;
      }
      if (kind == kKindPage && static_cast<uint32_t>(GetItemValue(context, kItemChapterPrint)) != Field(record, kPrintAt)) {
        return -1;
      }
      return 1;
    }
    case kOperationDelete:
      // A delete passes when chapters remain or, with none left, when the switch is off.
      return count != 0 || switchHeld == 0 ? 1 : -1;
    case kOperationClear:
      return count == 0 && switchHeld == 0 ? 1 : -1;
    case kOperationSwitch:
      // The expected switch is the record's value only while chapters exist; with none it must be
      // 0.
      return switchHeld == (count != 0 ? on : 0) ? 1 : -1;
    default:
      // Unknown operations pass.
      return 1;
  }
}
