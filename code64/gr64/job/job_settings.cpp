// Job settings: identity kept across the re-application, collation and the
// output-paper substitution rules.
#include "gr64/job/job_settings.h"

#include <cstring>

#include "bidi/bidi_cache.h"
#include "context/context.h"
#include "devmode/paper_geometry.h"
#include "devmode/settings_state.h"
#include "files/stored_items.h"
#include "gr64/job/job_control.h"
#include "gr64/device/render_settings.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "items/settings_image.h"
#include "context/model_functions.h"
#include "modules/module_list.h"

namespace {

// Stored-item blocks loaded before the DEVMODE: every block, then block 3
// in mode 2.
constexpr int kAllStoredBlocks = -1;
// Block 3 is loaded a second time, in mode 2, after all blocks have been loaded.
constexpr int kStoredBlockThree = 3;
constexpr uint32_t kStoredModeTwo = 2;
// The notification sent to every feature module once collation and the output-paper rules are
// settled.
constexpr uint32_t kNotifyPageSettings = 37;
// The DM_COLLATE bit of DEVMODE's dmFields: without it, dmCollate is not taken as set.
constexpr uint32_t kDmCollate = 0x8000;
// Output papers that follow the source paper (1024-1028).
constexpr uint32_t kFirstSourceOutPaper = 1024;
constexpr uint32_t kLastSourceOutPaper = 1028;
// Duplex types that print one side only.
constexpr uint32_t kFirstSimplexDuplexType = 1;
constexpr uint32_t kLastSimplexDuplexType = 3;
// A save buffer holds the largest identity text of the items (229 bytes),
// so that writing back copies no byte from outside it.
constexpr size_t kIdentityBufferBytes = 256;

// An identity text and the buffer size it must fit.
struct IdentityText {
  // The item to save and the most bytes its text may take, terminator included: a text of `limit`
  // or more characters is not kept.
  uint16_t id;
  uint32_t limit;
};

// The order of the write-back; the two password rows are filled by model.
constexpr int kIdentityTexts = 8;

// Zeroed before it is filled, so each copied value stays terminated: a copy has at most 227 bytes
// in a 256-byte row.
struct SavedIdentity {
  IdentityText texts[kIdentityTexts];
  BYTE values[kIdentityTexts][kIdentityBufferBytes];
  bool saved[kIdentityTexts];
  uint8_t telLine;
};

// Model function kModelFunctionWidePasswords switches both password rows to the wide items, whose
// limit is 228 instead of 9.
void FillIdentityTable(SavedIdentity* s) {
  bool wide = HasModelFunction(kModelFunctionWidePasswords) != 0;
  const IdentityText texts[kIdentityTexts] = {
      {kItemUserId, 9},
      {kItemUserCode, 9},
      {kItemOwnerName, 17},
      {kItemDocumentName, 17},
      {wide ? kItemWideJobPassword : kItemJobPassword, wide ? 228u : 9u},
      {wide ? kItemWideStoredPassword : kItemStoredPassword, wide ? 228u : 9u},
      {kItemTelNo, 65},
      {kItemBillingCode, 33},
  };
  std::memcpy(s->texts, texts, sizeof texts);
}

// A text is kept only when it is non-empty and terminated within both its limit and its item's
// size. For example, with limit 9, an eight-character user code is kept, while a nine-character
// one makes strnlen return 9 and is skipped.
void SaveIdentity(SettingsContext* context, SavedIdentity* s) {
  std::memset(s, 0, sizeof *s);
  FillIdentityTable(s);
  for (int i = 0; i < kIdentityTexts; ++i) {
    SettingItem* row = FindItem(context, s->texts[i].id);
    const BYTE* text = row != nullptr ? GetItemAddress(context, row) : nullptr;
    if (text == nullptr) continue;
    size_t fieldSize = ItemSize(row->typeWord);
    size_t limit = s->texts[i].limit < fieldSize ? s->texts[i].limit : fieldSize;
    size_t length = strnlen(reinterpret_cast<const char*>(text), limit);
    if (length >= s->texts[i].limit || length >= fieldSize) continue;
    std::memcpy(s->values[i], text, length);
    // An empty text is not marked saved, so the restore leaves whatever value the re-application
    // gave that item.
    s->saved[i] = length > 0;
  }
  // The telephone line is always kept, cut to its low 8 bits.
  s->telLine = static_cast<uint8_t>(GetItemValue(context, kItemTelLine));
}

void RestoreIdentity(SettingsContext* context, const SavedIdentity* s) {
  for (int i = 0; i < kIdentityTexts; ++i) {
    // The item receives the address of the saved bytes, which live only as long as `s`.
    if (s->saved[i]) SetItemValue(context, s->texts[i].id, reinterpret_cast<ULONG_PTR>(s->values[i]));
  }
  SetItemValue(context, kItemTelLine, s->telLine);
}

// Item values are read as 32-bit values; the higher bits are dropped.
uint32_t Item(const SettingsContext* context, uint16_t id) { return static_cast<uint32_t>(GetItemValue(context, id)); }

bool IsSourceOutPaper(const SettingsContext* context) {
  uint32_t paper = Item(context, kItemOutPaperSize);
  return paper >= kFirstSourceOutPaper && paper <= kLastSourceOutPaper;
}

// Counts as one-sided when duplex is off or its type is 1 to 3.
bool IsDuplexOff(const SettingsContext* context) {
  if (Item(context, kItemDuplexOn) == 0) return true;
  uint32_t type = Item(context, kItemDuplexType);
  return type >= kFirstSimplexDuplexType && type <= kLastSimplexDuplexType;
}

// Item 46 := the fit paper, with the items that follow from it.
void PutFitPaper(SettingsContext* context) {
  uint32_t paper = GetFitPaperSize(context);
  SetItemValue(context, kItemOutPaperSize, paper);
  ApplyOutputPaper(paper, kItemOutPaperSize, context, GetSettingsImage(context));
}

// Null without a context or work area, which makes every rule operation below do nothing.
OutputPaperRule* RuleOf(const SettingsContext* context, int rule) {
  return context != nullptr && context->work != nullptr ? &context->work->outputPaperRules[rule] : nullptr;
}

// Turning a rule off keeps the values it last remembered, but RestoreRule ignores them while the
// rule is inactive.
void SaveRule(SettingsContext* context, int rule, int on) {
  OutputPaperRule* r = RuleOf(context, rule);
  if (r == nullptr) return;
  if (on != 0) {
    r->outPaperSize = Item(context, kItemOutPaperSize);
    r->scaleOn = Item(context, kItemFuncSelectScale);
    r->scaleType = Item(context, kItemScaleType);
  }
  r->active = on != 0 ? 1 : 0;
}

void RestoreRule(SettingsContext* context, int rule) {
  const OutputPaperRule* r = RuleOf(context, rule);
  if (r == nullptr || r->active == 0) return;
  SetItemValue(context, kItemOutPaperSize, r->outPaperSize);
  SetItemValue(context, kItemFuncSelectScale, r->scaleOn);
  SetItemValue(context, kItemScaleType, r->scaleType);
}

int IsRuleActive(const SettingsContext* context, int rule) {
  const OutputPaperRule* r = RuleOf(context, rule);
  return r != nullptr && r->active != 0 ? 1 : 0;
}

void SetRuleActive(SettingsContext* context, int rule, uint32_t value) {
  OutputPaperRule* r = RuleOf(context, rule);
  if (r != nullptr) r->active = value;
}

}  // namespace

void SaveOutputPaper(SettingsContext* context, int on) { SaveRule(context, 0, on); }
void RestoreOutputPaper(SettingsContext* context) { RestoreRule(context, 0); }
int IsOutputPaperSubstituted(const SettingsContext* context) { return IsRuleActive(context, 0); }
void SetOutputPaperSubstituted(SettingsContext* context, uint32_t value) { SetRuleActive(context, 0, value); }
void SaveOutputPaperAlt(SettingsContext* context, int on) { SaveRule(context, 1, on); }
void RestoreOutputPaperAlt(SettingsContext* context) { RestoreRule(context, 1); }
int IsOutputPaperSubstitutedAlt(const SettingsContext* context) { return IsRuleActive(context, 1); }
void SetOutputPaperSubstitutedAlt(SettingsContext* context, uint32_t value) { SetRuleActive(context, 1, value); }

// Rule 1 applies only when a fit paper is needed; otherwise it is marked inactive and the items
// are left as they are. Scaling to fit is forced only when N-up is off and printing is one-sided.
void SubstituteOutputPaper(SettingsContext* context) {
  if (context == nullptr || !IsSourceOutPaper(context)) return;
  if (IsFitPaperNeeded(context) == 0) {
    SetOutputPaperSubstituted(context, 0);
    return;
  }
  SaveOutputPaper(context, 1);
  PutFitPaper(context);
  if (Item(context, kItemNupOn) == 0 && IsDuplexOff(context)) {
    SetItemValue(context, kItemFuncSelectScale, 1);
    SetItemValue(context, kItemScaleType, kScaleTypeFit);
  }
}

// Rule 2 applies in the opposite case, when no fit paper is needed. It is marked active before the
// binding check, so it stays active even when a paper that is not a binding item returns before
// any item changes.
void SubstituteOutputPaperAlt(SettingsContext* context) {
  if (context == nullptr || !IsSourceOutPaper(context)) return;
  if (IsFitPaperNeeded(context) != 0) {
    SetOutputPaperSubstitutedAlt(context, 0);
    return;
  }
  SaveOutputPaperAlt(context, 1);
  if (IsBindingItem(context, Item(context, kItemPaperSize)) == 0) return;
  PutFitPaper(context);
  bool scaling = IsFreeScaling(context) != 0;
  // Zoom scaling is forced only when N-up is off, printing is one-sided and free scaling is not
  // selected.
  if (Item(context, kItemNupOn) == 0 && IsDuplexOff(context) && !scaling) {
    SetItemValue(context, kItemFuncSelectScale, 1);
    SetItemValue(context, kItemScaleType, kScaleTypeZoom);
  }
}

void UpdatePageSettings(SettingsContext* context) {
  if (context == nullptr || GetSettingsImage(context) == nullptr) return;
  // Without DM_COLLATE, sorting is turned off. With it, dmCollate 1 turns sorting on, and any
  // other value leaves the sort item unchanged.
  if ((Item(context, kItemFields) & kDmCollate) == 0) {
    SetItemValue(context, kItemSortOn, 0);
  } else if (Item(context, kItemCollate) == 1) {
    SetItemValue(context, kItemSortOn, 1);
  }
  uint32_t front = Item(context, kItemFrontFunc);
  // Rule 1 runs before rule 2, and rule 2 can undo it: when rule 1's fit paper replaces a
  // 1024-1028 paper, the source check of rule 2 fails.
  if ((front & kFrontFuncFitRule) != 0) SubstituteOutputPaper(context);
  if ((front & kFrontFuncFitRuleAlt) != 0) SubstituteOutputPaperAlt(context);
  BroadcastModuleNotify(context, kNotifyPageSettings, nullptr);
}

int ApplyJobSettings(SettingsContext* context, const DEVMODEW* devmode, uint32_t flags, HANDLE printer,
                     DWORD jobId) {
  if (context == nullptr) return 1;
  SavedIdentity saved;
  // The identity is taken before the stored items and the DEVMODE overwrite it, and it is written
  // back only after the page settings and the bidi flag.
  SaveIdentity(context, &saved);
  LoadStoredItemsOfBlock(printer, context, kAllStoredBlocks, 0);
  LoadStoredItemsOfBlock(printer, context, kStoredBlockThree, kStoredModeTwo);
  if (IsBidiIniFlagSet(context) != 0) LoadBidiIniCache(context);
  ApplySettingsState(context, devmode, flags);
  UpdatePageSettings(context);
  RefreshBidiDataValid(context);
  RestoreIdentity(context, &saved);
  // The job-control values come after the restore, so they replace the saved identity wherever
  // they are read; its result is not checked.
  ApplyJobControlSettings(context, printer, jobId);
  SetItemValue(context, kItemPreviewFlag, 1);
  return 1;
}
