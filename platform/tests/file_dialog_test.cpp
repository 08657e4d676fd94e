// comdlg32's open and save dialogs as the UI script plays them:
//  - Explorer table: one file; several files of one folder (folder, NUL,
//    names, closing NUL; nFileOffset past the folder); one file under
//    multi-select (its full path); Cancel (FALSE, no error); a buffer too
//    short (FNERR_BUFFERTOOSMALL, the length needed in its first
//    character); a missing file under OFN_FILEMUSTEXIST; an existing file
//    under OFN_OVERWRITEPROMPT answered No, then a new name that takes the
//    default extension; the hook refusing CDN_FILEOK once. The hook sees
//    WM_INITDIALOG with the caller's lCustData, then the notifications.
//  - Classic template: the folder list and the type combo are filled; the
//    hook sees every command first (the combo's CBN_SELCHANGE, IDOK), IDOK
//    on a folder name moves there, and the hook's IDCANCEL on an empty
//    name ends the dialog with FALSE.
//  - Refusals: a wrong record size, a hook flag without a hook, a template
//    without instance, in memory or missing, the file steps without a file dialog, comdlg32 made missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/core.h"
#include "standin/loader.h"
#include "standin/ui_script.h"
#include "standin/user.h"
#include "standin/world.h"
#include "win/commdlg.h"
#include "win/windows.h"

namespace file_dialog_test {

std::vector<standin::UiStep> Steps(const std::string& text) {
  std::vector<standin::UiStep> steps;
  std::string error;
  EXPECT_TRUE(standin::ParseUiScript(text, "ui.txt", &steps, &error)) << error;
  return steps;
}

std::vector<std::string> gLog;
int gRefuseFileOk = 0;
std::u16string gStoredFolder;

UINT_PTR CALLBACK ExplorerHook(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    gLog.push_back("init " + std::to_string(reinterpret_cast<const OPENFILENAMEW*>(lParam)->lCustData));
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  const auto* note = reinterpret_cast<const OFNOTIFYW*>(lParam);
  switch (note->hdr.code) {
    case CDN_INITDONE:
      gLog.push_back("initdone");
      break;
    case CDN_FILEOK:
      gLog.push_back("fileok");
      if (gRefuseFileOk > 0) {
        --gRefuseFileOk;
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 1);
      }
      break;
    default:
      break;
  }
  return TRUE;
}

class FileDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\data", nullptr));
    for (const char16_t* name : {u"C:\\data\\a.kst", u"C:\\data\\b.kst"}) {
      HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      CloseHandle(file);
    }
    comdlg_ = LoadLibraryW(u"comdlg32.dll");
    ASSERT_NE(comdlg_, nullptr);
    open_ = reinterpret_cast<PFNGETOPENFILENAMEW>(GetProcAddress(comdlg_, "GetOpenFileNameW"));
    save_ = reinterpret_cast<PFNGETSAVEFILENAMEW>(GetProcAddress(comdlg_, "GetSaveFileNameW"));
    error_ = reinterpret_cast<PFNCOMMDLGEXTENDEDERROR>(GetProcAddress(comdlg_, "CommDlgExtendedError"));
    ASSERT_TRUE(open_ != nullptr && save_ != nullptr && error_ != nullptr);
    standin::ClearMessageBoxJournal();
    gLog.clear();
    gRefuseFileOk = 0;
    gStoredFolder.clear();
  }
  void TearDown() override {
    standin::SetUiScript({});
    if (comdlg_ != nullptr) FreeLibrary(comdlg_);
  }

  OPENFILENAMEW Record(DWORD flags) {
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.lpstrFilter = u"Settings files\0*.kst\0All files\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file_;
    ofn.nMaxFile = 260;
    ofn.lpstrInitialDir = u"C:\\Windows";
    ofn.Flags = flags;
    ofn.lpstrDefExt = u"kst";
    ofn.lCustData = 77;
    ofn.lpfnHook = ExplorerHook;
    return ofn;
  }

  standin::TempWorld world_;
  HMODULE comdlg_ = nullptr;
  PFNGETOPENFILENAMEW open_ = nullptr;
  PFNGETSAVEFILENAMEW save_ = nullptr;
  PFNCOMMDLGEXTENDEDERROR error_ = nullptr;
  char16_t file_[260] = {};
};

constexpr DWORD kOpen = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
constexpr DWORD kSave = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

TEST_F(FileDialogs, ExplorerDialogTable) {
  struct Case {
    const char* name;
    bool save;
    DWORD flags;
    const char* script;
    DWORD maxFile;
    int refuse;
    BOOL result;
    DWORD error;
    std::u16string file;  // up to and with the closing NUL(s)
    WORD offset;
    std::vector<std::string> notes;  // after init and initdone
  } cases[] = {
      {"one file", false, kOpen, "file \"C:\\\\data\\\\a.kst\"\n", 260, 0, TRUE, 0,
       std::u16string(u"C:\\data\\a.kst\0", 14), 8, {"fileok"}},
      {"two files", false, kOpen | OFN_ALLOWMULTISELECT, "files \"C:\\\\data\" a.kst b.kst\n", 260, 0, TRUE, 0,
       std::u16string(u"C:\\data\0a.kst\0b.kst\0\0", 21), 8, {"fileok"}},
      {"one file under multi-select", false, kOpen | OFN_ALLOWMULTISELECT, "files \"C:\\\\data\" b.kst\n", 260, 0,
       TRUE, 0, std::u16string(u"C:\\data\\b.kst\0", 14), 8, {"fileok"}},
      {"cancel", false, kOpen, "file-cancel\n", 260, 0, FALSE, 0, std::u16string(u"\0", 1), 0, {}},
      {"short buffer", false, kOpen, "file \"C:\\\\data\\\\a.kst\"\n", 10, 0, FALSE, FNERR_BUFFERTOOSMALL,
       std::u16string(1, char16_t(14)), 0, {}},
      {"missing file", false, kOpen,
       "file \"C:\\\\data\\\\c.kst\"\n"
       "expect-box \"C:\\\\data\\\\c.kst\\nFile not found.\\nCheck the file name and try again.\" \"Open\"\n",
       260, 0, FALSE, 0, std::u16string(u"\0", 1), 0, {}},
      {"overwrite answered No, then a new name", true, kSave,
       "answer NO\nfile \"C:\\\\data\\\\a.kst\"\n"
       "expect-box \"C:\\\\data\\\\a.kst already exists.\\nDo you want to replace it?\" \"Save As\"\n"
       "file \"C:\\\\data\\\\new\"\n",
       260, 0, TRUE, 0, std::u16string(u"C:\\data\\new.kst\0", 16), 8, {"fileok"}},
      {"hook refuses CDN_FILEOK once", false, kOpen, "file \"C:\\\\data\\\\a.kst\"\nfile \"C:\\\\data\\\\b.kst\"\n", 260, 1, TRUE, 0,
       std::u16string(u"C:\\data\\b.kst\0", 14), 8, {"fileok", "fileok"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(std::begin(file_), std::end(file_), u'\0');
    gLog.clear();
    gRefuseFileOk = c.refuse;
    standin::ClearMessageBoxJournal();
    standin::SetUiScript(Steps(c.script));
    OPENFILENAMEW ofn = Record(c.flags);
    ofn.nMaxFile = c.maxFile;
    EXPECT_EQ(c.save ? save_(&ofn) : open_(&ofn), c.result);
    EXPECT_EQ(error_(), c.error);
    EXPECT_EQ(std::u16string(file_, c.file.size()), c.file);
    if (c.result) {
      EXPECT_EQ(ofn.nFileOffset, c.offset);
    }
    std::vector<std::string> log{"init 77", "initdone"};
    log.insert(log.end(), c.notes.begin(), c.notes.end());
    EXPECT_EQ(gLog, log);
    EXPECT_EQ(standin::UiScriptFailure(), "");
    EXPECT_EQ(standin::UiStepsLeft(), 0u);
  }
}

// A hook in the manner of the classic folder dialog: a new file type
// lists by its pattern; OK with an empty name stores the folder the
// folder list shows and cancels.
struct ClassicSeen {
  std::vector<std::u16string> folders;  // the folder list at WM_INITDIALOG
  LRESULT selected = -1;
  LRESULT types = 0;
  std::vector<std::string> commands;
};
ClassicSeen* gClassic = nullptr;

std::u16string ListText(HWND list, LRESULT i) {
  char16_t text[260] = {};
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
  return text;
}

UINT_PTR CALLBACK ClassicHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND list = GetDlgItem(hwnd, lst2);
  if (message == WM_INITDIALOG) {
    EXPECT_EQ(reinterpret_cast<const OPENFILENAMEW*>(lParam)->lCustData, 77);
    LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) gClassic->folders.push_back(ListText(list, i));
    gClassic->selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    gClassic->types = SendDlgItemMessageW(hwnd, cmb1, CB_GETCOUNT, 0, 0);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  int id = LOWORD(wParam);
  int code = HIWORD(wParam);
  if (id != IDOK && id != IDCANCEL && !(id == cmb1 && code == CBN_SELCHANGE)) return FALSE;
  gClassic->commands.push_back(std::to_string(id) + (id == cmb1 ? " selchange" : ""));
  if (id == cmb1) {
    SetDlgItemTextW(hwnd, edt1, u"*.*");
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
  }
  char16_t name[260] = {};
  GetDlgItemTextW(hwnd, edt1, name, 260);
  if (id == IDOK && name[0] == 0) {
    // The folder: the list's entries from the drive root to the selected one.
    LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    gStoredFolder.clear();
    for (LRESULT i = 0; i <= selected; ++i) {
      std::u16string entry = ListText(list, i);
      if (!gStoredFolder.empty() && gStoredFolder.back() != u'\\') gStoredFolder += u'\\';
      gStoredFolder += entry;
    }
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return TRUE;
  }
  if (id == IDOK && std::u16string(name) == u"*.*") SetDlgItemTextW(hwnd, edt1, u"");
  return FALSE;
}

TEST_F(FileDialogs, ClassicTemplateReachesTheHookFirst) {
  std::u16string path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\UIDIALOG.DLL";
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR "/UIDIALOG.DLL"), path));
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr);
  ClassicSeen seen;
  gClassic = &seen;
  standin::SetUiScript(Steps("select 1136 1\nfile \"C:\\\\data\"\nfile \"\"\n"));
  OPENFILENAMEW ofn = Record(OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE);
  ofn.hInstance = module;
  ofn.lpTemplateName = MAKEINTRESOURCEW(4015);
  ofn.lpfnHook = ClassicHook;
  ofn.lpstrDefExt = nullptr;
  EXPECT_FALSE(open_(&ofn));
  EXPECT_EQ(error_(), 0u);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_EQ(seen.folders, (std::vector<std::u16string>{u"C:\\", u"Windows", u"Fonts", u"System32", u"Temp"}));
  EXPECT_EQ(seen.selected, 1);
  EXPECT_EQ(seen.types, 2);
  // The combo's change and the OK it sends, OK on the folder (the dialog
  // moves there), OK on the empty name and the Cancel it sends.
  EXPECT_EQ(seen.commands, (std::vector<std::string>{"1136 selchange", "1", "1", "1", "2"}));
  EXPECT_EQ(gStoredFolder, u"C:\\data");
  gClassic = nullptr;
  FreeLibrary(module);
}

TEST_F(FileDialogs, RefusalsAndMissingModule) {
  struct Case {
    const char* name;
    DWORD size;
    DWORD flags;
    bool noHook;
    DWORD error;
  } cases[] = {
      {"record size", 76, kOpen, false, CDERR_STRUCTSIZE},
      {"hook flag without a hook", sizeof(OPENFILENAMEW), kOpen, true, CDERR_NOHOOK},
      {"template without an instance", sizeof(OPENFILENAMEW), OFN_ENABLETEMPLATE, false, CDERR_NOHINSTANCE},
      {"template in memory", sizeof(OPENFILENAMEW), OFN_ENABLETEMPLATEHANDLE, false, CDERR_NOTEMPLATE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OPENFILENAMEW ofn = Record(c.flags);
    ofn.lStructSize = c.size;
    if (c.noHook) ofn.lpfnHook = nullptr;
    EXPECT_FALSE(open_(&ofn));
    EXPECT_EQ(error_(), c.error);
  }
  // A template the module lacks.
  std::u16string path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\UIDIALOG.DLL";
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR "/UIDIALOG.DLL"), path));
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr);
  OPENFILENAMEW ofn = Record(OFN_ENABLETEMPLATE | OFN_ENABLEHOOK);
  ofn.hInstance = module;
  ofn.lpTemplateName = MAKEINTRESOURCEW(4999);
  EXPECT_FALSE(save_(&ofn));
  EXPECT_EQ(error_(), CDERR_FINDRESFAILURE);

  // The file steps need a file dialog: here the active dialog is another.
  standin::SetUiScript(Steps("file a.kst\n"));
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(400), nullptr, nullptr, 0), IDCANCEL);
  EXPECT_EQ(standin::UiScriptFailure(), "ui.txt:1: no file dialog is open");
  FreeLibrary(module);

  FreeLibrary(comdlg_);
  comdlg_ = nullptr;
  standin::SetModuleMissing("comdlg32.dll", true);
  EXPECT_EQ(LoadLibraryW(u"comdlg32.dll"), nullptr);
  standin::SetModuleMissing("comdlg32.dll", false);
}

}  // namespace file_dialog_test
