// The preset list:
// - Adding writes the entry at "Count" and counts it; clearing only writes
//   "Count" 0 (the entries' keys stay), which reads as the default alone:
//   the next add goes after it, and the default is written by name.
// - Deleting by file, each deletion in a process of its own, all at once
//   (a table of scenarios with the list each leaves): exactly the deleted
//   entries go, the rest keep their order, an entry gone already is
//   reported and changes nothing, entry 0 stays, and entries without a
//   file go with any deletion.
// - An entry found again by the file and name a dialog showed (table):
//   where it stands now, never when renamed, gone or entry 0; removing or
//   exchanging one not found writes nothing.
// - Six processes adding at once: six entries, each where its add said.
// - A program killed while it holds the list's lock stops no other.
// - A delete or move whose write fails (a read-only settings file) says so
//   and leaves the list as it was; an add too (table), answering apart from
//   a full list.
// - A delete and a move, each stopped at every replacement of the settings
//   file in turn (table: a file the rewrite merges into, and one in UTF-8
//   with a byte-order mark, which is written as one section): the list
//   reads as it was or as it is after, never mixed; the section's other
//   keys and the file's other sections stay.
// - An add writes the name and comment as they read back (table: blanks
//   and quotes at the ends, a lone CR, a name past its field); a delete or
//   move carries a value holding a lone CR as it reads back, and is
//   written.
// - Hostile counts (table): whatever "Count" claims, the list reads as at
//   most its 16 entries, and a count below 1 or none over an entry 0 as
//   the default alone (none over nothing as a list never made); an add to
//   a list that reads full writes nothing
//   (no "Count" + 1 past the claim); a store's steps (entries without a
//   file dropped, then the add) leave "Count" at the entries kept plus one
//   and make no key where the file had none.
#include "admin/preset_list.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cwctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "standin/files.h"
#include "support/presets_fixture.h"
#include "support/process_race.h"
#include "win/files.h"

namespace {

constexpr char16_t kSection[] = u"Sample Printer";

class PresetListTest : public presetsfixture::PresetsTest {
 protected:
  // A list written as it stands: one letter per entry, its file
  // "C:\p\<letter>.kst"; "-" is an entry without a file (named "-").
  void WriteList(const std::u16string& file, const std::u16string& letters) {
    WriteClaimedList(file, letters, std::to_string(letters.size()));
  }
  // The same list under a "Count" that claims `count` ("<absent>": no
  // "Count"), written in one go.
  void WriteClaimedList(const std::u16string& file, const std::u16string& letters, const std::string& count) {
    std::string text = "[Sample Printer]\r\n";
    for (size_t n = 0; n < letters.size(); ++n) {
      std::string number = std::to_string(n);
      std::string name(1, static_cast<char>(letters[n]));
      text += "PresetList" + number + "=" + (letters[n] == u'-' ? "" : "C:\\p\\" + name + ".kst") + "\r\n";
      text += "PresetList" + number + "Name=" + name + "\r\n";
    }
    WriteBytes(file, count == "<absent>" ? text : text + "Count=" + count + "\r\n");
  }
  static std::u16string Number(int n) {
    std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  }
  // The list as letters, read back by its keys.
  std::u16string ReadList(const std::u16string& file) {
    std::u16string count = ReadKey(file, kSection, u"Count");
    std::u16string letters;
    for (int n = 0; n < std::stoi(std::string(count.begin(), count.end())); ++n) {
      std::u16string number = Number(n);
      std::u16string name = ReadKey(file, kSection, u"PresetList" + number + u"Name");
      std::u16string path = ReadKey(file, kSection, u"PresetList" + number);
      letters += path.empty() ? u'-' : name.empty() ? u'?' : name[0];
    }
    return letters;
  }
};

TEST_F(PresetListTest, AddingAtCountThreeGivesFour) {
  std::u16string file = SettingsFile();
  Remove(file);
  WriteKey(file, kSection, u"Count", u"3");
  AddPresetListEntry(context_, u"C:\\p\\three.ksr", u"Three", u"third");
  EXPECT_EQ(ReadKey(file, kSection, u"Count"), u"4");
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList3"), u"C:\\p\\three.ksr");
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList3Name"), u"Three");
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList3Comment"), u"third");
  // Cleared, the list reads as its default alone, which no add replaces:
  // the default is written in its place by name, the next entry after it.
  ClearPresetList(context_);
  EXPECT_EQ(ReadKey(file, kSection, u"Count"), u"0");
  EXPECT_EQ(ReadPresetCount(context_), 1);
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList3"), u"C:\\p\\three.ksr");
  EXPECT_EQ(SetPresetListDefault(context_, u"C:\\p\\zero.ksr", u"Zero", u""), 0);
  EXPECT_EQ(ReadKey(file, kSection, u"Count"), u"1");
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList0"), u"C:\\p\\zero.ksr");
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList0Comment"), u"");
  EXPECT_EQ(AddPresetListEntry(context_, u"C:\\p\\one.ksr", u"One", u""), 1);
  EXPECT_EQ(ReadKey(file, kSection, u"Count"), u"2");
  // A count the file holds already stays when the default is written.
  EXPECT_EQ(SetPresetListDefault(context_, u"C:\\p\\again.ksr", u"Again", u""), 0);
  EXPECT_EQ(ReadKey(file, kSection, u"Count"), u"2");
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList0Name"), u"Again");
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList1Name"), u"One");
}

struct DeletionCase {
  const char* scenario;
  std::u16string before;
  std::u16string deleted;  // one process per letter, all at once
  std::u16string after;
  int refused;  // deletions that answered "gone already"
};

TEST_F(PresetListTest, DeletionsAtOnceRemoveExactlyTheirEntries) {
  const DeletionCase cases[] = {
      {"two programs delete C and E", u"ABCDEF", u"CE", u"ABDF", 0},
      {"two programs delete the same entry", u"ABCD", u"CC", u"ABD", 1},
      {"an entry gone already", u"ABD", u"C", u"ABD", 1},
      {"entry 0 is never deleted", u"AB", u"A", u"AB", 1},
      {"entries without a file go with a deletion", u"A-BC-D", u"C", u"ABD", 0},
      {"four programs delete four entries", u"ABCDEFGH", u"BDFH", u"ACEG", 0},
  };
  std::u16string file = SettingsFile();
  for (const DeletionCase& row : cases) {
    WriteList(file, row.before);
    std::vector<std::function<int()>> steps;
    for (char16_t letter : row.deleted) {
      steps.push_back([this, letter]() {
        std::u16string path = u"C:\\p\\" + std::u16string(1, letter) + u".kst";
        return RemovePresetListEntry(context_, path.c_str(), nullptr) >= 0 ? 0 : 1;
      });
    }
    std::vector<int> answers = processrace::RunAtOnce(steps);
    int refused = 0;
    for (int answer : answers) {
      ASSERT_GE(answer, 0) << row.scenario;
      refused += answer;
    }
    EXPECT_EQ(ReadList(file), row.after) << row.scenario;
    EXPECT_EQ(refused, row.refused) << row.scenario;
  }
}

TEST_F(PresetListTest, SixProcessesAddingAtOnceGetSixEntries) {
  std::u16string file = SettingsFile();
  WriteList(file, u"A");
  std::vector<std::function<int()>> steps;
  for (int i = 0; i < 6; ++i) {
    steps.push_back([this, i]() {
      std::u16string name(1, static_cast<char16_t>(u'P' + i));
      std::u16string path = u"C:\\p\\" + name + u".kst";
      return AddPresetListEntry(context_, path.c_str(), name.c_str(), u"");
    });
  }
  std::vector<int> answers = processrace::RunAtOnce(steps);
  EXPECT_EQ(ReadKey(file, kSection, u"Count"), u"7");
  std::set<int> places;
  for (int i = 0; i < 6; ++i) {
    // Each add's answer is the place of its own entry.
    std::u16string number = std::u16string(1, static_cast<char16_t>(u'0' + answers[i]));
    EXPECT_EQ(ReadKey(file, kSection, u"PresetList" + number + u"Name"),
              std::u16string(1, static_cast<char16_t>(u'P' + i)));
    places.insert(answers[i]);
  }
  EXPECT_EQ(places, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

// An entry found by the file and name a dialog showed: where it stands
// now; renamed, gone or entry 0, it is not found, and a removal or
// exchange of it writes nothing.
TEST_F(PresetListTest, EntriesAreFoundByFileAndName) {
  std::u16string file = SettingsFile();
  struct Case {
    const char* what;
    const char16_t* path;
    const char16_t* name;
    int found;
  } cases[] = {{"moved from 3 to 2", u"C:\\p\\D.kst", u"D", 2},
               {"its file, another name (renamed)", u"C:\\p\\D.kst", u"X", -1},
               {"gone", u"C:\\p\\C.kst", u"C", -1},
               {"entry 0", u"C:\\p\\A.kst", u"A", -1},
               {"the file's case ignored", u"c:\\P\\e.KST", u"E", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteList(file, u"ABDE");
    EXPECT_EQ(FindPresetListEntry(context_, c.path, c.name), c.found);
    EXPECT_EQ(RemovePresetListEntry(context_, c.path, c.name), c.found);
    EXPECT_EQ(ReadList(file).size(), c.found < 0 ? 4u : 3u);
    WriteList(file, u"ABDE");
    EXPECT_EQ(SwapPresetListEntries(context_, c.path, c.name, u"C:\\p\\B.kst", u"B"), c.found < 0 ? -1 : 1);
    EXPECT_EQ(ReadList(file) == u"ABDE", c.found < 0);
  }
  WriteList(file, u"ABDE");
  EXPECT_EQ(SwapPresetListEntries(context_, u"C:\\p\\E.kst", u"E", u"C:\\p\\D.kst", u"D"), 2);
  EXPECT_EQ(ReadList(file), u"ABED");
}

TEST_F(PresetListTest, HostileCountsAreHeldToTheList) {
  struct Case {
    const char* what;
    std::u16string letters;
    std::string count;
    int read;               // ReadPresetCount
    int files;              // CountPresetsWithFile
    int added;              // an add straight away
    std::u16string stored;  // the list after a store's drop and add of "N"
    size_t emptied;         // keys the drop emptied
  } cases[] = {
      {"a list as it should be", u"ABC", "3", 3, 3, 3, u"ABCN", 0},
      {"a full list", u"ABCDEFGHIJKLMNOP", "16", 16, 16, -1, u"ABCDEFGHIJKLMNOP", 0},
      {"65535 over three entries", u"ABC", "65535", 16, 3, -1, u"ABCN", 0},
      {"2^31 - 1 over three entries", u"ABC", "2147483647", 16, 3, -1, u"ABCN", 0},
      {"negative: the default alone, never written over", u"ABC", "-5", 1, 1, 1, u"AN", 0},
      {"zero: the default alone, never written over", u"ABC", "0", 1, 1, 1, u"AN", 0},
      {"none: the default alone, never written over", u"ABC", "<absent>", 1, 1, 1, u"AN", 0},
      {"none over a default without a file", u"-BC", "<absent>", 1, 0, 1, u"-N", 0},
      {"none over nothing: a list never made", u"", "<absent>", 0, 0, 0, u"N", 0},
      {"20 over 20 entries with files", u"ABCDEFGHIJKLMNOPQRST", "20", 16, 16, -1, u"ABCDEFGHIJKLMNOPQRST", 0},
      {"an entry without a file under 40", u"A-B", "40", 16, 2, -1, u"ABN", 2},
  };
  std::u16string file = SettingsFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteClaimedList(file, c.letters, c.count);
    EXPECT_EQ(ReadPresetCount(context_), c.read);
    EXPECT_EQ(CountPresetsWithFile(context_), c.files);
    std::string before = ReadBytes(file);
    EXPECT_EQ(AddPresetListEntry(context_, u"C:\\p\\N.kst", u"N", u""), c.added);
    if (c.added < 0) EXPECT_EQ(ReadBytes(file), before);

    WriteClaimedList(file, c.letters, c.count);
    auto keys = [&]() {
      std::vector<std::u16string> values;
      for (int n = 0; n < 24; ++n) {
        for (const char16_t* kind : {u"", u"Name", u"Comment"}) {
          values.push_back(ReadKey(file, kSection, u"PresetList" + Number(n) + kind));
        }
      }
      return values;
    };
    std::vector<std::u16string> held = keys();
    DropPresetEntriesWithoutFile(context_);
    std::vector<std::u16string> left = keys();
    size_t emptied = 0;
    for (size_t k = 0; k < held.size(); ++k) {
      // No key is made where the file had none.
      if (held[k] == u"<absent>") EXPECT_EQ(left[k], held[k]) << k;
      emptied += !held[k].empty() && held[k] != u"<absent>" && left[k].empty() ? 1 : 0;
    }
    EXPECT_EQ(emptied, c.emptied);
    AddPresetListEntry(context_, u"C:\\p\\N.kst", u"N", u"");
    EXPECT_EQ(ReadList(file), c.stored);
    EXPECT_LE(ReadPresetCount(context_), kPresetListMax);
  }
}

// The replacement of the stopped file at which a step's process ends
// itself, as a program killed there.
std::u16string gStopFile;
int gStopAt = 0;
int gStopSeen = 0;

bool SameFileName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t n = 0; n < a.size(); ++n) {
    if (std::towupper(a[n]) != std::towupper(b[n])) return false;
  }
  return true;
}

void StopAtReplace(const std::u16string& windowsPath) {
  if (SameFileName(windowsPath, gStopFile) && ++gStopSeen >= gStopAt) kill(getpid(), SIGKILL);
}

TEST_F(PresetListTest, ADeleteOrMoveStoppedAtAnyWriteLeavesTheListBeforeOrAfter) {
  const std::vector<std::string> names = {"Standard", "Two-sided", "Handout", "A", "B", "C", "D", "E"};
  auto path = [](const std::string& name) { return "C:\\p\\" + name + ".kst"; };
  // Each entry as "name|file|comment", entry 0 first.
  auto listOf = [&](const std::vector<std::string>& order) {
    std::vector<std::string> list;
    for (const std::string& name : order) list.push_back(name + "|" + path(name) + "|about " + name);
    return list;
  };
  struct Form {
    const char* what;
    std::string start;
  } forms[] = {{"an ANSI file", ""}, {"a UTF-8 file with a byte-order mark", "\xEF\xBB\xBF"}};
  struct Step {
    const char* what;
    std::function<int()> run;
    std::vector<std::string> after;
  } steps[] = {
      {"delete of B",
       [this]() { return RemovePresetListEntry(context_, u"C:\\p\\B.kst", u"B"); },
       {"Standard", "Two-sided", "Handout", "A", "C", "D", "E"}},
      {"move of D up",
       [this]() { return SwapPresetListEntries(context_, u"C:\\p\\D.kst", u"D", u"C:\\p\\C.kst", u"C"); },
       {"Standard", "Two-sided", "Handout", "A", "B", "D", "C", "E"}},
  };
  std::u16string file = SettingsFile();
  for (const Form& form : forms) {
    std::string text = form.start + "[Sample Printer]\r\nQualityCount=2\r\n";
    for (size_t n = 0; n < names.size(); ++n) {
      std::string key = "PresetList" + std::to_string(n);
      text += key + "=" + path(names[n]) + "\r\n" + key + "Name=" + names[n] + "\r\n" + key + "Comment=about " +
              names[n] + "\r\n";
    }
    text += "Count=8\r\n\r\n[Other]\r\nKey=kept\r\n";
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(form.what) + ", " + step.what);
      const std::vector<std::string> before = listOf(names);
      const std::vector<std::string> after = listOf(step.after);
      int killed = 0;
      int answer = -1;
      // Stopped at replacement 1, 2, ... until the step ends by itself.
      for (int n = 1; n <= 20 && answer < 0; ++n) {
        WriteBytes(file, text);
        answer = processrace::RunAtOnce({[&step, &file, n]() {
          gStopFile = file;
          gStopAt = n;
          standin::SetReplacePathHook(StopAtReplace);
          return step.run();
        }})[0];
        std::vector<std::string> list;
        std::u16string count = ReadKey(file, kSection, u"Count");
        for (int i = 0; i < std::stoi(std::string(count.begin(), count.end())); ++i) {
          std::u16string key = u"PresetList" + Number(i);
          std::u16string entry = ReadKey(file, kSection, key + u"Name") + u"|" + ReadKey(file, kSection, key) + u"|" +
                                 ReadKey(file, kSection, key + u"Comment");
          list.push_back(std::string(entry.begin(), entry.end()));
        }
        EXPECT_TRUE(list == (answer < 0 ? before : after)) << "stopped at " << n << ", " << list.size() << " entries";
        EXPECT_EQ(ReadKey(file, kSection, u"QualityCount"), u"2");
        EXPECT_EQ(ReadKey(file, u"Other", u"Key"), u"kept");
        killed += answer < 0 ? 1 : 0;
      }
      EXPECT_GE(killed, 1);
      EXPECT_GE(answer, 4);
    }
  }
}

TEST_F(PresetListTest, AChangeThatCannotBeWrittenSaysSoAndLeavesTheList) {
  std::u16string file = SettingsFile();
  WriteList(file, u"ABCD");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(RemovePresetListEntry(context_, u"C:\\p\\B.kst", u"B"), kPresetListNotWritten);
  EXPECT_EQ(SwapPresetListEntries(context_, u"C:\\p\\D.kst", u"D", u"C:\\p\\C.kst", u"C"), kPresetListNotWritten);
  EXPECT_EQ(ReadList(file), u"ABCD");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(RemovePresetListEntry(context_, u"C:\\p\\B.kst", u"B"), 1);
  EXPECT_EQ(ReadList(file), u"ACD");
}

TEST_F(PresetListTest, AnAddWritesTheNameAndCommentAsTheyReadBack) {
  struct Case {
    const char* what;
    std::u16string name;
    std::u16string comment;
    std::u16string readName;
    std::u16string readComment;
  } cases[] = {
      {"a blank at the end", u"Two-sided ", u"both ", u"Two-sided", u"both"},
      {"outer quotes", u"'Handout'", u"\"for all\"", u"Handout", u"for all"},
      {"a lone CR", u"Hand\rout", u"one\rtwo", u"Hand out", u"one two"},
      {"longer than the name's field", u"Monthly sales report for the region 2025", u"",
       u"Monthly sales report for the region", u""},
  };
  std::u16string file = SettingsFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteList(file, u"AB");
    ASSERT_EQ(AddPresetListEntry(context_, u"C:\\p\\new.kst", c.name.c_str(), c.comment.c_str()), 2);
    EXPECT_EQ(ReadKey(file, kSection, u"PresetList2Name"), c.readName);
    EXPECT_EQ(ReadKey(file, kSection, u"PresetList2Comment"), c.readComment);
    EXPECT_EQ(ReadKey(file, kSection, u"Count"), u"3");
  }
}

// A value another writer left with a line break in it (a lone CR, which
// the profile functions keep inside the value) does not make a later
// delete or move fail: it is carried as it reads back, without the break.
TEST_F(PresetListTest, AValueHoldingALineBreakDoesNotStopADeleteOrMove) {
  std::u16string file = SettingsFile();
  std::string text = "[Sample Printer]\r\n";
  const std::string names[] = {"A", "B", "C\rx", "D"};
  for (size_t n = 0; n < 4; ++n) {
    std::string key = "PresetList" + std::to_string(n);
    text += key + "=C:\\p\\" + names[n].substr(0, 1) + ".kst\r\n" + key + "Name=" + names[n] + "\r\n" + key +
            "Comment=about\r" + names[n].substr(0, 1) + "\r\n";
  }
  WriteBytes(file, text + "Count=4\r\n");
  ASSERT_EQ(ReadKey(file, kSection, u"PresetList2Name"), u"C\rx");
  EXPECT_EQ(RemovePresetListEntry(context_, u"C:\\p\\B.kst", u"B"), 1);
  EXPECT_EQ(ReadList(file), u"ACD");
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList1Name"), u"C x");
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList1Comment"), u"about C");
  EXPECT_EQ(SwapPresetListEntries(context_, u"C:\\p\\D.kst", u"D", u"C:\\p\\C.kst", u"C x"), 1);
  EXPECT_EQ(ReadList(file), u"ADC");
  EXPECT_EQ(ReadKey(file, kSection, u"PresetList1Comment"), u"about D");
}

// An add the settings file refuses answers "not written", apart from a
// full list's -1, and leaves the file as it was.
TEST_F(PresetListTest, AnAddThatCannotBeWrittenSaysSoApartFromAFullList) {
  std::u16string file = SettingsFile();
  using Add = int (*)(SettingsContext*, const WCHAR*, const WCHAR*, const WCHAR*);
  struct Case {
    const char* what;
    Add add;
    std::u16string list;
    int answer;
  } cases[] = {
      {"a store's or import's add, read-only file", AddUserPresetEntry, u"ABCD", kPresetListNotWritten},
      {"an admin's add, read-only file", AddPresetListEntry, u"ABCD", kPresetListNotWritten},
      {"a store's or import's add, read-only file holding no list", AddUserPresetEntry, u"", kPresetListNotWritten},
      {"a full list", AddUserPresetEntry, u"ABCDEFGHIJKLMNOP", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteList(file, c.list);
    const std::string bytes = ReadBytes(file);
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(c.add(context_, u"C:\\p\\N.kst", u"N", u"new"), c.answer);
    EXPECT_EQ(ReadBytes(file), bytes);
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
  }
  // Writable again, the same add goes through.
  WriteList(file, u"ABCD");
  EXPECT_EQ(AddUserPresetEntry(context_, u"C:\\p\\N.kst", u"N", u"new"), 4);
  EXPECT_EQ(ReadList(file), u"ABCDN");
}

TEST_F(PresetListTest, AProgramKilledHoldingTheLockStopsNoOther) {
  std::u16string file = SettingsFile();
  WriteList(file, u"AB");
  ASSERT_TRUE(processrace::RunAndKill([this]() { new ScopedPresetListLock(context_); }));
  EXPECT_EQ(RemovePresetListEntry(context_, u"C:\\p\\B.kst", nullptr), 1);
  EXPECT_EQ(AddPresetListEntry(context_, u"C:\\p\\C.kst", u"C", u""), 1);
  EXPECT_EQ(ReadList(file), u"AC");
}

}  // namespace
