// The exports' handlers on the sample printer:
// - DrvDocumentProperties and DrvAdvancedDocumentProperties (table): the
//   size requests open no context; the request without a prompt answers
//   IDOK with the merged DEVMODE, which taken in again comes out the same.
// - A caller's DEVMODE never changes the driver's status items 738, 726,
//   737 and 740.
// - compstui missing: -1, 0 and FALSE, and the library is freed on every
//   path; a sheet that cannot open answers -1 too.
// - Through the UI script: the preferences show the nine document pages in
//   order under the printer's name; OK answers IDOK with the DEVMODE,
//   Cancel answers IDCANCEL and leaves every stored file of the world as it
//   was.
// - Printer properties: an administrator's four pages, the directory entry
//   refreshed at each callback and by the apply, TRUE after OK; a user who
//   may not change the printer gets a read-only sheet titled with the
//   printer's name, FALSE after Cancel. Run on the context the preferences
//   left in the cache, OK applies the device sheet all the same.
#include "ui64/entry/entry_points.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "context/context_cache.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "standin/core.h"
#include "standin/loader.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "standin/ui_script.h"
#include "standin/world.h"
#include "support/property_sheet_fixture.h"
#include "ui64/entry/dll_exports.h"

namespace entry_points_test {

using EntryPoints = propertysheets::PropertySheetTest;

uint16_t DmCopies(const std::vector<BYTE>& devmode) {
  DEVMODEW fields = {};
  std::memcpy(&fields, devmode.data(), sizeof fields);
  return static_cast<uint16_t>(fields.dmCopies);
}

// Every file under the world's root and its bytes, kernel objects aside.
std::map<std::string, std::string> WorldFiles() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(standin::CurrentWorldRoot())) {
    // Kernel objects (the named mutex) are no stored settings.
    if (!entry.is_regular_file() || entry.path().string().find("/objects/") != std::string::npos) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// The settings context of the sheet's current page.
SettingsContext* CurrentPageContext() {
  HWND sheet = standin::UiActiveDialog();
  auto page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  return page != nullptr ? reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(page, DWLP_USER)) : nullptr;
}

std::u16string SheetCaption() {
  WCHAR text[128] = {};
  GetWindowTextW(standin::UiActiveDialog(), text, 128);
  return text;
}

// The printer's directory-entry refreshes in the SetPrinterW journal.
int DirectoryUpdates() {
  int updates = 0;
  for (const standin::SetPrinterCall& call : standin::SetPrinterJournal()) {
    if (call.level == 7 && call.action == DSPRINT_UPDATE) ++updates;
  }
  return updates;
}

int SheetTabCount() {
  auto tabs = reinterpret_cast<HWND>(SendMessageW(standin::UiActiveDialog(), PSM_GETTABCONTROL, 0, 0));
  return static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
}

TEST_F(EntryPoints, DocumentPropertiesAnswers) {
  struct Case {
    const char* name;
    bool output;
    DWORD fMode;
    LONG answer;
  } cases[] = {
      {"fMode 0", true, 0, 1236},
      {"no output DEVMODE", false, DM_IN_BUFFER | DM_OUT_BUFFER, 1236},
      {"no prompt", true, DM_IN_BUFFER | DM_OUT_BUFFER, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PurgeContextCache(1);
    std::vector<BYTE> out(GetDevmodeSize(), 0);
    EXPECT_EQ(DrvDocumentProperties(nullptr, printer_, name_.data(),
                                    c.output ? reinterpret_cast<DEVMODEW*>(out.data()) : nullptr, nullptr, c.fMode),
              c.answer);
    EXPECT_EQ(PurgeContextCache(1), c.answer == IDOK ? 1 : 0) << "contexts opened";
  }
  EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, printer_, name_.data(), nullptr, nullptr), 1236);

  // The merged DEVMODE: the caller's fields taken, and a fixed point.
  std::vector<BYTE> in(GetDevmodeSize(), 0);
  ASSERT_EQ(DrvDocumentProperties(nullptr, printer_, name_.data(), reinterpret_cast<DEVMODEW*>(in.data()), nullptr,
                                  DM_OUT_BUFFER),
            IDOK);
  DEVMODEW fields = {};
  std::memcpy(&fields, in.data(), sizeof fields);
  EXPECT_EQ(fields.dmSize, 220);
  EXPECT_EQ(fields.dmDriverExtra, 1016);
  fields.dmCopies = 3;
  std::memcpy(in.data(), &fields, sizeof fields);
  std::vector<BYTE> once(GetDevmodeSize(), 0);
  std::vector<BYTE> twice(GetDevmodeSize(), 0);
  auto* input = reinterpret_cast<DEVMODEW*>(in.data());
  ASSERT_EQ(DrvDocumentProperties(nullptr, printer_, name_.data(), reinterpret_cast<DEVMODEW*>(once.data()), input,
                                  DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(DmCopies(once), 3);
  ASSERT_EQ(DrvDocumentProperties(nullptr, printer_, name_.data(), reinterpret_cast<DEVMODEW*>(twice.data()),
                                  reinterpret_cast<DEVMODEW*>(once.data()), DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(once, twice);
}

TEST_F(EntryPoints, CallerKeepsOffTheStatusItems) {
  std::vector<BYTE> before(GetDevmodeSize(), 0);
  ASSERT_EQ(DrvDocumentProperties(nullptr, printer_, name_.data(), reinterpret_cast<DEVMODEW*>(before.data()), nullptr,
                                  DM_OUT_BUFFER),
            IDOK);
  const uint16_t kept[] = {kItemBMInstalled, kItemBRInstalled, kItemUserCodeGet, kItemUserCodeDLL};
  std::vector<BYTE> in = before;
  for (uint16_t id : kept) DmSetStatusByte(in.data(), id, static_cast<uint8_t>(DmGetStatusByte(before.data(), id) ^ 1));
  std::vector<BYTE> out(GetDevmodeSize(), 0);
  ASSERT_EQ(DrvDocumentProperties(nullptr, printer_, name_.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                  reinterpret_cast<DEVMODEW*>(in.data()), DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  for (uint16_t id : kept) EXPECT_EQ(DmGetStatusByte(out.data(), id), DmGetStatusByte(before.data(), id)) << id;
}

TEST_F(EntryPoints, CompstuiMissing) {
  standin::ResetModuleCounts();
  standin::SetModuleMissing("compstui", true);
  EXPECT_EQ(DrvDocumentProperties(nullptr, printer_, name_.data(), Output(), nullptr, DM_IN_PROMPT | DM_OUT_BUFFER),
            -1);
  EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, printer_, name_.data(), Output(), nullptr), 0);
  EXPECT_FALSE(PrinterProperties(nullptr, printer_));
  standin::SetModuleMissing("compstui", false);
  EXPECT_EQ(standin::LoadCount(u"compstui.dll"), 0);

  // Present: loaded for the sheet and freed again.
  standin::SetUiScript({standin::UiStepOf("cancel", {})});
  EXPECT_EQ(DrvDocumentProperties(nullptr, printer_, name_.data(), Output(), nullptr, DM_IN_PROMPT | DM_OUT_BUFFER),
            IDCANCEL);
  EXPECT_EQ(standin::LoadCount(u"compstui.dll"), 1);
  EXPECT_EQ(standin::FreeCount(u"compstui.dll"), 1);
  // A sheet that cannot open (no printer) is a failure, not a Cancel.
  EXPECT_EQ(DrvDocumentProperties(nullptr, nullptr, name_.data(), Output(), nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), -1);
  EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, nullptr, name_.data(), Output(), nullptr), 0);
  EXPECT_EQ(standin::FreeCount(u"compstui.dll"), 3);
}

TEST_F(EntryPoints, PreferencesThroughTheScript) {
  const uint16_t expected[] = {1001, 1002, 1003, 1004, 1042, 1005, 1006, 1010, 1045};
  std::vector<uint16_t> seen;
  int tabs = 0;
  std::u16string caption;
  std::vector<standin::UiStep> steps;
  steps.push_back(standin::UiCall([&] {
    tabs = SheetTabCount();
    caption = SheetCaption();
  }));
  for (int n = 1; n <= 9; ++n) {
    steps.push_back(standin::UiStepOf("page", {std::to_string(n)}));
    steps.push_back(standin::UiCall([&] {
      SettingsContext* context = CurrentPageContext();
      seen.push_back(context != nullptr ? static_cast<uint16_t>(context->dialogId) : 0);
    }));
  }
  steps.push_back(standin::UiStepOf("ok", {}));
  standin::SetUiScript(steps);
  EXPECT_EQ(DrvDocumentProperties(nullptr, printer_, name_.data(), Output(), nullptr,
                                  DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_EQ(tabs, 9);
  EXPECT_EQ(caption, name_ + u" Properties");
  EXPECT_EQ(seen, std::vector<uint16_t>(std::begin(expected), std::end(expected)));
  EXPECT_EQ(Output()->dmSize, 220);
  EXPECT_EQ(Output()->dmDriverExtra, 1016);

  // Cancel: nothing reaches the caller or the printer's stores.
  std::fill(output_.begin(), output_.end(), 0);
  std::map<std::string, std::string> stored = WorldFiles();
  standin::SetUiScript({standin::UiStepOf("page", {"2"}), standin::UiStepOf("cancel", {})});
  EXPECT_EQ(DrvDocumentProperties(nullptr, printer_, name_.data(), Output(), nullptr,
                                  DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
            IDCANCEL);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_EQ(output_, std::vector<BYTE>(GetDevmodeSize(), 0));
  std::map<std::string, std::string> after = WorldFiles();
  EXPECT_EQ(after.size(), stored.size());
  for (const auto& [path, bytes] : stored) EXPECT_TRUE(after[path] == bytes) << path;
}

TEST_F(EntryPoints, PrinterProperties) {
  // A context of its own: none of an earlier sheet taken back.
  PurgeContextCache(1);
  int tabs = 0;
  standin::SetUiScript({standin::UiCall([&] { tabs = SheetTabCount(); }), standin::UiStepOf("ok", {})});
  EXPECT_TRUE(PrinterProperties(nullptr, printer_));
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_EQ(tabs, 4);
  EXPECT_EQ(DirectoryUpdates(), 6)
      << "INIT, GET_INFO_HEADER, the apply's own and its SET_RESULT, DESTROY and its SET_RESULT";

  // A user without the right to change the printer.
  standin::SetCurrentUser("user", false);
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterW(name_.data(), &printer, &access));
  uint32_t noPermission = 0;
  uint32_t writable = 1;
  std::u16string caption;
  standin::SetUiScript({standin::UiCall([&] {
                          SettingsContext* context = CurrentPageContext();
                          ASSERT_NE(context, nullptr);
                          noPermission = static_cast<uint32_t>(GetItemValue(context, kItemNoPermission));
                          writable = context->work->sheetWritable;
                          caption = SheetCaption();
                        }),
                        standin::UiStepOf("cancel", {})});
  EXPECT_FALSE(PrinterProperties(nullptr, printer));
  EXPECT_EQ(standin::UiScriptFailure(), "");
  ClosePrinter(printer);
  standin::SetCurrentUser("admin", true);
  EXPECT_EQ(noPermission, 1u);
  EXPECT_EQ(writable, 0u);
  EXPECT_EQ(caption, name_ + u" Properties") << "the printer's name as title";
}

// The printer properties right after the preferences take back the
// preferences' context from the cache (the clock stands still, so it is
// always within the cache's lifetime); OK still applies the device sheet.
TEST_F(EntryPoints, PrinterPropertiesOnTheCachedContext) {
  struct Clock {
    Clock() { standin::SetTick(100000); }
    ~Clock() { standin::UseRealClock(); }
  } clock;
  PurgeContextCache(1);
  SettingsContext* preferences = nullptr;
  standin::SetUiScript({standin::UiCall([&] { preferences = CurrentPageContext(); }), standin::UiStepOf("ok", {})});
  ASSERT_EQ(DrvDocumentProperties(nullptr, printer_, name_.data(), Output(), nullptr,
                                  DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  standin::ClearSetPrinterJournal();
  SettingsContext* properties = nullptr;
  standin::SetUiScript({standin::UiCall([&] { properties = CurrentPageContext(); }), standin::UiStepOf("ok", {})});
  EXPECT_TRUE(PrinterProperties(nullptr, printer_));
  EXPECT_EQ(standin::UiScriptFailure(), "");
  ASSERT_NE(preferences, nullptr);
  EXPECT_EQ(properties, preferences) << "the cached context taken back";
  EXPECT_EQ(DirectoryUpdates(), 6) << "the device sheet's apply ran";
}

}  // namespace entry_points_test
