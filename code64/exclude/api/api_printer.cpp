// The printer of a TPLXDrv request, driver-ini switches, job control, the
// stored action word, file checks, the installed-font test and the extra
// capabilities 0x40000 and 0x50000.
#include "api_printer.h"

#include <cstring>

#include "exclude/support/api_support.h"
#include "exclude/support/api_versions.h"
#include "context/context.h"
#include "system/file_utils.h"
#include "items/item_table.h"
#include "outside/job_control.h"
#include "system/lock_bits.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/strings.h"
#include "files/stored_items.h"
#include "outside/resource_strings.h"

namespace {

// ReadFunc1 reads this driver-ini section and key. Its bits answer the Func1 tests and the 1024
// capability.
constexpr WCHAR kApiSection[] = u"TPLXAPI";
constexpr WCHAR kApiFunc1Key[] = u"TPLXAPIFunc1";
constexpr WCHAR kActionKey[] = u"xdmAction";
constexpr int kFileKindBitmap = 2;
constexpr int kFileKindOverlay = 3;
// Compared case-insensitively and only against a three-character extension.
constexpr char kOverlayExtension[] = "kpo";
// API versions above which the extra capabilities answer.
constexpr int32_t kFunction1024MinVersion = 16;
constexpr int32_t kHeaderFooterLockMinVersion = 17;

uint32_t ReadFunc1(SettingsContext* context) {
  // A null context reads as 0, so every Func1 bit test answers 0.
  if (context == nullptr) return 0;
  return static_cast<uint32_t>(ReadDriverIniInt(context->printer, kApiSection, kApiFunc1Key));
}

// A drive letter with ":\" or a UNC start.
bool IsAbsolutePath(const char* path) {
  if (path == nullptr) return false;
  // "C:\dir" and "\\server\share" pass, while "C:dir" and relative paths fail. The `&&` chain
  // stops at the first mismatch, so a one-character string reads no further than its terminator.
  bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':' &&
               path[2] == '\\';
  return drive || (path[0] == '\\' && path[1] == '\\');
}

// The search of one IsFontInstalled call; it travels in the enumeration's
// parameter, so searches on several threads never see each other's result.
struct FontSearch {
  // One element longer than a face name, and zero-filled, so a copied 32-character name stays
  // terminated.
  WCHAR face[LF_FACESIZE + 1];
  int found;
};

int CALLBACK MatchTrueTypeFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM parameter) {
  auto* search = reinterpret_cast<FontSearch*>(parameter);
  // Returning 1 keeps the enumeration going. Non-TrueType families and vertical "@" faces are
  // skipped.
  if ((fontType & TRUETYPE_FONTTYPE) == 0 || font->lfFaceName[0] == u'@') return 1;
  WCHAR name[LF_FACESIZE + 1] = {};
  // The face name is copied into a buffer one longer, so a full-length name is terminated before
  // the comparison.
  std::memcpy(name, font->lfFaceName, sizeof font->lfFaceName);
  if (lstrcmpiW(name, search->face) != 0) return 1;
  search->found = 1;
  // Returning 0 stops the enumeration at the first match.
  return 0;
}

}  // namespace

int OpenApiPrinter(SettingsContext* context, ApiPrinter* printer, PRINTER_DEFAULTSW* defaults) {
  if (printer == nullptr) return 0;
  *printer = ApiPrinter{};
  if (context == nullptr || context->work == nullptr || context->work->printerName[0] == 0) return 0;
  HANDLE opened = nullptr;
  if (!OpenPrinterW(context->work->printerName, &opened, defaults)) return 0;
  printer->opened = opened;
  // Both previous handles are kept, so nested open/close pairs each restore the handles they
  // replaced.
  printer->previous = context->printer;
  printer->previous2 = context->printer2;
  context->printer = opened;
  context->printer2 = opened;
  return 1;
}

void CloseApiPrinter(SettingsContext* context, ApiPrinter* printer) {
  if (printer == nullptr || printer->opened == nullptr) return;
  if (context != nullptr) {
    // The context's handles are restored before the opened handle is closed, so the context never
    // holds a closed handle.
    context->printer = printer->previous;
    context->printer2 = printer->previous2;
  }
  ClosePrinter(printer->opened);
  *printer = ApiPrinter{};
}

int IsApiFunc1Bit1(SettingsContext* context) { return (ReadFunc1(context) & 1u) != 0 ? 1 : 0; }
int IsApiFunc1Bit2(SettingsContext* context) { return (ReadFunc1(context) & 2u) != 0 ? 1 : 0; }
int IsApiFunc1Bit4(SettingsContext* context) { return (ReadFunc1(context) & 4u) != 0 ? 1 : 0; }

int HasApiFunc1Bits(SettingsContext* context, uint32_t mask) { return (ReadFunc1(context) & mask) != 0 ? 1 : 0; }

uint32_t ReceiveJobValues(SettingsContext* context, uint32_t mask) {
  return ReceiveJobControlValuesIfEnabled(context, mask);
}

uint32_t SendJobValue(SettingsContext* context, uint32_t mask) { return SendJobControlValuesIfEnabled(context, mask); }

int SaveItemAsAction(SettingsContext* context, SettingItem* row, const WCHAR* settingsFile) {
  if (context == nullptr || row == nullptr) return 0;
  const WCHAR* key = row->key;
  uint32_t typeWord = row->typeWord;
  // The block and byte size stay; only the value name and type change.
  row->key = kActionKey;
  row->typeWord = MakeTypeWord(ItemBlock(typeWord), kTypeU16, ItemSize(typeWord));
  int saved = SaveItem(context->printer, context, row, settingsFile);
  row->key = key;
  row->typeWord = typeWord;
  return saved;
}

int CheckFileForKind(SettingsContext*, int kind, const char* path) {
  if (!IsAbsolutePath(path)) return 0;
  // Kind 2 passes when the bitmap file opens; it is closed at once. Kind 3 needs the extension
  // "kpo" and an existing file. Any other kind answers 0.
  if (kind == kFileKindBitmap) {
    WCHAR widePath[MAX_PATH] = {};
    // The path is converted with the ANSI code page. A conversion that fails, or does not fit in
    // MAX_PATH characters, answers 0.
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH) <= 0) return 0;
    HFILE file = HFILE_ERROR;
    if (OpenBitmapFile(widePath, &file) == 0) return 0;
    _lclose(file);
    return 1;
  }
  if (kind != kFileKindOverlay) return 0;
  int length = 0;
  const char* extension = FindFileExtensionA(path, &length);
  if (length != 3 || lstrcmpiA(extension, kOverlayExtension) != 0) return 0;
  WCHAR wide[MAX_PATH] = {};
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) <= 0) return 0;
  return FileExists(wide) ? 1 : 0;
}

int IsFontInstalled(SettingsContext*, const WCHAR* faceName) {
  if (faceName == nullptr || faceName[0] == 0) return 0;
  FontSearch search = {};
  // At most LF_FACESIZE characters are copied, so a longer name is compared in truncated form.
  for (int i = 0; i < LF_FACESIZE && faceName[i] != 0; ++i) search.face[i] = faceName[i];
  HDC desktop = GetDC(nullptr);
  if (desktop == nullptr) return 0;
  EnumFontFamiliesW(desktop, nullptr, MatchTrueTypeFamily, reinterpret_cast<LPARAM>(&search));
  ReleaseDC(nullptr, desktop);
  return search.found;
}

bool IsFontOfNameInstalled(SettingsContext* context, const std::string& name) {
  if (name.empty()) return false;
  WCHAR wide[64] = {};
  // At most 63 characters are converted, so the 64th slot stays zero as the terminator.
  int chars = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide, 63);
  return chars > 0 && IsFontInstalled(context, wide) != 0;
}

int32_t GetApiFunction1024Caps(SettingsContext* context, uint32_t, void*) {
  // Older API versions answer 0 without reading the driver ini.
  if (GetApiVersion() <= kFunction1024MinVersion) return 0;
  return HasApiFunc1Bits(context, kApiFunc1Bit1024);
}

int32_t GetHeaderFooterLockCaps(SettingsContext* context, uint32_t, void*) {
  if (GetApiVersion() <= kHeaderFooterLockMinVersion || context == nullptr) return 0;
  return IsHeaderFooterLocked(context) != 0 ? 1 : 0;
}
