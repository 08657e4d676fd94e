// Default file lists and initial printer data.
#include "ui64/services/printer_data_init.h"

#include <cstdint>
#include <iterator>

#include "admin/default_presets.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/printer_queries.h"
#include "ui64/services/data_folders.h"
#include "ui64/services/first_run.h"
#include "ui64/services/font_tables.h"
#include "ui64/services/user_lists.h"
#include "win/profile.h"
#include "items/text_convert.h"

namespace {

constexpr uint32_t kPathChars = 260;
constexpr uint32_t kNameChars = 64;
// The buffer a master section is read into.
constexpr uint32_t kSectionTextChars = 30720;
// Listed files are numbered from 1; a larger count in the file is not
// followed further.
constexpr int kListedFileLimit = 1024;

// One list of the default settings file: its key pattern (the master file
// is number 0) and count key, and whether the condition and disable
// sections travel with the language section.
struct FileListKind {
  const WCHAR* fileKey;
  const WCHAR* countKey;
  bool withConditions;
};

constexpr FileListKind kPresetFiles = {u"Deficonfiles", u"NumDeficonfiles", true};
constexpr FileListKind kQualityFiles = {u"Defqualityfiles", u"NumDefqualityfiles", false};

// `prefix` followed by `tail` into `out` of `size`; false when it does
// not fit.
bool JoinText(WCHAR* out, uint32_t size, const WCHAR* prefix, const WCHAR* tail) {
  uint32_t n = 0;
  for (; *prefix != 0; ++prefix) {
    if (n + 1 >= size) return false;
    out[n++] = *prefix;
  }
  for (; *tail != 0; ++tail) {
    if (n + 1 >= size) return false;
    out[n++] = *tail;
  }
  out[n] = 0;
  return true;
}

void FormatNumberedKey(WCHAR* out, const WCHAR* prefix, int n) {
  WCHAR digits[12];
  FormatDecimalW(digits, std::size(digits), static_cast<uint32_t>(n));
  if (!JoinText(out, kNameChars, prefix, digits)) out[0] = 0;
}

const WCHAR* FileNamePart(const WCHAR* path) {
  const WCHAR* name = path;
  for (const WCHAR* c = path; *c != 0; ++c) {
    if (*c == u'\\' || *c == u'/') name = c + 1;
  }
  return name;
}

// Replaces the file's section by the "key=value" strings of `text`, under
// the file's lock and with the profile cache flushed, as every ini write of
// the driver is.
void WriteIniSection(const WCHAR* section, const WCHAR* text, const WCHAR* file) {
  ScopedIniFileLock lock(file);
  WritePrivateProfileSectionW(section, text, file);
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
}

// The buffers one distribution works in.
struct ListWork {
  WCHAR defaults[kPathChars];
  WCHAR master[kPathChars];
  WCHAR listed[kPathChars];
  WCHAR lang[kNameChars];
  WCHAR key[kNameChars];
  WCHAR section[kPathChars + kNameChars];
  WCHAR text[kSectionTextChars];
};

void DistributeSections(SettingsContext* context, ListWork* work, const FileListKind& kind) {
  FormatNumberedKey(work->key, kind.fileKey, 0);
  ReadIniString(work->lang, work->key, u"", work->master, kPathChars, work->defaults);
  if (work->master[0] == 0) return;
  MakeAbsoluteDataPath(work->master, nullptr, context);
  int count = ReadIniInt(work->lang, kind.countKey, 0, work->defaults);
  if (count > kListedFileLimit) count = kListedFileLimit;
  for (int n = 1; n <= count; ++n) {
    FormatNumberedKey(work->key, kind.fileKey, n);
    ReadIniString(work->lang, work->key, u"", work->listed, kPathChars, work->defaults);
    if (work->listed[0] == 0 || !ExpandRelativeFilePath(work->listed, kPathChars, context)) continue;
    const WCHAR* name = FileNamePart(work->listed);
    // The listed file's sections in the order condition, disable, language.
    const WCHAR* sections[3] = {u"condition", u"disable", work->lang};
    for (int i = kind.withConditions ? 0 : 2; i < 3; ++i) {
      if (!JoinText(work->section, kPathChars + kNameChars, sections[i], name)) continue;
      DWORD length = GetPrivateProfileSectionW(work->section, work->text, kSectionTextChars, work->master);
      if (length == 0 || work->text[0] == 0) continue;
      WriteIniSection(sections[i], work->text, work->listed);
    }
  }
}

}  // namespace

bool WriteDefaultFileLists(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return true;
  ScopedMem memory(AllocZero(sizeof(ListWork)));
  if (memory.get() == nullptr) return false;
  auto* work = static_cast<ListWork*>(memory.get());
  if (ReadDefaultPresetFile(work->defaults, context) == 0) return true;
  MakeAbsoluteDataPath(work->defaults, nullptr, context);
  CopyWideText(work->lang, kNameChars, GetLanguageSectionName(context));
  if (work->lang[0] == 0) return true;
  DistributeSections(context, work, kPresetFiles);
  DistributeSections(context, work, kQualityFiles);
  return true;
}

int InitPrinterDataFiles(HANDLE printer, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 1;
  // A connection to a print server keeps the server's font tables.
  if (IsRemotePrinter(context) == 0) SaveFontTables(printer, context);
  ResetDefaultDataPaths(context);
  SavePresetList(context);
  SaveQualityList(context);
  SaveStampList(context);
  SaveFreeSizeListAll(context);
  return 1;
}
