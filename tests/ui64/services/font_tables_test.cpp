// Font lists and the substitution table in the interface DLL, over the
// sample model (device fonts Courier, CG Times, Letter Gothic, Univers;
// option fonts Barcode Cartridge, OCR Cartridge; three substitution pairs
// Arial -> Univers, Times New Roman -> CG Times, Courier New -> Courier):
// - Names over the device fonts, then the option fonts (table); a name
//   that fills its 32 characters comes back terminated, a short buffer cut.
// - Substitution: case-sensitive face match, else the first device or
//   option font, else an empty name (table).
// - The dialog's replacement: not marked as a change; the table in force
//   kept at the first replacement and given back by the snapshot restore
//   or freed by the commit; every block freed once with the context.
// - The default table: reloaded for a null table, empty without one,
//   dropped whole when a pair is missing; written only when missing.
// - This DLL's pair writer deletes the pairs of the table before, except
//   for the default table; the saves write the changed lists or the
//   description's lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "context/context.h"
#include "context/library_memory.h"
#include "items/snapshots.h"
#include "files/font_lists.h"
#include "items/font_list_handles.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "standin/core.h"
#include "support/ui_services_fixture.h"
#include "ui64/services/font_tables.h"
#include "win/spool.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace font_tables_test {

// Inline: a template argument of a class this file derives from.
inline constexpr char kNoModule[] = "";
using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// `pairs` as 128-byte rows in a block from AllocZero (the caller's).
BYTE* PairBlock(const Pairs& pairs) {
  auto* block = static_cast<BYTE*>(AllocZero(pairs.size() * kFontPairBytes + 1));
  for (size_t i = 0; i < pairs.size(); ++i) {
    std::memcpy(block + i * kFontPairBytes, pairs[i].first.data(), pairs[i].first.size() * sizeof(char16_t));
    std::memcpy(block + i * kFontPairBytes + kFontNameBytes, pairs[i].second.data(),
                pairs[i].second.size() * sizeof(char16_t));
  }
  return block;
}

class FontTablesTest : public uiservices::UiServicesTest<kNoModule> {
 protected:
  // Printer data as on a new printer: the open that follows writes the
  // description's lists and loads them.
  void SetUp() override {
    for (const char16_t* name : {u"DefFontTableNum", u"LastFontTableNum", u"FontTableNum", u"DeviceFontNum",
                                 u"DeviceFont", u"OptionFontNum", u"OptionFont"}) {
      DeletePrinterDataW(printer_, name);
    }
    WCHAR name[kFontValueNameChars];
    for (uint32_t n = 1; n <= 8; ++n) {
      for (uint32_t flags : {0u, kFontTableDefault}) {
        for (bool device : {false, true}) {
          FormatFontTableValueName(name, device, flags, n);
          DeletePrinterDataW(printer_, name);
        }
      }
    }
    UiServicesTest::SetUp();
  }
  std::u16string Substitute(const char16_t* face) {
    WCHAR buffer[64] = {};
    int length = FindSubstituteFontName(context_, face, buffer, 64);
    EXPECT_EQ(length, static_cast<int>(std::u16string(buffer).size()));
    return buffer;
  }
  std::u16string Name(int n, int size = 64) {
    std::vector<WCHAR> buffer(static_cast<size_t>(size), u'?');
    GetFontListName(context_, n, buffer.data(), size);
    return buffer.data();
  }
  static bool Present(const char16_t* name) {
    BYTE data[128];
    DWORD type = 0;
    DWORD bytes = 0;
    return GetPrinterDataW(printer_, name, &type, data, sizeof data, &bytes) == ERROR_SUCCESS;
  }
  static std::u16string StoredName(const char16_t* name) {
    WCHAR data[33] = {};
    DWORD type = 0;
    DWORD bytes = 0;
    GetPrinterDataW(printer_, name, &type, reinterpret_cast<BYTE*>(data), 64, &bytes);
    return data;
  }
  static uint16_t StoredCount(const char16_t* name) {
    uint16_t count = 0xffff;
    ReadFontListCount(printer_, name, &count);
    return count;
  }
  static void WriteDefaultCount(uint16_t count) {
    SetPrinterDataW(printer_, u"DefFontTableNum", REG_BINARY, reinterpret_cast<BYTE*>(&count), 2);
  }
};

TEST_F(FontTablesTest, NamesRunOverDeviceThenOptionFonts) {
  ASSERT_EQ(GetItemValue(context_, kItemDeviceFontNum), 4u);
  EXPECT_EQ(GetFontListCount(context_), 6);
  const std::pair<int, const char16_t*> cases[] = {
      {0, u"Courier"},       {3, u"Univers"}, {4, u"Barcode Cartridge"}, {5, u"OCR Cartridge"},
      {6, u""},              {-1, u""},
  };
  for (const auto& [n, expected] : cases) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Name(n), expected);
  }
  EXPECT_EQ(Name(0, 4), u"Cou");
  EXPECT_EQ(GetFontListName(context_, 0, nullptr, 10), 0);
}

TEST_F(FontTablesTest, FullLengthNamesComeBackTerminated) {
  // Two device rows whose names fill their 32 characters: nothing ends the
  // first name but the row.
  std::u16string first(32, u'A');
  std::u16string second(32, u'B');
  auto* rows = static_cast<BYTE*>(AllocZero(2 * kFontRowBytes));
  ASSERT_NE(rows, nullptr);
  std::memcpy(rows + 4, first.data(), 64);
  std::memcpy(rows + kFontRowBytes + 4, second.data(), 64);
  uint32_t handle = AddFontListBlock(context_, rows);
  ASSERT_NE(handle, 0u);
  SetItemValue(context_, kItemDeviceFontNum, 2);
  SetItemValue(context_, kItemDeviceFontList, handle);
  EXPECT_EQ(Name(0), first);
  EXPECT_EQ(Name(1), second);

  // A face of 32 characters matches its full-length row, and one
  // character more does not.
  ASSERT_EQ(SetFontSubstitutionTable(context_, 1, PairBlock({{first, u"Univers"}})), 1);
  EXPECT_EQ(Substitute(first.c_str()), u"Univers");
  EXPECT_EQ(Substitute((first + u"A").c_str()), first);
}

TEST_F(FontTablesTest, SubstituteOrFirstFont) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"Arial", u"Univers"},   {u"Times New Roman", u"CG Times"}, {u"Courier New", u"Courier"},
      {u"arial", u"Courier"},   {u"Helvetica", u"Courier"},       {nullptr, u"Courier"},
  };
  for (const auto& [face, expected] : cases) {
    SCOPED_TRACE(face != nullptr ? std::string(face, face + std::u16string(face).size()) : "null");
    EXPECT_EQ(Substitute(face), expected);
  }
  SetItemValue(context_, kItemDeviceFontNum, 0);
  EXPECT_EQ(Substitute(u"Helvetica"), u"Barcode Cartridge");
  SetItemValue(context_, kItemOptionFontNum, 0);
  EXPECT_EQ(Substitute(u"Helvetica"), u"");
  EXPECT_EQ(Substitute(u"Arial"), u"Univers");
}

TEST_F(FontTablesTest, ReplacementIsNoMarkedChange) {
  ClearChangeStates();
  uint32_t changeWord = GetChangeBits(context_);
  ASSERT_EQ(SetFontSubstitutionTable(context_, 2, PairBlock({{u"Arial", u"CG Times"}, {u"Symbol", u"Univers"}})), 1);
  EXPECT_EQ(Substitute(u"Arial"), u"CG Times");
  EXPECT_EQ(Substitute(u"Times New Roman"), u"Courier");
  EXPECT_EQ(GetItemValue(context_, kItemFontTableNum), 2u);
  EXPECT_EQ(FindItem(context_, kItemFontTable)->stateGroup & kStateWriteMask, 0u);
  EXPECT_EQ(FindItem(context_, kItemFontTableNum)->stateGroup & kStateWriteMask, 0u);
  EXPECT_EQ(GetChangeBits(context_), changeWord);
}

TEST_F(FontTablesTest, RestoreGivesBackTheKeptTable) {
  auto original = static_cast<uint32_t>(GetItemValue(context_, kItemFontTable));
  ASSERT_NE(original, 0u);
  PushSettingsSnapshot(context_);
  ASSERT_EQ(SetFontSubstitutionTable(context_, 1, PairBlock({{u"Arial", u"CG Times"}})), 1);
  EXPECT_EQ(context_->work->pendingFontTable, original);
  ASSERT_EQ(SetFontSubstitutionTable(context_, 1, PairBlock({{u"Arial", u"Letter Gothic"}})), 1);
  EXPECT_EQ(Substitute(u"Arial"), u"Letter Gothic");
  EXPECT_NE(GetFontListBlock(context_, original), nullptr);
  PopSettingsSnapshot(context_, 1);
  EXPECT_EQ(GetItemValue(context_, kItemFontTable), original);
  EXPECT_EQ(Substitute(u"Arial"), u"Univers");
  EXPECT_EQ(Substitute(u"Times New Roman"), u"CG Times");
}

TEST_F(FontTablesTest, CommitFreesTheKeptTable) {
  auto original = static_cast<uint32_t>(GetItemValue(context_, kItemFontTable));
  PushSettingsSnapshot(context_);
  ASSERT_EQ(SetFontSubstitutionTable(context_, 1, PairBlock({{u"Arial", u"CG Times"}})), 1);
  PopSettingsSnapshot(context_, 0);
  EXPECT_EQ(GetFontListBlock(context_, original), nullptr);
  EXPECT_EQ(Substitute(u"Arial"), u"CG Times");
  // The next replacement keeps the table then in force for its restore.
  auto committed = static_cast<uint32_t>(GetItemValue(context_, kItemFontTable));
  PushSettingsSnapshot(context_);
  ASSERT_EQ(SetFontSubstitutionTable(context_, 1, PairBlock({{u"Arial", u"Courier"}})), 1);
  EXPECT_EQ(context_->work->pendingFontTable, committed);
  PopSettingsSnapshot(context_, 1);
  EXPECT_EQ(Substitute(u"Arial"), u"CG Times");
}

TEST_F(FontTablesTest, EveryTableIsFreedOnceWithTheContext) {
  size_t live = standin::LiveAllocations();
  SettingsContext* context = OpenPrinterContextEx(printer_, printer_, nullptr, uiservices::kOpenFlags, kModeSheets);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(SetFontSubstitutionTable(context, 1, PairBlock({{u"Arial", u"CG Times"}})), 1);
  ASSERT_EQ(SetFontSubstitutionTable(context, 1, PairBlock({{u"Arial", u"Courier"}})), 1);
  ASSERT_EQ(SetFontSubstitutionTable(context, 0, nullptr), 1);
  CloseSettingsContextEx(context, kCloseFree);
  EXPECT_EQ(standin::LiveAllocations(), live);
}

TEST_F(FontTablesTest, RefusedBlockChangesNothing) {
  BYTE* block = PairBlock({{u"Arial", u"CG Times"}});
  std::vector<BYTE*> fillers;
  for (int i = 0; i < 64; ++i) fillers.push_back(PairBlock({}));
  // Fill the context's handle table until it would have to grow, and
  // refuse its growth.
  standin::FailAllocations(0, 1000);
  size_t added = 0;
  while (added < fillers.size() && AddFontListBlock(context_, fillers[added]) != 0) ++added;
  EXPECT_EQ(SetFontSubstitutionTable(context_, 1, block), 0);
  standin::FailAllocations(-1, 0);
  ASSERT_LT(added, fillers.size());
  EXPECT_EQ(context_->work->pendingFontTable, 0u);
  EXPECT_EQ(Substitute(u"Arial"), u"Univers");
  for (size_t i = added; i < fillers.size(); ++i) FreeMem(fillers[i]);
  FreeMem(block);
}

TEST_F(FontTablesTest, NullTableReloadsTheDefaultTable) {
  // No default table: the substitution table is left empty.
  EXPECT_EQ(SetFontSubstitutionTable(context_, 0, nullptr), 1);
  EXPECT_EQ(GetItemValue(context_, kItemFontTableNum), 0u);
  EXPECT_EQ(Substitute(u"Arial"), u"Courier");

  // The description's table as the default table, written once.
  ASSERT_EQ(SaveDefaultFontTable(printer_, context_), 1);
  EXPECT_EQ(StoredCount(u"DefFontTableNum"), 3);
  EXPECT_EQ(StoredName(u"TTFontDefTable1"), u"Arial");
  EXPECT_EQ(ReloadDefaultFontTables(printer_, context_), 1);
  EXPECT_EQ(GetItemValue(context_, kItemFontTableNum), 3u);
  EXPECT_EQ(Substitute(u"Times New Roman"), u"CG Times");

  // A default table present is not written over.
  WriteDefaultCount(2);
  EXPECT_EQ(SaveDefaultFontTable(printer_, context_), 1);
  EXPECT_EQ(StoredCount(u"DefFontTableNum"), 2);

  // A missing pair drops the whole default table.
  DeletePrinterDataW(printer_, u"DevFontDefTable2");
  EXPECT_EQ(SetFontSubstitutionTable(context_, 0, nullptr), 0);
  EXPECT_EQ(GetItemValue(context_, kItemFontTableNum), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemFontTable), 0u);
}

TEST_F(FontTablesTest, PairWriterDeletesTheTableBefore) {
  Pairs five = {{u"A1", u"D1"}, {u"A2", u"D2"}, {u"A3", u"D3"}, {u"A4", u"D4"}, {u"A5", u"D5"}};
  Pairs three = {{u"B1", u"E1"}, {u"B2", u"E2"}, {u"B3", u"E3"}};
  ScopedMem fiveBlock(PairBlock(five));
  ScopedMem threeBlock(PairBlock(three));
  ASSERT_EQ(WriteFontTablePairs(printer_, static_cast<BYTE*>(fiveBlock.get()), 5, 0), 1);
  EXPECT_TRUE(Present(u"DevFontTable5"));
  ASSERT_EQ(WriteFontTablePairs(printer_, static_cast<BYTE*>(threeBlock.get()), 3, 0), 1);
  for (const char16_t* gone : {u"TTFontTable4", u"DevFontTable4", u"TTFontTable5", u"DevFontTable5"}) {
    EXPECT_FALSE(Present(gone)) << std::string(gone, gone + 13);
  }
  EXPECT_EQ(StoredName(u"TTFontTable3"), u"B3");
  EXPECT_EQ(StoredName(u"DevFontTable1"), u"E1");
  EXPECT_EQ(StoredCount(u"LastFontTableNum"), 3);

  // The default table deletes nothing; missing pairs fail before deleting.
  ASSERT_EQ(WriteFontTablePairs(printer_, static_cast<BYTE*>(fiveBlock.get()), 1, kFontTableDefault), 1);
  EXPECT_EQ(WriteFontTablePairs(printer_, nullptr, 2, 0), 0);
  EXPECT_EQ(StoredName(u"TTFontTable3"), u"B3");
  EXPECT_EQ(StoredCount(u"LastFontTableNum"), 3);

  EXPECT_EQ(DeleteFontTableData(printer_), 1);
  EXPECT_FALSE(Present(u"TTFontTable1"));
  EXPECT_FALSE(Present(u"DevFontTable3"));
  DeletePrinterDataW(printer_, u"LastFontTableNum");
  EXPECT_EQ(DeleteFontTableData(printer_), 1);
}

TEST_F(FontTablesTest, SavesWriteChangedOrDescribedLists) {
  // The stored table of three pairs, then a replacement of two.
  ASSERT_EQ(SaveFontTablesForServer(printer_, context_), 1);
  EXPECT_EQ(StoredCount(u"LastFontTableNum"), 3);
  ASSERT_EQ(SetFontSubstitutionTable(context_, 2, PairBlock({{u"Arial", u"CG Times"}, {u"Symbol", u"Univers"}})), 1);
  DeletePrinterDataW(printer_, u"DeviceFontNum");
  ASSERT_EQ(SaveFontTables(printer_, context_), 1);
  EXPECT_EQ(StoredCount(u"FontTableNum"), 2);
  EXPECT_EQ(StoredCount(u"LastFontTableNum"), 2);
  EXPECT_EQ(StoredName(u"DevFontTable1"), u"CG Times");
  EXPECT_FALSE(Present(u"TTFontTable3"));
  // The device fonts did not change: not written again.
  EXPECT_FALSE(Present(u"DeviceFontNum"));

  // For the server: the description's lists, changed or not.
  ASSERT_EQ(SaveFontTablesForServer(printer_, context_), 1);
  EXPECT_EQ(StoredCount(u"DeviceFontNum"), 4);
  EXPECT_EQ(StoredCount(u"FontTableNum"), 3);
  EXPECT_EQ(StoredName(u"DevFontTable1"), u"Univers");
}

}  // namespace font_tables_test
