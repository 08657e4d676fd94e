// The settings summary, over the sample printer with a test module whose
// captions read "L" and the string id:
// - The four lists: every line names a setting that the sample's pages
//   show or its description lists, and with the sample's own strings each
//   line reads as a caption and that setting's value.
// - The filters: the watermark rows by appearance, colour matching and the
//   operating-system kind, the empty texts of the version page, A's option
//   choosing which item shows, the installed options listed from the
//   option table.
// - The text's shape: no line break after the last row, the etc mark once
//   the buffer is nearly full, nothing written past it.
// - The control: its text set only when it changed, backslash-n expanded
//   only in a multi-line edit, a control without a list showing its own
//   text; module 7 painting the summary page through the dialog events.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "description/description_query.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "modules/module_list.h"
#include "support/ui_services_fixture.h"
#include "ui64/sheet/settings_summary.h"
#include "ui64/services/control_items.h"
#include "ui64/services/installable_options.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "win/user.h"

namespace settings_summary_test {

// Passed as the fixture's template argument, so every SettingsSummary test runs against this
// module, whose captions read "L" and the string id.
inline constexpr char kSummaryModule[] = "UITESTSU.DLL";

// Fixture for the summary tests: MakeEdit records each edit window it creates in windows_, and
// TearDown destroys them all.
class SettingsSummary : public uiservices::UiServicesTest<kSummaryModule> {
 protected:
  // Destroys every window MakeEdit recorded and empties the list before the base fixture's
  // teardown, so no test's edit windows outlive it.
  void TearDown() override {
    for (HWND window : windows_) DestroyWindow(window);
    windows_.clear();
    UiServicesTest::TearDown();
  }

  // Searches the table from GetSummaryLists for the first entry whose dialogId matches. With no
  // match it records a non-fatal failure and returns a zeroed entry, so callers see a row count of
  // zero and their loops do nothing.
  static const SummaryListEntry& List(uint16_t dialogId) {
    int count = 0;
    const SummaryListEntry* lists = GetSummaryLists(&count);
    for (int i = 0; i < count; ++i) {
      if (lists[i].dialogId == dialogId) return lists[i];
    }
    // A function-local static, because the function returns a reference; zero-initialised, so its
    // rows pointer is null and its row count is 0.
    static const SummaryListEntry none = {};
    ADD_FAILURE() << "no list for page " << dialogId;
    return none;
  }

  // Fills a buffer of `capacity` zero characters through BuildSummaryText, then trims it to the
  // returned length, so comparisons see only the written text. A negative length fails the
  // expectation and yields an empty string.
  std::u16string Build(const SummaryRow* rows, int count, int capacity = kSummaryTextChars) {
    std::u16string text(static_cast<size_t>(capacity), u'\0');
    int length = BuildSummaryText(context_, rows, count, text.data(), capacity);
    EXPECT_GE(length, 0);
    text.resize(length < 0 ? 0 : static_cast<size_t>(length));
    return text;
  }
  // Uses the page's registered list. A page without one gives zero rows, and so an empty text
  // after the lookup's failure.
  std::u16string Build(uint16_t dialogId) { return Build(List(dialogId).rows, List(dialogId).rowCount); }

  // The captions of the text's lines ("L", the id and a colon at a line's
  // start), as ids, in order.
  static std::vector<int> Captions(const std::u16string& text) {
    // Splits on "\r\n". `start <= size` also handles a last line with no break. `end + 2` past the
    // end stops the loop. For example, "L12:x\r\nOption 3\r\nL7:" gives {12, 7}. "Option 3" and a
    // bare "L:" are skipped because they lack a digit run followed by a colon.
    std::vector<int> ids;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find(u"\r\n", start);
      if (end == std::u16string::npos) end = text.size();
      if (start < end && text[start] == u'L') {
        int id = 0;
        size_t i = start + 1;
        for (; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i) id = id * 10 + (text[i] - u'0');
        if (i > start + 1 && i < end && text[i] == u':') ids.push_back(id);
      }
      start = end + 2;
    }
    return ids;
  }
  // Counts how often `id` occurs; the comparison adds 1 or 0.
  static int CountOf(const std::vector<int>& ids, int id) {
    int n = 0;
    for (int v : ids) n += v == id;
    return n;
  }

  // The zeroed buffer keeps the result empty if FormatItemValueText writes nothing.
  std::u16string ItemText(uint16_t item) {
    WCHAR text[kTextBufferChars] = {};
    FormatItemValueText(context_, item, text, kTextBufferChars);
    return text;
  }

  // Checks that the value reads back as set, so a value the item refuses fails at this call rather
  // than later as a puzzling text mismatch. The ASSERT ends only this helper, not the test.
  void Set(uint16_t item, ULONG_PTR value) {
    SetItemValue(context_, item, value);
    ASSERT_EQ(GetItemValue(context_, item), value) << item;
  }

  // An invisible popup Edit, 200 x 100, holding `text`. It is recorded for TearDown to destroy.
  HWND MakeEdit(DWORD style, const char16_t* text) {
    HWND window = CreateWindowExW(0, u"Edit", text, WS_POPUP | style, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                  nullptr);
    EXPECT_NE(window, nullptr);
    windows_.push_back(window);
    return window;
  }

  std::vector<HWND> windows_;
};

// Counts WM_SETTEXT reaching a subclassed window.
int gSetTexts = 0;
// The edit's previous window procedure, as returned by SetWindowLongPtrW. CountingProc forwards
// every message to it.
WNDPROC gEditProc = nullptr;
// Counts the message first and then forwards it, so the edit still stores its text and
// GetWindowTextW reads it back.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) ++gSetTexts;
  return CallWindowProcW(gEditProc, window, message, wParam, lParam);
}

// Checks each non-zero item of every row on the four pages. Each must either be bound to a control
// found by its name key or have an active description node. Items in kPrinterTexts are exempt.
TEST_F(SettingsSummary, EveryLineNamesASettingThePagesShow) {
  // The version texts are the printer's own, shown on no page; the scale
  // switch is set by the description's paper rules.
  const uint16_t kPrinterTexts[] = {kItemSystemVersion, kItemEmulationVersion, kItemFuncSelectScale};
  for (uint16_t page : {1020, 4027, 1007, 4032}) {
    const SummaryListEntry& list = List(page);
    ASSERT_GT(list.rowCount, 0) << page;
    for (int i = 0; i < list.rowCount; ++i) {
      for (uint16_t item : {list.rows[i].itemA, list.rows[i].itemB}) {
        if (item == 0 || std::find(std::begin(kPrinterTexts), std::end(kPrinterTexts), item) != std::end(kPrinterTexts)) {
          continue;
        }
        bool onAPage = FindControlByNameKey(context_, nullptr, item) != nullptr;
        bool described = FindActiveItemNode(item, context_) != nullptr;
        EXPECT_TRUE(onAPage || described) << "page " << page << " row " << i << " (L" << list.rows[i].label
                                          << ") shows item " << item << ", which no page shows";
      }
    }
  }
}

// After AttachSummaryLists, each page's list control must return the table's own row pointer, not
// a copy, and the same row count.
TEST_F(SettingsSummary, SummaryControlsCarryTheirList) {
  AttachSummaryLists(context_);
  for (uint16_t page : {1020, 1007, 4027, 4032}) {
    const SummaryListEntry& list = List(page);
    ControlRecord* control = FindControlByCtrlId(context_, FindDialog(context_, page), list.controlId);
    ASSERT_NE(control, nullptr) << page;
    const SummaryRow* rows = nullptr;
    EXPECT_EQ(GetControlSummaryRows(control, &rows), list.rowCount);
    EXPECT_EQ(rows, list.rows);
  }
  // A kind-4 block of another control's own (a refusal block) is no list.
  ControlRecord other = {};
  // The first word is 4, the kind the comment names, yet the block is refused. A null out-pointer
  // is passed because the count alone is checked.
  uint16_t refusal[6] = {4, 5, 1, 0, 6228, 0};
  other.extra = refusal;
  EXPECT_EQ(GetControlSummaryRows(&other, nullptr), 0);
  // Control 2249 on page 1020 is not the list's control (2248), so it has no list block.
  EXPECT_EQ(GetSummaryListBlock(1020, 2249), nullptr);
}

// The watermark and colour rows of a list written for another model: the
// filters key on the labels, whatever the lines show.
constexpr SummaryRow kWatermarkRows[] = {
    {1021, 0, 0}, {1022, 0, 0}, {1023, 0, 0}, {1030, 0, 0}, {1031, 0, 0}, {1032, 0, 0}, {1033, 0, 0},
    {13075, 0, 0}, {1021, 0, 0}, {1030, 0, 0}, {1034, 0, 0}, {1031, 0, 0}, {1032, 0, 0}, {1033, 0, 0},
    {13076, 0, 0}, {1035, 0, 0}, {1036, 0, 0}, {1033, 0, 0},
};

// The rows form three groups: rows 0–7 for kind 1, ending with 13075; rows 8–14 for kind 2, ending
// with 13076; rows 15–17 for kind 3. Labels 1021, 1030, 1031, 1032 and 1033 recur across groups.
// Only the group of the current kind is expected.
TEST_F(SettingsSummary, WatermarkRowsFollowTheirAppearance) {
  const int count = static_cast<int>(std::size(kWatermarkRows));
  Set(kItemFuncSelectWaterMark, 1);
  Set(kItemWmKind, 2);
  std::vector<int> ids = Captions(Build(kWatermarkRows, count));
  // The second appearance of each shared label, and only the rows of the
  // second kind.
  EXPECT_EQ(ids, (std::vector<int>{1021, 1030, 1034, 1031, 1032, 1033, 13076}));

  Set(kItemWmKind, 3);
  EXPECT_EQ(Captions(Build(kWatermarkRows, count)), (std::vector<int>{1035, 1036, 1033}));
  Set(kItemWmKind, 1);
  EXPECT_EQ(Captions(Build(kWatermarkRows, count)),
            (std::vector<int>{1021, 1022, 1023, 1030, 1031, 1032, 1033, 13075}));
  // With the watermark switched off, no row of any group is written.
  Set(kItemFuncSelectWaterMark, 0);
  EXPECT_EQ(Captions(Build(kWatermarkRows, count)), std::vector<int>{});
}

constexpr SummaryRow kColorRows[] = {
    {243, 0, 0},  {1113, 0, 0}, {1125, 0, 0}, {243, 0, 0},  {1113, 0, 0}, {1125, 0, 0}, {243, 0, 0},
    {1113, 0, 0}, {1125, 0, 0}, {243, 0, 0},  {1113, 0, 0}, {1125, 0, 0}, {1103, 0, 0}, {1104, 0, 0},
    {13455, 0, 0}, {1057, 0, 0},
};

// Each case lists only the captions it checks, with how many lines each must have. For example,
// 243 appears four times in kColorRows, so "no colour matching" expects all four lines of it and
// none of 1113 or 1125.
TEST_F(SettingsSummary, ColorMatchingAndSystemKindRows) {
  struct Case {
    const char* name;
    ULONG_PTR colorMatching, icmType, osKind;
    std::vector<std::pair<int, int>> counts;  // caption, lines
  } cases[] = {
      {"no colour matching", 0, 0, 2, {{243, 4}, {1113, 0}, {1125, 0}, {1104, 0}}},
      {"colour matching, ICM type 1", 1, 1, 2, {{243, 0}, {1113, 4}, {1125, 4}, {1104, 0}}},
      {"ICM type 0 shows its own line", 1, 0, 3, {{1104, 1}, {1125, 0}}},
      {"system kind 1", 1, 1, 1, {{1103, 0}, {1104, 0}, {1113, 0}, {1125, 0}, {13455, 0}, {1057, 1}}},
      {"system kind 2", 1, 1, 2, {{1103, 1}, {1113, 4}, {13455, 1}, {1057, 0}}},
  };
  // All three items are set in every case, so no case depends on the previous one's values.
  for (const Case& c : cases) {
    Set(kItemColorMatching, c.colorMatching);
    Set(kItemIcmType, c.icmType);
    Set(kItemOSKind, c.osKind);
    std::vector<int> ids = Captions(Build(kColorRows, static_cast<int>(std::size(kColorRows))));
    for (auto [caption, lines] : c.counts) EXPECT_EQ(CountOf(ids, caption), lines) << c.name << ", L" << caption;
  }
}

// An empty last text still gets a line: the emulation line is followed by two breaks, the second
// closing the empty user-code line.
TEST_F(SettingsSummary, EmptyTextsLeaveAnEmptyLine) {
  SetItemString(context_, FindItem(context_, kItemSystemVersion), u"1.0");
  SetItemString(context_, FindItem(context_, kItemEmulationVersion), u"2.0");
  SetItemString(context_, FindItem(context_, kItemUserCode), u"");
  std::u16string text = Build(4027);
  // The caption has the module's form: "L", the id, then a colon before the value.
  std::u16string emulation = u"L13334:" + ItemText(kItemEmulationVersion);
  ASSERT_GE(text.size(), emulation.size() + 4);
  EXPECT_EQ(text.substr(text.size() - emulation.size() - 4), emulation + u"\r\n\r\n");

  SetItemString(context_, FindItem(context_, kItemUserCode), u"1234");
  text = Build(4027);
  std::u16string code = u"L13335:" + ItemText(kItemUserCode);
  ASSERT_GE(text.size(), code.size());
  // With a non-empty user code, the text ends exactly at its value, with no trailing break.
  EXPECT_EQ(text.substr(text.size() - code.size()), code) << "the last row has no line break";
}

// The row's label is 1101, its item A is 1189 and its item B is the paper size. The expected item
// comes from item A's option as read back, not from the value set: option 1 shows the paper size,
// and anything else shows 1189 itself.
TEST_F(SettingsSummary, OptionOfItemAChoosesTheItemShown) {
  const SummaryRow rows[] = {{1101, 1189, kItemPaperSize}};
  for (ULONG_PTR value : {0, 1, 2}) {
    Set(1189, value);
    ULONG_PTR option = GetOptionById(context_, 1189);
    uint16_t shown = option == 1 ? kItemPaperSize : 1189;
    EXPECT_EQ(Build(rows, 1), u"L1101:" + ItemText(shown)) << value;
  }
}

TEST_F(SettingsSummary, InstalledOptionsAreListedFromTheTable) {
  // Clears the item of every table row up to the stringId-0 sentinel, so only the two options set
  // next are installed.
  for (const InstallableOptionRow* row = GetKeyedRecordTableA(0); row->stringId != 0; ++row) Set(row->item, 0);
  SetOptionById(context_, kItemBankTrayOption, 1);
  SetOptionById(context_, kItemFinisherEu2, 1);
  const SummaryRow rows[] = {{13442, 0, 0}, {1101, 0, 0}};
  // The installed options appear as lines of their own between their caption and the next row, in
  // table order.
  EXPECT_EQ(Build(rows, 2), u"L13442:\r\nOption 273\r\nOption 13903\r\nL1101:");
}

// Checks the table's shape. There are eleven rows, each switched on by value 1 with no second
// item. Each entry of a row's on-list sets another item to 0.
TEST_F(SettingsSummary, OptionTableHasTheElevenOptions) {
  const InstallableOptionRow* table = GetKeyedRecordTableA(0);
  std::vector<int> ids;
  int clears = 0;
  for (const InstallableOptionRow* row = table; row->stringId != 0; ++row) {
    ids.push_back(row->stringId);
    EXPECT_EQ(row->onValue, 1);
    EXPECT_EQ(row->secondItem, 0);
    for (const OptionItemValue* pair = row->onList; pair != nullptr && pair->item != 0; ++pair) {
      EXPECT_NE(pair->item, row->item);
      EXPECT_EQ(pair->value, 0);
      ++clears;
    }
  }
  EXPECT_EQ(ids, (std::vector<int>{273, 365, 13901, 333, 812, 13900, 13903, 13904, 13905, 13906, 13902}));
  // 1 + 1 + 5 + 5 + 30 = 42 clearing pairs across the eleven rows.
  EXPECT_EQ(clears, 1 + 1 + 5 + 5 + 6 * 5);
  EXPECT_EQ(table[0].offList[0].item, kItemLct1Option);
  EXPECT_EQ(table[0].refillTrays, 1);
  EXPECT_EQ(table[2].refillTrays, 0);
}

// 3000 rows of 8 characters each ("L1101:" plus a break) make 24000 characters of lines.
TEST_F(SettingsSummary, LongListEndsWithTheEtcMark) {
  std::vector<SummaryRow> rows(3000, SummaryRow{1101, 0, 0});
  std::u16string text = Build(rows.data(), static_cast<int>(rows.size()));
  std::u16string mark = kSummaryEtcMark;
  ASSERT_GT(text.size(), mark.size());
  EXPECT_EQ(text.substr(text.size() - mark.size()), mark);
  EXPECT_LT(text.size(), static_cast<size_t>(kSummaryTextChars));
  size_t before = text.size() - mark.size();
  // The characters left, less the terminator, when the mark went in: fewer than the reserve, so
  // the mark is written once space falls below it.
  EXPECT_LT(kSummaryTextChars - 1 - static_cast<int>(before), kSummaryReserveChars);
  EXPECT_EQ(text.substr(before - 2, 2), u"\r\n");

  // A short list: lines joined, no mark.
  EXPECT_EQ(Build(rows.data(), 2), u"L1101:\r\nL1101:");
  // No rows give an empty text and a length of 0, not an error.
  EXPECT_EQ(Build(rows.data(), 0), u"");
}

// The subclassed edit counts WM_SETTEXT. Two builds with unchanged settings must set the text
// once, and a changed setting must set it again.
TEST_F(SettingsSummary, ControlTextIsSetOnlyWhenItChanges) {
  AttachSummaryLists(context_);
  DialogRecord* dialog = FindDialog(context_, 1020);
  ControlRecord* control = FindControlByCtrlId(context_, dialog, 2248);
  ASSERT_NE(control, nullptr);
  control->window = MakeEdit(ES_MULTILINE, u"");
  gSetTexts = 0;
  gEditProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(control->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingProc)));
  BuildSettingsSummary(context_, dialog, control);
  BuildSettingsSummary(context_, dialog, control);
  EXPECT_EQ(gSetTexts, 1);
  // Sized to the summary's capacity, so the whole text fits.
  WCHAR shown[kSummaryTextChars] = {};
  GetWindowTextW(control->window, shown, kSummaryTextChars);
  EXPECT_EQ(std::u16string(shown), Build(1020));
  constexpr uint16_t kBrightness = 138;  // xdmBrightness, a line of the status page
  // Flips between 0 and a non-zero value, so the value changes whatever it started at.
  Set(kBrightness, GetItemValue(context_, kBrightness) == 0 ? 1 : 0);
  BuildSettingsSummary(context_, dialog, control);
  EXPECT_EQ(gSetTexts, 2);
  // Cleared so the context's control record does not keep the handle of a window that TearDown
  // destroys.
  control->window = nullptr;
}

// Control 5000 has no dialog and no list, so the build keeps its own text. `\\n` in the source is
// a backslash and an n, which only the multi-line edit turns into "\r\n".
TEST_F(SettingsSummary, BackslashNBreaksLinesOnlyInMultiLineEdits) {
  ControlRecord control = {};
  control.controlId = 5000;
  struct Case {
    DWORD style;
    const char16_t* expected;
  } cases[] = {{0, u"one\\ntwo"}, {ES_MULTILINE, u"one\r\ntwo"}};
  for (const Case& c : cases) {
    control.window = MakeEdit(c.style, u"one\\ntwo");
    BuildSettingsSummary(context_, nullptr, &control);
    WCHAR shown[64] = {};
    GetWindowTextW(control.window, shown, 64);
    EXPECT_EQ(std::u16string(shown), c.expected) << c.style;
  }
}

// Row 7 of the module list must use StatusDialogProc. WM_PAINT sent through DispatchDialogEvent
// must fill the control with the same text Build(1020) makes.
TEST_F(SettingsSummary, StatusPagePaintsThroughModuleSeven) {
  AttachSummaryLists(context_);
  DialogRecord* dialog = FindDialog(context_, 1020);
  ControlRecord* control = FindControlByCtrlId(context_, dialog, 2248);
  ASSERT_NE(control, nullptr);
  FeatureModuleList* modules = GetFeatureModuleList(context_);
  ASSERT_NE(modules, nullptr);
  EXPECT_EQ(modules->rows[7].dialog, StatusDialogProc);
  control->window = MakeEdit(ES_MULTILINE, u"");
  EXPECT_EQ(DispatchDialogEvent(context_, dialog, control, WM_PAINT, 0, 0), 0);
  WCHAR shown[kSummaryTextChars] = {};
  GetWindowTextW(control->window, shown, kSummaryTextChars);
  EXPECT_FALSE(std::u16string(shown).empty());
  EXPECT_EQ(std::u16string(shown), Build(1020));
  // Other messages and other controls leave the text alone.
  SetWindowTextW(control->window, u"kept");
  DispatchDialogEvent(context_, dialog, control, WM_COMMAND, 0, 0);
  GetWindowTextW(control->window, shown, kSummaryTextChars);
  EXPECT_EQ(std::u16string(shown), u"kept");
  control->window = nullptr;
}


// The summaries in the sample's own strings.
inline constexpr char kSampleModule[] = "ZTAEC1US.DLL";
using SampleSummary = uiservices::UiServicesTest<kSampleModule>;

// For failure messages only: each non-ASCII character becomes '?'.
std::string Narrow(const std::u16string& text) {
  std::string narrow;
  for (char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}

// Splits like Captions but keeps every line, including empty ones: "" gives {""} and "a\r\n" gives
// {"a", ""}.
std::vector<std::u16string> Lines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The cases share one context, so the settings of the second case, such as landscape and a cover,
// are still set in the third and fourth.
TEST_F(SampleSummary, EachLineIsACaptionAndItsSettingsValue) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint16_t, ULONG_PTR>> settings;
    uint16_t page;
    std::vector<std::u16string> lines;  // lines the text must hold
  } cases[] = {
      {"a new printer", {}, 1007,
       {u"Orientation: Portrait", u"Copies: 1", u"2-sided printing: Off",
        u"Pages per sheet: Off", u"Front cover: Off", u"Stamp: Off", u"Resolution: 600 dpi"}},
      {"two-sided, 4 up, a cover, landscape",
       {{kItemDuplexOn, 1}, {kItemNupOn, 1}, {kItemCoverOn, 1}, {kItemOrientation, 2}}, 1007,
       {u"2-sided printing: On", u"Front cover: Tray 1", u"Orientation: Landscape"}},
      {"the limitation page lists the installed options", {}, 4032, {u"Installed options:", u"Copies: 1"}},
      {"the status page names the objects", {}, 1020, {u"[Text]", u"[Graphics]", u"[Image]", u"Colour: Colour"}},
  };
  for (const Case& c : cases) {
    for (auto [item, value] : c.settings) SetItemValue(context_, item, value);
    int count = 0;
    const SummaryListEntry* lists = GetSummaryLists(&count);
    const SummaryListEntry* list = nullptr;
    // Keeps the last matching entry, where List keeps the first; the two agree only while each
    // page has one list.
    for (int i = 0; i < count; ++i) {
      if (lists[i].dialogId == c.page) list = &lists[i];
    }
    ASSERT_NE(list, nullptr);
    std::u16string text(kSummaryTextChars, u'\0');
    int length = BuildSummaryText(context_, list->rows, list->rowCount, text.data(), kSummaryTextChars);
    ASSERT_GT(length, 0) << c.name;
    text.resize(static_cast<size_t>(length));
    std::vector<std::u16string> lines = Lines(text);
    for (const std::u16string& line : lines) {
      // No line may hold "string-ID" or a percent sign.
      EXPECT_EQ(line.find(u"string-ID"), std::u16string::npos) << c.name << ": " << Narrow(line);
      EXPECT_EQ(line.find(u'%'), std::u16string::npos) << c.name << ": " << Narrow(line);
    }
    for (const std::u16string& wanted : c.lines) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), wanted), lines.end())
          << c.name << ": no line \"" << Narrow(wanted) << "\" in:\n" << Narrow(text);
    }
  }
}

}  // namespace settings_summary_test
