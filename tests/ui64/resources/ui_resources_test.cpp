// The package's resource modules and the dialog table that shares their
// source.
//
// - Consistency: every control record of the library's dialog table is a
//   control of its dialog's template in each language, of the class and
//   with the style bits its type needs; every string a record or an extra
//   block names is in each language; every picture an extra block names
//   is where the picture ranges send the lookup; every name key is in the
//   item-name table. The file dialogs' records are the system's dialogs:
//   their name keys name nothing, and those shown in the system's
//   Explorer-style form have no template; the spool folder's template is
//   checked as any other. A record that the dialog source marks absent (a
//   variant that other models' templates hold) must not be in this model's
//   templates. The same check fails, naming the record, on small fixture
//   tables and modules with one fault each. Every alert rule of the
//   sample description names a message of the message table; a rule whose
//   message has no row is named.
// - Texts: every string the dialog source names (captions, control,
//   page, hint, information and lock texts, the texts of template-only
//   controls and of each message), every string an extra block of the
//   dialog table names, the text of every message of the message table
//   and of every message an alert rule of the sample description names,
//   and the text of every option of the description's lists that a
//   control shows has its text
//   in each language the package ships (a strings table of
//   data/resources/). The check names the line and id of a string without
//   a text, so that a message added without one fails.
// - Labels: in each language, every field of a dialog opened over the
//   sheets (edit, list, combo box, list view, tree) has a text before it, a
//   label or the caption of a check box, right above it or on its left, so
//   that a person reads what the field holds.
// - Modules: what the interface DLL loads from each (strings, bitmaps,
//   icons, cursors, the context menu, the help module's job texts), the
//   pages of the two property sheets in their order, and a missing module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "context/library_memory.h"
#include "description/description_compiler.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "description/description_relocate.h"
#include "description/description_writer.h"
#include "items/item_table.h"
#include "items/name_tables.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "ui64/services/control_items.h"
#include "uigen/control_classes.h"
#include "win/windows.h"

namespace ui_resources_test {

// The picture ranges of the two UI modules: the first row holding an id
// names the module that must have it (0 the language's UI resource module,
// 1 the shared one), as the picture loader looks it up.
struct PictureRange {
  uint32_t first;
  uint32_t last;
  uint32_t module;
};
constexpr PictureRange kPictureRanges[] = {
    {8213, 10000, 1}, {6001, 6228, 0}, {6239, 6400, 0}, {7955, 7972, 0}, {7983, 7999, 0}, {8101, 8169, 0},
    {8184, 8212, 0},  {6229, 6238, 1}, {6401, 7954, 1}, {7973, 7982, 1}, {8000, 8100, 1}, {8170, 8183, 1},
};

// Extra block kinds and the words of them that name strings or pictures.
constexpr uint16_t kExtraScroll = 3;    // word 3: track picture
constexpr uint16_t kExtraRefusal = 4;   // word 4: refusal picture
constexpr uint16_t kExtraTwoTexts = 9;  // words 1 and 2: strings
// Dialog flags of the file dialogs, and of those the system shows in its
// own Explorer-style form.
constexpr uint16_t kFileDialogFlags = 0xBF00;
constexpr uint16_t kExplorerFileDialogFlags = 0x3F00;

// The records of the dialog source without a control in the templates: the
// words "absent" of its CONTROL lines, as {dialog id, control id}.
using AbsentControls = std::set<std::pair<uint32_t, uint32_t>>;

AbsentControls ReadAbsentControls(const std::string& path) {
  AbsentControls absent;
  std::ifstream in(path);
  uint32_t dialog = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.size() >= 2 && w[0] == "DIALOG") dialog = static_cast<uint32_t>(std::stoul(w[1]));
    if (w.size() >= 2 && w[0] == "CONTROL" && std::find(w.begin(), w.end(), "absent") != w.end()) {
      absent.insert({dialog, static_cast<uint32_t>(std::stoul(w[1]))});
    }
  }
  return absent;
}

struct Modules {
  std::vector<std::pair<const char*, HMODULE>> languages;  // name, module
  HMODULE shared = nullptr;
};

std::string Where(const DialogRecord& d, const ControlRecord* c) {
  std::string s = "dialog " + std::to_string(d.dialogId) + " " + (d.symbol ? d.symbol : "?");
  if (c != nullptr) s += " control " + std::to_string(c->controlId);
  return s;
}

std::u16string ClassOf(HWND window) {
  WCHAR name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A hidden top-level window that owns a dialog, or parents a page.
struct Frame {
  HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  ~Frame() { DestroyWindow(window); }
};

void CheckTemplate(const DialogRecord& d, const char* language, HMODULE module, const AbsentControls* absent,
                   std::vector<std::string>* faults) {
  Frame frame;
  HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(d.dialogId), frame.window, nullptr, 0);
  if (dialog == nullptr) {
    faults->push_back(Where(d, nullptr) + ": no template in " + language);
    return;
  }
  for (int i = 0; i < d.controlCount; ++i) {
    const ControlRecord& c = d.controls[i];
    HWND window = GetDlgItem(dialog, c.controlId);
    if (absent != nullptr && absent->count({d.dialogId, c.controlId}) != 0) {
      if (window != nullptr) faults->push_back(Where(d, &c) + ": absent, but in the template in " + language);
      continue;
    }
    if (window == nullptr) {
      faults->push_back(Where(d, &c) + ": not in the template in " + language);
      continue;
    }
    const uigen::ControlClass* need = uigen::FindControlClass(c.controlType);
    std::u16string cls = ClassOf(window);
    bool listView = c.controlType == 105 && cls == uigen::kListViewClass;
    if (need == nullptr) {
      faults->push_back(Where(d, &c) + ": type " + std::to_string(c.controlType) + " has no window class");
    } else if (!listView && cls != need->className) {
      faults->push_back(Where(d, &c) + ": type " + std::to_string(c.controlType) + " needs " +
                        Narrow(need->className) + ", the template in " + language + " has " + Narrow(cls));
    } else if ((static_cast<uint32_t>(GetWindowLongW(window, GWL_STYLE)) & need->mask) != need->required) {
      faults->push_back(Where(d, &c) + ": type " + std::to_string(c.controlType) + " lacks its style bits in " +
                        language);
    }
  }
  DestroyWindow(dialog);
}

void CheckString(const DialogRecord& d, const ControlRecord& c, uint32_t id, const Modules& m,
                 std::vector<std::string>* faults) {
  if (id == 0) return;
  for (const auto& [language, module] : m.languages) {
    WCHAR text[8];
    if (LoadStringW(module, id, text, 8) <= 0) {
      faults->push_back(Where(d, &c) + ": string " + std::to_string(id) + " missing in " + language);
    }
  }
}

void CheckPicture(const DialogRecord& d, const ControlRecord& c, uint32_t id, const Modules& m,
                  std::vector<std::string>* faults) {
  if (id == 0) return;
  const PictureRange* range = nullptr;
  for (const PictureRange& r : kPictureRanges) {
    if (id >= r.first && id <= r.last) {
      range = &r;
      break;
    }
  }
  std::string what = Where(d, &c) + ": picture " + std::to_string(id);
  if (range == nullptr) {
    faults->push_back(what + " is in no picture range");
    return;
  }
  if (range->module == 1) {
    if (FindResourceW(m.shared, MAKEINTRESOURCEW(id), RT_BITMAP) == nullptr) {
      faults->push_back(what + " is not in the shared module its range names");
    }
    return;
  }
  for (const auto& [language, module] : m.languages) {
    if (FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP) == nullptr) {
      faults->push_back(what + " is not in the UI module " + language + " its range names");
    }
  }
}

// Every fault of the dialog table against the modules and the item-name
// table, each naming its dialog, control and id; empty when they agree.
std::vector<std::string> CheckResourceConsistency(const DialogRecord* dialogs, int count, const Modules& m,
                                                  const NameTables* names, const AbsentControls* absent = nullptr) {
  std::vector<std::string> faults;
  for (int k = 0; k < count; ++k) {
    const DialogRecord& d = dialogs[k];
    bool fileDialog = (d.flags & kFileDialogFlags) != 0;
    if ((d.flags & kExplorerFileDialogFlags) != 0) continue;
    if (!fileDialog && FindItemNameByKey(names, d.nameKey) == nullptr) {
      faults.push_back(Where(d, nullptr) + ": name key " + std::to_string(d.nameKey) + " is not in the item names");
    }
    for (const auto& [language, module] : m.languages) CheckTemplate(d, language, module, absent, &faults);
    for (int i = 0; i < d.controlCount; ++i) {
      const ControlRecord& c = d.controls[i];
      if (!fileDialog && FindItemNameByKey(names, c.nameKey) == nullptr) {
        faults.push_back(Where(d, &c) + ": name key " + std::to_string(c.nameKey) + " is not in the item names");
      }
      for (uint32_t id : {uint32_t{c.stringId}, uint32_t{c.messageId}, uint32_t{c.hintId}, uint32_t{c.lockedMessageId}}) {
        CheckString(d, c, id, m, &faults);
      }
      // A type-49 list's block is item ids, not a kinded block.
      const auto* extra = static_cast<const uint16_t*>(c.extra);
      if (extra == nullptr || c.controlType == 49) continue;
      if (extra[0] == kExtraScroll) CheckPicture(d, c, extra[3], m, &faults);
      if (extra[0] == kExtraRefusal) CheckPicture(d, c, extra[4], m, &faults);
      if (extra[0] == kExtraTwoTexts) {
        CheckString(d, c, extra[1], m, &faults);
        CheckString(d, c, extra[2], m, &faults);
      }
    }
  }
  return faults;
}

// Every alert entry of a description text ("*Alert n=<rule>: { <condition>
// <message> <icon> <buttons> <kind> <answers> ... }", its entries on one
// line or several, with or without braces of their own) whose message
// symbol has no row of the message table, each fault naming the rule;
// empty when every one has its row.
std::vector<std::string> CheckRuleMessages(const std::string& description, const NameTables* names) {
  constexpr size_t kAlertFields = 6;
  std::vector<std::string> faults;
  for (size_t at = description.find("*Alert "); at != std::string::npos;
       at = description.find("*Alert ", at + 1)) {
    if (at != 0 && description[at - 1] != '\n') continue;
    size_t equals = description.find('=', at);
    size_t colon = description.find(':', equals);
    size_t brace = description.find('{', colon);
    size_t lineEnd = description.find('\n', at);
    if (equals == std::string::npos || colon == std::string::npos || brace == std::string::npos ||
        (lineEnd != std::string::npos && brace > lineEnd)) {
      faults.push_back("malformed alert: " + description.substr(at, lineEnd - at));
      continue;
    }
    std::string rule = description.substr(equals + 1, colon - equals - 1);
    // The value runs to the brace that closes the first one; the inner
    // braces only group fields.
    std::vector<std::string> fields;
    std::string word;
    int depth = 0;
    size_t i = brace;
    for (; i < description.size(); ++i) {
      char c = description[i];
      bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
      if (blank || c == '{' || c == '}') {
        if (!word.empty()) fields.push_back(word);
        word.clear();
        if (c == '{') ++depth;
        if (c == '}' && --depth == 0) break;
        continue;
      }
      word += c;
    }
    if (i == description.size() || fields.empty() || fields.size() % kAlertFields != 0) {
      faults.push_back("malformed alert: rule " + rule);
      continue;
    }
    for (size_t entry = 0; entry < fields.size(); entry += kAlertFields) {
      const std::string& message = fields[entry + 1];
      if (FindMessageByName(names, message.c_str()) == nullptr) {
        faults.push_back("rule " + rule + ": message " + message + " has no row");
      }
    }
  }
  return faults;
}

// A world with the package's resource modules in its driver folder.
class UiResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"ZTAEC1US.DLL", "ZTAEC1JP.DLL", "ZTAEC1XX.DLL", "ZTAEE1US.DLL", "UIFAULTUS.DLL",
                             "UIFAULTJP.DLL", "UIFAULTXX.DLL"}) {
      ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/" + name, standin::DriverFolder() +
                                                                                   std::u16string(name, name + std::strlen(name))))
          << name;
    }
  }
  void TearDown() override {
    for (HMODULE h : loaded_) FreeLibrary(h);
  }
  HMODULE Load(const char* name) {
    std::u16string path = standin::DriverFolder() + std::u16string(name, name + std::strlen(name));
    HMODULE h = LoadLibraryW(path.c_str());
    if (h != nullptr) loaded_.push_back(h);
    return h;
  }
  Modules Package() {
    Modules m;
    m.languages = {{"ZTAEC1US.DLL", Load("ZTAEC1US.DLL")}, {"ZTAEC1JP.DLL", Load("ZTAEC1JP.DLL")}};
    m.shared = Load("ZTAEC1XX.DLL");
    return m;
  }
  standin::TempWorld world_;
  std::vector<HMODULE> loaded_;
};

TEST_F(UiResourcesTest, TheDialogTableAgreesWithThePackageModules) {
  Modules m = Package();
  for (const auto& language : m.languages) ASSERT_NE(language.second, nullptr) << language.first;
  ASSERT_NE(m.shared, nullptr);
  const DialogTemplateTable* table = GetDialogTemplateTable();
  AbsentControls absent = ReadAbsentControls(std::string(TPLX_SOURCE_DIR) + "/data/resources/dialogs.src");
  EXPECT_TRUE(absent.count({1041, 2683}) != 0) << "the source's absent variants are read";
  std::vector<std::string> faults = CheckResourceConsistency(table->rows, table->count, m, nullptr, &absent);
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

// ---- Texts.

// A string id the dialog source, the dialog or message table or the
// description names, and where it is named.
struct NamedString {
  uint32_t id;
  std::string where;
};

// The string fields of the dialog source's statements.
constexpr const char* kStringFields[] = {"caption=", "text=", "hint=", "info=", "locked="};

// The strings a dialog source text names, each "<name>:<line> <field>".
std::vector<NamedString> SourceStrings(const std::string& source, const std::string& name) {
  std::vector<NamedString> named;
  std::istringstream lines(source);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    std::istringstream words(line.substr(0, line.find('#')));
    for (std::string word; words >> word;) {
      for (const char* field : kStringFields) {
        const size_t length = std::strlen(field);
        if (word.compare(0, length, field) != 0) continue;
        const uint32_t id = static_cast<uint32_t>(std::stoul(word.substr(length)));
        if (id != 0) named.push_back({id, name + ":" + std::to_string(number) + " " + word.substr(0, length - 1)});
      }
    }
  }
  return named;
}

// The strings of the two-text extra blocks of the dialog table and the
// texts of the message table.
std::vector<NamedString> TableStrings() {
  std::vector<NamedString> named;
  const DialogTemplateTable* table = GetDialogTemplateTable();
  for (int k = 0; k < table->count; ++k) {
    const DialogRecord& d = table->rows[k];
    for (int i = 0; i < d.controlCount; ++i) {
      const ControlRecord& c = d.controls[i];
      const auto* extra = static_cast<const uint16_t*>(c.extra);
      if (extra == nullptr || c.controlType == 49 || extra[0] != kExtraTwoTexts) continue;
      named.push_back({extra[1], Where(d, &c) + " extra text 1"});
      named.push_back({extra[2], Where(d, &c) + " extra text 2"});
    }
  }
  for (int i = 0; i < GetMessageCount(nullptr); ++i) {
    const MessageEntry* m = GetMessageEntry(nullptr, i);
    named.push_back({m->stringId, "message " + std::to_string(m->messageId) + " " + m->symbol});
  }
  return named;
}

// The text of each alert rule's message that a description text names.
std::vector<NamedString> AlertStrings(const std::string& description) {
  std::vector<NamedString> named;
  std::istringstream lines(description);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("*Alert ", 0) != 0) continue;
    std::istringstream words(line.substr(line.find('{') + 1));
    std::string condition;
    std::string message;
    words >> condition >> message;
    const MessageEntry* row = FindMessageByName(nullptr, message.c_str());
    if (row != nullptr) named.push_back({row->stringId, "alert message " + message});
  }
  return named;
}

// The text of each option of a description's lists that a control of the
// dialog table shows (the option's code through the option-text table),
// from the description compiled against the library's tables. The codes
// of lists no control shows (a memory size in MB, say) name no text.
std::vector<NamedString> OptionStrings(const std::string& description) {
  std::vector<NamedString> named;
  std::set<uint16_t> shown;
  const DialogTemplateTable* dialogs = GetDialogTemplateTable();
  for (int k = 0; k < dialogs->count; ++k) {
    for (int i = 0; i < dialogs->rows[k].controlCount; ++i) shown.insert(dialogs->rows[k].controls[i].nameKey);
  }
  DescriptionCompileState* state = ParseDescriptionText(reinterpret_cast<const uint8_t*>(description.data()),
                                                        static_cast<uint32_t>(description.size()), nullptr);
  if (state == nullptr) {
    ADD_FAILURE() << "the description did not compile";
    return named;
  }
  // The layout takes the compile state over and frees it.
  const size_t size = MeasureDescription(state);
  auto* block = static_cast<uint8_t*>(AllocZero(size));
  if (block == nullptr) FreeCompileState(state);
  const bool laidOut = block != nullptr && SerializeDescription(block, size, state) == 1 &&
                       RelocateDescription(block, size) == 1;
  if (!laidOut) {
    ADD_FAILURE() << "the description did not lay out";
    FreeMem(block);
    return named;
  }
  const uint8_t* header = DescriptionBytes(reinterpret_cast<const DescriptionImage*>(block));
  const ItemNameTable* items = GetTemplateNameTables()->items;
  for (int i = 0; i < items->count; ++i) {
    const ItemNameEntry& item = items->rows[i];
    const uint8_t* node = item.itemId != 0 ? FindImageItemNode(header, item.itemId) : nullptr;
    if (node == nullptr || GetNodeNameKey(node) != item.nameKey || shown.count(item.nameKey) == 0) continue;
    const uint16_t type = GetNodeRawUiType(node) & 0xFF;
    if (type != kUiPickOne && type != kUiPickMany) continue;
    for (const uint8_t* option = GetNodeOptions(node); option != nullptr; option = GetNextOption(option)) {
      const uint16_t code = GetOptionCode(option);
      named.push_back({MapOptionToStringId(code), std::string(item.symbol) + " option " + std::to_string(code)});
    }
  }
  FreeMem(block);
  return named;
}

// Each string named without a text in a module, naming where it is named,
// its id and the module; empty when every one has its text.
std::vector<std::string> MissingTexts(const std::vector<NamedString>& named,
                                      const std::vector<std::pair<std::string, HMODULE>>& modules) {
  std::vector<std::string> faults;
  for (const auto& [name, module] : modules) {
    for (const NamedString& string : named) {
      WCHAR text[2];
      if (LoadStringW(module, string.id, text, 2) <= 0) {
        faults.push_back(string.where + ": string " + std::to_string(string.id) + " has no text in " + name);
      }
    }
  }
  return faults;
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The UI resource modules of the languages the package ships: a strings
// table data/resources/ui_strings_<code>.rcs each, built as
// ZTAEC1<CODE>.DLL.
std::vector<std::string> ShippedLanguageModules() {
  std::vector<std::string> modules;
  const std::string prefix = "ui_strings_";
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TPLX_SOURCE_DIR) + "/data/resources")) {
    std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0 || entry.path().extension() != ".rcs") continue;
    std::string code = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    modules.push_back("ZTAEC1" + code + ".DLL");
  }
  std::sort(modules.begin(), modules.end());
  return modules;
}

TEST_F(UiResourcesTest, EveryStringNamedHasItsTextInEachLanguage) {
  std::vector<std::pair<std::string, HMODULE>> modules;
  for (const std::string& name : ShippedLanguageModules()) {
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/" + name,
                                       standin::DriverFolder() + std::u16string(name.begin(), name.end())))
        << name;
    HMODULE module = Load(name.c_str());
    ASSERT_NE(module, nullptr) << name;
    modules.push_back({name, module});
  }
  EXPECT_GE(modules.size(), 2u) << "English and Japanese";
  std::vector<NamedString> named =
      SourceStrings(ReadText(std::string(TPLX_SOURCE_DIR) + "/data/resources/dialogs.src"), "dialogs.src");
  const size_t sourceCount = named.size();
  const std::string description = ReadText(std::string(TPLX_SOURCE_DIR) + "/data/ZTAEE1.XPD");
  for (const std::vector<NamedString>& more : {TableStrings(), AlertStrings(description), OptionStrings(description)}) {
    EXPECT_FALSE(more.empty());
    named.insert(named.end(), more.begin(), more.end());
  }
  EXPECT_GT(sourceCount, 400u) << "the source's strings are read";
  for (const std::string& fault : MissingTexts(named, modules)) ADD_FAILURE() << fault;
}

// A message, a control text and an alert's message without a text in one
// language are named with where they are named; the fixture modules hold
// string 900 in English only.
TEST_F(UiResourcesTest, AStringWithoutItsTextIsNamed) {
  std::vector<std::pair<std::string, HMODULE>> modules = {{"UIFAULTUS.DLL", Load("UIFAULTUS.DLL")},
                                                          {"UIFAULTJP.DLL", Load("UIFAULTJP.DLL")}};
  const std::string source =
      "DIALOG 1 XPD_IDD_PRESET key=3003 flags=0x1 help=20101 caption=900\n"
      "  CONTROL 2001 XPD_IDC_PRESET_ICONLIST key=37 type=50 help=2001 hint=901 # text=902\n"
      "END\n"
      "MESSAGE 428 XPD_ScaleIllegalMessage text=903\n";
  EXPECT_EQ(MissingTexts(SourceStrings(source, "fixture.src"), modules),
            (std::vector<std::string>{"fixture.src:2 hint: string 901 has no text in UIFAULTUS.DLL",
                                      "fixture.src:4 text: string 903 has no text in UIFAULTUS.DLL",
                                      "fixture.src:1 caption: string 900 has no text in UIFAULTJP.DLL",
                                      "fixture.src:4 text: string 903 has no text in UIFAULTJP.DLL"}));
  // An alert's message is named through its row of the message table.
  const std::string alert =
      "*Alert 1=AL_Tray: { J_NoLCT1 XPD_TrayNotInstalledMessage MB_ICONINFORMATION MB_OK AlertDialog NULL }\n";
  std::vector<NamedString> named = AlertStrings(alert);
  ASSERT_FALSE(named.empty());
  EXPECT_EQ(named[0].where, "alert message XPD_TrayNotInstalledMessage");
  EXPECT_EQ(named[0].id, 237u);
}

// ---- Labels.

// A label stands at most this far above or before its field.
constexpr LONG kLabelGap = 8;

RECT RectIn(HWND parent, HWND child) {
  RECT rect = {};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool IsField(HWND window) {
  std::u16string cls = ClassOf(window);
  return cls == u"Edit" || cls == u"ComboBox" || cls == u"ListBox" || cls == u"SysListView32" ||
         cls == u"SysTreeView32";
}

// A text a person reads: a label, or a check box's or radio button's
// caption, that is not empty.
bool IsLabel(HWND window) {
  std::u16string cls = ClassOf(window);
  LONG kind = GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
  bool caption = cls == u"Static" || (cls == u"Button" && (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX ||
                                                            kind == BS_AUTORADIOBUTTON || kind == BS_RADIOBUTTON));
  return caption && GetWindowTextLengthW(window) > 0;
}

// The window a person reads just before the field: the nearest one above
// it that overlaps it across, or else the nearest one on its left that
// overlaps it down; null when none is within kLabelGap.
HWND WindowBefore(HWND dialog, HWND field) {
  RECT f = RectIn(dialog, field);
  HWND above = nullptr;
  HWND left = nullptr;
  LONG aboveBottom = f.top - kLabelGap - 1;
  LONG leftRight = f.left - kLabelGap - 1;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (child == field) continue;
    RECT r = RectIn(dialog, child);
    if (r.bottom <= f.top && r.left < f.right && r.right > f.left && r.bottom > aboveBottom) {
      above = child;
      aboveBottom = r.bottom;
    }
    if (r.right <= f.left && r.top < f.bottom && r.bottom > f.top && r.right > leftRight) {
      left = child;
      leftRight = r.right;
    }
  }
  return above != nullptr ? above : left;
}

// The fields without a label of the dialog's template in the module, each
// named with its dialog, control id and language.
std::vector<std::string> UnlabelledFields(const DialogRecord& d, const char* language, HMODULE module) {
  std::vector<std::string> faults;
  Frame frame;
  HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(d.dialogId), frame.window, nullptr, 0);
  if (dialog == nullptr) return {Where(d, nullptr) + ": no template in " + language};
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsField(child)) continue;
    HWND before = WindowBefore(dialog, child);
    if (before == nullptr || !IsLabel(before)) {
      faults.push_back(Where(d, nullptr) + " control " + std::to_string(GetDlgCtrlID(child)) + ": no label in " +
                       language);
    }
  }
  DestroyWindow(dialog);
  return faults;
}

TEST_F(UiResourcesTest, EveryFieldOfADialogHasItsLabel) {
  Modules m = Package();
  const DialogTemplateTable* table = GetDialogTemplateTable();
  // The print type's job password shows only for the print method that
  // asks for it, in place of the field above it, whose label serves it;
  // a label of its own would stand alone while it is hidden.
  const std::set<std::pair<uint32_t, uint32_t>> servedByTheLabelAbove = {{1019, 2245}};
  int dialogs = 0;
  for (int i = 0; i < table->count; ++i) {
    const DialogRecord& d = table->rows[i];
    bool page = (d.flags & 0x33) != 0;
    bool systemDialog = (d.flags & kExplorerFileDialogFlags) != 0;
    if (page || systemDialog) continue;
    ++dialogs;
    for (const auto& [language, module] : m.languages) {
      for (const std::string& fault : UnlabelledFields(d, language, module)) {
        bool served = false;
        for (const auto& [dialogId, controlId] : servedByTheLabelAbove) {
          served = served || (d.dialogId == dialogId &&
                              fault.find(" control " + std::to_string(controlId) + ":") != std::string::npos);
        }
        if (!served) ADD_FAILURE() << fault;
      }
    }
  }
  EXPECT_GT(dialogs, 30);
}

// The check finds a field without a label: fixture dialog 1's list and
// edit box stand one under the other with nothing before them.
TEST_F(UiResourcesTest, AFieldWithoutALabelIsNamed) {
  HMODULE module = Load("UIFAULTUS.DLL");
  ASSERT_NE(module, nullptr);
  DialogRecord dialog = {1, 3003, 0x1, "XPD_IDD_PRESET", 20101, nullptr, 0, 0, nullptr, 0};
  EXPECT_EQ(UnlabelledFields(dialog, "UIFAULTUS.DLL", module),
            (std::vector<std::string>{"dialog 1 XPD_IDD_PRESET control 2001: no label in UIFAULTUS.DLL",
                                      "dialog 1 XPD_IDD_PRESET control 2003: no label in UIFAULTUS.DLL"}));
}

TEST_F(UiResourcesTest, EveryAlertOfTheSampleHasItsMessage) {
  std::ifstream file(std::string(TPLX_SOURCE_DIR) + "/data/ZTAEE1.XPD", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_NE(text.find("*Alert "), std::string::npos);
  for (const std::string& f : CheckRuleMessages(text, nullptr)) ADD_FAILURE() << f;
  // A rule naming a message without a row is named, in a one-line rule
  // and in the second entry of a rule of several lines.
  std::string faulty =
      "*Alert 9=AL_Missing: { J_Any XPD_NoSuchMessage MB_ICONQUESTION MB_YESNO AlertAtOnce NULL }\n"
      "*Alert 10=AL_Second: {\n"
      "  { J_Any XPD_DuplexEnvelopeMessage MB_ICONQUESTION MB_YESNO AlertAtOnce NULL }\n"
      "  { J_Any XPD_NoSuchMessage MB_ICONQUESTION MB_YESNO AlertAtOnce NULL }\n"
      "}\n";
  EXPECT_EQ(CheckRuleMessages(text + faulty, nullptr),
            (std::vector<std::string>{"rule AL_Missing: message XPD_NoSuchMessage has no row",
                                      "rule AL_Second: message XPD_NoSuchMessage has no row"}));
}

// Each fixture dialog has one fault against the fixture modules
// (tests/ui64/resources/fixtures/): dialog 1 holds controls 2001 (a list)
// and 2003 (an edit box), and string 900 and picture 7001 only in the
// English module.
TEST_F(UiResourcesTest, TheCheckNamesTheFaultyRecord) {
  Modules m;
  m.languages = {{"UIFAULTUS.DLL", Load("UIFAULTUS.DLL")}, {"UIFAULTJP.DLL", Load("UIFAULTJP.DLL")}};
  m.shared = Load("UIFAULTXX.DLL");
  static uint16_t picture[] = {kExtraScroll, 1, 10, 7001};
  struct Case {
    const char* name;
    ControlRecord control;
    std::vector<std::string> faults;
  } cases[] = {
      {"a control id missing from its template",
       {.nameKey = 3004, .controlId = 2002, .controlType = 42},
       {"dialog 1 XPD_IDD_PRESET control 2002: not in the template in UIFAULTUS.DLL",
        "dialog 1 XPD_IDD_PRESET control 2002: not in the template in UIFAULTJP.DLL"}},
      {"a type-43 record on an edit box", {.nameKey = 3004, .controlId = 2003, .controlType = 43},
       {"dialog 1 XPD_IDD_PRESET control 2003: type 43 needs ComboBox, the template in UIFAULTUS.DLL has Edit",
        "dialog 1 XPD_IDD_PRESET control 2003: type 43 needs ComboBox, the template in UIFAULTJP.DLL has Edit"}},
      {"a string missing in the second language", {.nameKey = 3004, .controlId = 2001, .controlType = 42, .hintId = 900},
       {"dialog 1 XPD_IDD_PRESET control 2001: string 900 missing in UIFAULTJP.DLL"}},
      {"a picture in a module its range does not name",
       {.nameKey = 3004, .controlId = 2001, .controlType = 42, .extra = picture},
       {"dialog 1 XPD_IDD_PRESET control 2001: picture 7001 is not in the shared module its range names"}},
      {"a name key outside the item names", {.nameKey = 9999, .controlId = 2001, .controlType = 42},
       {"dialog 1 XPD_IDD_PRESET control 2001: name key 9999 is not in the item names"}},
  };
  for (Case& c : cases) {
    DialogRecord dialog = {1, 3003, 0x1, "XPD_IDD_PRESET", 20101, &c.control, 0, 1, nullptr, 0};
    EXPECT_EQ(CheckResourceConsistency(&dialog, 1, m, nullptr), c.faults) << c.name;
  }
  // The sound fixture passes.
  ControlRecord sound[] = {{.nameKey = 3004, .controlId = 2001, .controlType = 42},
                           {.nameKey = 3005, .controlId = 2003, .controlType = 61}};
  DialogRecord dialog = {1, 3003, 0x1, "XPD_IDD_PRESET", 20101, sound, 0, 2, nullptr, 0};
  EXPECT_TRUE(CheckResourceConsistency(&dialog, 1, m, nullptr).empty());
  // A record marked absent is named when its template holds it after all,
  // and passes when the template lacks it.
  AbsentControls absent = {{1, 2003}};
  EXPECT_EQ(CheckResourceConsistency(&dialog, 1, m, nullptr, &absent),
            (std::vector<std::string>{"dialog 1 XPD_IDD_PRESET control 2003: absent, but in the template in UIFAULTUS.DLL",
                                      "dialog 1 XPD_IDD_PRESET control 2003: absent, but in the template in UIFAULTJP.DLL"}));
  ControlRecord variant[] = {{.nameKey = 3004, .controlId = 2001, .controlType = 42},
                             {.nameKey = 3004, .controlId = 2002, .controlType = 42}};
  DialogRecord withVariant = {1, 3003, 0x1, "XPD_IDD_PRESET", 20101, variant, 0, 2, nullptr, 0};
  absent = {{1, 2002}};
  EXPECT_TRUE(CheckResourceConsistency(&withVariant, 1, m, nullptr, &absent).empty());
}

TEST_F(UiResourcesTest, EachModuleAndLanguageServesItsResources) {
  Modules m = Package();
  for (const auto& [language, module] : m.languages) {
    ASSERT_NE(module, nullptr) << language;
    WCHAR text[64];
    EXPECT_GT(LoadStringW(module, 31001, text, 64), 0) << language;  // the first page's caption
    EXPECT_NE(LoadBitmapW(module, MAKEINTRESOURCEW(6228)), nullptr) << language;
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(6001), RT_BITMAP), nullptr) << language;
    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(1));
    EXPECT_NE(icon, nullptr) << language;
    if (icon != nullptr) DestroyIcon(icon);
    EXPECT_NE(LoadCursorW(module, MAKEINTRESOURCEW(8000)), nullptr) << language;
    EXPECT_NE(LoadCursorW(module, MAKEINTRESOURCEW(8001)), nullptr) << language;
    // The context menu: one popup whose two commands are 20002 and 20003.
    HMENU menu = LoadMenuW(module, MAKEINTRESOURCEW(20001));
    ASSERT_NE(menu, nullptr) << language;
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr) << language;
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(popup); ++i) ids.push_back(GetMenuItemID(popup, i));
    EXPECT_EQ(ids, (std::vector<UINT>{20002, 20003})) << language;
    EXPECT_EQ(GetMenuState(menu, 20003, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u) << language;
    DestroyMenu(menu);
  }
  // Pictures by their ranges: 6229 from the shared module, 6228 from the
  // UI module only; the shared module's named bitmap.
  EXPECT_NE(LoadBitmapW(m.shared, MAKEINTRESOURCEW(6229)), nullptr);
  EXPECT_EQ(FindResourceW(m.languages[0].second, MAKEINTRESOURCEW(6229), RT_BITMAP), nullptr);
  EXPECT_EQ(FindResourceW(m.shared, MAKEINTRESOURCEW(6228), RT_BITMAP), nullptr);
  for (uint16_t id = 7001; id <= 7006; ++id) EXPECT_NE(LoadBitmapW(m.shared, MAKEINTRESOURCEW(id)), nullptr) << id;
  EXPECT_NE(LoadBitmapW(m.shared, u"PAGE_BACKGROUND"), nullptr);
  // The module named like the help file carries the three job texts.
  HMODULE help = Load("ZTAEE1US.DLL");
  ASSERT_NE(help, nullptr);
  for (UINT id : {15000u, 15001u, 15002u}) {
    WCHAR text[64];
    EXPECT_GT(LoadStringW(help, id, text, 64), 0) << id;
  }
  // A module made missing does not load.
  standin::SetModuleMissing("ZTAEC1XX.DLL", true);
  EXPECT_EQ(Load("ZTAEC1XX.DLL"), nullptr);
  standin::SetModuleMissing("ZTAEC1XX.DLL", false);
}

TEST_F(UiResourcesTest, TheSheetsPagesInTheirOrder) {
  const DialogTemplateTable* table = GetDialogTemplateTable();
  std::vector<std::string> document;
  std::vector<std::string> device;
  for (int i = 0; i < table->count; ++i) {
    const DialogRecord& d = table->rows[i];
    EXPECT_NE(d.flags & 0x3, 0x3) << d.symbol;
    if (d.flags & 0x1) document.push_back(d.symbol);
    if (d.flags & 0x2) device.push_back(d.symbol);
  }
  EXPECT_EQ(document, (std::vector<std::string>{"XPD_IDD_PRESET", "XPD_IDD_BASIC", "XPD_IDD_EDIT", "XPD_IDD_FINISH",
                                                "XPD_IDD_CVRMARK", "XPD_IDD_OTHERS", "XPD_IDD_PRINTQUALITY",
                                                "XPD_IDD_DIALOG_INIT", "XPD_IDD_UTILITY"}));
  EXPECT_EQ(device, (std::vector<std::string>{"XPD_IDD_DIALOG_OPTION", "XPD_IDD_USER_CODE", "XPD_IDD_DIALOG_PRINTPOST",
                                              "XPD_IDD_ADVANCED"}));
  // Every page is made from its template without a procedure, in both
  // languages, as a child of its sheet, with each control record's window
  // of its class.
  HMODULE jp = Load("ZTAEC1JP.DLL");
  HMODULE us = Load("ZTAEC1US.DLL");
  for (int i = 0; i < table->count; ++i) {
    const DialogRecord& d = table->rows[i];
    if ((d.flags & 0x3) == 0) continue;
    for (HMODULE module : {us, jp}) {
      Frame sheet;
      HWND page = CreateDialogParamW(module, MAKEINTRESOURCEW(d.dialogId), sheet.window, nullptr, 0);
      ASSERT_NE(page, nullptr) << d.symbol;
      EXPECT_NE(GetWindowLongW(page, GWL_STYLE) & WS_CHILD, 0) << d.symbol;
      for (int k = 0; k < d.controlCount; ++k) {
        HWND control = GetDlgItem(page, d.controls[k].controlId);
        ASSERT_NE(control, nullptr) << d.symbol << " " << d.controls[k].controlId;
        const uigen::ControlClass* need = uigen::FindControlClass(d.controls[k].controlType);
        ASSERT_NE(need, nullptr);
        std::u16string cls = ClassOf(control);
        EXPECT_TRUE(cls == need->className || (d.controls[k].controlType == 105 && cls == uigen::kListViewClass))
            << d.symbol << " " << d.controls[k].controlId;
      }
      DestroyWindow(page);
    }
  }
}

}  // namespace ui_resources_test
