// The preferences host's session: input DEVMODE, the call into the
// printer's interface DLL with the UI script in its sheet, and the report.
#include "prefs_session.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <vector>

#include "devmode_build.h"
#include "devmode_file.h"
#include "devmode_text.h"
#include "input_file.h"
#include "output_path.h"
#include "list_entries.h"
#include "page_files.h"
#include "png_file.h"
#include "shown_text.h"
#include "standin/core.h"
#include "standin/display.h"
#include "standin/user.h"
#include "standin/world.h"
#include "store_snapshot.h"
#include "win/commdlg.h"
#include "win/compstui.h"
#include "win/windows.h"

namespace tplxprefs {
namespace {

typedef LONG(WINAPI* AdvancedDocumentPropertiesProc)(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                     PDEVMODEW pdmOutput, PDEVMODEW pdmInput);
typedef BOOL(WINAPI* PrinterPropertiesProc)(HWND hWnd, HANDLE hPrinter);

// Where the host's own "dump" step writes the window tree.
std::ostream* gReport = nullptr;

bool RunDumpStep(const standin::UiStep&, std::string*) {
  if (gReport != nullptr) *gReport << "window tree:\n" << standin::DumpWindowTree();
  return true;
}

// The host's "lists" step: the shown lists and combo boxes of the dialog
// in front with their entries and selections.
bool RunListsStep(const standin::UiStep&, std::string*) {
  if (gReport != nullptr) *gReport << "lists:\n" << DescribeShownLists();
  return true;
}

void RegisterHostSteps() {
  static const bool registered =
      standin::RegisterUiStep({"dump", 0, 0, RunDumpStep}) && standin::RegisterUiStep({"lists", 0, 0, RunListsStep});
  (void)registered;
}

std::string Utf8(const std::u16string& s) {
  std::string out(s.size() * 3 + 1, 0);
  int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(),
                              static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string Shown(const std::u16string& s) { return "\"" + hostkit::ShownText(Utf8(s)) + "\""; }

std::string Hex(uint32_t v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, v);
  return text;
}

std::string ErrorName(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED: return "ERROR_ACCESS_DENIED (5)";
    case ERROR_INVALID_PRINTER_NAME: return "ERROR_INVALID_PRINTER_NAME (1801)";
    default: return "error " + std::to_string(error);
  }
}

const char* AnswerName(int answer) {
  switch (answer) {
    case IDOK: return "IDOK";
    case IDCANCEL: return "IDCANCEL";
    case IDABORT: return "IDABORT";
    case IDRETRY: return "IDRETRY";
    case IDIGNORE: return "IDIGNORE";
    case IDYES: return "IDYES";
    case IDNO: return "IDNO";
    default: return "answer";
  }
}

// The printer's interface DLL (its driver's config file), loaded; null
// with *error when it cannot be found or loaded.
HMODULE LoadInterfaceDll(HANDLE printer, std::string* file, std::string* error) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<uint8_t> buffer(needed > sizeof(DRIVER_INFO_2W) ? needed : sizeof(DRIVER_INFO_2W));
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
    *error = "the printer's driver cannot be found (" + ErrorName(GetLastError()) + ")";
    return nullptr;
  }
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  *file = info->pConfigFile != nullptr ? Utf8(info->pConfigFile) : "";
  HMODULE module = info->pConfigFile != nullptr ? LoadLibraryW(info->pConfigFile) : nullptr;
  if (module == nullptr) *error = "the printer's interface DLL " + hostkit::Quoted(*file) + " cannot be loaded";
  return module;
}

// What the session watches in the sheet while the script runs: the
// property sheet's window and the last picture of each page shown, by tab.
// The dialogs opened over the sheet are pictured as each closes, in the
// order they closed.
struct DialogPicture {
  WORD templateId = 0;
  standin::Pixels pixels;
};
struct SheetWatch {
  HWND sheet = nullptr;
  std::map<int, standin::Pixels> pictures;
  std::vector<DialogPicture> dialogs;
  bool keepPictures = false;
  bool endedOpen = false;
};

HWND FindSheet() {
  for (HWND top = GetTopWindow(nullptr); top != nullptr; top = GetWindow(top, GW_HWNDNEXT)) {
    HWND tab = GetDlgItem(top, IDC_SHEET_TAB);
    if (tab != nullptr && standin::WindowClassName(tab) == WC_TABCONTROLW) return top;
  }
  return nullptr;
}

// Takes the picture of the sheet's current page as the user sees it now.
void WatchSheet(SheetWatch* watch) {
  if (watch->sheet == nullptr || !IsWindow(watch->sheet)) watch->sheet = FindSheet();
  if (watch->sheet == nullptr || !watch->keepPictures) return;
  HWND page = reinterpret_cast<HWND>(SendMessageW(watch->sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  HWND tab = GetDlgItem(watch->sheet, IDC_SHEET_TAB);
  if (page == nullptr || tab == nullptr) return;
  int index = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
  // A window DC makes the sheet's surface when nothing has drawn yet.
  if (HDC dc = GetDC(page)) ReleaseDC(page, dc);
  standin::Pixels pixels = standin::WindowClientPixels(page);
  if (index >= 0 && !pixels.colors.empty()) watch->pictures[index] = std::move(pixels);
}

// Takes the picture of a dialog as its modal loop ends: every dialog but
// the sheet itself, whose pages are pictured one by one.
void WatchClosingDialog(HWND dialog, void* data) {
  auto* watch = static_cast<SheetWatch*>(data);
  // The sheet is the dialog no window owns.
  if (!watch->keepPictures || dialog == watch->sheet || GetWindow(dialog, GW_OWNER) == nullptr) return;
  if (HDC dc = GetDC(dialog)) ReleaseDC(dialog, dc);
  standin::Pixels pixels = standin::WindowClientPixels(dialog);
  if (pixels.colors.empty()) return;
  try {
    watch->dialogs.push_back(DialogPicture{standin::DialogTemplateId(dialog), std::move(pixels)});
  } catch (const std::bad_alloc&) {
    // Not pictured; the session goes on.
  }
}

// The script as it runs: a look at the sheet before each of the user's
// steps, and after the last one a mark that the script ended with the
// sheet still open (the window system then closes it with Cancel).
std::vector<standin::UiStep> WatchedSteps(const SessionOptions& options, SheetWatch* watch) {
  std::vector<standin::UiStep> steps;
  if (options.dump) steps.push_back(standin::UiStepOf("dump", {}));
  for (const standin::UiStep& step : options.steps) {
    steps.push_back(standin::UiCall([watch] { WatchSheet(watch); }));
    steps.push_back(step);
  }
  steps.push_back(standin::UiCall([watch] {
    WatchSheet(watch);
    watch->endedOpen = true;
  }));
  return steps;
}

void ReportSheet(std::ostream& out) {
  std::vector<standin::ComPropSheetRecord> com = standin::ComPropSheetJournal();
  std::vector<standin::PropertySheetRecord> sheets = standin::PropertySheetJournal();
  if (!com.empty()) {
    const standin::ComPropSheetRecord& c = com.back();
    out << "sheet: title " << (c.hasTitle ? Shown(c.title) : std::string("null (no printer name in the header)"))
        << ", header flags " << Hex(c.flags, 4) << ", icon " << c.iconId << "\n";
  }
  if (sheets.empty()) {
    out << "pages: none shown\n";
    return;
  }
  // The outermost sheet closes last; sheets that closed before it were
  // opened from its pages.
  const standin::PropertySheetRecord& main = sheets.back();
  out << "pages (" << main.pages.size() << "):\n";
  for (size_t i = 0; i < main.pages.size(); ++i) {
    const standin::PropertySheetPageRecord& p = main.pages[i];
    out << "  " << i + 1 << ". dialog "
        << (p.templateId != 0 ? std::to_string(p.templateId) : Shown(p.templateName)) << " " << Shown(p.title)
        << (p.shown ? " (opened)" : "") << "\n";
  }
  for (size_t s = 0; s + 1 < sheets.size(); ++s) {
    out << "property sheet opened from a page: " << Shown(sheets[s].caption) << ", " << sheets[s].pages.size()
        << " page(s), answered " << sheets[s].answer << "\n";
  }
}

void ReportBoxes(std::ostream& out) {
  std::vector<standin::MessageBoxRecord> boxes = standin::MessageBoxJournal();
  out << "message boxes:" << (boxes.empty() ? " none" : "") << "\n";
  for (size_t i = 0; i < boxes.size(); ++i) {
    const standin::MessageBoxRecord& b = boxes[i];
    out << "  " << i + 1 << ". caption " << Shown(b.caption) << ", text " << Shown(b.text) << ", style "
        << Hex(b.style, 8) << ", answered " << AnswerName(b.answer) << " (" << b.answer << ", "
        << (b.scripted ? "scripted" : "default") << ")\n";
  }
}

void ReportDialogsAndMenus(std::ostream& out) {
  std::vector<standin::FileDialogRecord> files = standin::FileDialogJournal();
  out << "file dialogs:" << (files.empty() ? " none" : "") << "\n";
  for (const standin::FileDialogRecord& f : files) {
    out << "  " << (f.save ? "save" : "open") << " " << Shown(f.caption) << ": "
        << (f.chosen ? "chose " + Shown(f.file) : std::string("cancelled")) << "\n";
  }
  std::vector<standin::PopupMenuRecord> menus = standin::PopupMenuJournal();
  out << "menus:" << (menus.empty() ? " none" : "") << "\n";
  for (const standin::PopupMenuRecord& m : menus) {
    out << "  popup of " << m.items << " item(s): "
        << (m.command != 0 ? "command " + std::to_string(m.command) : std::string("dismissed")) << " ("
        << (m.scripted ? "scripted" : "no step chose") << ")\n";
  }
}

void ReportDevmode(std::ostream& out, const std::vector<DevmodeValue>& values, const std::string& privateNote) {
  for (const DevmodeValue& v : values) out << "  " << v.name << " " << v.text << "\n";
  if (!privateNote.empty()) out << "  private part: " << privateNote << "\n";
}

// The driver's bidi flag in the printer's data: the driver writes it back
// as it was to find out whether the caller may write the printer's data,
// and when it may not keeps what it would store there in its own cache
// file instead. A refusal of it is that answer (a plain user's is
// expected), not a setting lost.
constexpr char16_t kRightsCheckValue[] = u"BidiFlag";

bool IsRightsCheck(const standin::RefusedWrite& r) {
  return r.store == "printer data" && r.name == kRightsCheckValue;
}

// The printer properties' probe of the right to change the printer: the
// value "Permission" written before the sheet opens. Its refusal makes the
// sheet read-only, which the report shows; it is no setting lost.
constexpr char16_t kPermissionProbeValue[] = u"Permission";

bool IsPermissionProbe(const standin::RefusedWrite& r) {
  return r.store == "printer data" && r.name == kPermissionProbeValue;
}

// The refused writes, one line each; unless `full`, the writes of one value
// refused again and again are one line with their count, and the driver's
// checks of its right to write the printer's data are left out.
void ReportRefusals(std::ostream& out, bool full) {
  std::vector<std::string> lines;
  std::map<std::string, size_t> counts;
  for (const standin::RefusedWrite& r : standin::RefusedWrites()) {
    if (!full && IsRightsCheck(r)) continue;
    std::string line = "  " + r.store + " " + Shown(r.place) + (r.name.empty() ? "" : " " + Shown(r.name)) + ": " +
                       ErrorName(r.error) +
                       (IsRightsCheck(r) ? " (the driver's check whether this user may write the printer's data)" : "") +
                       (IsPermissionProbe(r) ? " (the driver's check whether this user may change the printer)" : "");
    if (full || counts[line]++ == 0) lines.push_back(line);
  }
  if (lines.empty()) return;
  out << " writes the stand-in refused:\n";
  for (const std::string& line : lines) {
    size_t times = full ? 1 : counts[line];
    out << line << (times > 1 ? ", " + std::to_string(times) + " times (--full lists each)" : "") << "\n";
  }
}

// Whether the stand-in refused a write that ReportRefusals lists without
// `full`.
bool AnyRefusalShown() {
  for (const standin::RefusedWrite& r : standin::RefusedWrites()) {
    if (!IsRightsCheck(r)) return true;
  }
  return false;
}

// The error of the refusals when every one had the same; 0 otherwise. The
// driver's checks of its rights (the bidi flag, the permission probe) do
// not count.
DWORD CommonRefusal() {
  DWORD common = 0;
  for (const standin::RefusedWrite& r : standin::RefusedWrites()) {
    if (IsRightsCheck(r) || IsPermissionProbe(r)) continue;
    if (common != 0 && r.error != common) return 0;
    common = r.error;
  }
  return common;
}

// The status bytes the driver sets from the call itself on every call: who
// called (the spooler's DEVMODE holds 1, an application's call without
// DM_USER_DEFAULT 0) and whether the caller is an administrator. They
// differ from a default that the spooler or an administrator made without
// any setting having changed, so the report's changes show them only with
// --full, each with what it records.
struct CallStatusItem {
  const char* name;
  const char* note;
};
constexpr CallStatusItem kCallStatusItems[] = {
    {"xdmCallSrc", "who called, set by the driver on every call"},
    {"xdmAdmin", "whether the caller is an administrator, set by the driver on every call"},
};

// The call status item a "name: before -> after" line of DevmodeChanges
// names; null for any other line.
const CallStatusItem* CallStatusOf(const std::string& line) {
  for (const CallStatusItem& item : kCallStatusItems) {
    if (line.rfind(std::string(item.name) + ": ", 0) == 0) return &item;
  }
  return nullptr;
}

bool CurrentUserIsAdmin() {
  std::string value = standin::GetProfileValue("is_admin");
  for (char& c : value) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return value == "1" || value == "true" || value == "yes" || value == "on";
}

std::string CurrentUser() {
  WCHAR name[257] = {};
  DWORD size = 257;
  return GetUserNameW(name, &size) ? Utf8(name) : std::string("(unknown)");
}

// What was asked for (the --set fields, and what the input file changes of
// the printer's default) and what the driver handed back for each:
// taken, changed to another value, or dropped (the value it had before).
void ReportAsked(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& asked,
                 const std::vector<DevmodeValue>& base, const std::vector<DevmodeValue>& after, bool haveOutput) {
  if (asked.empty()) return;
  std::map<std::string, std::string> was;
  for (const DevmodeValue& v : base) was[v.name] = v.text;
  std::map<std::string, std::string> now;
  for (const DevmodeValue& v : after) now[v.name] = v.text;
  out << "asked for, and what the driver did:\n";
  for (const auto& [name, value] : asked) {
    out << "  " << name << " " << value << ": ";
    auto it = now.find(name);
    if (!haveOutput || it == now.end()) {
      out << "no DEVMODE came back\n";
    } else if (it->second == value) {
      out << "taken\n";
    } else if (was.count(name) && was[name] == it->second) {
      out << "dropped (kept " << it->second << ")\n";
    } else {
      out << "changed to " << it->second << "\n";
    }
  }
}

// The name under which a described DEVMODE shows a --set field: a public
// field or an item by name (any case) or by item id.
std::string ShownNameOf(const std::string& field, const std::vector<DevmodeValue>& values) {
  auto lower = [](std::string t) {
    for (char& c : t) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return t;
  };
  char* end = nullptr;
  unsigned long id = std::strtoul(field.c_str(), &end, 0);
  bool byId = !field.empty() && end != nullptr && *end == 0;
  for (const DevmodeValue& v : values) {
    if (byId ? (v.id != 0 && v.id == id) : lower(v.name) == lower(field)) return v.name;
  }
  return field;
}

// The pixels of a page as a picture (0xRRGGBB).
tplxrender::Picture PictureOf(const standin::Pixels& pixels) {
  tplxrender::Picture picture;
  picture.width = pixels.width;
  picture.height = pixels.height;
  picture.pixels.reserve(pixels.colors.size());
  for (COLORREF c : pixels.colors) picture.pixels.push_back((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
  return picture;
}

// Removes the dialog pictures (dialog-N-ID.png) an earlier run left in the
// folder; nothing else.
bool RemoveDialogFiles(const std::string& folder, std::string* error) {
  std::error_code ec;
  std::vector<std::filesystem::path> old;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() > 4 && name.starts_with("dialog-") && name.ends_with(".png") &&
        tplxrender::IsPageFileName("page-" + name.substr(7), tplxrender::PageFileKind::DialogPage)) {
      old.push_back(it->path());
    }
  }
  for (const std::filesystem::path& path : old) {
    if (!std::filesystem::remove(path, ec) && ec) break;
  }
  if (ec) {
    *error = "cannot clear the earlier dialog pictures in '" + folder + "': " + ec.message();
    return false;
  }
  return true;
}

// Writes each page's last picture as DIR/page-N-DIALOG.png and each
// dialog's as DIR/dialog-N-ID.png (N: the order they closed in); false with
// *error when one cannot be written.
bool WritePictures(const SheetWatch& watch, const std::string& folder, std::ostream& out, std::string* error) {
  std::vector<standin::PropertySheetRecord> sheets = standin::PropertySheetJournal();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!tplxrender::RemovePageFiles(folder, tplxrender::PageFileKind::DialogPage, error)) return false;
  if (!RemoveDialogFiles(folder, error)) return false;
  out << "page pictures:" << (watch.pictures.empty() ? " none (no page was shown)" : "") << "\n";
  for (const auto& [index, pixels] : watch.pictures) {
    WORD id = 0;
    if (!sheets.empty() && static_cast<size_t>(index) < sheets.back().pages.size()) {
      id = sheets.back().pages[index].templateId;
    }
    std::string path = folder + "/page-" + std::to_string(index + 1) + "-" + std::to_string(id) + ".png";
    if (!tplxrender::WritePng(path, PictureOf(pixels), error)) return false;
    out << "  " << path << " (" << pixels.width << " x " << pixels.height << ")\n";
  }
  if (!watch.dialogs.empty()) out << "dialog pictures:\n";
  for (size_t n = 0; n < watch.dialogs.size(); ++n) {
    const DialogPicture& d = watch.dialogs[n];
    std::string path = folder + "/dialog-" + std::to_string(n + 1) + "-" + std::to_string(d.templateId) + ".png";
    if (!tplxrender::WritePng(path, PictureOf(d.pixels), error)) return false;
    out << "  " << path << " (" << d.pixels.width << " x " << d.pixels.height << ")\n";
  }
  return true;
}


// Opens the printer as the caller's purpose needs: the properties try full
// access first and fall back as an application does.
HANDLE OpenForSession(std::u16string name, bool properties) {
  HANDLE handle = nullptr;
  if (!properties) return OpenPrinterW(name.data(), &handle, nullptr) ? handle : nullptr;
  for (DWORD access : {PRINTER_ALL_ACCESS, PRINTER_READ, PRINTER_ACCESS_USE}) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    if (OpenPrinterW(name.data(), &handle, &defaults)) return handle;
  }
  return nullptr;
}

// The input DEVMODE as an application builds it: a file, or the printer's
// default (stored, else asked of the driver), with the fields set.
// *base is the DEVMODE before the fields are set.
bool InputDevmode(const SessionOptions& options, HANDLE printer, std::vector<uint8_t>* base,
                  std::vector<uint8_t>* devmode, std::string* error) {
  if (!options.inFile.empty()) {
    if (!tplxprint::ReadDevmodeFile(options.inFile, devmode, error)) return false;
  } else {
    *devmode = tplxprint::StoredDevmode(printer);
    if (devmode->empty()) {
      std::u16string name = options.printer;
      LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
      if (size > 0 && size <= static_cast<LONG>(hostkit::kMaxDevmodeBytes)) {
        devmode->assign(static_cast<size_t>(size), 0);
        if (DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<PDEVMODEW>(devmode->data()), nullptr,
                                DM_OUT_BUFFER) < 0 ||
            !CheckDevmode(devmode, error)) {
          devmode->clear();
        }
      }
    }
  }
  *base = *devmode;
  for (const auto& [field, value] : options.sets) {
    if (devmode->empty()) {
      *error = "the printer has no default DEVMODE to set " + field + " in (give one with --in FILE)";
      return false;
    }
    if (!SetDevmodeValue(devmode, field, value, error)) return false;
  }
  return true;
}

// DM_UPDATE: the output DEVMODE becomes the printer's default, which the
// spooler hands every application (and tplxhost print) from then on. The
// printer is opened for that with full access, which an administrator has.
// False with *why when the spooler refuses.
bool StoreAsDefault(std::u16string name, const std::vector<uint8_t>& devmode, std::string* why) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(name.data(), &handle, &defaults)) {
    *why = ErrorName(GetLastError());
    return false;
  }
  DWORD needed = 0;
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  std::vector<uint8_t> buffer(std::max<size_t>(needed, sizeof(PRINTER_INFO_2W)));
  bool ok = GetPrinterW(handle, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed) != FALSE;
  if (ok) {
    PRINTER_INFO_2W info;
    std::memcpy(&info, buffer.data(), sizeof info);
    std::vector<uint8_t> copy = devmode;
    info.pDevMode = reinterpret_cast<PDEVMODEW>(copy.data());
    ok = SetPrinterW(handle, 2, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
  }
  if (!ok) *why = ErrorName(GetLastError());
  ClosePrinter(handle);
  return ok;
}

const char* CallName(SessionCall call) {
  switch (call) {
    case SessionCall::Preferences: return "DrvDocumentProperties (through DocumentPropertiesW)";
    case SessionCall::Advanced: return "DrvAdvancedDocumentProperties (as AdvancedDocumentPropertiesW)";
    case SessionCall::PrinterProperties: return "PrinterProperties";
  }
  return "";
}

std::string AnswerText(SessionCall call, LONG answer) {
  if (answer < 0) return std::to_string(answer) + " (failed)";
  if (call == SessionCall::Preferences && (answer == IDOK || answer == IDCANCEL)) {
    return std::string(AnswerName(answer)) + " (" + std::to_string(answer) + ")";
  }
  if (call != SessionCall::Preferences) return std::string(answer != 0 ? "TRUE" : "FALSE") + " (" + std::to_string(answer) + ")";
  return std::to_string(answer);
}

}  // namespace

bool AddScriptFile(const std::string& path, SessionOptions* options, std::string* error) {
  RegisterHostSteps();
  std::string text;
  std::string problem;
  if (!hostkit::ReadInputFile(path, 1 << 20, &text, &problem)) {
    *error = problem.find(path) == std::string::npos ? path + ": " + problem : problem;
    return false;
  }
  return standin::ParseUiScript(text, path, &options->steps, error);
}

bool AddStepText(const std::string& text, int index, SessionOptions* options, std::string* error) {
  RegisterHostSteps();
  if (text.find('\n') != std::string::npos) {
    *error = "--step:" + std::to_string(index) + ": one step a --step";
    return false;
  }
  std::vector<standin::UiStep> steps;
  if (!standin::ParseUiScript(text, "--step", &steps, error)) {
    // The text is one line: its place is the --step's number.
    size_t colon = error->find(": ");
    *error = "--step:" + std::to_string(index) + (colon != std::string::npos ? error->substr(colon) : ": " + *error);
    return false;
  }
  for (standin::UiStep& s : steps) s.line = index;
  options->steps.insert(options->steps.end(), steps.begin(), steps.end());
  return true;
}

bool ParseMode(const std::string& text, DWORD* mode, std::string* error) {
  static const std::pair<const char*, DWORD> kNames[] = {
      {"IN_PROMPT", DM_IN_PROMPT}, {"PROMPT", DM_PROMPT},   {"IN_BUFFER", DM_IN_BUFFER}, {"MODIFY", DM_MODIFY},
      {"OUT_BUFFER", DM_OUT_BUFFER}, {"COPY", DM_COPY},     {"UPDATE", DM_UPDATE},       {"ADVANCED", DM_ADVANCED},
      {"NOPERMISSION", DM_NOPERMISSION}, {"USER_DEFAULT", DM_USER_DEFAULT}};
  char* end = nullptr;
  unsigned long number = std::strtoul(text.c_str(), &end, 0);
  if (!text.empty() && end != nullptr && *end == 0) {
    if (number > 0xFFFFFFFFul) {
      *error = "--mode " + hostkit::ShownText(text) + " is too large";
      return false;
    }
    *mode = static_cast<DWORD>(number);
    return true;
  }
  DWORD flags = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t stop = text.find_first_of("|,", start);
    if (stop == std::string::npos) stop = text.size();
    std::string word;
    for (size_t i = start; i < stop; ++i) {
      char c = text[i];
      if (c != ' ') word += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    if (word.rfind("DM_", 0) == 0) word = word.substr(3);
    bool known = false;
    for (const auto& [name, bit] : kNames) {
      if (word == name) {
        flags |= bit;
        known = true;
      }
    }
    if (!known) {
      *error = "--mode: unknown flag '" + hostkit::ShownText(word) +
               "' (IN_PROMPT, IN_BUFFER, OUT_BUFFER, UPDATE, ADVANCED, NOPERMISSION, USER_DEFAULT or a number)";
      return false;
    }
    start = stop + 1;
  }
  *mode = flags;
  return true;
}

std::string ModeText(DWORD mode) {
  static const std::pair<DWORD, const char*> kBits[] = {
      {DM_UPDATE, "DM_UPDATE"},           {DM_OUT_BUFFER, "DM_OUT_BUFFER"},   {DM_IN_PROMPT, "DM_IN_PROMPT"},
      {DM_IN_BUFFER, "DM_IN_BUFFER"},     {DM_ADVANCED, "DM_ADVANCED"},       {DM_NOPERMISSION, "DM_NOPERMISSION"},
      {DM_USER_DEFAULT, "DM_USER_DEFAULT"}};
  std::string text;
  DWORD rest = mode;
  for (const auto& [bit, name] : kBits) {
    if (!(mode & bit)) continue;
    text += (text.empty() ? "" : " | ") + std::string(name);
    rest &= ~bit;
  }
  if (rest != 0) text += (text.empty() ? "" : " | ") + Hex(rest, 1);
  return text.empty() ? "0" : text;
}

int RunSession(const SessionOptions& options, std::ostream& out, std::ostream& err) {
  bool properties = options.call == SessionCall::PrinterProperties;
  HANDLE printer = OpenForSession(options.printer, properties);
  if (printer == nullptr) {
    err << "tplxhost: no printer " << Shown(options.printer)
        << " in this world (tplxhost printer list shows the printers)\n";
    return kExitUsage;
  }
  struct Closer {
    HANDLE h;
    ~Closer() { ClosePrinter(h); }
  } closer{printer};

  std::string error;
  std::vector<uint8_t> base;
  std::vector<uint8_t> input;
  if (!properties && !InputDevmode(options, printer, &base, &input, &error)) {
    err << "tplxhost: " << error << "\n";
    return kExitUsage;
  }
  std::string dllFile;
  HMODULE module = LoadInterfaceDll(printer, &dllFile, &error);
  if (module == nullptr) {
    err << "tplxhost: " << error << "\n";
    return kExitNotCalled;
  }
  struct Unloader {
    HMODULE m;
    ~Unloader() { FreeLibrary(m); }
  } unloader{module};
  const char* entryName = options.call == SessionCall::Preferences ? "DrvDocumentProperties"
                          : options.call == SessionCall::Advanced  ? "DrvAdvancedDocumentProperties"
                                                                   : "PrinterProperties";
  FARPROC entry = GetProcAddress(module, entryName);
  if (entry == nullptr) {
    err << "tplxhost: the printer's interface DLL " << hostkit::Quoted(dllFile) << " has no export " << entryName
        << "\n";
    return kExitNotCalled;
  }

  std::u16string name = options.printer;
  std::vector<uint8_t> output;
  if (!properties) {
    LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
    if (size < 0) {
      out << "printer " << Shown(name) << ": the driver answered " << size << " when asked its DEVMODE size\n";
      return kExitNotCalled;
    }
    output.assign(std::max<size_t>(static_cast<size_t>(size), input.size()), 0);
  }

  bool prompt = options.call == SessionCall::PrinterProperties || options.call == SessionCall::Advanced ||
                (options.mode & DM_IN_PROMPT) != 0;
  out << "printer " << Shown(name) << ": " << CallName(options.call);
  if (options.call == SessionCall::Preferences) out << ", fMode " << Hex(options.mode, 8) << " (" << ModeText(options.mode) << ")";
  out << "\n";
  if (!prompt && !options.steps.empty()) out << "note: without DM_IN_PROMPT no user interface runs: the script is ignored\n";

  // What changed is told from the DEVMODE the session started from (the
  // printer's default or the file), so that the fields set here show too.
  std::vector<DevmodeValue> before;
  std::string beforeNote;
  if (!base.empty()) before = DescribeDevmode(base, &beforeNote);
  std::string inputNote;
  std::vector<DevmodeValue> inputValues;
  if (!input.empty()) inputValues = DescribeDevmode(input, &inputNote);
  if (!options.sets.empty()) {
    std::vector<std::string> set = DevmodeChanges(before, inputValues);
    out << "input DEVMODE: " << (options.inFile.empty() ? "the printer's default" : options.inFile);
    // --set values that it holds already change nothing of it.
    out << (set.empty() ? ", which already holds the values set\n" : ", with\n");
    for (const std::string& line : set) out << "  " << line << "\n";
  }
  // What was asked for: the values the input file gives otherwise than the
  // printer's default, then the --set fields, each with the value it asks.
  // The driver's answer is told against the printer's default.
  std::vector<DevmodeValue> reference = before;
  std::vector<std::pair<std::string, std::string>> asked;
  std::map<std::string, std::string> inputText;
  for (const DevmodeValue& v : inputValues) inputText[v.name] = v.text;
  if (!options.inFile.empty() && !properties) {
    std::vector<uint8_t> stored = tplxprint::StoredDevmode(printer);
    std::string storedNote;
    if (!stored.empty()) reference = DescribeDevmode(stored, &storedNote);
    std::map<std::string, std::string> defaults;
    for (const DevmodeValue& v : reference) defaults[v.name] = v.text;
    for (const DevmodeValue& v : inputValues) {
      auto it = defaults.find(v.name);
      if (v.name != "dmDeviceName" && it != defaults.end() && it->second != v.text) asked.emplace_back(v.name, v.text);
    }
  }
  for (const auto& [field, value] : options.sets) {
    std::string shown = ShownNameOf(field, inputValues);
    std::pair<std::string, std::string> entry{shown, inputText.count(shown) ? inputText[shown] : value};
    auto same = std::find_if(asked.begin(), asked.end(), [&](const auto& a) { return a.first == shown; });
    if (same != asked.end()) {
      *same = entry;
    } else {
      asked.push_back(entry);
    }
  }
  StoreSnapshot storesBefore = TakeSnapshot(printer);
  standin::ClearMessageBoxJournal();
  standin::ClearSessionJournals();
  standin::ClearRefusedWrites();
  SheetWatch watch;
  watch.keepPictures = !options.imagesDir.empty();
  gReport = &out;
  standin::SetUiScript(prompt ? WatchedSteps(options, &watch) : std::vector<standin::UiStep>{});
  standin::SetModalDialogWatcher(WatchClosingDialog, &watch);
  std::vector<uint8_t> inputCopy = input;  // the driver may not change the caller's input
  PDEVMODEW in = inputCopy.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(inputCopy.data());
  PDEVMODEW outDm = output.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(output.data());
  LONG answer = -1;
  switch (options.call) {
    case SessionCall::Preferences:
      answer = DocumentPropertiesW(nullptr, printer, name.data(), outDm, in, options.mode);
      break;
    case SessionCall::Advanced:
      answer = reinterpret_cast<AdvancedDocumentPropertiesProc>(entry)(nullptr, printer, name.data(), outDm, in);
      break;
    case SessionCall::PrinterProperties:
      answer = reinterpret_cast<PrinterPropertiesProc>(entry)(nullptr, printer);
      break;
  }
  size_t stepsLeft = standin::UiStepsLeft();
  std::string failure = standin::UiScriptFailure();
  standin::SetUiScript({});
  standin::SetModalDialogWatcher(nullptr, nullptr);
  gReport = nullptr;
  StoreSnapshot storesAfter = TakeSnapshot(printer);

  out << "answer: " << AnswerText(options.call, answer) << "\n";
  ReportSheet(out);
  ReportBoxes(out);
  ReportDialogsAndMenus(out);
  if (prompt) {
    if (!failure.empty()) {
      out << "script: failed: " << failure << "\n";
    } else if (watch.endedOpen) {
      out << "script: ended without ok or cancel: the sheet was closed with Cancel\n";
    } else if (stepsLeft > 1) {
      // Each step of the script comes after a watch of the sheet, and one
      // watch ends the list: what is left is the watch of the next step
      // or not, then pairs and the last watch.
      out << "script: the sheet closed with " << stepsLeft / 2 << " step(s) not run\n";
    } else {
      out << "script: every step ran\n";
    }
  }

  bool haveOutput = false;
  std::vector<DevmodeValue> after;
  if (!properties) {
    bool outputAsked = options.call == SessionCall::Advanced || (options.mode & (DM_OUT_BUFFER | DM_UPDATE)) != 0;
    // A cancelled sheet hands nothing back: only an answer of success
    // fills the buffer.
    bool succeeded = options.call == SessionCall::Advanced ? answer > 0 : answer == IDOK;
    std::string checkError;
    if (outputAsked && succeeded && CheckDevmode(&output, &checkError)) {
      haveOutput = true;
      std::string note;
      after = DescribeDevmode(output, &note);
      out << "output DEVMODE (" << output.size() << " bytes):\n";
      ReportDevmode(out, after, note);
    } else {
      out << "output DEVMODE: none" << (checkError.empty() ? "" : " (" + checkError + ")") << "\n";
    }
  }

  if (!properties) ReportAsked(out, asked, reference, after, haveOutput);

  out << "changed settings:\n";
  bool any = false;
  if (haveOutput) {
    std::vector<std::string> changes;
    for (const std::string& line : DevmodeChanges(before, after)) {
      const CallStatusItem* status = CallStatusOf(line);
      if (status == nullptr) {
        changes.push_back(line);
      } else if (options.full) {
        changes.push_back(line + " (" + status->note + ")");
      }
    }
    if (!changes.empty()) {
      out << " DEVMODE (" << (options.inFile.empty() ? "the printer's default" : "the input file") << " to the output):\n";
      for (const std::string& line : changes) out << "  " << line << "\n";
      any = true;
    }
  }
  // A new settings file is told by the settings in which it differs from
  // the DEVMODE the session started from, unless every key is asked for.
  std::map<std::string, std::string> startedFrom;
  for (const DevmodeValue& v : before) startedFrom[v.name] = v.text;
  std::vector<std::string> stores =
      SnapshotChanges(storesBefore, storesAfter, options.full || before.empty() ? nullptr : &startedFrom);
  for (const std::string& line : stores) out << line << "\n";
  any = any || !stores.empty();
  if (AnyRefusalShown() || (options.full && !standin::RefusedWrites().empty())) {
    ReportRefusals(out, options.full);
    any = true;
  }
  if (!any) out << " none\n";

  int status = answer < 0 ? kExitNotCalled : kExitAnswered;
  // The printer properties answer FALSE for a cancelled sheet too; FALSE
  // with no sheet ever shown is the driver failing before its pages.
  if (properties && answer == 0 && standin::PropertySheetJournal().empty()) {
    err << "tplxhost: the printer properties failed before their sheet was shown\n";
    status = kExitNotCalled;
  }
  // The printer properties are there to change the printer's data: when
  // the sheet was closed with OK (TRUE) and not one value changed, every
  // write refused, the run did not do what it was for, and the reason is
  // told. A cancelled sheet stored nothing by choice, and neither does a
  // read-only sheet, whose OK writes nothing. (The driver's checks of its
  // right to write, the bidi flag written back as it was and the probe
  // "Permission", are no setting's writes.)
  bool dataRefused = false;
  for (const standin::RefusedWrite& r : standin::RefusedWrites()) {
    dataRefused = dataRefused || (r.store == "printer data" && !IsRightsCheck(r) && !IsPermissionProbe(r));
  }
  if (properties && answer > 0 && dataRefused && storesBefore.printerData == storesAfter.printerData) {
    DWORD error = CommonRefusal();
    std::string reason = error != 0 ? ErrorName(error) : std::string("for more than one reason");
    err << "tplxhost: every write to the printer's data was refused (" << reason << ")";
    if (error == ERROR_ACCESS_DENIED && !CurrentUserIsAdmin()) {
      std::string user = CurrentUser();
      err << ": the current user '" << user << "' is not an administrator (make it one with 'tplxhost user " << user
          << " --admin')";
    }
    err << "\n";
    status = kExitRefused;
  }
  if (haveOutput && options.call == SessionCall::Preferences && (options.mode & DM_UPDATE) != 0) {
    std::string why;
    if (StoreAsDefault(name, output, &why)) {
      out << "printer default: the output DEVMODE (DM_UPDATE); the next print starts from it\n";
    } else {
      out << "printer default: not updated: " << why << "\n";
      err << "tplxhost: DM_UPDATE: the printer's default cannot be stored (" << why << ")"
          << (CurrentUserIsAdmin() ? "" : ": only an administrator changes it ('tplxhost user NAME --admin')") << "\n";
      status = kExitRefused;
    }
  }
  if (haveOutput && !options.outFile.empty()) {
    std::string why;
    if (hostkit::WriteWholeFile(options.outFile, output, &why)) {
      out << "output DEVMODE written to " << options.outFile << "\n";
    } else {
      err << "tplxhost: cannot write " << options.outFile << ": " << why << "\n";
      status = kExitUsage;
    }
  }
  if (!options.imagesDir.empty() && !WritePictures(watch, options.imagesDir, out, &error)) {
    err << "tplxhost: " << error << "\n";
    status = kExitUsage;
  }
  if (!failure.empty()) {
    err << "tplxhost: " << failure << "\n";
    status = kExitUsage;
  }
  return status;
}

bool ReadDevmode(const std::u16string& printer, const std::string& file, std::vector<uint8_t>* devmode,
                 std::string* source, std::string* error) {
  std::u16string name = printer;
  HANDLE handle = nullptr;
  if (!OpenPrinterW(name.data(), &handle, nullptr)) {
    *error = "no printer " + Shown(printer) + " in this world (tplxhost printer list shows the printers)";
    return false;
  }
  SessionOptions options;
  options.printer = printer;
  options.inFile = file;
  std::vector<uint8_t> base;
  bool ok = InputDevmode(options, handle, &base, devmode, error);
  ClosePrinter(handle);
  if (ok && devmode->empty()) {
    *error = "the printer " + Shown(printer) + " has no default DEVMODE";
    ok = false;
  }
  *source = file.empty() ? "the default DEVMODE of " + Shown(printer) : file;
  return ok;
}

const char* StepReference() {
  return "UI script: one step a line ('#' begins a comment); words separated by blanks, a\n"
         "\"quoted part\" may hold blanks (\\\" \\\\ \\n \\t escapes). A TARGET is a control id of the\n"
         "page or dialog in front, class=NAME or text=TEXT.\n"
         "  ok | cancel | help                press the button of the dialog in front\n"
         "  page N|\"TITLE\"                    choose the sheet's page N (from 1) or by tab title\n"
         "  click|rclick|dblclick TARGET [at X,Y] [ctrl] [shift]\n"
         "  press TARGET [at X,Y] | release | hover TARGET [at X,Y]\n"
         "  wheel TARGET up|down [N] [at X,Y] turn the mouse wheel N notches (1) over TARGET\n"
         "  key [TARGET] KEY [ctrl] [shift]   UP DOWN LEFT RIGHT SPACE TAB ENTER ESCAPE BACK DELETE\n"
         "                                    HOME END PRIOR (Page Up) NEXT (Page Down) F1, a\n"
         "                                    letter, a digit or a number\n"
         "  chars [TARGET] \"TEXT\" | focus TARGET | advance MS\n"
         "  select TARGET ENTRY               a list's entry or a combo box's (index or text)\n"
         "  choose TARGET ENTRY | type TARGET \"TEXT\" | paste TARGET [\"TEXT\"]\n"
         "  check TARGET [on|off|indeterminate] | tab TARGET ENTRY | lvselect TARGET ENTRY\n"
         "  scroll TARGET up|down|left|right|pageup|pagedown|home|end|thumb POS\n"
         "                                    on a scroll bar, a trackbar or a list's or edit's own bar\n"
         "  answer OK|CANCEL|YES|NO|ABORT|RETRY|IGNORE   the next message box's answer\n"
         "  expect-box \"TEXT\" [\"CAPTION\"]    check the oldest message box not yet checked\n"
         "  expect TARGET text \"TEXT\" | expect TARGET enabled|disabled|visible|hidden|focused\n"
         "  menu ID|none                      the command of the popup menu shown now or next\n"
         "  file \"PATH\" | files \"FOLDER\" \"NAME\"... | file-cancel   in an open or save dialog\n"
         "  dump                              print the window tree\n"
         "  lists                             print the shown lists and combo boxes of the dialog in\n"
         "                                    front: id, entries, selection and its text\n"
         "A script that ends without ok or cancel closes the sheet with Cancel.\n";
}

}  // namespace tplxprefs
