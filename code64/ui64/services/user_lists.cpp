// The user's lists of presets, quality sets, stamps and custom paper
// sizes, as the interface DLL loads, saves and rewrites them.
#include "ui64/services/user_lists.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "admin/preset_list.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "devmode/merge_completion.h"
#include "items/snapshots.h"
#include "files/settings_file_items.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "items/text_convert.h"
#include "items/units.h"
#include "modules/module_list.h"
#include "modules/preset_cache.h"
#include "outside/resource_strings.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/file_utils.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "system/ini_text_writer.h"
#include "system/languages.h"
#include "system/printer_names.h"
#include "system/system_queries.h"
#include "ui64/services/interface_settings_files.h"
#include "ui64/services/messages.h"
#include "ui64/services/save_targets.h"
#include "win/files.h"
#include "win/strings.h"

namespace {


constexpr uint32_t kLongTextChars = 1025;
constexpr uint32_t kReadonlyChars = 16;

// Transfer flags of the reads and writes of these lists.
constexpr uint32_t kPresetReadFlags = kTransferProgram | kTransferPreset;
constexpr uint32_t kPresetFallbackFlags = kTransferPreset;
constexpr uint32_t kPresetWriteFlags = kTransferPreset;
constexpr uint32_t kStampReadFlags = kTransferStamp;
constexpr uint32_t kUserInfoReadFlags = kTransferUserPaper;

// Strings of the user paper names (109 + slot).
constexpr uint32_t kFirstFreeSizeString = 109;
constexpr int kFreeSizeNameMax = 63;
constexpr int32_t kDefaultFreeWidth = 9921;
constexpr int32_t kDefaultFreeLength = 14031;
constexpr int kDefaultFreeTray = 4;
constexpr int kDefaultFreeOrient = 1;

// A wide buffer of `chars` characters, freed with its owner.
struct TextBlock {
  explicit TextBlock(uint32_t chars) : block(AllocZero(chars * sizeof(WCHAR))) {}
  WCHAR* get() const { return static_cast<WCHAR*>(block.get()); }
  ScopedMem block;
};

bool HasWork(const SettingsContext* context) { return context != nullptr && context->work != nullptr; }

// A list entry's path as the model settings file stores it.
void ReadListPath(SettingsContext* context, const WCHAR* key, WCHAR* out, uint32_t chars) {
  ReadIniString(GetPresetSectionName(context), key, u"", out, chars, GetSettingsFilePath(context));
}

void WriteListValue(SettingsContext* context, const WCHAR* key, const WCHAR* value) {
  WriteIniString(GetPresetSectionName(context), key, value, GetSettingsFilePath(context));
}

// A path from a list every user may write is written only when it names a
// drive-letter path without "..", as the library reads only such paths.
bool IsWritableListPath(const WCHAR* path) {
  return path != nullptr && HasDriveLetter(path) && std::u16string_view(path).find(u"..") == std::u16string_view::npos;
}

char* ItemField(SettingsContext* context, uint16_t id) {
  SettingItem* row = FindItem(context, id);
  return row != nullptr ? reinterpret_cast<char*>(GetItemAddress(context, row)) : nullptr;
}

// Name and comment of the key into the two ANSI fields.
void LoadPresetNameComment(SettingsContext* context, const WCHAR* key) {
  TextBlock text(kLongTextChars);
  if (text.get() == nullptr) return;
  char* name = GetPresetNameBuffer(context);
  char* comment = GetPresetCommentBuffer(context);
  std::u16string nameKey = std::u16string(key) + u"Name";
  std::u16string commentKey = std::u16string(key) + u"Comment";
  ReadListPath(context, nameKey.c_str(), text.get(), kLongTextChars);
  if (name != nullptr) WideToAnsiField(name, text.get(), kPresetNameBytes);
  ReadListPath(context, commentKey.c_str(), text.get(), kLongTextChars);
  if (comment != nullptr) WideToAnsiField(comment, text.get(), kPresetCommentBytes);
}

void EmptyPresetNameComment(SettingsContext* context) {
  char* name = GetPresetNameBuffer(context);
  char* comment = GetPresetCommentBuffer(context);
  if (name != nullptr) WideToAnsiField(name, u"", kPresetNameBytes);
  if (comment != nullptr) WideToAnsiField(comment, u"", kPresetCommentBytes);
}

// Reads a preset's settings file when its path may be opened; 1 when the
// file was read without a refusal.
bool ReadPresetFile(SettingsContext* context, const WCHAR* path, uint32_t flags) {
  SetSettingFileStatus(context, kSettingFileDone);
  if (!IsListedSettingsFile(path)) {
    SetSettingFileStatus(context, kSettingFileNotOpened);
    return false;
  }
  ReadSettingsFile(context->printer, path, flags, context);
  return GetSettingFileStatus(context) == kSettingFileDone;
}

// Steps 5-7 of a preset load: the name and comment, the stamp and the
// cache slot.
void PackPresetLoad(SettingsContext* context, const WCHAR* key) {
  LoadPresetNameComment(context, key);
  SelectPresetStamp(context);
  ManagePresetCache(context, key, kPresetCachePack);
}

// Steps 5-7 of a preset load and the notification: 1.
int FinishPresetLoad(SettingsContext* context, const WCHAR* key) {
  PackPresetLoad(context, key);
  NotifyHooksEvent11(context);
  return 1;
}

bool FileIsThere(const WCHAR* path);

// Copies `text` into `out` of kPathChars characters; false (out empty)
// when it does not fit.
bool CopyPath(WCHAR* out, const WCHAR* text) {
  out[0] = 0;
  if (text == nullptr || std::u16string_view(text).size() >= kPathChars) return false;
  CopyWideText(out, kPathChars, text);
  return true;
}

// What a pending file's name adds to its entry's file name.
constexpr char16_t kPendingSuffix[] = u".~pset";

// The file an entry's new settings are written to before its list entry
// changes: the entry's file name with kPendingSuffix after it. False when
// the path is too long for it.
bool MakePendingPath(WCHAR* pending, const WCHAR* path) {
  pending[0] = 0;
  std::u16string_view suffix(kPendingSuffix);
  size_t length = std::u16string_view(path).size();
  if (length == 0 || length + suffix.size() + 1 > kPathChars) return false;
  CopyWideText(pending, kPathChars, path);
  suffix.copy(pending + length, suffix.size());
  pending[length + suffix.size()] = 0;
  return true;
}

// Writes the current settings (flags 4) with `name` and `comment` as the
// settings file `file` for a list entry: the file's other sections are
// those of `original` when it exists (its copy is written over). False,
// with no file left, when a write failed.
bool WriteEntryFile(SettingsContext* context, const WCHAR* original, const WCHAR* file, const WCHAR* name,
                    const WCHAR* comment) {
  // Of this change's own making (a pending file, or a fresh name no file
  // had): what a stopped change left there goes first.
  if (FileIsThere(file)) DeleteFileForce(file);
  if (original != nullptr && FileIsThere(original) && !CopyFileAsNormal(original, file, false)) {
    DeleteFileForce(file);
    return false;
  }
  bool written = SaveSettingsFile(context->printer, file, kPresetWriteFlags, context) != 0;
  const WCHAR* nameKey = GetItemKeyName(context, kItemPresetName);
  const WCHAR* commentKey = GetItemKeyName(context, kItemPresetComment);
  if (written && nameKey != nullptr && commentKey != nullptr) {
    // The list's own texts, so that the file's name and comment read back
    // as the list's do.
    try {
      std::u16string keys;
      AppendIniEntry(&keys, nameKey, name);
      AppendIniEntry(&keys, commentKey, comment);
      written = WriteIniKeysAtOnce(GetPresetSectionName(context), file, keys.c_str(), 2) != 0;
    } catch (const std::bad_alloc&) {
      written = false;
    }
  }
  if (!written) DeleteFileForce(file);
  return written;
}

// Writes the keys of `keys` (`count` of them) into the list by one write
// of the settings file.
bool WriteListKeys(SettingsContext* context, const std::u16string& keys, size_t count) {
  return WriteIniKeysAtOnce(GetPresetSectionName(context), GetSettingsFilePath(context), keys.c_str(), count) != 0;
}

// Under the list's lock: the current settings into the file of the
// preset's key, and the name and comment fields into its list entry, as
// one change: the file's new form is written beside it (MakePendingPath),
// then the list's name and comment by one write (the change's commit),
// then the new form takes the file's place. A program stopped before the
// list's write leaves the list as it was and a pending file that the
// next SettlePendingPresetFiles removes; one stopped after it leaves the
// list as it is after and a pending file that takes the file's place
// then. With `userFile`, an entry without a file or with a shipped one
// (EnsureUserPresetFile) gets a fresh per-user file, written first and
// listed with the name and comment by the same write. 1 when all was
// written; 0 when a write failed: the list and the file as they were,
// and `unwritten` (kPathChars characters, may be null) names the file
// that could not be written. `keep` (kKeepListName, kKeepListComment)
// names the texts the list keeps as it holds them, the file taking them
// too, in place of the fields'.
int SavePresetEntry(SettingsContext* context, const WCHAR* key, bool userFile, WCHAR* unwritten, uint32_t keep) {
  if (unwritten != nullptr) unwritten[0] = 0;
  TextBlock path(kUserKstNameChars);
  TextBlock pending(kPathChars);
  TextBlock name(kLongTextChars);
  TextBlock comment(kLongTextChars);
  TextBlock oldName(kLongTextChars);
  TextBlock oldComment(kLongTextChars);
  if (path.get() == nullptr || pending.get() == nullptr || name.get() == nullptr || comment.get() == nullptr ||
      oldName.get() == nullptr || oldComment.get() == nullptr) {
    return 0;
  }
  auto fail = [&](const WCHAR* file) {
    if (unwritten != nullptr) CopyPath(unwritten, file);
    return 0;
  };
  ScopedPresetListLock lock(context);
  SettlePendingPresetFiles(context);
  const char* nameField = GetPresetNameBuffer(context);
  const char* commentField = GetPresetCommentBuffer(context);
  AnsiFieldToWide(name.get(), nameField != nullptr ? nameField : "", nameField != nullptr ? kPresetNameBytes : 1);
  AnsiFieldToWide(comment.get(), commentField != nullptr ? commentField : "",
                  commentField != nullptr ? kPresetCommentBytes : 1);
  std::u16string base(key);
  ReadListPath(context, key, path.get(), kPathChars);
  ReadListPath(context, (base + u"Name").c_str(), oldName.get(), kLongTextChars);
  ReadListPath(context, (base + u"Comment").c_str(), oldComment.get(), kLongTextChars);
  if ((keep & kKeepListName) != 0) CopyWideText(name.get(), kLongTextChars, oldName.get());
  if ((keep & kKeepListComment) != 0) CopyWideText(comment.get(), kLongTextChars, oldComment.get());
  std::u16string_view listed(path.get());
  bool fresh = userFile && (listed.empty() || (listed.size() >= 3 && (listed.back() == u'R' || listed.back() == u'r')));
  if (fresh) {
    // No per-user name free: the entry's own file is the one not written.
    CopyWideText(pending.get(), kPathChars, path.get());
    if (GetUserKstFileName(context, path.get()) == 0) return fail(pending.get());
  }
  if (!IsWritableListPath(path.get())) return fail(path.get());
  // A fresh file is no entry's yet: it is written in place.
  const WCHAR* target = path.get();
  if (!fresh) {
    if (!MakePendingPath(pending.get(), path.get())) return fail(path.get());
    target = pending.get();
  }
  if (!WriteEntryFile(context, fresh ? nullptr : path.get(), target, name.get(), comment.get())) {
    return fail(path.get());
  }
  bool listedNow = false;
  try {
    std::u16string keys;
    size_t count = 2;
    if (fresh) {
      AppendIniEntry(&keys, base, path.get());
      ++count;
    }
    AppendIniEntry(&keys, base + u"Name", name.get());
    AppendIniEntry(&keys, base + u"Comment", comment.get());
    listedNow = WriteListKeys(context, keys, count);
  } catch (const std::bad_alloc&) {
    listedNow = false;
  }
  ManagePresetCache(context, key, kPresetCacheFree);
  if (!listedNow) {
    DeleteFileForce(target);
    return fail(GetSettingsFilePath(context));
  }
  if (fresh || MoveFileExW(pending.get(), path.get(), MOVEFILE_REPLACE_EXISTING)) return 1;
  // The file cannot be replaced (read-only): the list takes its texts
  // back. Should that write fail too, the pending file stays, and takes
  // the file's place once it can.
  bool back = false;
  try {
    std::u16string keys;
    AppendIniEntry(&keys, base + u"Name", oldName.get());
    AppendIniEntry(&keys, base + u"Comment", oldComment.get());
    back = WriteListKeys(context, keys, 2);
  } catch (const std::bad_alloc&) {
    back = false;
  }
  if (back) DeleteFileForce(pending.get());
  ManagePresetCache(context, key, kPresetCacheFree);
  return fail(path.get());
}

int SavePreset(SettingsContext* context, const WCHAR* key, bool withNameComment) {
  if (!HasWork(context) || key == nullptr) return 0;
  if (withNameComment) return SavePresetEntry(context, key, false, nullptr, 0);
  TextBlock path(kPathChars);
  if (path.get() == nullptr) return 0;
  ReadListPath(context, key, path.get(), kPathChars);
  int result = 0;
  if (IsWritableListPath(path.get())) {
    result = SaveSettingsFile(context->printer, path.get(), kPresetWriteFlags, context);
  }
  ManagePresetCache(context, key, kPresetCacheFree);
  return result;
}

bool FileIsThere(const WCHAR* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Whether an entry of the preset list names the file (in any spelling);
// out of memory, every file counts as named.
bool IsListedPresetFile(SettingsContext* context, const WCHAR* path) {
  return FindPresetEntryByFile(context, path) != -1;
}

// Whether the file's section of this printer carries the settings header
// of another model: a file made for another driver.
bool IsOtherModelsSettingsFile(SettingsContext* context, const WCHAR* path) {
  WCHAR section[kSettingsNameChars];
  CopyWideText(section, kSettingsNameChars, GetPrinterName(context));
  NormalizeIniSectionName(section);
  int machine = ReadIniInt(section, kSettingsKeyMachine, kSettingsHeaderAbsent, path);
  return machine != kSettingsHeaderAbsent && static_cast<uint32_t>(machine) != ModelNumber(context->model, kModelCode);
}

}  // namespace

// ---- Presets.

char* GetPresetNameBuffer(SettingsContext* context) { return ItemField(context, kItemPresetName); }
char* GetPresetCommentBuffer(SettingsContext* context) { return ItemField(context, kItemPresetComment); }

int InterfaceLoadPresetByKey(SettingsContext* context, const WCHAR* key) {
  if (!HasWork(context) || key == nullptr) return 0;
  TextBlock path(kPathChars);
  TextBlock shown(kPathChars);
  if (path.get() == nullptr) return 0;
  bool refused = false;
  bool missing = false;
  {
    // The entry's file, its settings, its name and the cache slot are read
    // as the list stands at one moment: no other program's delete or move
    // comes between them, so the settings loaded are those of the entry
    // whose name they carry.
    ScopedPresetListLock lock(context);
    int cached = ManagePresetCache(context, key, kPresetCacheUnpack);
    if (cached != 0) return cached;
    WCHAR firstKey[kListNameChars];
    FormatPresetKey(firstKey, 0, 0);
    ReadListPath(context, key, path.get(), kPathChars);
    SetSettingFileStatus(context, kSettingFileDone);
    if (path.get()[0] == 0) ReadListPath(context, firstKey, path.get(), kPathChars);
    refused = !ReadPresetFile(context, path.get(), kPresetReadFlags);
    // A file that is not there keeps its entry (it may be put back, and no
    // other entry may take its name); one this printer cannot use loses it.
    missing = refused && path.get()[0] != 0 && !FileIsThere(path.get());
    if (refused && shown.get() != nullptr) CopyWideText(shown.get(), kPathChars, path.get());
    if (refused) {
      // Preset 0 takes its place, and the user hears of it once, after the
      // load.
      if (!missing) ForgetRefusedPresetFile(context, key, path.get());
      SetSettingFileStatus(context, kSettingFileDone);
      ReadListPath(context, firstKey, path.get(), kPathChars);
      ReadPresetFile(context, path.get(), kPresetFallbackFlags);
    }
    PackPresetLoad(context, key);
  }
  NotifyHooksEvent11(context);
  if (refused && context->work->ui.quietPresetLoad == 0) {
    uint16_t message = missing ? kMessageSettingFileMissing : kMessageSettingFileRefused;
    const WCHAR* text = shown.get() != nullptr ? shown.get() : u"";
    DialogUiState& ui = context->work->ui;
    if (ui.presetLoadDepth > 0) {
      // The list's lock is held around this load: the person hears of it
      // once the lock is given back.
      ui.deferredPresetMessage = message;
      CopyWideText(ui.deferredPresetPath, MAX_PATH, text);
    } else {
      ShowMessageWithArgs(context, nullptr, message, text);
    }
  }
  return 1;
}

PresetLoadScope::PresetLoadScope(SettingsContext* context) : context_(HasWork(context) ? context : nullptr) {
  if (context_ == nullptr) return;
  lock_.emplace(context_);
  ++context_->work->ui.presetLoadDepth;
}

PresetLoadScope::~PresetLoadScope() {
  if (context_ == nullptr) return;
  lock_.reset();
  DialogUiState& ui = context_->work->ui;
  if (--ui.presetLoadDepth > 0 || ui.deferredPresetMessage == 0) return;
  uint16_t message = ui.deferredPresetMessage;
  ui.deferredPresetMessage = 0;
  ShowMessageWithArgs(context_, nullptr, message, ui.deferredPresetPath);
}

int ForgetRefusedPresetFile(SettingsContext* context, const WCHAR* key, const WCHAR* path) {
  if (!HasWork(context) || key == nullptr || path == nullptr || path[0] == 0) return 0;
  TextBlock listed(kPathChars);
  if (listed.get() == nullptr) return 0;
  ScopedPresetListLock lock(context);
  ReadListPath(context, key, listed.get(), kPathChars);
  if (lstrcmpiW(listed.get(), path) != 0) return 0;
  WriteListValue(context, key, u"");
  return 1;
}

int InterfaceLoadPresetByIndex(SettingsContext* context, int n) {
  if (n < 0 || n >= kPresetListMax) {
    EmptyPresetNameComment(context);
    return 0;
  }
  WCHAR key[kListNameChars];
  return InterfaceLoadPresetByKey(context, FormatPresetKey(key, n, 0));
}

int LoadPresetDefaultToCache(SettingsContext* context, int n) {
  if (!HasWork(context) || n < 0 || n >= kPresetListMax) return 0;
  WCHAR key[kListNameChars];
  FormatPresetKey(key, n, 0);
  TextBlock path(kPathChars);
  TextBlock name(kPathChars);
  TextBlock local(kLongTextChars);
  if (path.get() == nullptr || name.get() == nullptr || local.get() == nullptr) return 0;
  ReadListPath(context, key, path.get(), kPathChars);
  if (path.get()[0] == 0) return 0;
  // The file name of the path with "ksd" after its last '.'.
  uint32_t baseLength = 0;
  const WCHAR* file = FindFileBaseName(path.get(), &baseLength);
  if (!ChangeExtensionToKsd(name.get(), file)) return 0;
  if (!BuildWorkFolderPath(local.get(), kLongTextChars, name.get(), context)) return 0;
  if (!FileIsThere(local.get()) || ManagePresetCache(context, key, kPresetCacheUnpack) != 0) return 0;
  {
    ScopedPrinterNameSwap swap(context, CopyLanguageCode(context));
    if (IsListedSettingsFile(local.get())) ReadSettingsFile(context->printer, local.get(), kPresetReadFlags, context);
  }
  return FinishPresetLoad(context, key);
}

int SavePresetWithNameComment(SettingsContext* context, const WCHAR* key) { return SavePreset(context, key, true); }

int SavePresetFile(SettingsContext* context, const WCHAR* key) { return SavePreset(context, key, false); }

int SavePresetByIndex(SettingsContext* context, int n) {
  if (n < 0 || n >= kPresetListMax) return 0;
  WCHAR key[kListNameChars];
  return SavePresetWithNameComment(context, FormatPresetKey(key, n, 0));
}

int IsPresetWritable(SettingsContext* context, const WCHAR* file) {
  if (context == nullptr) return 0;
  return ReadIniInt(GetPresetSectionName(context), u"Readonly", 0, file) == 1 ? 0 : 1;
}

int CanWritePreset(SettingsContext* context, int n) {
  if (!HasWork(context) || n < 0 || n >= kPresetListMax) return 0;
  TextBlock path(kPathChars);
  if (path.get() == nullptr) return 0;
  WCHAR key[kListNameChars];
  ReadListPath(context, FormatPresetKey(key, n, 0), path.get(), kPathChars);
  return IsPresetWritable(context, path.get());
}

int GetUserKstFileName(SettingsContext* context, WCHAR* buffer) {
  if (buffer == nullptr) return 0;
  buffer[0] = 0;
  if (!HasWork(context)) return 0;
  TextBlock folder(kUserKstNameChars);
  if (folder.get() == nullptr) return 0;
  bool perUser = IsTerminalServerPrinter(context->printer) != 0 && (context->work->openMode & kModeInSpoolerCall) == 0;
  uint32_t length = perUser ? GetUserWorkFolder(folder.get(), kUserKstNameChars, context)
                            : GetWorkFolder(folder.get(), kUserKstNameChars, context);
  if (length == 0 || length + 14 >= kUserKstNameChars) return 0;
  for (int i = 0; i < kUserKstNames; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "\\user%04d.kst", i);
    uint32_t at = 0;
    for (; folder.get()[at] != 0; ++at) buffer[at] = folder.get()[at];
    for (const char* c = name; *c != 0; ++c) buffer[at++] = static_cast<WCHAR>(*c);
    buffer[at] = 0;
    // A name is free only when no file of that name exists: any file there
    // (another printer's preset, or any other) would be overwritten by the
    // next save and deleted with the preset. Nor may an entry of the list
    // name it: its file may be missing only for now.
    if (!FileIsThere(buffer) && !IsListedPresetFile(context, buffer)) return 1;
  }
  buffer[0] = 0;
  return 0;
}

int StoreNewPreset(SettingsContext* context, const WCHAR* name, const WCHAR* comment, WCHAR* madePath) {
  if (madePath != nullptr) madePath[0] = 0;
  if (!HasWork(context)) return -1;
  TextBlock path(kUserKstNameChars);
  if (path.get() == nullptr) return -1;
  // The file name's choice, the file and the entry are one step for every
  // program that stores into this list.
  ScopedPresetListLock lock(context);
  DropPresetEntriesWithoutFile(context);
  if (ReadPresetCount(context) >= kPresetListMax) return kPresetStoreListFull;
  if (name == nullptr || FindPresetListName(context, name) >= 0) return kPresetStoreNameTaken;
  if (GetUserKstFileName(context, path.get()) == 0 || !IsWritableListPath(path.get())) return -1;
  // The entry is written only once its file is in place: a store killed
  // before leaves at most a file no entry names.
  if (SaveSettingsFile(context->printer, path.get(), kPresetWriteFlags, context) == 0 || !FileIsThere(path.get())) {
    // The name was free, so anything there now is what the failed write
    // left.
    DeleteFileW(path.get());
    if (madePath != nullptr) CopyWideText(madePath, kUserKstNameChars, path.get());
    return kPresetStoreFileNotWritten;
  }
  int n = AddUserPresetEntry(context, path.get(), name, comment);
  if (n < 0) {
    // No entry names the file: it is not left behind for no one.
    DeleteFileW(path.get());
    return n == kPresetListNotWritten ? kPresetStoreListNotWritten : kPresetStoreListFull;
  }
  if (madePath != nullptr) CopyWideText(madePath, kUserKstNameChars, path.get());
  return n;
}

int SavePresetAtEntry(SettingsContext* context, const WCHAR* path, const WCHAR* name, bool userFile,
                      WCHAR* unwritten, uint32_t keep) {
  if (unwritten != nullptr) unwritten[0] = 0;
  if (!HasWork(context) || path == nullptr || name == nullptr) return -1;
  // Found, given its file and written in one step: no other program's
  // delete or move may shift the entry between the look-up and the save.
  ScopedPresetListLock lock(context);
  int n = FindPresetListEntry(context, path, name);
  if (n < 0 || n >= kPresetListMax) return -1;
  if ((keep & kRefuseReadOnlyEntry) != 0 && CanWritePreset(context, n) == 0) return kPresetEntryReadOnly;
  if ((keep & kRefuseTakenName) != 0 && (keep & kKeepListName) == 0) {
    TextBlock taken(kLongTextChars);
    if (taken.get() == nullptr) return -2;
    const char* nameField = GetPresetNameBuffer(context);
    AnsiFieldToWide(taken.get(), nameField != nullptr ? nameField : "", nameField != nullptr ? kPresetNameBytes : 1);
    if (FindPresetListName(context, taken.get(), n) >= 0) return kPresetEntryNameTaken;
  }
  WCHAR key[kListNameChars];
  return SavePresetEntry(context, FormatPresetKey(key, n, 0), userFile, unwritten, keep) != 0 ? n : -2;
}

void ReadPresetFileTexts(SettingsContext* context, const WCHAR* file, WCHAR* name, WCHAR* comment) {
  if (name != nullptr) name[0] = 0;
  if (comment != nullptr) comment[0] = 0;
  if (!HasWork(context) || file == nullptr || name == nullptr || comment == nullptr) return;
  const WCHAR* nameKey = GetItemKeyName(context, kItemPresetName);
  const WCHAR* commentKey = GetItemKeyName(context, kItemPresetComment);
  const WCHAR* section = GetPresetSectionName(context);
  if (nameKey != nullptr) ReadIniString(section, nameKey, u"", name, kLongTextChars, file);
  if (commentKey != nullptr) ReadIniString(section, commentKey, u"", comment, kLongTextChars, file);
}

void SettlePendingPresetFiles(SettingsContext* context) {
  if (!HasWork(context)) return;
  TextBlock path(kPathChars);
  TextBlock pending(kPathChars);
  TextBlock other(kPathChars);
  TextBlock name(kLongTextChars);
  TextBlock comment(kLongTextChars);
  TextBlock listedName(kLongTextChars);
  TextBlock listedComment(kLongTextChars);
  if (path.get() == nullptr || pending.get() == nullptr || other.get() == nullptr || name.get() == nullptr ||
      comment.get() == nullptr || listedName.get() == nullptr || listedComment.get() == nullptr) {
    return;
  }
  ScopedPresetListLock lock(context);
  int count = ReadPresetCount(context);
  WCHAR key[kListNameChars];
  for (int n = 0; n < count && n < kPresetListMax; ++n) {
    ReadListPath(context, FormatPresetKey(key, n, 0), path.get(), kPathChars);
    if (!MakePendingPath(pending.get(), path.get()) || !FileIsThere(pending.get())) continue;
    ReadPresetFileTexts(context, pending.get(), name.get(), comment.get());
    // The change was listed when an entry of this file carries the
    // pending file's name and comment (one file may be listed twice).
    bool listed = false;
    for (int m = 0; m < count && m < kPresetListMax && !listed; ++m) {
      ReadListPath(context, FormatPresetKey(key, m, 0), other.get(), kPathChars);
      if (lstrcmpiW(other.get(), path.get()) != 0) continue;
      ReadListPath(context, FormatPresetKey(key, m, 1), listedName.get(), kLongTextChars);
      ReadListPath(context, FormatPresetKey(key, m, 2), listedComment.get(), kLongTextChars);
      listed = std::u16string_view(listedName.get()) == name.get() &&
               std::u16string_view(listedComment.get()) == comment.get();
    }
    if (listed) {
      if (MoveFileExW(pending.get(), path.get(), MOVEFILE_REPLACE_EXISTING)) {
        ManagePresetCache(context, nullptr, kPresetCacheFree);
      }
    } else {
      DeleteFileForce(pending.get());
    }
  }
}

int SavePresetEntryToFile(SettingsContext* context, const WCHAR* path, const WCHAR* name, const WCHAR* target) {
  if (!HasWork(context) || path == nullptr || name == nullptr || target == nullptr || target[0] == 0) {
    return kPresetFileNotWritten;
  }
  TextBlock listed(kLongTextChars);
  TextBlock comment(kLongTextChars);
  if (listed.get() == nullptr || comment.get() == nullptr) return kPresetFileNotWritten;
  const WCHAR* section = GetPresetSectionName(context);
  // Found, read and written in one step: no other program's delete or
  // move may put another entry's settings under this one's name.
  ScopedPresetListLock lock(context);
  WCHAR key[kListNameChars];
  int n = -1;
  ReadListPath(context, FormatPresetKey(key, 0, 0), listed.get(), kLongTextChars);
  if (path[0] != 0 && lstrcmpiW(listed.get(), path) == 0) {
    ReadListPath(context, FormatPresetKey(key, 0, 1), listed.get(), kLongTextChars);
    if (std::u16string_view(listed.get()) == name) n = 0;
  }
  if (n < 0) n = FindPresetListEntry(context, path, name);
  if (n < 0 || n >= kPresetListMax) return kPresetEntryGone;
  // Another custom setting's file would take these settings silently; a
  // file of the driver's (the list itself above all) would lose what it
  // holds.
  if (IsListedPresetFile(context, target)) return kPresetTargetListed;
  if (IsDriverOwnFile(context, target)) return kPresetTargetDriverFile;
  if (FileIsThere(target) && IsPresetWritable(context, target) == 0) return kPresetTargetReadOnly;
  ReadListPath(context, FormatPresetKey(key, n, 2), comment.get(), kLongTextChars);
  uint32_t status = GetSettingFileStatus(context);
  PushSettingsSnapshot(context);
  int answer = n;
  bool existed = FileIsThere(target);
  if (!ReadPresetFile(context, path, kPresetReadFlags)) {
    answer = FileIsThere(path) ? kPresetEntryUnreadable : kPresetEntryFileMissing;
  } else if (!IsWritableListPath(target) ||
             SaveSettingsFile(context->printer, target, kPresetWriteFlags, context) == 0) {
    answer = kPresetFileNotWritten;
  } else {
    // The list's own texts, whole: the settings' fields hold them cut.
    const WCHAR* nameKey = GetItemKeyName(context, kItemPresetName);
    const WCHAR* commentKey = GetItemKeyName(context, kItemPresetComment);
    if (nameKey == nullptr || commentKey == nullptr || WriteIniString(section, nameKey, name, target) == 0 ||
        WriteIniString(section, commentKey, comment.get(), target) == 0) {
      answer = kPresetFileNotWritten;
    }
  }
  // A file this save made and could not finish is not left behind as if
  // it were one.
  if (answer == kPresetFileNotWritten && !existed) DeleteFileW(target);
  PopSettingsSnapshot(context, 1);
  SetSettingFileStatus(context, status);
  return answer;
}

int FindPresetEntryByFile(SettingsContext* context, const WCHAR* path) {
  if (!HasWork(context) || path == nullptr || path[0] == 0) return -1;
  TextBlock listed(kPathChars);
  if (listed.get() == nullptr) return -2;
  int count = ReadPresetCount(context);
  for (int n = 0; n < count && n < kPresetListMax; ++n) {
    WCHAR key[kListNameChars];
    ReadListPath(context, FormatPresetKey(key, n, 0), listed.get(), kPathChars);
    if (listed.get()[0] != 0 && IsSameFile(listed.get(), path)) return n;
  }
  return -1;
}

int CheckPresetFileToImport(SettingsContext* context, const WCHAR* path) {
  if (!HasWork(context) || path == nullptr || path[0] == 0) return kMessageImportMissing;
  if (!FileIsThere(path)) return kMessageImportMissing;
  uint32_t status = GetSettingFileStatus(context);
  PushSettingsSnapshot(context);
  bool read = ReadPresetFile(context, path, kPresetReadFlags);
  uint32_t got = GetSettingFileStatus(context);
  PopSettingsSnapshot(context, 1);
  SetSettingFileStatus(context, status);
  if (read) return 0;
  if (got == kSettingFileLocked) return kImportAlreadyTold;
  return IsOtherModelsSettingsFile(context, path) ? kMessageImportOtherDriver : kMessageImportUnreadable;
}

void EnsureUserPresetFile(SettingsContext* context, int n) {
  if (!HasWork(context) || n < 0 || n >= kPresetListMax) return;
  WCHAR key[kListNameChars];
  FormatPresetKey(key, n, 0);
  // Listed under the lock, the name is taken for every other chooser.
  ScopedPresetListLock lock(context);
  WCHAR* stored = context->work->textBuffer;
  ReadListPath(context, key, stored, kPathChars);
  std::u16string_view name(stored);
  bool shipped = name.size() >= 3 && (name.back() == u'R' || name.back() == u'r');
  if (!name.empty() && !shipped) return;
  TextBlock fresh(kUserKstNameChars);
  if (fresh.get() == nullptr || GetUserKstFileName(context, fresh.get()) == 0) return;
  WriteListValue(context, key, fresh.get());
}

int SavePresetList(SettingsContext* context) {
  if (!HasWork(context)) return 0;
  TextBlock path(kPathChars);
  if (path.get() == nullptr) return 0;
  PushSettingsSnapshot(context);
  int count = ReadPresetCount(context);
  for (int n = 0; n < count && n < kPresetListMax; ++n) {
    WCHAR key[kListNameChars];
    FormatPresetKey(key, n, 0);
    ReadListPath(context, key, path.get(), kPathChars);
    WCHAR readonly[kReadonlyChars] = {};
    if (path.get()[0] != 0) {
      ReadIniString(GetPresetSectionName(context), u"Readonly", u"", readonly, kReadonlyChars, path.get());
    }
    LoadPresetDefaultToCache(context, n);
    LoadPresetByIndex(context, n);
    SavePresetByIndex(context, n);
    // The save rewrote the preset's section: its mark goes back.
    if (readonly[0] != 0 && IsWritableListPath(path.get())) {
      WriteIniString(GetPresetSectionName(context), u"Readonly", readonly, path.get());
    }
  }
  PopSettingsSnapshot(context, 1);
  return 1;
}

// ---- Quality sets.

int SaveQualityWithName(SettingsContext* context, const WCHAR* key) {
  if (!HasWork(context) || key == nullptr) return 0;
  int result = SaveQualityByKey(context, key);
  TextBlock name(kLongTextChars);
  SettingItem* row = FindItem(context, kItemUserSetName);
  if (name.get() != nullptr && row != nullptr) {
    GetItemString(context, row, name.get());
    WriteListValue(context, (std::u16string(key) + u"Name").c_str(), name.get());
  }
  return result;
}

int InterfaceSaveQualityByIndex(SettingsContext* context, int n) {
  WCHAR key[kListNameChars];
  return SaveQualityWithName(context, FormatQualityKey(key, n));
}

void LoadQualityName(SettingsContext* context, const WCHAR* key) {
  if (!HasWork(context) || key == nullptr) return;
  TextBlock path(kPathChars);
  TextBlock user(kPathChars);
  TextBlock name(kPathChars);
  if (path.get() == nullptr || user.get() == nullptr || name.get() == nullptr) return;
  name.get()[0] = 0;
  ReadListPath(context, key, path.get(), kPathChars);
  // A key that names no file gives an empty name, not the last set's.
  if (path.get()[0] != 0 && BuildUserFilePath(user.get(), path.get(), kPathChars, context) &&
      ChangeExtensionToKsq(path.get(), user.get())) {
    ReadIniString(GetStampSectionName(context), u"qualityname", u"", name.get(), kPathChars, path.get());
  }
  SettingItem* row = FindItem(context, kItemUserSetName);
  if (row != nullptr) SetItemString(context, row, name.get());
}

void LoadQualityNameByIndex(SettingsContext* context, int n) {
  WCHAR key[kListNameChars];
  LoadQualityName(context, FormatQualityKey(key, n));
}

void SaveQualityList(SettingsContext* context) {
  if (!HasWork(context)) return;
  TextBlock name(kLongTextChars);
  SettingItem* row = FindItem(context, kItemUserSetName);
  if (name.get() == nullptr) return;
  PushSettingsSnapshot(context);
  int count = ReadQualityCount(context);
  {
    // Each set is read before it is saved; the names go into the printer's
    // section in one rewrite (each entry reads only its own name key).
    const WCHAR* file = GetSettingsFilePath(context);
    IniKeyBatch names(GetPresetSectionName(context), file);
    for (int n = 0; n < count; ++n) {
      LoadUserQualityByIndex(context, n);
      LoadQualityByIndex(context, n);
      WCHAR key[kListNameChars];
      FormatQualityKey(key, n);
      SaveQualityByKey(context, key);
      if (row == nullptr) continue;
      name.get()[0] = 0;
      GetItemString(context, row, name.get());
      names.Add((std::u16string(key) + u"Name").c_str(), name.get());
    }
    names.Commit();
  }
  PopSettingsSnapshot(context, 1);
}

// ---- Stamps.

int ReadStampCount(const WCHAR* file, const WCHAR* section, SettingsContext* /*context*/) {
  if (file == nullptr || section == nullptr) return 0;
  return ClampListCount(ReadIniInt(section, u"StampCount", 0, file), kStampListLimit);
}

int ReadDriverStampCount(SettingsContext* context) {
  if (!HasWork(context)) return 0;
  return ClampListCount(ReadIniInt(GetStampSectionName(context), u"StampCount", 0, GetDriverIniFilePath(context)),
                        kStampListLimit);
}

namespace {

// Leaves the section without lines (a section without lines holds no
// stamp), in the open batch's rewrite when there is one.
void EmptyStampSection(SettingsContext* context, const WCHAR* section) {
  IniSectionText text;
  if (!InitIniSectionText(&text, kListNameChars * 2)) return;
  uint32_t length = 0;
  if (AppendIniTextSection(&length, section, &text) != 0) {
    WriteIniText(context, GetSettingsFilePath(context), section, text.bytes, length);
  }
  FreeIniSectionText(&text);
}

}  // namespace

void DeleteStampEntry(SettingsContext* context, int n) {
  if (!HasWork(context)) return;
  // The entries the list shows: only stamps with a section move up.
  int count = CountStoredStamps(context);
  if (n < 0 || n >= count) return;
  PushSettingsSnapshot(context);
  WCHAR section[kListNameChars];
  {
    // The later stamps move down and the old last section is emptied in
    // one rewrite of the settings file: a program killed meanwhile leaves
    // the list whole or the stamp deleted, and no section past the list
    // that a later stamp number (a DEVMODE saved earlier) could load.
    IniTextBatch batch(context, GetSettingsFilePath(context));
    for (int c = n + 1; c < count; ++c) {
      LoadStampEntry(context, c);
      SaveStampEntry(context, c - 1);
    }
    EmptyStampSection(context, FormatStampSectionName(section, count - 1, context));
  }
  PopSettingsSnapshot(context, 1);
  WriteStampCount(context, count - 1);
  ManagePresetCache(context, nullptr, kPresetCacheFree);
}

void SaveStampList(SettingsContext* context) {
  if (!HasWork(context)) return;
  PushSettingsSnapshot(context);
  // The stamps the file holds, counted as every reader counts them: a
  // "StampCount" past its sections makes up no stamp.
  int count = CountStoredStamps(context);
  {
    // Each stamp is read before it is saved, and the sections go into the
    // settings file in one rewrite.
    IniTextBatch batch(context, GetSettingsFilePath(context));
    for (int n = 0; n < count; ++n) {
      LoadStampEntry(context, n);
      SaveStampEntry(context, n);
    }
  }
  PopSettingsSnapshot(context, 1);
}

int ReadListEntryStampItems(const WCHAR* file, void* /*ignored*/, const WCHAR* section, SettingsContext* context) {
  if (!HasWork(context) || section == nullptr) return 0;
  // The entry is its section alone: what an earlier entry left in the
  // items must not fill the keys this one lacks.
  ClearStampItems(context);
  int done = 0;
  {
    ScopedPrinterNameSwap swap(context, section);
    done = ReadSettingsFile(context->printer, file, kStampReadFlags, context);
  }
  HoldStampItemsToRanges(context);
  return done;
}

int ReadStampEntryItems(const WCHAR* file, void* ignored, int n, SettingsContext* context) {
  if (!HasWork(context)) return 0;
  WCHAR section[kListNameChars];
  return ReadListEntryStampItems(file, ignored, FormatStampSectionName(section, n, context), context);
}

// ---- Custom paper sizes.

void LoadFreeSizeTable(SettingsContext* context) {
  if (!HasWork(context)) return;
  TextBlock text(kPathChars);
  if (text.get() == nullptr) return;
  const WCHAR* driverIni = GetDriverIniFilePath(context);
  const uint16_t items[4] = {kItemFreeSizeWidth, kItemFreeSizeLength, kItemFreeSizeTray, kItemFreeSizeOrient};
  const char16_t* literal[4] = {u"wdmFreeSizeWidth", u"wdmFreeSizeLength", u"wdmFreeSizeTray", u"wdmFreeSizeOrient"};
  const int defaults[4] = {kDefaultFreeWidth, kDefaultFreeLength, kDefaultFreeTray, kDefaultFreeOrient};
  for (int i = 0; i < kFreeSizeCount; ++i) {
    FreeSizeSlot& slot = context->work->freeSizes[i];
    LoadResString(context, kFirstFreeSizeString + static_cast<uint32_t>(i), text.get(), kPathChars, 0);
    WideToAnsi(slot.userName, text.get(), kFreeSizeNameMax + 1);
    WideToAnsi(slot.displayName1, text.get(), kFreeSizeNameMax + 1);
    LoadResString(context, kFirstFreeSizeString + static_cast<uint32_t>(i), text.get(), kPathChars, 1);
    WideToAnsi(slot.displayName2, text.get(), kFreeSizeNameMax + 1);
    WCHAR section[kListNameChars];
    FormatFreeSizeSectionName(section, i, context);
    int values[4];
    for (int k = 0; k < 4; ++k) {
      const WCHAR* key = GetItemKeyName(context, items[k]);
      if (key == nullptr || key[0] == 0) key = literal[k];
      values[k] = ReadIniInt(section, key, defaults[k], driverIni);
    }
    slot.width = values[0];
    slot.length = values[1];
    slot.tray = static_cast<int16_t>(values[2]);
    slot.orientation = static_cast<int16_t>(values[3]);
  }
}

void SaveFreeSizeList(SettingsContext* context) {
  if (!HasWork(context)) return;
  PushSettingsSnapshot(context);
  for (int n = 0; n < kFreeSizeCount; ++n) {
    CopyFreeSizeToEditItems(context, static_cast<uint32_t>(n));
    SaveFreeSizeEntry(context, n);
  }
  PopSettingsSnapshot(context, 1);
}

void SaveFreeSizeListAll(SettingsContext* context) {
  if (!HasWork(context)) return;
  PushSettingsSnapshot(context);
  for (int n = 0; n < kFreeSizeCount; ++n) {
    LoadFreeSizeEntry(context, n);
    SaveFreeSizeEntry(context, n);
  }
  PopSettingsSnapshot(context, 1);
}

int ReadDriverFreeSizeCount(SettingsContext* context) {
  if (!HasWork(context)) return 0;
  return ReadIniInt(GetStampSectionName(context), u"FreeSizeCount", 0, GetDriverIniFilePath(context)) ==
                 kFreeSizeCount
             ? kFreeSizeCount
             : 0;
}

void WriteFreeSizeCount(SettingsContext* context, int n) {
  if (!HasWork(context)) return;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", n);
  WCHAR text[16] = {};
  for (int i = 0; digits[i] != 0; ++i) text[i] = static_cast<WCHAR>(digits[i]);
  WriteIniString(GetStampSectionName(context), u"FreeSizeCount", text, GetSettingsFilePath(context));
}

void LoadUserInfoSettings(SettingsContext* context, const WCHAR* section) {
  if (!HasWork(context) || section == nullptr) return;
  ScopedPrinterNameSwap swap(context, section);
  SettingItem* name = FindItem(context, kItemFreeSizeName);
  if (name != nullptr) SetItemString(context, name, u"");
  SetItemValue(context, kItemFreeSizeWidth, 0);
  SetItemValue(context, kItemFreeSizeLength, 0);
  ReadSettingsFile(context->printer, GetDriverIniFilePath(context), kUserInfoReadFlags, context);
}

int IsMetricCustomPaper(SettingsContext* context) {
  if (context == nullptr) return 0;
  return IsMetricUnits(context) != 0 && GetItemValue(context, kItemPaperSize) == kCustomPaperId ? 1 : 0;
}
