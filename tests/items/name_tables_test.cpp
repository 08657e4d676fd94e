// Tests of the static name tables and their lookups.
// - Agreement with the item table: the name key of every item row is the
//   key of its item-name row and back; every value-name row of an item with
//   an option map pairs a stored value and an option code of that map; the
//   items without a name key are exactly the keyless and the starred ones
//   of the default fix-ups, so every other item 35-615 can be described.
// - Symbols the library names by text exist, each once.
// - Lookups: first match in table order, the value-name table before the
//   resource-symbol table, controls searched over all dialogs in order,
//   bounds of the dialog controls and the messages.
// - Context lookups: the dialog and control records found through a
//   context are those of its own dialog table, not the template's; a
//   context without a dialog table finds none.
// - The indexed lookups of the static tables answer, for every name, key and
//   id of every table, the row a plain scan from the first row finds (and
//   null for names and ids that are not there).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "context/context.h"
#include "items/item_table.h"
#include "items/name_tables.h"
#include "support/sample_printer.h"

namespace {

// Items of the fix-up table without a name key (marked with a star there).
const std::set<int> kStarred = {35,  57,  59,  104, 105, 106, 107, 182, 199, 214, 228, 229, 231, 232,
                                233, 398, 399, 400, 401, 402, 411, 445, 446, 600, 603, 611, 612};

bool InOptionMap(const OptionMapEntry* map, uint32_t value, uint16_t code) {
  for (int list = 0; map && list < 2; ++list) {
    for (; map->code != kOptionListEnd; ++map) {
      if (map->value == value && map->code == code) return true;
    }
    if (map->reserved != 1) break;
    ++map;
  }
  return false;
}

TEST(NameTables, AgreeWithTheItemTable) {
  const ItemTemplateTable* items = GetItemTemplateTable();
  const NameTables* names = GetTemplateNameTables();
  int keyed = 0;
  for (uint16_t r = 0; r < items->count; ++r) {
    const SettingItemTemplate& row = items->rows[r];
    if (row.nameKey == 0) continue;
    ++keyed;
    const ItemNameEntry* name = FindItemNameByKey(nullptr, row.nameKey);
    ASSERT_NE(name, nullptr) << row.id;
    EXPECT_EQ(name->itemId, row.id);
  }
  EXPECT_GT(keyed, 1000);
  for (uint16_t i = 0; i < names->items->count; ++i) {
    const ItemNameEntry& name = names->items->rows[i];
    EXPECT_NE(name.nameKey, 0) << name.symbol;
    if (name.itemId == 0) continue;
    bool found = false;
    for (uint16_t r = 0; r < items->count && !found; ++r) {
      found = items->rows[r].id == name.itemId && items->rows[r].nameKey == name.nameKey;
    }
    EXPECT_TRUE(found) << name.symbol;
  }
  for (const ValueNameTable* table : {names->values, names->resources}) {
    for (uint16_t i = 0; i < table->count; ++i) {
      const ValueNameEntry& v = table->rows[i];
      if (v.itemId == 0) continue;
      const SettingItemTemplate* row = nullptr;
      for (uint16_t r = 0; r < items->count && !row; ++r) {
        if (items->rows[r].id == v.itemId) row = &items->rows[r];
      }
      ASSERT_NE(row, nullptr) << v.symbol;
      EXPECT_EQ(v.nameKey, row->nameKey) << v.symbol;
      if (row->optionMap) {
        EXPECT_TRUE(InOptionMap(row->optionMap, static_cast<uint32_t>(v.value), v.code)) << v.symbol;
      }
    }
  }
}

TEST(NameTables, NameKeysOfTheFixupItems) {
  const ItemTemplateTable* items = GetItemTemplateTable();
  for (uint16_t r = 0; r < items->count; ++r) {
    const SettingItemTemplate& row = items->rows[r];
    if (row.id < 35 || row.id > 615) continue;
    if (kStarred.count(row.id)) {
      EXPECT_EQ(row.nameKey, 0) << row.id;
    } else if (row.keyName) {
      EXPECT_NE(row.nameKey, 0) << row.id;
    }
  }
}

TEST(NameTables, FixedSymbolsExistOnce) {
  const NameTables* names = GetTemplateNameTables();
  std::set<std::string> seen;
  for (uint16_t i = 0; i < names->items->count; ++i) EXPECT_TRUE(seen.insert(names->items->rows[i].symbol).second);
  seen.clear();
  for (const ValueNameTable* table : {names->values, names->resources}) {
    for (uint16_t i = 0; i < table->count; ++i) EXPECT_TRUE(seen.insert(table->rows[i].symbol).second);
  }
  for (const char* symbol : {"XPD_ConvertDevmode", "XPD_ConditionOption", "XPD_xdmBatchMerger", "XPD_DeviceName",
                             "XPD_FinDRNVLPortSet", "XPD_SamePaperBackCoverSrcTray", "XPD_ResolutionOverCheck",
                             "XPD_IDD_PRESET", "XPD_IDC_PRESET_ICONLIST", "XPD_IDC_CMM_EDIT_NAME"})
    EXPECT_NE(FindItemNameByName(nullptr, symbol), nullptr) << symbol;
  EXPECT_EQ(FindItemNameByName(nullptr, "XPD_xdmFuncSelectPoster"), nullptr);  // starred: no name
  for (const char* symbol : {"XDMBATCHMERGER_OFF", "XDMLANG_JAPANESE", "XDMLANG_ENGLISH", "XDMLANG_CATALAN",
                             "IDC_PRESET_RADIO_PORTRAIT", "IDC_UNIT_RADIO_MM", "IDS_SCALE_ZOOM",
                             "IDS_MEDIATYPE_THICK1_HALF", "Opt_LCT1", "Opt_DornevaleNoPunch"})
    EXPECT_NE(FindValueNameByName(nullptr, symbol), nullptr) << symbol;
  EXPECT_EQ(FindValueNameByName(nullptr, "XDMLANG_ENGLISH")->code, 1u);
  EXPECT_EQ(FindValueNameByName(nullptr, "XDMLANG_CATALAN")->code, 21u);
  EXPECT_EQ(FindValueNameByName(nullptr, "Opt_CVRFeeder")->code, 48u);
  const ValueNameEntry* landscape = FindValueNameByName(nullptr, "IDC_PRESET_RADIO_LANDSCAPE");
  EXPECT_EQ(landscape->code, 2027u);
  EXPECT_EQ(landscape->value, 2u);
  struct {
    uint16_t id, stringId;
    const char* symbol;
  } messages[] = {{428, 235, "XPD_ScaleIllegalMessage"},
                  {429, 10003, "XPD_ProofUserIDNullMessage"},
                  {496, 12052, "XPD_ResoLockOn1200Message"}};
  for (const auto& m : messages) {
    const MessageEntry* row = FindMessageByName(nullptr, m.symbol);
    ASSERT_NE(row, nullptr) << m.symbol;
    EXPECT_EQ(row->messageId, m.id);
    EXPECT_EQ(row->stringId, m.stringId);
    EXPECT_EQ(FindMessage(nullptr, m.id), row);
  }
}

TEST(NameTables, Lookups) {
  const ValueNameEntry* merger = FindValueName(nullptr, 725, 1);
  ASSERT_NE(merger, nullptr);
  EXPECT_STREQ(merger->symbol, "XDMBATCHMERGER_PASSTHROUGH");
  EXPECT_EQ(FindValueName(nullptr, 9999, 1), nullptr);
  EXPECT_STREQ(FindValueName(nullptr, 7, 2026)->symbol, "IDC_PRESET_RADIO_PORTRAIT");  // resource table
  const DialogRecord* preset = FindDialog(nullptr, 1001);
  ASSERT_NE(preset, nullptr);
  EXPECT_STREQ(preset->symbol, "XPD_IDD_PRESET");
  EXPECT_EQ(preset->helpId, 20101u);
  EXPECT_EQ(FindDialogByName(nullptr, "XPD_IDD_BASIC")->dialogId, 1002);
  EXPECT_EQ(GetDialogControl(preset, 0)->controlId, 2001);
  EXPECT_EQ(GetDialogControl(preset, preset->controlCount), nullptr);
  EXPECT_EQ(GetDialogControl(nullptr, 0), nullptr);
  // Control 2384 lies on the font page and on the user font page: the first
  // dialog in table order holds the one found.
  const ControlRecord* fonts = FindControlByCtrlId(nullptr, nullptr, 2384);
  const DialogRecord* first = FindDialog(nullptr, 1009);
  ASSERT_NE(fonts, nullptr);
  EXPECT_TRUE(fonts >= first->controls && fonts < first->controls + first->controlCount);
  EXPECT_EQ(FindControlByCtrlId(nullptr, FindDialog(nullptr, 4004), 2384)->nameKey, fonts->nameKey);
  EXPECT_EQ(FindControlByCtrlId(nullptr, preset, 2384), nullptr);
  // The icon list is keyed by the custom-setting item; the button after it
  // by its own symbol.
  EXPECT_EQ(FindControlByName(nullptr, nullptr, "XPD_IDC_PRESET_BUTTON_MAINTENANCE"), GetDialogControl(preset, 1));
  EXPECT_EQ(FindControlByName(nullptr, nullptr, "XPD_IDC_NOTHING"), nullptr);
  int count = GetMessageCount(nullptr);
  EXPECT_NE(GetMessageEntry(nullptr, count - 1), nullptr);
  EXPECT_EQ(GetMessageEntry(nullptr, count), nullptr);
}

// The first row of a table that `match` takes, by a plain scan.
template <typename Row, typename Match>
const Row* ScanFirst(const Row* rows, int count, Match match) {
  for (int i = 0; i < count; ++i) {
    if (match(rows[i])) return &rows[i];
  }
  return nullptr;
}

bool Same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

TEST(NameTables, IndexedLookupsAnswerAsAScan) {
  const NameTables* t = GetTemplateNameTables();
  const ItemNameTable* items = t->items;
  for (int i = 0; i < items->count; ++i) {
    const ItemNameEntry& row = items->rows[i];
    SCOPED_TRACE(row.symbol);
    EXPECT_EQ(FindItemNameByName(nullptr, row.symbol),
              ScanFirst(items->rows, items->count, [&](const ItemNameEntry& r) { return Same(r.symbol, row.symbol); }));
    EXPECT_EQ(FindItemNameByKey(nullptr, row.nameKey),
              ScanFirst(items->rows, items->count, [&](const ItemNameEntry& r) { return r.nameKey == row.nameKey; }));
  }
  // A value name or an id and code is looked for in the value-name table,
  // then in the resource-symbol table.
  auto scanValue = [&](auto match) {
    const ValueNameEntry* found = ScanFirst(t->values->rows, t->values->count, match);
    return found ? found : ScanFirst(t->resources->rows, t->resources->count, match);
  };
  for (const ValueNameTable* table : {t->values, t->resources}) {
    for (int i = 0; i < table->count; ++i) {
      const ValueNameEntry& row = table->rows[i];
      SCOPED_TRACE(row.symbol);
      EXPECT_EQ(FindValueNameByName(nullptr, row.symbol),
                scanValue([&](const ValueNameEntry& r) { return Same(r.symbol, row.symbol); }));
      uint16_t code = static_cast<uint16_t>(row.code);
      EXPECT_EQ(FindValueName(nullptr, row.itemId, code), scanValue([&](const ValueNameEntry& r) {
                  return r.itemId == row.itemId && static_cast<uint16_t>(r.code) == code;
                }));
    }
  }
  for (int i = 0; i < t->messages->count; ++i) {
    const MessageEntry& row = t->messages->rows[i];
    EXPECT_EQ(FindMessageByName(nullptr, row.symbol), ScanFirst(t->messages->rows, t->messages->count,
                                                                [&](const MessageEntry& r) { return Same(r.symbol, row.symbol); }));
    EXPECT_EQ(FindMessage(nullptr, row.messageId), ScanFirst(t->messages->rows, t->messages->count, [&](const MessageEntry& r) {
                return r.messageId == row.messageId;
              }));
  }
  for (int i = 0; i < t->dialogCount; ++i) {
    const DialogRecord& row = t->dialogs[i];
    EXPECT_EQ(FindDialogByName(nullptr, row.symbol),
              ScanFirst(t->dialogs, t->dialogCount, [&](const DialogRecord& r) { return Same(r.symbol, row.symbol); }));
    EXPECT_EQ(FindDialog(nullptr, row.dialogId),
              ScanFirst(t->dialogs, t->dialogCount, [&](const DialogRecord& r) { return r.dialogId == row.dialogId; }));
  }
  // Names that are no row's, prefixes and extensions of real ones included.
  for (const char* missing : {"", "XPD_", "XPD_PaperSiz", "XPD_PaperSizeX", "XDMBIN_TRAY", "XPD_IDD_BASICX"}) {
    EXPECT_EQ(FindItemNameByName(nullptr, missing), nullptr) << missing;
    EXPECT_EQ(FindValueNameByName(nullptr, missing), nullptr) << missing;
    EXPECT_EQ(FindMessageByName(nullptr, missing), nullptr) << missing;
    EXPECT_EQ(FindDialogByName(nullptr, missing), nullptr) << missing;
  }
  EXPECT_EQ(FindItemNameByName(nullptr, nullptr), nullptr);
  EXPECT_EQ(FindDialog(nullptr, 0xFFFF), nullptr);
  EXPECT_EQ(FindMessage(nullptr, 0xFFFF), nullptr);
}

class ContextNameTables : public sampleprinter::SampleContextTest {};

TEST_F(ContextNameTables, LookupsReadTheContextsOwnDialogs) {
  DialogRecord* dialog = FindDialog(context_, 1041);
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dialog, FindDialog(nullptr, 1041));
  EXPECT_GE(dialog, context_->dialogs->rows);
  EXPECT_LT(dialog, context_->dialogs->rows + context_->dialogs->count);
  ControlRecord* control = FindControlByCtrlId(context_, dialog, 2682);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control, &dialog->controls[control - dialog->controls]);
  EXPECT_EQ(FindControlByNameKey(context_, nullptr, control->nameKey),
            FindControlByCtrlId(context_, nullptr, control->controlId));
  // A change of a found record is seen by the next lookup, never by the
  // template.
  control->state = 3;
  EXPECT_EQ(FindControlByCtrlId(context_, dialog, 2682)->state, 3u);
  EXPECT_EQ(FindControlByCtrlId(nullptr, FindDialog(nullptr, 1041), 2682)->state, 0u);
  DialogTable* own = context_->dialogs;
  context_->dialogs = nullptr;
  EXPECT_EQ(FindDialog(context_, 1041), nullptr);
  EXPECT_EQ(FindControlByCtrlId(context_, nullptr, 2682), nullptr);
  context_->dialogs = own;
  EXPECT_EQ(FindDialog(static_cast<SettingsContext*>(nullptr), 1041), nullptr);
}

}  // namespace
