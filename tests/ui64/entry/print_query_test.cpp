// DevQueryPrintEx and the paper-form check on the sample printer:
// - Requests: a null request is refused; without a DEVMODE, or when the
//   install check refuses, the job is accepted untouched; a job whose
//   form fails the check is still accepted.
// - FormsBySize (table): a DEVMODE of 2100 x 2970 matches a form of
//   210,000 x 297,000 and one of 209,500 x 297,900, not one 1,001 off.
// - ResolveJobForm (table): by size, by paper size index, by form name
//   (each written back: paper size index + 1, sizes, DM_FORMNAME and the
//   name); a size no form has is a custom form, written back nowhere; a
//   DEVMODE too short to carry a form name resolves nothing.
// - Verdict: a custom size and a user form pass, a built-in form from the
//   form source fails (no printer entries), from the manual feed it is
//   held against the model's papers.
#include "ui64/entry/print_query.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "items/settings_image.h"
#include "standin/core.h"
#include "standin/spooler.h"
#include "support/ui_services_fixture.h"
#include "win/driver_ui.h"

namespace print_query_test {

constexpr char kNoModule[] = "";

class PrintQueryTest : public uiservices::UiServicesTest<kNoModule> {
 protected:
  std::vector<BYTE> JobDevmode() const {
    return std::vector<BYTE>(context_->image, context_->image + GetDevmodeSize());
  }
  static DEVMODEW* Public(std::vector<BYTE>& bytes) { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
};

TEST_F(PrintQueryTest, Requests) {
  EXPECT_FALSE(HandleDevQueryPrintEx(nullptr));
  DEVQUERYPRINT_INFO info = {};
  info.cbSize = sizeof info;
  info.Level = 1;
  info.hPrinter = printer_;
  EXPECT_TRUE(HandleDevQueryPrintEx(&info)) << "no DEVMODE";

  // The install check refuses a handle it cannot ask: nothing is read.
  std::vector<BYTE> garbage(64, 0xFF);
  info.hPrinter = nullptr;
  info.pDevMode = reinterpret_cast<DEVMODEW*>(garbage.data());
  size_t live = standin::LiveAllocations();
  EXPECT_TRUE(HandleDevQueryPrintEx(&info));
  EXPECT_EQ(standin::LiveAllocations(), live);
  EXPECT_EQ(garbage, std::vector<BYTE>(64, 0xFF));

  // A job of A4 by its sizes: accepted, its form written back.
  std::vector<BYTE> job = JobDevmode();
  DEVMODEW* dm = Public(job);
  dm->dmFields = DM_PAPERLENGTH | DM_PAPERWIDTH;
  dm->dmPaperWidth = 2100;
  dm->dmPaperLength = 2970;
  dm->dmPaperSize = 0;
  info.hPrinter = printer_;
  info.pDevMode = dm;
  EXPECT_TRUE(HandleDevQueryPrintEx(&info));
  EXPECT_EQ(dm->dmPaperSize, 9);
  EXPECT_EQ(std::u16string(dm->dmFormName), u"A4");
}

TEST_F(PrintQueryTest, FormsBySize) {
  struct Case {
    const char* name;
    int32_t cx;
    int32_t cy;
    int index;
  } cases[] = {
      {"exact", 210000, 297000, 0},
      {"within 1,000", 209500, 297900, 0},
      {"1,001 off", 211001, 297000, -1},
  };
  for (const Case& c : cases) {
    FORM_INFO_1W forms[2] = {};
    forms[0].Size = {500000, 500000};
    forms[1].Size = {c.cx, c.cy};
    int found = FindFormBySize(forms, 2, 2100 * 100, 2970 * 100);
    EXPECT_EQ(found, c.index < 0 ? -1 : 1) << c.name;
  }
  EXPECT_EQ(FindFormBySize(nullptr, 3, 1, 1), -1);
}

TEST_F(PrintQueryTest, ResolveJobForm) {
  struct Case {
    const char* name;
    DWORD fields;
    short width;
    short length;
    short paperSize;
    const char16_t* formName;
    int answer;
    short paperSizeAfter;
    const char16_t* nameAfter;
  } cases[] = {
      {"by size", DM_PAPERWIDTH | DM_PAPERLENGTH, 2100, 2970, 0, u"", kFormFound, 9, u"A4"},
      {"by index", DM_PAPERSIZE, 0, 0, 1, u"", kFormFound, 1, u"Letter"},
      {"by name", DM_FORMNAME, 0, 0, 0, u"A3", kFormFound, 8, u"A3"},
      {"no such size", DM_PAPERWIDTH | DM_PAPERLENGTH, 1000, 1000, 0, u"", kFormCustomSize, 0, u""},
      {"no such name", DM_FORMNAME, 0, 0, 0, u"Nowhere", kFormNone, 0, u"Nowhere"},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> job = JobDevmode();
    DEVMODEW* dm = Public(job);
    dm->dmFields = c.fields;
    dm->dmPaperWidth = c.width;
    dm->dmPaperLength = c.length;
    dm->dmPaperSize = c.paperSize;
    std::memset(dm->dmFormName, 0, sizeof dm->dmFormName);
    std::u16string name = c.formName;
    std::memcpy(dm->dmFormName, name.c_str(), name.size() * sizeof(WCHAR));
    ResolvedForm resolved = {};
    EXPECT_EQ(ResolveJobForm(printer_, dm, &resolved), c.answer) << c.name;
    EXPECT_EQ(dm->dmPaperSize, c.paperSizeAfter) << c.name;
    EXPECT_EQ(std::u16string(dm->dmFormName), c.nameAfter) << c.name;
    if (c.answer == kFormFound) {
      EXPECT_EQ(std::u16string(resolved.form.pName), c.nameAfter) << c.name;
      EXPECT_EQ(resolved.form.pName, resolved.name) << c.name;
      EXPECT_NE(dm->dmFields & DM_FORMNAME, 0u) << c.name;
      EXPECT_EQ(dm->dmPaperWidth, resolved.form.Size.cx / 100) << c.name;
    }
    if (c.answer == kFormCustomSize) {
      EXPECT_EQ(resolved.form.Size.cx, 100000) << c.name;
      EXPECT_EQ(resolved.form.ImageableArea.bottom, 100000) << c.name;
    }
  }
  // A DEVMODE that ends before its form name.
  std::vector<BYTE> shortJob = JobDevmode();
  DEVMODEW* dm = Public(shortJob);
  dm->dmSize = 100;
  dm->dmFields = DM_PAPERSIZE;
  dm->dmPaperSize = 1;
  ResolvedForm resolved = {};
  EXPECT_EQ(ResolveJobForm(printer_, dm, &resolved), kFormNone);
}

TEST_F(PrintQueryTest, Verdict) {
  ResolvedForm custom = {};
  custom.form.Flags = FORM_USER;
  custom.form.Size = {100000, 100000};
  custom.form.pName = custom.name;
  EXPECT_TRUE(CheckJobForm(context_, kFormCustomSize, &custom));
  EXPECT_FALSE(CheckJobForm(context_, kFormNone, &custom));

  ResolvedForm builtin = {};
  builtin.form.Flags = FORM_BUILTIN;
  builtin.form.Size = {210000, 297000};
  builtin.form.pName = builtin.name;
  EXPECT_TRUE(IsFormSupported(&builtin, nullptr, 0, context_)) << "A4 is among the model's papers";
  builtin.form.Size = {5000000, 5000000};
  EXPECT_FALSE(IsFormSupported(&builtin, nullptr, 0, context_)) << "no paper holds it";
  EXPECT_TRUE(IsFormSupported(&custom, nullptr, 1, context_)) << "a user form passes";
  ResolvedForm printerForm = builtin;
  printerForm.form.Flags = FORM_BUILTIN | FORM_PRINTER;
  printerForm.form.pName = printerForm.name;
  EXPECT_FALSE(IsFormSupported(&printerForm, nullptr, 1, context_)) << "strict";
  EXPECT_EQ(FindFormEntry(u"A4", context_), nullptr);
}

}  // namespace print_query_test
