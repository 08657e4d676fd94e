// The user lists of the interface DLL, on the printer's own settings file.
// - Preset cache: a second load opens no file until a save frees the
//   caches (file open counts).
// - An unreadable preset loads preset 0 and shows its message once with the
//   path: a missing file keeps its key (10025), another driver's file loses
//   it (10023); n = 16 empties name and comment.
// - Stores in processes of their own: six at once get six entries with
//   their own names, files and settings; a store after killed ones (a
//   temporary, a file without entry, a lock left held) gets a file of its
//   own and leaves no temporary; two storing one new name at once get one
//   entry of it, the other refused with no file written, and a store of a
//   name an entry has is refused the same way.
// - Fresh names: ".ksr" is replaced; existing files and names an entry
//   lists are never handed out, whatever printer they belong to, and stay
//   as they were.
// - A change by an entry (SavePresetAtEntry) or of the list (a delete, a
//   move) whose settings file or entry's file is read-only: refused,
//   naming the file, every file byte for byte as it was. A rename killed
//   at each replacement of a file it makes: after the next reader the
//   entry's name and comment and those its file stores are alike.
// - "Readonly" survives SavePresetList; a stamp number beyond the count
//   loads as off and 0; deleting stamp 0 of three moves 1 and 2 down and
//   leaves the old last section empty (a number that named it selects no
//   stamp), also under a count past the sections, which makes up none
//   past them; the rewrite after the first install writes only the stamps
//   there are; a custom setting's stamp loads with its own kind.
// - Stamp list readers (the list's rewrite, LoadStampEntry,
//   ReadStampEntryItems) read each stamp from an empty one: an overlay
//   after a text stamp, its text keys empty or absent, keeps no text.
// - A store into a list whose count is below 0 takes place 1, never the
//   default's.
// - A quality set's name by index: only "qualityname" of its per-user
//   copy, empty (never the last set's) without one or without an entry.
// - LoadFreeSizeTable's defaults.
// - List counts of the settings file (a folder every user may write):
//   each reader holds its count to the list's limit (table of hostile
//   counts), and the rewrites after the first install walk no entry past
//   it, the quality names going into the file in one rewrite.
#include "ui64/services/user_lists.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "admin/preset_list.h"
#include "context/context.h"
#include "context/library_ops.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "modules/preset_cache.h"
#include "standin/files.h"
#include "standin/user.h"
#include "support/process_race.h"
#include "support/ui_services_fixture.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "win/files.h"

namespace user_lists_test {

inline constexpr char kMessages[] = "UITESTMS.DLL";

std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::string A(const std::u16string& s) { return std::string(s.begin(), s.end()); }

class UserLists : public uiservices::UiServicesTest<kMessages> {
 protected:
  void SetUp() override {
    UiServicesTest::SetUp();
    CreateDirectoryW(u"C:\\kst", nullptr);
    ini_ = GetSettingsFilePath(context_);
    CreateDirectoryW(ini_.substr(0, ini_.rfind(u'\\')).c_str(), nullptr);
    section_ = context_->work->printerName;
    for (int n = 0; n < 2; ++n) {
      std::u16string path = Preset(n);
      SetItemValue(context_, kItemSelectedTray, static_cast<ULONG_PTR>(n + 1));
      ASSERT_EQ(SaveSettingsFile(printer_, path.c_str(), kTransferPreset, context_), 1);
      WriteIniString(section_.c_str(), Key(n).c_str(), path.c_str(), ini_.c_str());
    }
    WriteIniString(section_.c_str(), u"Count", u"2", ini_.c_str());
    ManagePresetCache(context_, nullptr, kPresetCacheFree);
  }
  static std::u16string Preset(int n) { return U("C:\\kst\\p" + std::to_string(n) + ".kst"); }
  static std::u16string Key(int n, const char* suffix = "") {
    return U("PresetList" + std::to_string(n) + suffix);
  }
  std::u16string ListValue(const std::u16string& key) {
    WCHAR text[1025] = {};
    ReadIniString(section_.c_str(), key.c_str(), u"", text, 1025, ini_.c_str());
    return text;
  }
  std::u16string WorkFolder() {
    WCHAR folder[MAX_PATH] = {};
    GetWorkFolder(folder, MAX_PATH, context_);
    return folder;
  }

  std::u16string ini_;
  std::u16string section_;
};

TEST_F(UserLists, SecondLoadComesFromTheCacheUntilASave) {
  standin::ResetFileOpenCounts();
  EXPECT_EQ(LoadPresetByIndex(context_, 1), 1);
  EXPECT_GT(standin::FileOpenCount(Preset(1)), 0);
  EXPECT_EQ(GetItemValue(context_, kItemSelectedTray), 2u);
  SetItemValue(context_, kItemSelectedTray, 7);
  standin::ResetFileOpenCounts();
  EXPECT_NE(LoadPresetByIndex(context_, 1), 0);
  EXPECT_EQ(standin::FileOpenCount(Preset(1)), 0);
  EXPECT_EQ(GetItemValue(context_, kItemSelectedTray), 2u);
  EXPECT_EQ(SavePresetByIndex(context_, 1), 1);
  standin::ResetFileOpenCounts();
  LoadPresetByIndex(context_, 1);
  EXPECT_GT(standin::FileOpenCount(Preset(1)), 0);
}

struct UnreadableCase {
  const char* scenario;
  std::u16string file;
  bool keyKept;
  std::u16string message;
};

TEST_F(UserLists, UnreadablePresetFallsBackToPresetZero) {
  // A file of another printer model: its header names another machine.
  WriteIniString(section_.c_str(), u"KstMachine", u"99", u"C:\\kst\\other.kst");
  const UnreadableCase cases[] = {
      {"a missing file keeps its entry", u"C:\\kst\\missing.kst", true, u"Missing: C:\\kst\\missing.kst"},
      {"another driver's file loses its key", u"C:\\kst\\other.kst", false, u"Refused: C:\\kst\\other.kst"},
  };
  for (const UnreadableCase& row : cases) {
    standin::ClearMessageBoxJournal();
    WriteIniString(section_.c_str(), Key(1).c_str(), row.file.c_str(), ini_.c_str());
    WriteIniString(section_.c_str(), Key(1, "Name").c_str(), u"Gone", ini_.c_str());
    ManagePresetCache(context_, nullptr, kPresetCacheFree);
    EXPECT_EQ(LoadPresetByIndex(context_, 1), 1) << row.scenario;
    EXPECT_EQ(GetItemValue(context_, kItemSelectedTray), 1u) << row.scenario;
    EXPECT_EQ(ListValue(Key(1)), row.keyKept ? row.file : u"") << row.scenario;
    EXPECT_STREQ(GetPresetNameBuffer(context_), "Gone") << row.scenario;
    auto boxes = standin::MessageBoxJournal();
    ASSERT_EQ(boxes.size(), 1u) << row.scenario;
    EXPECT_NE(boxes[0].text.find(row.message), std::u16string::npos) << A(boxes[0].text);
  }

  EXPECT_EQ(LoadPresetByIndex(context_, 16), 0);
  EXPECT_STREQ(GetPresetNameBuffer(context_), "");
  EXPECT_STREQ(GetPresetCommentBuffer(context_), "");
}

// A refused load drops its entry's file only while the entry still names
// it: when another program moved the list meanwhile, the entry now in that
// place keeps its file.
TEST_F(UserLists, ARefusedFileIsDroppedOnlyFromTheEntryThatNamesIt) {
  WriteIniString(section_.c_str(), Key(1).c_str(), u"C:\\kst\\other.kst", ini_.c_str());
  EXPECT_EQ(ForgetRefusedPresetFile(context_, Key(1).c_str(), u"C:\\KST\\OTHER.kst"), 1);
  EXPECT_EQ(ListValue(Key(1)), u"");
  WriteIniString(section_.c_str(), Key(1).c_str(), u"C:\\kst\\moved-here.kst", ini_.c_str());
  EXPECT_EQ(ForgetRefusedPresetFile(context_, Key(1).c_str(), u"C:\\kst\\other.kst"), 0);
  EXPECT_EQ(ListValue(Key(1)), u"C:\\kst\\moved-here.kst");
}

// Six programs store a custom setting each at the same moment, each in a
// process of its own: six entries, each under its own name with its own
// file and settings, and each store answers the place of its own entry.
TEST_F(UserLists, SixProcessesStoringAtOnceGetAnEntryEach) {
  std::u16string folder = WorkFolder();
  CreateDirectoryW(folder.c_str(), nullptr);
  std::vector<std::function<int()>> steps;
  for (int i = 0; i < 6; ++i) {
    steps.push_back([this, i]() {
      SetItemValue(context_, kItemSelectedTray, static_cast<ULONG_PTR>(3 + i));
      std::u16string name = U("Run" + std::to_string(i));
      return StoreNewPreset(context_, name.c_str(), u"");
    });
  }
  std::vector<int> answers = processrace::RunAtOnce(steps);
  EXPECT_EQ(ListValue(u"Count"), u"8");
  std::set<std::u16string> files;
  const WCHAR* trayKey = GetItemKeyName(context_, kItemSelectedTray);
  ASSERT_NE(trayKey, nullptr);
  for (int i = 0; i < 6; ++i) {
    ASSERT_GE(answers[i], 2) << i;
    ASSERT_LT(answers[i], 8) << i;
    EXPECT_EQ(ListValue(Key(answers[i], "Name")), U("Run" + std::to_string(i)));
    std::u16string file = ListValue(Key(answers[i]));
    EXPECT_EQ(ReadIniInt(section_.c_str(), trayKey, -1, file.c_str()), 3 + i) << A(file);
    files.insert(file);
  }
  EXPECT_EQ(files.size(), 6u);
  for (const std::u16string& file : files) DeleteFileW(file.c_str());
}

// Two programs store one new name at the same moment, each having found it
// free: the name is checked again under the list's lock, so one entry
// has it and the other store answers that it is taken, with no file
// written. A store of a name an entry has is refused the same way.
TEST_F(UserLists, ANewNameStoredTwiceAtOnceIsListedOnce) {
  std::u16string folder = WorkFolder();
  CreateDirectoryW(folder.c_str(), nullptr);
  auto kstFiles = [&folder]() {
    int files = 0;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + u"\\*.kst").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
      ++files;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return files;
  };
  int filesBefore = kstFiles();
  std::function<int()> store = [this]() {
    int n = StoreNewPreset(context_, u"Twice", u"");
    return n == kPresetStoreNameTaken ? 100 : n;
  };
  std::vector<int> answers = processrace::RunAtOnce({store, store});
  std::multiset<int> got(answers.begin(), answers.end());
  EXPECT_EQ(got, (std::multiset<int>{2, 100}));
  EXPECT_EQ(ListValue(u"Count"), u"3");
  EXPECT_EQ(ListValue(Key(2, "Name")), u"Twice");
  EXPECT_EQ(kstFiles(), filesBefore + 1);

  WCHAR made[kUserKstNameChars] = {u'x'};
  EXPECT_EQ(StoreNewPreset(context_, u"Twice", u"", made), kPresetStoreNameTaken);
  EXPECT_EQ(made[0], 0);
  EXPECT_EQ(ListValue(u"Count"), u"3");
  EXPECT_EQ(kstFiles(), filesBefore + 1);
  DeleteFileW(ListValue(Key(2)).c_str());
}

// A store killed at its file's replace leaves a temporary and no entry;
// one killed after its file and before its entry leaves a file no entry
// names; one killed while holding the list's lock leaves that lock. The
// next store runs, gets a file of its own and leaves no temporary.
TEST_F(UserLists, AStoreAfterKilledOnesGetsAFileOfItsOwn) {
  std::u16string folder = WorkFolder();
  CreateDirectoryW(folder.c_str(), nullptr);
  std::u16string orphan = folder + u"\\user0000.kst";
  std::u16string temporary = folder + u"\\user0005.kst.~kst0000fffe00000000";
  WriteIniString(section_.c_str(), u"KstMachine", u"1", orphan.c_str());
  WriteIniString(section_.c_str(), u"KstMachine", u"1", temporary.c_str());
  ASSERT_TRUE(processrace::RunAndKill([this]() { new ScopedPresetListLock(context_); }));
  int n = StoreNewPreset(context_, u"After", u"");
  ASSERT_EQ(n, 2);
  std::u16string file = ListValue(Key(2));
  EXPECT_NE(file, orphan);
  EXPECT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(temporary.c_str()), INVALID_FILE_ATTRIBUTES);
  for (int k = 0; k < 2; ++k) EXPECT_NE(ListValue(Key(k)), file);
  DeleteFileW(file.c_str());
  DeleteFileW(orphan.c_str());
}

TEST_F(UserLists, FreshNamesNeverTakeAnExistingFile) {
  std::u16string folder = WorkFolder();
  ASSERT_FALSE(folder.empty());
  CreateDirectoryW(folder.c_str(), nullptr);
  for (int i = 0; i < 4; ++i) DeleteFileW((folder + U("\\user000" + std::to_string(i) + ".kst")).c_str());
  for (int i = 0; i < 2; ++i) {
    WriteIniString(section_.c_str(), u"KstMachine", u"1", (folder + U("\\user000" + std::to_string(i) + ".kst")).c_str());
  }
  WCHAR name[kUserKstNameChars] = {};
  EXPECT_EQ(GetUserKstFileName(context_, name), 1);
  EXPECT_EQ(std::u16string(name), folder + u"\\user0002.kst");
  // Nor a name an entry lists, though its file is missing.
  WriteIniString(section_.c_str(), Key(1).c_str(), (folder + u"\\user0002.kst").c_str(), ini_.c_str());
  EXPECT_EQ(GetUserKstFileName(context_, name), 1);
  EXPECT_EQ(std::u16string(name), folder + u"\\user0003.kst");

  // Another printer's preset under the next name stays as it is.
  std::u16string other = folder + u"\\user0002.kst";
  WriteIniString(u"Other Printer", u"KstMachine", u"1", other.c_str());
  WriteIniString(section_.c_str(), Key(1).c_str(), u"C:\\kst\\shipped.ksr", ini_.c_str());
  std::vector<uint8_t> before;
  {
    HANDLE file = CreateFileW(other.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    before.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    ReadFile(file, before.data(), static_cast<DWORD>(before.size()), &read, nullptr);
    CloseHandle(file);
  }
  EnsureUserPresetFile(context_, 1);
  EXPECT_EQ(ListValue(Key(1)), folder + u"\\user0003.kst");
  EXPECT_EQ(SavePresetByIndex(context_, 1), 1);
  HANDLE file = CreateFileW(other.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  std::vector<uint8_t> after(GetFileSize(file, nullptr));
  DWORD read = 0;
  ReadFile(file, after.data(), static_cast<DWORD>(after.size()), &read, nullptr);
  CloseHandle(file);
  EXPECT_EQ(after, before);
  for (int i = 0; i < 4; ++i) DeleteFileW((folder + U("\\user000" + std::to_string(i) + ".kst")).c_str());
}

// A change of a custom setting by its entry (a rename or comment edit,
// SavePresetAtEntry) whose settings file or entry's file cannot be
// written: refused, naming the file, with the list, the entry's file and
// the settings file byte for byte as they were, and no file left beside
// the entry's. So too the list's own changes (a delete, a move).
TEST_F(UserLists, AChangeThatCannotBeWrittenNamesTheFileAndChangesNothing) {
  auto bytes = [](const std::u16string& path) {
    std::string text;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string("<missing>");
    text.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    return text;
  };
  WriteIniString(section_.c_str(), Key(1, "Name").c_str(), u"One", ini_.c_str());
  WriteIniString(section_.c_str(), Key(1, "Comment").c_str(), u"first", ini_.c_str());
  WriteIniString(section_.c_str(), Key(2).c_str(), Preset(0).c_str(), ini_.c_str());
  WriteIniString(section_.c_str(), Key(2, "Name").c_str(), u"Zero", ini_.c_str());
  WriteIniString(section_.c_str(), u"Count", u"3", ini_.c_str());
  struct Case {
    const char* what;
    std::u16string locked;  // the file given the read-only attribute
    std::function<int(WCHAR*)> change;
    int answer;
    bool named;  // the answer names the file
  } cases[] = {
      {"a rename, the settings file read-only", ini_,
       [&](WCHAR* unwritten) { return SavePresetAtEntry(context_, Preset(1).c_str(), u"One", false, unwritten); },
       kPresetFileNotWritten, true},
      {"a rename, the entry's file read-only", Preset(1),
       [&](WCHAR* unwritten) { return SavePresetAtEntry(context_, Preset(1).c_str(), u"One", false, unwritten); },
       kPresetFileNotWritten, true},
      {"a delete, the settings file read-only", ini_,
       [&](WCHAR*) { return RemovePresetListEntry(context_, Preset(1).c_str(), u"One"); }, kPresetListNotWritten,
       false},
      {"a move, the settings file read-only", ini_,
       [&](WCHAR*) { return SwapPresetListEntries(context_, Preset(1).c_str(), u"One", Preset(0).c_str(), u"Zero"); },
       kPresetListNotWritten, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetItemString(context_, FindItem(context_, kItemPresetName), u"Two");
    SetItemString(context_, FindItem(context_, kItemPresetComment), u"second");
    const std::string list = bytes(ini_);
    const std::string file = bytes(Preset(1));
    ASSERT_TRUE(SetFileAttributesW(c.locked.c_str(), FILE_ATTRIBUTE_READONLY));
    WCHAR unwritten[MAX_PATH] = {};
    EXPECT_EQ(c.change(unwritten), c.answer);
    SetFileAttributesW(c.locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (c.named) {
      EXPECT_EQ(std::u16string(unwritten), c.locked);
    }
    EXPECT_EQ(bytes(ini_), list);
    EXPECT_EQ(bytes(Preset(1)), file);
    EXPECT_EQ(bytes(Preset(1) + u".~pset"), "<missing>");
  }
}

// A rename stopped (the program killed) at each replacement of a file it
// makes, until one runs to its end: the next reader of the list
// (SettlePendingPresetFiles) leaves the entry's name and comment and
// those its file stores alike, both as before or both as after, and no
// file beside the entry's.
TEST_F(UserLists, ARenameStoppedAtAnyWriteLeavesTheListAndTheFileAlike) {
  WriteIniString(section_.c_str(), Key(1, "Name").c_str(), u"One", ini_.c_str());
  WriteIniString(section_.c_str(), Key(1, "Comment").c_str(), u"first", ini_.c_str());
  SetItemString(context_, FindItem(context_, kItemPresetName), u"One");
  SetItemString(context_, FindItem(context_, kItemPresetComment), u"first");
  ASSERT_EQ(SavePresetAtEntry(context_, Preset(1).c_str(), u"One", false), 1);
  auto stored = [&](const char16_t* key) {
    WCHAR text[1025] = {};
    ReadIniString(section_.c_str(), key, u"", text, 1025, Preset(1).c_str());
    return std::u16string(text);
  };
  static int stopAt = 0;
  static int seen = 0;
  bool ended = false;
  int stops = 0;
  for (stopAt = 1; stopAt < 20 && !ended; ++stopAt) {
    SCOPED_TRACE(stopAt);
    std::vector<int> answers = processrace::RunAtOnce({[&]() {
      seen = 0;
      standin::SetReplaceHook([]() {
        if (++seen == stopAt) kill(getpid(), SIGKILL);
      });
      SetItemString(context_, FindItem(context_, kItemPresetName), u"Two");
      SetItemString(context_, FindItem(context_, kItemPresetComment), u"second");
      return SavePresetAtEntry(context_, Preset(1).c_str(), u"One", false) == 1 ? 0 : 1;
    }});
    ended = answers[0] != -1;
    stops += ended ? 0 : 1;
    if (ended) {
      EXPECT_EQ(answers[0], 0);
    }
    SettlePendingPresetFiles(context_);
    std::u16string name = ListValue(Key(1, "Name"));
    EXPECT_TRUE(name == u"One" || name == u"Two") << A(name);
    EXPECT_EQ(stored(u"wdmPresetName"), name);
    EXPECT_EQ(stored(u"wdmPresetComment"), ListValue(Key(1, "Comment")));
    EXPECT_EQ(ListValue(Key(1, "Comment")), name == u"Two" ? u"second" : u"first");
    EXPECT_EQ(GetFileAttributesW((Preset(1) + u".~pset").c_str()), INVALID_FILE_ATTRIBUTES);
    if (ended) {
      EXPECT_EQ(name, u"Two");
    }
    // The next round renames from the start again.
    WriteIniString(section_.c_str(), Key(1, "Name").c_str(), u"One", ini_.c_str());
    WriteIniString(section_.c_str(), Key(1, "Comment").c_str(), u"first", ini_.c_str());
    WriteIniString(section_.c_str(), u"wdmPresetName", u"One", Preset(1).c_str());
    WriteIniString(section_.c_str(), u"wdmPresetComment", u"first", Preset(1).c_str());
  }
  EXPECT_TRUE(ended);
  EXPECT_GE(stops, 2);
}

TEST_F(UserLists, ReadonlySurvivesTheRewrite) {
  WriteIniString(section_.c_str(), u"Readonly", u"1", Preset(1).c_str());
  EXPECT_EQ(CanWritePreset(context_, 1), 0);
  EXPECT_EQ(CanWritePreset(context_, 0), 1);
  EXPECT_EQ(SavePresetList(context_), 1);
  EXPECT_EQ(ReadIniInt(section_.c_str(), u"Readonly", 0, Preset(1).c_str()), 1);
  EXPECT_EQ(CanWritePreset(context_, 16), 0);
}

TEST_F(UserLists, StampBeyondTheCountLoadsAsOff) {
  WriteStampCount(context_, 1);
  WriteIniString(section_.c_str(), GetItemKeyName(context_, kItemFuncSelectWaterMark), u"1", Preset(0).c_str());
  WriteIniString(section_.c_str(), GetItemKeyName(context_, kItemWmId), u"5", Preset(0).c_str());
  ManagePresetCache(context_, nullptr, kPresetCacheFree);
  LoadPresetByIndex(context_, 0);
  EXPECT_EQ(GetItemValue(context_, kItemFuncSelectWaterMark), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemWmId), 0u);
}

TEST_F(UserLists, DeletingAStampMovesTheLaterOnesDown) {
  // A stamp item with a key of its own.
  const SettingItem* stampRow = nullptr;
  for (uint16_t i = 0; i < context_->items->count && stampRow == nullptr; ++i) {
    const SettingItem& row = context_->items->rows[i];
    if ((row.stateGroup & 0xC0) != 0 && row.extra != nullptr && row.extra->keyName != nullptr &&
        row.extra->keyName[0] != 0 && ItemSize(row.typeWord) <= 4 && ItemSize(row.typeWord) > 0) {
      stampRow = &row;
    }
  }
  ASSERT_NE(stampRow, nullptr);
  std::u16string key = stampRow->extra->keyName;
  WriteStampCount(context_, 0);
  for (int n = 0; n < 3; ++n) {
    SetItemValue(context_, stampRow->id, static_cast<ULONG_PTR>(1 + n));
    SaveStampEntry(context_, n);
  }
  ASSERT_EQ(ReadStampCount(context_), 3);
  DeleteStampEntry(context_, 0);
  EXPECT_EQ(ReadStampCount(context_), 2);
  EXPECT_EQ(ReadIniInt(u"Stamp0us", key.c_str(), -1, ini_.c_str()), 2);
  EXPECT_EQ(ReadIniInt(u"Stamp1us", key.c_str(), -1, ini_.c_str()), 3);
  // The old last section holds nothing a later stamp number could load.
  WCHAR probe[4] = {};
  EXPECT_EQ(GetPrivateProfileSectionW(u"Stamp2us", probe, 4, ini_.c_str()), 0u);
  EXPECT_EQ(ReadStampCount(ini_.c_str(), u"us", context_), 2);
  EXPECT_EQ(CountStoredStamps(context_), 2);
  // A stamp number that named the deleted last stamp selects none now.
  SetItemValue(context_, kItemFuncSelectWaterMark, 1);
  SetItemValue(context_, kItemWmId, 2);
  EXPECT_EQ(LoadSelectedStamp(context_), 0);
  EXPECT_EQ(GetItemValue(context_, kItemFuncSelectWaterMark), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemWmId), 0u);
}

// A "StampCount" past the sections the file holds (20 for 3): the rewrite
// after the first install writes the 3 stamps there are and makes up no
// section past them, so every list still offers 3.
TEST_F(UserLists, SaveStampListWritesOnlyTheStampsThere) {
  WriteStampCount(context_, 0);
  for (int n = 0; n < 3; ++n) SaveStampEntry(context_, n);
  WriteStampCount(context_, 20);
  standin::ClearProfileWriteJournal();
  SaveStampList(context_);
  WCHAR probe[4] = {};
  for (int n = 3; n < 20; ++n) {
    std::u16string section = U("Stamp" + std::to_string(n)) + GetStampSectionName(context_);
    EXPECT_EQ(GetPrivateProfileSectionW(section.c_str(), probe, 4, ini_.c_str()), 0u) << n;
  }
  EXPECT_EQ(CountStoredStamps(context_), 3);
}

// A custom setting stores its stamp's number, not its fields: loaded in a
// later session (the items' kind 0), the stamp comes with all the fields
// of the entry stored under that number, its kind among them.
TEST_F(UserLists, ACustomSettingsStampLoadsWithItsKind) {
  WriteStampCount(context_, 0);
  SetItemValue(context_, kItemWmKind, 1);
  SaveStampEntry(context_, 0);
  SetItemValue(context_, kItemWmKind, 3);
  SaveStampEntry(context_, 1);
  WriteIniString(section_.c_str(), GetItemKeyName(context_, kItemFuncSelectWaterMark), u"1", Preset(1).c_str());
  WriteIniString(section_.c_str(), GetItemKeyName(context_, kItemWmId), u"1", Preset(1).c_str());
  SetItemValue(context_, kItemWmKind, 0);
  SetItemValue(context_, kItemFuncSelectWaterMark, 0);
  ManagePresetCache(context_, nullptr, kPresetCacheFree);
  ASSERT_EQ(LoadPresetByIndex(context_, 1), 1);
  EXPECT_EQ(GetItemValue(context_, kItemFuncSelectWaterMark), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemWmId), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemWmKind), 3u);
}

// A text stamp and after it an overlay whose section leaves its text keys
// empty or lacks them: each reader of the list reads the overlay without
// the text before it, and the list's rewrite keeps the overlay's text
// empty.
class StampListReaders : public UserLists {
 protected:
  void SetUp() override {
    UserLists::SetUp();
    const std::u16string lang = GetStampSectionName(context_);
    first_ = u"Stamp0" + lang;
    second_ = u"Stamp1" + lang;
    Write(first_, kItemWmKind, u"1");
    Write(first_, kItemWmChar, u"APPROVED");
    Write(first_, kItemWmCharName, u"Approved");
    Write(first_, kItemWmPage, u"1");
    Write(second_, kItemWmKind, u"3");
    Write(second_, kItemWmChar, u"");
    Write(second_, kItemWmImage, u"C:\\overlay\\letterhead.kpo");
    WriteIniString(lang.c_str(), u"StampCount", u"2", ini_.c_str());
  }
  void Write(const std::u16string& section, uint16_t item, const WCHAR* value) {
    WriteIniString(section.c_str(), GetItemKeyName(context_, item), value, ini_.c_str());
  }
  std::u16string Stored(const std::u16string& section, uint16_t item) {
    WCHAR text[64] = {};
    ReadIniString(section.c_str(), GetItemKeyName(context_, item), u"<absent>", text, 64, ini_.c_str());
    return text;
  }
  std::u16string Text(uint16_t item) {
    WCHAR text[300] = {};
    GetItemString(context_, FindItem(context_, item), text);
    return text;
  }
  std::u16string first_;
  std::u16string second_;
};

TEST_F(StampListReaders, TheListRewriteKeepsEachStampsOwnKeys) {
  SaveStampList(context_);
  EXPECT_EQ(Stored(first_, kItemWmChar), u"APPROVED");
  EXPECT_EQ(Stored(second_, kItemWmKind), u"3");
  EXPECT_EQ(Stored(second_, kItemWmChar), u"");
  EXPECT_EQ(Stored(second_, kItemWmCharName), u"");
  EXPECT_EQ(Stored(second_, kItemWmPage), u"0");
  EXPECT_EQ(Stored(second_, kItemWmImage), u"C:\\overlay\\letterhead.kpo");
}

TEST_F(StampListReaders, EachReaderStartsFromAnEmptyStamp) {
  struct Reader {
    const char* name;
    std::function<void(int)> read;
  } readers[] = {
      {"LoadStampEntry", [&](int n) { LoadStampEntry(context_, n); }},
      {"ReadStampEntryItems", [&](int n) { ReadStampEntryItems(ini_.c_str(), nullptr, n, context_); }},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    r.read(0);
    ASSERT_EQ(Text(kItemWmChar), u"APPROVED");
    r.read(1);
    EXPECT_EQ(GetItemValue(context_, kItemWmKind), 3u);
    EXPECT_EQ(Text(kItemWmChar), u"");
    EXPECT_EQ(Text(kItemWmCharName), u"");
    EXPECT_EQ(GetItemValue(context_, kItemWmPage), 0u);
    EXPECT_EQ(Text(kItemWmImage), u"C:\\overlay\\letterhead.kpo");
  }
  // What is not a stamp item stays: the stamp function's switch.
  SetItemValue(context_, kItemFuncSelectWaterMark, 1);
  LoadStampEntry(context_, 1);
  EXPECT_EQ(GetItemValue(context_, kItemFuncSelectWaterMark), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemWmId), 1u);
}

// A list whose "Count" is below 0 holds the default at entry 0 alone: a
// store takes place 1 and leaves the default's keys as they were.
TEST_F(UserLists, AStoreIntoANegativeCountKeepsTheDefault) {
  std::u16string folder = WorkFolder();
  CreateDirectoryW(folder.c_str(), nullptr);
  WriteIniString(section_.c_str(), u"PresetList0Name", u"Standard", ini_.c_str());
  WriteIniString(section_.c_str(), u"Count", u"-5", ini_.c_str());
  EXPECT_EQ(ReadPresetCount(context_), 1);
  WCHAR made[kUserKstNameChars] = {};
  EXPECT_EQ(StoreNewPreset(context_, u"Bar", u"", made), 1);
  EXPECT_EQ(ListValue(Key(0)), Preset(0));
  EXPECT_EQ(ListValue(Key(0, "Name")), u"Standard");
  EXPECT_EQ(ListValue(Key(1)), made);
  EXPECT_EQ(ListValue(Key(1, "Name")), u"Bar");
  EXPECT_EQ(ListValue(u"Count"), u"2");
  DeleteFileW(made);
}

// A "StampCount" past the sections the file holds: only the stored
// stamps move down, no section is made up past them, and the count
// becomes the stamps left.
TEST_F(UserLists, DeletingAStampUnderAnOverlargeCountMovesOnlyTheStoredOnes) {
  WriteStampCount(context_, 0);
  for (int n = 0; n < 3; ++n) SaveStampEntry(context_, n);
  WriteStampCount(context_, 300);
  DeleteStampEntry(context_, 0);
  EXPECT_EQ(ReadStampCount(context_), 2);
  WCHAR probe[4] = {};
  EXPECT_EQ(GetPrivateProfileSectionW(u"Stamp3us", probe, 4, ini_.c_str()), 0u);
  EXPECT_EQ(GetPrivateProfileSectionW(u"Stamp255us", probe, 4, ini_.c_str()), 0u);
}

TEST_F(UserLists, QualityNameComesFromTheSetsOwnFileAlone) {
  // Set 0's per-user copy names itself; set 1's copy holds no name; set 2
  // has no entry. The list's own "Name" keys must not be what is read.
  const std::u16string lang = GetStampSectionName(context_);
  CreateDirectoryW(WorkFolder().c_str(), nullptr);
  WriteIniString(section_.c_str(), u"QualityList0", u"C:\\kst\\fine.ksq", ini_.c_str());
  WriteIniString(section_.c_str(), u"QualityList0Name", u"Listed name", ini_.c_str());
  WriteIniString(lang.c_str(), u"qualityname", u"Fine photos", (WorkFolder() + u"\\fine.ksq").c_str());
  WriteIniString(section_.c_str(), u"QualityList1", u"C:\\kst\\plain.ksq", ini_.c_str());
  WriteIniString(lang.c_str(), u"other", u"1", (WorkFolder() + u"\\plain.ksq").c_str());
  struct Case {
    const char* name;
    int n;
    std::u16string shown;
  } cases[] = {
      {"set whose file names it", 0, u"Fine photos"},
      {"set whose file holds no name", 1, u""},
      {"index without an entry", 2, u""},
      {"negative index", -1, u""},
  };
  SettingItem* row = FindItem(context_, kItemUserSetName);
  ASSERT_NE(row, nullptr);
  for (const Case& c : cases) {
    SetItemString(context_, row, u"stale");
    ULONG_PTR tray = GetItemValue(context_, kItemSelectedTray);
    LoadQualityNameByIndex(context_, c.n);
    WCHAR name[1025] = {};
    GetItemString(context_, row, name);
    EXPECT_EQ(std::u16string(name), c.shown) << c.name;
    EXPECT_EQ(GetItemValue(context_, kItemSelectedTray), tray) << c.name;
  }
}

TEST_F(UserLists, FreeSizeTableDefaults) {
  LoadFreeSizeTable(context_);
  const FreeSizeSlot& slot = context_->work->freeSizes[0];
  EXPECT_EQ(slot.width, 9921);
  EXPECT_EQ(slot.length, 14031);
  EXPECT_EQ(slot.tray, 4);
  EXPECT_EQ(slot.orientation, 1);
}

TEST_F(UserLists, ListCountsAreHeldToTheirLimits) {
  const std::u16string lang = GetStampSectionName(context_);
  const std::u16string driverIni = GetDriverIniFilePath(context_);
  struct Case {
    const char16_t* text;
    int stamps;     // ReadStampCount, both forms, and the driver ini's
    int qualities;  // ReadQualityCount
    int presets;    // ReadPresetCount (below 0: the default at entry 0 alone)
  } cases[] = {
      {u"30000", 256, 256, 16},  {u"2147483647", 256, 256, 16}, {u"4294967295", 0, 0, 1},
      {u"-5", 0, 0, 1},          {u"0x7FFFFFFF", 256, 256, 16}, {u"257", 256, 256, 16},
      {u"256", 256, 256, 16},    {u"17", 17, 17, 16},           {u"3", 3, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(A(c.text));
    WriteIniString(lang.c_str(), u"StampCount", c.text, ini_.c_str());
    WriteIniString(lang.c_str(), u"StampCount", c.text, driverIni.c_str());
    WriteIniString(section_.c_str(), u"QualityCount", c.text, ini_.c_str());
    WriteIniString(section_.c_str(), u"Count", c.text, ini_.c_str());
    EXPECT_EQ(ReadStampCount(context_), c.stamps);
    EXPECT_EQ(ReadStampCount(ini_.c_str(), lang.c_str(), context_), c.stamps);
    EXPECT_EQ(ReadDriverStampCount(context_), c.stamps);
    EXPECT_EQ(ReadQualityCount(context_), c.qualities);
    EXPECT_EQ(ReadPresetCount(context_), c.presets);
  }
}

// Counts far past the limits, as a user may write them: the rewrites of
// the first install stop at the limits, and the quality names of the
// whole list reach the file by one rewrite.
TEST_F(UserLists, RewritesStopAtTheListLimits) {
  const std::u16string lang = GetStampSectionName(context_);
  WriteIniString(lang.c_str(), u"StampCount", u"1000", ini_.c_str());
  WriteIniString(section_.c_str(), u"QualityCount", u"1000", ini_.c_str());
  WriteIniString(section_.c_str(), u"QualityList0Name", u"First", ini_.c_str());
  SaveStampList(context_);
  standin::ClearProfileWriteJournal();
  SaveQualityList(context_);
  size_t nameWrites = 0;
  for (const standin::ProfileWrite& write : standin::ProfileWriteJournal()) {
    if (write.file == ini_ && write.key.find(u"Name") != std::u16string::npos) ++nameWrites;
  }
  EXPECT_LE(nameWrites, 1u);
  EXPECT_EQ(ListValue(u"QualityList0Name"), u"First");
  EXPECT_EQ(ListValue(u"QualityList255Name"), u"");
  WCHAR text[16] = {};
  EXPECT_EQ(ReadIniString(section_.c_str(), u"QualityList256Name", u"<absent>", text, 16, ini_.c_str()), 8u);
  // The count names stamps the file lacks: the rewrite writes none of
  // them, up to the limit or past it.
  EXPECT_EQ(ReadIniString((u"Stamp255" + lang).c_str(), GetItemKeyName(context_, kItemWmKind), u"<absent>", text, 16,
                          ini_.c_str()),
            8u);
  EXPECT_EQ(ReadIniString((u"Stamp256" + lang).c_str(), GetItemKeyName(context_, kItemWmKind), u"<absent>", text, 16,
                          ini_.c_str()),
            8u);
  EXPECT_EQ(ReadStampCount(context_), 256);
}

}  // namespace user_lists_test
