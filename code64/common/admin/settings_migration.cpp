// Migration of shipped settings files into the printer's copies.
#include "admin/settings_migration.h"

#include <cstdio>

#include "context/context.h"
#include "context/library_ops.h"
#include "context/library_memory.h"
#include "context/model.h"
#include "items/snapshots.h"
#include "system/file_utils.h"
#include "system/ini_access.h"
#include "system/printer_names.h"
#include "admin/locale_defaults.h"
#include "files/settings_lists.h"
#include "files/settings_files.h"
#include "win/profile.h"

namespace {

// Characters of the section and "Readonly" buffer.
constexpr uint32_t kBufferChars = 30720;
constexpr uint32_t kSubModelLocalePaper = 1;

// Replaces the target's section by the source's (kept as it was when the
// source's section is empty).
void CopySection(const WCHAR* section, const WCHAR* target, const WCHAR* source, WCHAR* buffer) {
  // The clear and the copy are one write of the target: no other writer's
  // rewrite comes between them.
  ScopedIniFileLock lock(target);
  WriteIniString(section, nullptr, nullptr, target);
  DWORD length = GetPrivateProfileSectionW(section, buffer, kBufferChars, source);
  if (length == 0 || buffer[0] == 0) return;
  WritePrivateProfileSectionW(section, buffer, target);
  // Later reads of the file as a whole must see the new section.
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, target);
}

// Brings a paper key of the target to the locale default paper.
void FitPaperKey(const WCHAR* section, const WCHAR* key, uint16_t paper, const WCHAR* target) {
  int value = ReadIniInt(section, key, 0, target);
  if (value == 0 || value == paper) return;
  WCHAR text[16];
  char ansi[16];
  std::snprintf(ansi, sizeof ansi, "%u", static_cast<unsigned>(paper));
  int i = 0;
  for (; ansi[i] != 0; ++i) text[i] = static_cast<WCHAR>(ansi[i]);
  text[i] = 0;
  WriteIniString(section, key, text, target);
}

bool IsSamePath(const WCHAR* a, const WCHAR* b) {
  auto lower = [](WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c; };
  for (;; ++a, ++b) {
    if (lower(*a) != lower(*b)) return false;
    if (*a == 0) return true;
  }
}

}  // namespace

void MigrateSettingsFile(const WCHAR* target, const WCHAR* source, uint32_t flags, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || target == nullptr || source == nullptr) return;
  // Without a source there is nothing to migrate: writing the target anyway
  // would replace the user's file with the context's current settings.
  if (!FileExists(source)) return;
  // A file migrated onto itself would lose its sections at the first step.
  if (IsSamePath(target, source)) return;
  ScopedMem memory(AllocZero(kBufferChars * sizeof(WCHAR)));
  if (memory.get() == nullptr) return;
  auto* buffer = static_cast<WCHAR*>(memory.get());

  CopySection(u"condition", target, source, buffer);
  CopySection(u"disable", target, source, buffer);

  PushSettingsSnapshot(context);
  uint32_t transfer = flags | kMigrateTransferFlag;
  GetLibraryOps()->readSettingsFile(context->printer, source, transfer, context);
  SaveSettingsFile(context->printer, target, transfer, context);

  buffer[0] = 0;
  ReadIniString(GetStampSectionName(context), u"Readonly", u"", buffer, kBufferChars, source);
  const WCHAR* section = GetPrinterName(context);
  if (buffer[0] != 0) WriteIniString(section, u"Readonly", buffer, target);

  if (ModelNumber(context->model, kModelSubModel) == kSubModelLocalePaper && (flags & kMigrateLocalePaper) != 0) {
    if (context->work->localeDefaults[kLocalePaper] == 0) SetLocaleDefaults(context);
    uint16_t paper = context->work->localeDefaults[kLocalePaper];
    FitPaperKey(section, u"xdmBodyPrint", paper, target);
    FitPaperKey(section, u"xdmPfectBindFinSize", paper, target);
  }
  PopSettingsSnapshot(context, 1);
}
