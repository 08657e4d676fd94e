// The escapes of the rendering DLL. EscapeSupport pins QUERYESCSUPPORT
// (999 for SETCOPYCOUNT, PASSTHROUGH only in batch-merge mode, a 16-bit
// number that does not fit the input). EscapeCopies pins the copy count's
// bounds and an output too small to hold it. EscapeTexts pins the texts
// given back (technology, banner, output module) and the page size, and
// that an output too small is left alone. EscapeItems pins which item each
// identity escape sets or reads (the wide passwords with model function
// 14) and that a text item takes its byte size of the input, zeros past
// the input's end. EscapeSettingsFile pins that only a path in an
// existing folder the caller may write is taken (else the escape answers
// 0 and the path stays). EscapeSettingsFile and EscapeStringTable pin that
// the inputs are read only within their sizes (every input here is allocated
// to its exact size, so the sanitizer build sees any read beyond it).
// EscapePassthrough pins the raw bytes following the flushed records.
#include "gr64/entry/escapes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/context.h"
#include "gr64/device/escape_strings.h"
#include "gr64/job/page_flow.h"
#include "gr64/device/record_set.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "context/model_functions.h"
#include "stream_decoder.h"
#include "support/document_fixture.h"

namespace {

using Bytes = std::vector<BYTE>;

TplxPdev gBroken = {};  // both signatures 0

Bytes U16(uint16_t value) { return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)}; }
Bytes U32(uint32_t value) {
  Bytes b(4);
  std::memcpy(b.data(), &value, 4);
  return b;
}
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

class EscapeTest : public document::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    pdev_ = EnablePdev();
    ASSERT_NE(pdev_, nullptr);
  }
  void TearDown() override {
    OverrideModelFunction(14, -1);
    DocumentTest::TearDown();
  }
  // The escape with the input (its exact size; empty: none) and an
  // output of `outSize` bytes filled with 0xEE (0: none).
  ULONG Escape(ULONG escape, const Bytes& in, Bytes* out = nullptr) {
    SURFOBJ* surface = Surface(pdev_);
    // A copy of exactly the input's size: any read past it is seen.
    auto* input = in.empty() ? nullptr : new BYTE[in.size()];
    if (input != nullptr) std::memcpy(input, in.data(), in.size());
    ULONG result = DrvEscape(surface, escape, static_cast<ULONG>(in.size()), input,
                             out != nullptr ? static_cast<ULONG>(out->size()) : 0,
                             out != nullptr && !out->empty() ? out->data() : nullptr);
    delete[] input;
    return result;
  }
  std::string ItemText(uint16_t id) {
    WCHAR buffer[600] = {};
    GetItemString(pdev_->context, FindItem(pdev_->context, id), buffer);
    std::string text;
    for (const WCHAR* c = buffer; *c != 0; ++c) text += static_cast<char>(*c);
    return text;
  }
  Bytes ItemBytes(uint16_t id) {
    SettingItem* row = FindItem(pdev_->context, id);
    const BYTE* at = GetItemAddress(pdev_->context, row);
    return Bytes(at, at + ItemSize(row->typeWord));
  }

  TplxPdev* pdev_ = nullptr;
};

TEST(EscapeEntry, AnInvalidPdevIsRefused) {
  SURFOBJ surface = {};
  surface.dhpdev = reinterpret_cast<DHPDEV>(&gBroken);
  SetLastError(0);
  EXPECT_EQ(DrvEscape(&surface, kEscGetTechnology, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_EQ(DrvDitherColor(reinterpret_cast<DHPDEV>(&gBroken), 0, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

class EscapeSupport : public EscapeTest {};

TEST_F(EscapeSupport, AnswersQueryEscSupport) {
  struct Case {
    const char* name;
    Bytes in;
    uint16_t batchMerge;
    ULONG expected;
  };
  const Case cases[] = {
      {"SETCOPYCOUNT gives the largest count", U16(17), 0, 999},
      {"PASSTHROUGH outside batch merge", U16(19), 0, 0},
      {"PASSTHROUGH in batch merge", U16(19), 1, 1},
      {"the banner", U16(140), 0, 1},
      {"a private escape", U16(122), 0, 1},
      {"escape 9 is not served", U16(9), 0, 0},
      {"escape 127 is not served", U16(127), 0, 0},
      {"the number read as 16 bits", Bytes{20, 0, 1, 0}, 0, 1},
      {"one byte counts as no input", Bytes{20}, 0, 0},
      {"no input", Bytes{}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pdev_->batchMergeMode = c.batchMerge;
    EXPECT_EQ(Escape(kEscQuerySupport, c.in), c.expected);
  }
  pdev_->batchMergeMode = 0;
  EXPECT_EQ(Escape(9, U16(8)), 0u);
  EXPECT_EQ(DrvDitherColor(reinterpret_cast<DHPDEV>(pdev_), 0, 0x123456, nullptr), static_cast<ULONG>(DCR_HALFTONE));
}

class EscapeCopies : public EscapeTest {};

TEST_F(EscapeCopies, BoundsTheCountAndFillsAnOutputThatHoldsIt) {
  struct Case {
    const char* name;
    Bytes in;
    size_t outSize;
    ULONG result;
    uint32_t copies;  // 0: unchanged
    bool outputWritten;
  };
  const Case cases[] = {
      {"0 sets one copy", U32(0), 4, 1, 1, true},
      {"a negative count sets one copy", U32(0xFFFFFFF0), 4, 1, 1, true},
      {"5,000 sets 999", U32(5000), 4, 1, 999, true},
      {"998 stays", U32(998), 0, 1, 998, false},
      {"a 2-byte output is left alone", U32(7), 2, 1, 7, false},
      {"no input", Bytes{}, 4, 0xFFFFFFFF, 0, false},
      {"three bytes count as no input", Bytes{5, 0, 0}, 4, 0xFFFFFFFF, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetItemValue(pdev_->context, kItemCopies, 3);
    pdev_->copies = 3;
    Bytes out(c.outSize, 0xEE);
    EXPECT_EQ(Escape(kEscSetCopyCount, c.in, &out), c.result);
    uint32_t copies = c.copies != 0 ? c.copies : 3;
    EXPECT_EQ(pdev_->copies, static_cast<int16_t>(copies));
    EXPECT_EQ(GetItemValue(pdev_->context, kItemCopies), copies);
    Bytes expected = c.outputWritten ? U32(copies) : Bytes(c.outSize, 0xEE);
    EXPECT_EQ(out, expected);
  }
}

class EscapeTexts : public EscapeTest {};

TEST_F(EscapeTexts, GivesItsTextsIntoOutputsLargeEnough) {
  struct Case {
    const char* name;
    ULONG escape;
    std::string text;  // with its terminator
  };
  const Case cases[] = {
      {"technology", kEscGetTechnology, std::string("TPLX", 5)},
      {"banner", kEscCoreBanner, std::string("PXMILL.LIB MASTER 1.28b", 24)},
      {"output module", kEscOutputModule, std::string("ZTAEC124.DLL", 13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes exact(c.text.size(), 0xEE);
    EXPECT_EQ(Escape(c.escape, {}, &exact), 1u);
    EXPECT_EQ(std::string(exact.begin(), exact.end()), c.text);
    Bytes small(c.text.size() - 1, 0xEE);
    EXPECT_EQ(Escape(c.escape, {}, &small), 0u);
    EXPECT_EQ(small, Bytes(c.text.size() - 1, 0xEE));
    Bytes none;
    EXPECT_EQ(Escape(c.escape, {}, &none), 0u);
  }
}

TEST_F(EscapeTexts, PageSizeGivesTheOffsetsOnlyWhileAPageIsOpen) {
  pdev_->printableWidthDots = 4800;
  pdev_->printableLengthDots = 6800;
  pdev_->printableOffsetX = 100;
  pdev_->printableOffsetY = 120;
  auto pageSize = [this](size_t outSize, ULONG* result) {
    Bytes out(outSize, 0xEE);
    *result = Escape(kEscPageSize, {}, &out);
    std::vector<float> values(4, -1.0f);
    if (outSize >= 16) std::memcpy(values.data(), out.data(), 16);
    return values;
  };
  ULONG result = 0;
  EXPECT_EQ(pageSize(16, &result), (std::vector<float>{4800, 6800, 0, 0}));
  EXPECT_EQ(result, 1u);
  pageSize(15, &result);
  EXPECT_EQ(result, 0u);
  pdev_->flags |= kPdevPageOpen;
  EXPECT_EQ(pageSize(16, &result), (std::vector<float>{4800, 6800, 100, 120}));
  pdev_->flags &= ~kPdevPageOpen;
}

class EscapeItems : public EscapeTest {};

TEST_F(EscapeItems, EachIdentityEscapeSetsItsItem) {
  struct Case {
    const char* name;
    ULONG escape;
    int wide;  // model function 14
    uint16_t item;
  };
  const Case cases[] = {
      {"user code", kEscUserCode, 0, kItemUserCode},
      {"owner", kEscOwnerName, 0, kItemOwnerName},
      {"job password", kEscJobPassword, 0, kItemJobPassword},
      {"job password, model function 14", kEscJobPassword, 1, kItemWideJobPassword},
      {"user id", kEscUserId, 0, kItemUserId},
      {"document name", kEscDocumentName, 0, kItemDocumentName},
      {"telephone number", kEscTelNo, 0, kItemTelNo},
      {"stored password", kEscStoredPassword, 0, kItemStoredPassword},
      {"stored password, model function 14", kEscStoredPassword, 1, kItemWideStoredPassword},
      {"authentication user", kEscAuthUserName, 0, kItemAuthUserName},
      {"network key", kEscAuthNetworkKey, 0, kItemAuthNetworkKey},
      {"authentication password", kEscAuthPassword, 0, kItemAuthPassword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverrideModelFunction(14, c.wide);
    SetItemValue(pdev_->context, c.item, 0);
    // Three bytes without a terminator: the rest of the field is zeros.
    EXPECT_EQ(Escape(c.escape, Text("abc")), 1u);
    Bytes field = ItemBytes(c.item);
    Bytes expected(field.size(), 0);
    std::memcpy(expected.data(), "abc", 3);
    EXPECT_EQ(field, expected);
  }
}

TEST_F(EscapeItems, ALongTextFillsTheFieldAndTheLineTakesItsNumber) {
  // A 9-byte item takes the first 9 bytes of a longer input.
  EXPECT_EQ(Escape(kEscUserCode, Text("0123456789ABCDEF")), 1u);
  EXPECT_EQ(ItemBytes(kItemUserCode), Text("012345678"));
  struct Case {
    const char* input;
    uint32_t line;
  };
  const Case cases[] = {{"42", 42}, {" 7x", 7}, {"", 0}, {"abc", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    SetItemValue(pdev_->context, kItemTelLine, 99);
    EXPECT_EQ(Escape(kEscTelLine, Text(c.input)), 1u);
    EXPECT_EQ(GetItemValue(pdev_->context, kItemTelLine), c.line);
  }
}

TEST_F(EscapeItems, TheReadEscapesGiveTheirItemsInto16Bits) {
  struct Case {
    ULONG escape;
    uint16_t item;
  };
  const Case cases[] = {
      {kEscDefaultSource, kItemSelectedTray}, {kEscPrnMethod, kItemPrnMethod}, {kEscApiUseFlag, kItemApiUseFlag}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escape);
    ULONG_PTR value = GetItemValue(pdev_->context, c.item);
    Bytes out(2, 0xEE);
    EXPECT_EQ(Escape(c.escape, {}, &out), 1u);
    EXPECT_EQ(out, U16(static_cast<uint16_t>(value)));
    Bytes small(1, 0xEE);
    EXPECT_EQ(Escape(c.escape, {}, &small), 1u);
    EXPECT_EQ(small, Bytes(1, 0xEE));
    EXPECT_EQ(Escape(c.escape, {}), 1u);
  }
}

class EscapeSettingsFile : public EscapeTest {};

TEST_F(EscapeSettingsFile, OnlyAPathInAWritableFolderIsTaken) {
  std::u16string saved(pdev_->context->work->settingsFilePath);
  ASSERT_TRUE(CreateDirectoryW(u"C:\\esc", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  struct Case {
    const char* name;
    std::u16string input;  // its bytes, as many as given
    ULONG result;
    std::u16string path;  // the context's path afterwards
  };
  const std::u16string longPath = u"C:\\esc\\" + std::u16string(400, u'p');
  const Case cases[] = {
      {"an unterminated input", u"C:\\esc\\a.ini", 1, u"C:\\esc\\a.ini"},
      {"the terminator ends it", std::u16string(u"C:\\esc\\b.ini\0zz", 15), 1, u"C:\\esc\\b.ini"},
      {"longer than the path buffer", longPath, 0, u"C:\\esc\\b.ini"},
      {"a folder that does not exist", u"C:\\nowhere\\c.ini", 0, u"C:\\esc\\b.ini"},
      {"a path that climbs", u"C:\\esc\\..\\d.ini", 0, u"C:\\esc\\b.ini"},
      {"no drive letter", u"\\\\server\\share\\e.ini", 0, u"C:\\esc\\b.ini"},
      {"a folder named as the file", u"C:\\esc\\", 0, u"C:\\esc\\b.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes in(c.input.size() * 2);
    std::memcpy(in.data(), c.input.data(), in.size());
    EXPECT_EQ(Escape(kEscSettingsFile, in), c.result);
    EXPECT_EQ(std::u16string(pdev_->context->work->settingsFilePath), c.path);
  }
  // No input leaves the path.
  EXPECT_EQ(Escape(kEscSettingsFile, Bytes{'x'}), 1u);
  EXPECT_EQ(std::u16string(pdev_->context->work->settingsFilePath), u"C:\\esc\\b.ini");
  WIN32_FIND_DATAW found = {};
  HANDLE find = FindFirstFileW(u"C:\\esc\\*", &found);
  int files = 0;
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) ++files;
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  EXPECT_EQ(files, 0) << "the check leaves no file behind";
  std::u16string(saved).copy(pdev_->context->work->settingsFilePath, saved.size());
  pdev_->context->work->settingsFilePath[saved.size()] = 0;
}

class EscapeStringTable : public EscapeTest {};

// Rows as the interface DLL sends them, with the given ids and texts;
// `unterminated` fills the text field of each row without a terminator.
Bytes StringRows(const std::vector<std::pair<uint16_t, std::u16string>>& rows, bool unterminated = false) {
  Bytes bytes(rows.size() * kResourceStringRowBytes, 0);
  for (size_t n = 0; n < rows.size(); ++n) {
    BYTE* row = bytes.data() + n * kResourceStringRowBytes;
    std::memcpy(row, &rows[n].first, 2);
    std::u16string text = rows[n].second;
    if (unterminated) text.resize(kResourceStringChars, u'z');
    std::memcpy(row + kResourceStringTextOffset, text.data(), text.size() * 2);
  }
  return bytes;
}

std::u16string TableText(uint16_t code) {
  WCHAR text[kResourceStringChars + 5] = {};
  EXPECT_TRUE(GetEscapeStringText(code, text, kResourceStringChars + 5));
  return text;
}

TEST_F(EscapeStringTable, CopiesTheTextsOfWholeRowsByPosition) {
  EXPECT_EQ(Escape(kEscStringTable, StringRows({{1, u"first"}, {2, u"second"}, {3, u"third"}})), 1u);
  EXPECT_EQ(TableText(731), u"first");
  EXPECT_EQ(TableText(733), u"second");
  EXPECT_EQ(TableText(735), u"third");
  // 1,000 bytes hold one whole row: only its text is taken.
  Bytes partial = StringRows({{731, u"one"}, {733, u"two"}});
  partial.resize(1000);
  EXPECT_EQ(Escape(kEscStringTable, partial), 1u);
  EXPECT_EQ(TableText(731), u"one");
  EXPECT_EQ(TableText(733), u"second");
  // A text that fills its row is cut at the row's end.
  EXPECT_EQ(Escape(kEscStringTable, StringRows({{731, u""}}, true)), 1u);
  EXPECT_EQ(TableText(731), std::u16string(kResourceStringChars - 1, u'z'));
  // No input does nothing.
  EXPECT_EQ(Escape(kEscStringTable, {}), 1u);
  EXPECT_EQ(TableText(733), u"second");
  WCHAR none[4];
  EXPECT_FALSE(GetEscapeStringText(999, none, 4));
}

class EscapePassthrough : public EscapeTest {};

TEST_F(EscapePassthrough, IsRefusedOutsideBatchMerge) {
  pdev_->batchMergeMode = 0;
  Bytes in = U16(3);
  in.insert(in.end(), {'a', 'b', 'c'});
  EXPECT_EQ(Escape(kEscPassthrough, in), 0u);
}

TEST_F(EscapePassthrough, SendsThePendingRecordsThenTheRawBytes) {
  constexpr DWORD kJob = 19;
  ASSERT_TRUE(StartDoc(pdev_, u"raw", kJob));
  pdev_->batchMergeMode = 1;
  // Page 1 of a batch merge sends no records; page 2 does.
  ASSERT_TRUE(DrvStartPage(Surface(pdev_)));
  ASSERT_TRUE(DrvSendPage(Surface(pdev_)));
  ASSERT_TRUE(DrvStartPage(Surface(pdev_)));
  ASSERT_NE(EmitRopRecord(&pdev_->stream, 0xCC), nullptr);
  // The count says 9 but the input holds 6 bytes after it.
  Bytes in = U16(9);
  for (char c : std::string("%RAW%\n")) in.push_back(static_cast<BYTE>(c));
  EXPECT_EQ(Escape(kEscPassthrough, in), 6u);
  // One byte is no count at all.
  EXPECT_EQ(Escape(kEscPassthrough, Bytes{1}), 0xFFFFFFFFu);
  ASSERT_TRUE(DrvSendPage(Surface(pdev_)));
  ASSERT_TRUE(DrvEndDoc(Surface(pdev_), 0));

  Bytes bytes = JobBytes(kJob);
  tplxstream::DecodedStream decoded = tplxstream::DecodeStream(bytes.data(), bytes.size(), {});
  std::string before;
  bool raw = false;
  for (const tplxstream::Entry& e : decoded.entries) {
    if (e.kind == tplxstream::EntryKind::kRaw) {
      raw = true;
      EXPECT_EQ(e.length, 6u);
      EXPECT_EQ(std::string(bytes.begin() + e.offset, bytes.begin() + e.offset + 6), "%RAW%\n");
      break;
    }
    if (e.kind == tplxstream::EntryKind::kBlock) {
      char code[4];
      std::snprintf(code, sizeof code, "%02X", e.code);
      before = code;
    }
  }
  EXPECT_TRUE(raw);
  EXPECT_EQ(before, "F5");
}

}  // namespace
