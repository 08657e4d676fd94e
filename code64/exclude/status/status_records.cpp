// The structured status getters.
#include "status_records.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "exclude/api/api_items.h"
#include "exclude/api/api_printer.h"
#include "exclude/api/api_settings.h"
#include "exclude/support/api_support.h"
#include "exclude/support/api_versions.h"
#include "context/api_state.h"
#include "context/context.h"
#include "context/model.h"
#include "description/description_papers.h"
#include "devmode/field_rules.h"
#include "devmode/merge_completion.h"
#include "items/snapshots.h"
#include "files/context_queries.h"
#include "modules/module_list.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/file_utils.h"
#include "files/settings_file_items.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "files/stored_items.h"
#include "exclude/support/handle_tables.h"
#include "items/constant_tables.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "items/units.h"
#include "modules/custom_paper.h"
#include "modules/preset_cache.h"
#include "rules/command_values.h"
#include "rules/condition_eval.h"
#include "status_get.h"
#include "status_table.h"
#include "system/lock_bits.h"
#include "system/printer_names.h"
#include "exclude/support/tplx_api.h"
#include "win/profile.h"
#include "win/strings.h"

namespace {

// Sizes a getter returns for a null record, so a caller can size its buffer first. Getters that go
// through CheckStatusVersion answer the version entry's size instead of one of these.
constexpr int32_t kSettingsFileRecordSize = 824;
constexpr int32_t kJobTypeRecordSize = 392;
constexpr int32_t kCommandRecordSize = 300;
constexpr int32_t kCopyProtectRecordSize = 172;
constexpr int32_t kTrayRecordSize = 56;

// Items.
constexpr uint16_t kDmOrientation = 7;
// The uint16_t values below are the item ids given to GetStatusItemValue, FindItem and
// PutStatusItemText. The Tray, Media and Lock ids are slot bases: GetTrayStatus adds a slot number
// to them.
constexpr uint16_t kDmPaperSize = 8;
constexpr uint16_t kDmPaperLength = 9;
constexpr uint16_t kDmPaperWidth = 10;
constexpr uint16_t kDmDefaultSource = 13;
constexpr uint16_t kXdmPresetNo = 37;
constexpr uint16_t kXdmOutPaperSize = 46;
constexpr uint16_t kXdmFuncSelectPunch = 62;
constexpr uint16_t kXdmFuncSelectCopyProtect = 79;
constexpr uint16_t kXdmFuncSelectFreeShortOver = 85;
constexpr uint16_t kXdmFuncSelectChapter = 69;
constexpr uint16_t kXdmWmKind = 117;
constexpr uint16_t kXdmUserID = 202;
constexpr uint16_t kXdmUserCode = 203;
constexpr uint16_t kXdmOwnerName = 204;
constexpr uint16_t kXdmMergeFileName = 205;
constexpr uint16_t kXdmDocumentName = 206;
constexpr uint16_t kXdmPrnMethod = 209;
constexpr uint16_t kXdmPaperFreeSizeWidth = 340;
constexpr uint16_t kXdmPaperFreeSizeLength = 341;
constexpr uint16_t kXdmPaperFreeSizeOrient = 343;
constexpr uint16_t kXdmPrintFreeSizeWidth = 344;
constexpr uint16_t kXdmPrintFreeSizeLength = 345;
constexpr uint16_t kXdmPrintFreeSizeOrient = 347;
constexpr uint16_t kXdmTrackID = 598;
constexpr uint16_t kXdmSharedPrnData = 607;
constexpr uint16_t kPrivateHeaderBatchMerger = 725;
constexpr uint16_t kPunchHoleKind = 744;
constexpr uint16_t kWdmFreeSizeWidth = 937;
constexpr uint16_t kWdmFreeSizeLength = 938;
constexpr uint16_t kWdmFreeSizeOrient = 940;
constexpr uint16_t kWdmSrcFreeSizeOrient = 945;
constexpr uint16_t kWdmOvlPath = 974;
constexpr uint16_t kWdmChapterNum = 1017;
constexpr uint16_t kXdmTrayOrient0 = 10143;
constexpr uint16_t kXdmTray1Paper = 10175;
constexpr uint16_t kXdmTray1Media = 10207;
constexpr uint16_t kXdmTrayLock0 = 10239;
constexpr uint16_t kXdmLockInfoLockSmallPaperTray = 10417;

// Watermark items.
constexpr uint16_t kWdmWmChar = 950;
constexpr uint16_t kWdmWmImage = 951;
constexpr uint16_t kWdmWmOpaque = 956;
constexpr uint16_t kWdmWmDensity = 958;
constexpr uint16_t kWdmWmEffect = 959;
constexpr uint16_t kWdmWmPosi = 960;
constexpr uint16_t kWdmWmPage = 962;
constexpr uint16_t kWdmWmAngle = 965;
constexpr uint16_t kWdmWmFontName = 966;
constexpr uint16_t kWdmWmFontPoint = 967;
constexpr uint16_t kWdmWmColor = 968;
constexpr uint16_t kWdmWmFontStyle = 972;
constexpr uint16_t kWdmWmFontScale = 973;
constexpr uint16_t kWdmWmLinePitch = 1052;
constexpr uint16_t kWdmWmTextPattern = 1053;
constexpr uint16_t kWdmWmTilePattern = 1054;
constexpr uint16_t kWdmWmTileColor = 1055;
constexpr uint16_t kWdmWmTileDensity = 1059;
constexpr uint16_t kWdmWmTileMask = 1060;
constexpr uint16_t kWdmWmTileRotate = 1061;
constexpr uint16_t kWdmWmSecretPattern = 1062;
constexpr uint16_t kWdmWMPrinterStamp2PlanePrint = 1111;
constexpr uint16_t kWdmWMFuncSelectOrder = 1128;

// Header and footer items.
constexpr uint16_t kXdmHFFuncSelectDate = 100;
constexpr uint16_t kXdmHFFuncSelectPage = 101;
constexpr uint16_t kXdmHFFuncSelectString = 102;
constexpr uint16_t kXdmHFFuncSelectOrder = 103;
constexpr uint16_t kXdmHFDatePosi = 108;
constexpr uint16_t kXdmHFString = 114;
constexpr uint16_t kXdmHFFontName = 115;
constexpr uint16_t kXdmHFFontPoint = 116;

// Copy-protection items.
constexpr uint16_t kXdmCopyProtectColor = 512;
constexpr uint16_t kXdmCopyProtectDensity = 513;
constexpr uint16_t kXdmCopyProtectSwitchPattern = 514;
constexpr uint16_t kXdmCopyProtectCopyGuard = 515;
constexpr uint16_t kXdmCopyProtectMaskPattern = 516;
constexpr uint16_t kXdmCopyProtectOutline = 517;
constexpr uint16_t kXdmCopyProtectWhiteBackground = 518;
constexpr uint16_t kXdmCopyProtectRepeat = 519;
constexpr uint16_t kXdmCopyProtectReverse = 520;
constexpr uint16_t kXdmCopyProtectTileMask = 522;
constexpr uint16_t kXdmCopyProtectPosi = 523;
constexpr uint16_t kXdmCopyProtectChar = 524;
constexpr uint16_t kXdmCopyProtectFontName = 525;
constexpr uint16_t kXdmCopyProtectFontStyle = 526;
constexpr uint16_t kXdmCopyProtectFontPoint = 527;
constexpr uint16_t kXdmCopyProtectAngle = 528;
constexpr uint16_t kXdmCopyProtectLinePitch = 529;

// Capabilities.
constexpr uint32_t kCapsPaperSources = 2;
constexpr uint32_t kCapsWatermark2Plane = 77;
constexpr uint32_t kCapsWatermarkOrder = 78;
constexpr uint32_t kCapsHeaderFooterOrder = 79;
constexpr uint32_t kCapsJobPasswordLength = 83;
constexpr uint32_t kCapsCopyProtect = 84;
constexpr uint32_t kCapsPresets = 85;

// Job-control values received before a text is read.
constexpr uint32_t kJobUserCode = 1;
constexpr uint32_t kJobOwnerName = 2;
constexpr uint32_t kJobPassword = 4;
constexpr uint32_t kJobUserId = 8;
constexpr uint32_t kJobDocumentName = 16;
constexpr uint32_t kJobStoredPassword = 128;

// Source paper id whose custom size lives in the xdmPaperFreeSize items. The user paper ids 384 to
// 393 use the wdmFreeSize items instead.
constexpr uint32_t kCustomPaper = 256;
constexpr uint32_t kUserPaperFirst = 384;
constexpr uint32_t kUserPaperLast = 393;
// Output paper ids: 448 takes its size from the xdmPrintFreeSize items, and 1024 reports the
// source paper's size.
constexpr uint32_t kOutputPaperPrintFree = 448;
constexpr uint32_t kOutputPaperSameAsSource = 1024;
constexpr uint32_t kStampEntryOwn = 256;
constexpr uint32_t kStampKindSecret = 128;
// The value n takes in GetPresetStatus when the stored preset byte is 254: no preset entry to
// report.
constexpr uint32_t kNoPreset = 255;
// Entry 0 (the current preset) is refused below this API version.
constexpr int32_t kPresetEntryZeroMinApi = 14;
// Status GetSettingFileStatus reports after ReadSettingsFile failed to read the file.
constexpr uint32_t kSettingsFileUnreadable = 1;
constexpr uint32_t kSettingsFileReadFlags = 0x8000;
// A size-range row counts only when its platform is this one or kSizeRangeBoth.
constexpr int16_t kRunningPlatform = kSizeRangeNt;
// For tray 4, when its option condition holds, slot 27 is the only slot read.
constexpr int kTraySlotOnlyForTray4 = 27;
constexpr uint32_t kTray4 = 4;
constexpr uint16_t kTray4Option = 8;

// Inclusive range of ten ids: 384 and 393 count, 394 does not.
bool IsUserPaper(uint32_t paper) { return paper >= kUserPaperFirst && paper <= kUserPaperLast; }
// Any non-zero item value counts as on, not just 1.
bool IsOn(SettingsContext* context, uint16_t item) { return GetStatusItemValue(context, item) != 0; }

uint32_t UserUnitsOf(SettingsContext* context, uint16_t item) {
  // The item's value in user units, with 0 as the last argument; negative results wrap when cast
  // to uint32_t.
  return static_cast<uint32_t>(GetItemInUserUnits(context, item, 0));
}

// "\n" written in a stored text becomes CR LF, in place.
void ExpandLineBreaks(std::u16string& text) {
  // The text's length never changes: each two-character escape becomes two characters. The extra
  // ++i steps past the written LF, so "x\\ny" becomes x, CR, LF, y. A backslash in the last
  // position is left alone because i + 1 must stay in range.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == u'\\' && text[i + 1] == u'n') {
      text[i] = u'\r';
      text[i + 1] = u'\n';
      ++i;
    }
  }
}

// A key of a settings file, at most `maxChars` characters ("" when absent).
std::u16string ReadIniText(const WCHAR* path, const WCHAR* section, const std::u16string& key, size_t maxChars) {
  // One extra zero-filled slot keeps the result terminated when the stored value fills all
  // maxChars characters.
  std::vector<WCHAR> buffer(maxChars + 1, 0);
  // The default u"" makes a missing key or section read as an empty string. Longer values are cut
  // to the buffer.
  GetPrivateProfileStringW(section, key.c_str(), u"", buffer.data(), static_cast<DWORD>(buffer.size()), path);
  // Forces termination at maxChars, so the u16string constructor never reads past the buffer.
  buffer[maxChars] = 0;
  return std::u16string(buffer.data());
}

std::u16string WideOf(const char* text) {
  std::u16string out;
  // Each byte is widened on its own, without a code page. This only suits ASCII text such as the
  // built key names here.
  for (const char* p = text; *p != 0; ++p) out += static_cast<char16_t>(static_cast<unsigned char>(*p));
  return out;
}

// The name (36 characters) and comment (512) of a settings-file section
// into the name and comment fields.
void PutNameAndComment(void* record, const WCHAR* path, const WCHAR* section, const std::u16string& nameKey,
                       const std::u16string& commentKey) {
  // The limits match the 36 and 512 passed to PutStatusText below.
  std::u16string name = ReadIniText(path, section, nameKey, 36);
  std::u16string comment = ReadIniText(path, section, commentKey, 512);
  // Only the comment gets its escaped line breaks expanded; the name is copied as stored.
  ExpandLineBreaks(comment);
  PutStatusText(record, offsetof(StatusSettingsFileRecord, name), sizeof(StatusSettingsFileRecord::name), name.c_str(),
                0, 36);
  PutStatusText(record, offsetof(StatusSettingsFileRecord, comment), sizeof(StatusSettingsFileRecord::comment),
                comment.c_str(), 0, 512);
}

// The custom width and length of a source paper in user units; false for
// a paper without them.
bool PutSourceCustomSize(SettingsContext* context, void* record, uint32_t paper) {
  // Offsets 8 and 12 are the width and length fields of the paper size record, the same ones
  // GetPaperSizeStatus fills from dmPaperWidth and dmPaperLength. Writing here overwrites those
  // values.
  if (paper == kCustomPaper) {
    PutStatusU32(record, 8, UserUnitsOf(context, kXdmPaperFreeSizeWidth));
    PutStatusU32(record, 12, UserUnitsOf(context, kXdmPaperFreeSizeLength));
    return true;
  }
  if (IsUserPaper(paper)) {
    PutStatusU32(record, 8, UserUnitsOf(context, kWdmFreeSizeWidth));
    PutStatusU32(record, 12, UserUnitsOf(context, kWdmFreeSizeLength));
    return true;
  }
  // The record is untouched in this case, so the width and length written earlier stay.
  return false;
}

// A capability's u32 list through the frame or computed directly; empty
// when the capability lists nothing or the list cannot be allocated
// (`allocated` false then).
std::vector<uint32_t> CapsList(SettingsContext* context, uint32_t capsId, bool direct, bool* allocated) {
  *allocated = true;
  // Two-call pattern: a null buffer asks for the count, then the same call fills the allocated
  // list. With `direct` the capability is computed by ComputeStatusCaps, otherwise asked through
  // AskStatusCaps.
  int32_t count = direct ? ComputeStatusCaps(context, capsId, nullptr) : AskStatusCaps(context, capsId, nullptr);
  // A count of 0 or less gives an empty list while `allocated` stays true. Callers use this to
  // tell an empty list from a failed allocation.
  if (count <= 0) return {};
  std::vector<uint32_t> list;
  try {
    list.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    *allocated = false;
    return {};
  }
  int32_t filled =
      direct ? ComputeStatusCaps(context, capsId, list.data()) : AskStatusCaps(context, capsId, list.data());
  // A fill that fails after the count succeeded also gives an empty list with `allocated` true.
  if (filled <= 0) return {};
  // The second call may report fewer entries than the first; the tail is dropped so stale zeros
  // never count as entries.
  if (filled < count) list.resize(static_cast<size_t>(filled));
  return list;
}

// Linear search: an empty list never contains anything.
bool Contains(const std::vector<uint32_t>& list, uint32_t value) {
  for (uint32_t entry : list) {
    if (entry == value) return true;
  }
  return false;
}

}  // namespace

int32_t GetSettingsFileStatus(SettingsContext* context, uint32_t, void* record, uint32_t) {
  // A null record is a size query. It needs no capability or path check.
  if (record == nullptr) return kSettingsFileRecordSize;
  // The path field need not be terminated: at most its 260 bytes count.
  const char* pathField = static_cast<const char*>(record) + offsetof(StatusSettingsFileRecord, path);
  // strnlen caps the scan at the field's size, so an unterminated field counts all 260 bytes.
  size_t pathBytes = strnlen(pathField, sizeof(StatusSettingsFileRecord::path));
  // Zero-filled with one extra character. MultiByteToWideChar, given an explicit byte count,
  // writes no terminator, and the conversion is capped at MAX_PATH, so the last character always
  // stays 0.
  WCHAR path[MAX_PATH + 1] = {};
  int chars =
      pathBytes == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, pathField, static_cast<int>(pathBytes), path, MAX_PATH);
  // Relative paths and paths to missing files are refused before anything is read.
  if (chars <= 0 || !IsAbsolutePath(path) || !FileExists(path)) {
    SetApiLastError(context, kApiErrorBadPath);
    return -1;
  }
  // The file is read only to check it; the settings stay as they were.
  PushSettingsSnapshot(context);
  ReadSettingsFile(context->printer, path, kSettingsFileReadFlags, context);
  bool failed = GetSettingFileStatus(context) == kSettingsFileUnreadable;
  PopSettingsSnapshot(context, 1);
  if (failed) {
    SetApiLastError(context, kApiErrorSettingsFile);
    return -1;
  }
  // The name and comment come from the file's section named after the printer, under keys
  // wdmPresetName and wdmPresetComment.
  PutNameAndComment(record, path, GetPrinterName(context), u"wdmPresetName", u"wdmPresetComment");
  return kSettingsFileRecordSize;
}

int32_t GetPresetStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version) {
  // The capability is checked before the size query, so without presets even a null record gets
  // -1. This path sets no last error.
  if (!IsStatusCapsOffered(context, kCapsPresets)) return -1;
  if (record == nullptr) return kSettingsFileRecordSize;
  // The record is only read after the version check passes, so the entry field is read with a
  // checked version.
  if (CheckStatusVersion(context, statusId, version) == nullptr) return -1;
  auto entry = static_cast<int32_t>(GetStatusU32(record, offsetof(StatusSettingsFileRecord, entry)));
  // Entry 0 means the current preset. Older API versions get last error 7-style refusal through
  // kApiErrorSetFailed.
  if (entry == 0 && GetApiVersion() < kPresetEntryZeroMinApi) {
    SetApiLastError(context, kApiErrorSetFailed);
    return -1;
  }
  uint32_t n = 0;
  if (entry != 0) {
    // Explicit entries run from 1 to ReadPresetCount. Negative values from a large u32 also fail
    // here.
    if (entry < 1 || entry > ReadPresetCount(context)) {
      SetApiLastError(context, kApiErrorSetFailed);
      return -1;
    }
    n = static_cast<uint32_t>(entry);
  } else {
    // The current entry is kept as a byte: 254 + 1 is 255, no entry.
    n = static_cast<uint8_t>(GetStatusItemValue(context, kXdmPresetNo)) + 1u;
  }
  // With no current preset the record is returned without a name or comment written.
  if (n == kNoPreset) return kSettingsFileRecordSize;
  // Keys are zero-based, so entry 3 reads "PresetList2Name" and "PresetList2Comment" from the
  // settings file's preset section.
  std::u16string key = WideOf(("PresetList" + std::to_string(n - 1)).c_str());
  PutNameAndComment(record, GetSettingsFilePath(context), GetPresetSectionName(context), key + u"Name",
                    key + u"Comment");
  return kSettingsFileRecordSize;
}

int32_t GetPaperSizeStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version) {
  // The version is checked before the size query, so an unsupported version fails even with a null
  // record.
  const StatusVersionEntry* entry = CheckStatusVersion(context, statusId, version);
  if (entry == nullptr) return -1;
  if (record == nullptr) return static_cast<int32_t>(entry->size);
  // Offsets: 4 paper id, 8 width, 12 length, 16 custom orientation.
  uint32_t paper = GetStatusItemValue(context, kDmPaperSize);
  PutStatusU32(record, 4, paper);
  PutStatusU32(record, 8, GetStatusItemValue(context, kDmPaperWidth));
  PutStatusU32(record, 12, GetStatusItemValue(context, kDmPaperLength));
  // Cleared first, so orientation stays 0 for version 1 and for papers other than custom or user
  // sizes.
  PutStatusU32(record, 16, 0);
  // Under the free-size switch, the custom size items override the width and length just written,
  // in user units. Other papers keep the dm values.
  if (IsOn(context, kXdmFuncSelectFreeShortOver)) PutSourceCustomSize(context, record, paper);
  if (version >= 2) {
    // The custom paper and the user papers keep their orientation in different items.
    if (paper == kCustomPaper) PutStatusU32(record, 16, GetStatusItemValue(context, kXdmPaperFreeSizeOrient));
    if (IsUserPaper(paper)) PutStatusU32(record, 16, GetStatusItemValue(context, kWdmSrcFreeSizeOrient));
  }
  return static_cast<int32_t>(entry->size);
}

int32_t GetOutputPaperSizeStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version) {
  const StatusVersionEntry* entry = CheckStatusVersion(context, statusId, version);
  if (entry == nullptr) return -1;
  uint32_t output = GetStatusItemValue(context, kXdmOutPaperSize);
  // The first version has no way to say a printable custom size.
  if (version <= 1 && output == kOutputPaperPrintFree) {
    SetApiLastError(context, kApiErrorVersion);
    return -1;
  }
  if (record == nullptr) return static_cast<int32_t>(entry->size);
  PutStatusU32(record, 4, output);
  // Written for every version, while version 1 stops after the paper id and leaves width and
  // length as the caller gave them.
  PutStatusU32(record, 16, 0);
  if (version <= 1) return static_cast<int32_t>(entry->size);
  // Same-as-source repeats the source logic of GetPaperSizeStatus, including the custom size
  // override under the free-size switch, but writes no orientation.
  if (output == kOutputPaperSameAsSource) {
    PutStatusU32(record, 8, GetStatusItemValue(context, kDmPaperWidth));
    PutStatusU32(record, 12, GetStatusItemValue(context, kDmPaperLength));
    if (IsOn(context, kXdmFuncSelectFreeShortOver)) {
      PutSourceCustomSize(context, record, GetStatusItemValue(context, kDmPaperSize));
    }
  } else if (output == kOutputPaperPrintFree || IsUserPaperId(context, output)) {
    // Both branches share their offsets and differ only in which items they read: the print-free
    // items for 448, the wdmFreeSize items for a user paper id.
    bool printFree = output == kOutputPaperPrintFree;
    PutStatusU32(record, 8, UserUnitsOf(context, printFree ? kXdmPrintFreeSizeWidth : kWdmFreeSizeWidth));
    PutStatusU32(record, 12, UserUnitsOf(context, printFree ? kXdmPrintFreeSizeLength : kWdmFreeSizeLength));
    // Orientation only exists from version 3; version 2 keeps the 0 written above.
    if (version >= 3) {
      PutStatusU32(record, 16, GetStatusItemValue(context, printFree ? kXdmPrintFreeSizeOrient : kWdmFreeSizeOrient));
    }
  } else {
    SIZE size = {};
    // GetPaperSize fills cx with the length and cy with the width of the output paper.
    GetPaperSize(context, &size, kXdmOutPaperSize);
    // {length, width}; exchanged for landscape.
    bool landscape = GetStatusItemValue(context, kDmOrientation) == 2;
    PutStatusU32(record, 8, static_cast<uint32_t>(landscape ? size.cx : size.cy));
    PutStatusU32(record, 12, static_cast<uint32_t>(landscape ? size.cy : size.cx));
  }
  return static_cast<int32_t>(entry->size);
}

int32_t GetJobTypeStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version) {
  const StatusVersionEntry* entry = CheckStatusVersion(context, statusId, version);
  if (entry == nullptr) return -1;
  auto size = static_cast<int32_t>(entry->size);
  if (record == nullptr) return size;
  // Capability 83 gives the password length. Both 0 and -1 (not answered) fall back to 4 digits.
  int32_t passwordLength = AskStatusCaps(context, kCapsJobPasswordLength, nullptr);
  if (passwordLength == 0 || passwordLength == -1) passwordLength = 4;
  // Passwords of eight digits do not fit the first version's fields.
  if (passwordLength == 8 && version <= 1) {
    SetApiLastError(context, kApiErrorVersion);
    return -1;
  }
  const WCHAR* settingsFile = GetSettingsFilePath(context);
  // Both items are reloaded from the settings file before being reported, so the answer shows the
  // stored values.
  for (uint16_t item : {kXdmPrnMethod, kXdmSharedPrnData}) {
    if (SettingItem* row = FindItem(context, item)) ReadItemFromIni(context, row, settingsFile, nullptr, nullptr);
  }
  PutStatusU32(record, offsetof(StatusJobTypeRecord, jobType), GetStatusItemValue(context, kXdmPrnMethod));
  // Passwords never leave the driver: their fields stay empty and their
  // validity bits unset.
  constexpr uint32_t kPasswordBits = kJobValidJobPassword | kJobValidStoredPassword | kJobValidLongJobPassword |
                                     kJobValidLongStoredPassword | kJobValidStoredPassword9 | kJobValidStoredPassword10;
  // Per-version mask of valid fields. The password bits are then removed, so callers never see a
  // password field marked valid.
  uint32_t flags = version <= 1 ? 0x7Fu : version == 2 ? 0x1F9u : 0x7FF9u;
  PutStatusU32(record, offsetof(StatusJobTypeRecord, validFlags), flags & ~kPasswordBits);
  // The cleared range grows with the version, so each version clears exactly its own text fields,
  // up to and not including the fields that version lacks.
  size_t textsEnd = version <= 1   ? offsetof(StatusJobTypeRecord, longJobPassword)
                    : version == 2 ? offsetof(StatusJobTypeRecord, documentName8)
                                   : offsetof(StatusJobTypeRecord, sharedPrintData);
  // Clearing first leaves a text field empty when PutStatusItemText writes nothing for it.
  ClearStatusBytes(record, offsetof(StatusJobTypeRecord, userId), textsEnd - offsetof(StatusJobTypeRecord, userId));

  ReceiveJobValues(context, kJobUserId);
  PutStatusItemText(context, record, offsetof(StatusJobTypeRecord, userId), sizeof(StatusJobTypeRecord::userId),
                    kXdmUserID, 1, 8);
  // The two password values are received in the same order as for the other texts but are never
  // copied out.
  ReceiveJobValues(context, kJobPassword);
  ReceiveJobValues(context, kJobStoredPassword);
  ReceiveJobValues(context, kJobOwnerName);
  PutStatusItemText(context, record, offsetof(StatusJobTypeRecord, ownerName), sizeof(StatusJobTypeRecord::ownerName),
                    kXdmOwnerName, 1, 16);
  ReceiveJobValues(context, kJobDocumentName);
  PutStatusItemText(context, record, offsetof(StatusJobTypeRecord, documentName),
                    sizeof(StatusJobTypeRecord::documentName), kXdmDocumentName, 1, 16);
  PutStatusItemText(context, record, offsetof(StatusJobTypeRecord, mergeFileName),
                    sizeof(StatusJobTypeRecord::mergeFileName), kXdmMergeFileName, 1, 64);
  PutStatusItemText(context, record, offsetof(StatusJobTypeRecord, overlayPath),
                    sizeof(StatusJobTypeRecord::overlayPath), kWdmOvlPath, 1, 259);
  if (version >= 3) {
    // All three version-3 document name fields get the same document name item, each cut to 16
    // characters.
    for (size_t offset : {offsetof(StatusJobTypeRecord, documentName8), offsetof(StatusJobTypeRecord, documentName9),
                          offsetof(StatusJobTypeRecord, documentName10)}) {
      PutStatusItemText(context, record, offset, sizeof(StatusJobTypeRecord::documentName8), kXdmDocumentName, 1, 16);
    }
    PutStatusU32(record, offsetof(StatusJobTypeRecord, sharedPrintData),
                 GetStatusItemValue(context, kXdmSharedPrnData));
  }
  return size;
}

int32_t GetUserIdStatus(SettingsContext* context, uint32_t, void* record, uint32_t) {
  // The size is fixed, whatever the version argument, and no version check is made.
  if (record == nullptr) return kJobTypeRecordSize;
  // validFlags starts at 0 and becomes kJobValidUserId only when PutStatusItemText reports a
  // written text. This tells the caller whether a user ID exists.
  PutStatusU32(record, offsetof(StatusJobTypeRecord, validFlags), 0);
  ClearStatusBytes(record, offsetof(StatusJobTypeRecord, userId), sizeof(StatusJobTypeRecord::userId));
  ReceiveJobValues(context, kJobUserId);
  if (PutStatusItemText(context, record, offsetof(StatusJobTypeRecord, userId), sizeof(StatusJobTypeRecord::userId),
                        kXdmUserID, 1, 8)) {
    PutStatusU32(record, offsetof(StatusJobTypeRecord, validFlags), kJobValidUserId);
  }
  return kJobTypeRecordSize;
}

namespace {

// The watermark fields of the stamp loaded in the settings.
void PutWatermarkFields(SettingsContext* context, void* record, uint32_t version, uint32_t kind, bool secretText) {
  // Small wrappers so each field line names only its offset and item.
  auto value = [&](uint16_t item) { return GetStatusItemValue(context, item); };
  auto put = [&](size_t offset, uint32_t v) { PutStatusU32(record, offset, v); };
  auto text = [&](size_t offset, size_t bytes, uint16_t item) {
    // The limit is the field size minus one, leaving room for a terminator.
    PutStatusItemText(context, record, offset, bytes, item, 0, bytes - 1);
  };
  // A secret stamp with text is filled like kind 1 for its text and font fields.
  bool textStamp = kind == 1 || secretText;
  put(offsetof(StatusWatermarkRecord, kind), kind);
  // Position applies to kinds 1 and 2 and secret text; opaque also to kind 3. Other kinds report
  // 0.
  put(offsetof(StatusWatermarkRecord, position), kind == 1 || kind == 2 || secretText ? value(kWdmWmPosi) : 0);
  put(offsetof(StatusWatermarkRecord, opaque), (kind >= 1 && kind <= 3) || secretText ? value(kWdmWmOpaque) : 0);
  put(offsetof(StatusWatermarkRecord, page), value(kWdmWmPage));
  // Zeroing the whole text block first means a non-text stamp reports zeros for every font field,
  // except kind 2's font scale below.
  ClearStatusBytes(record, offsetof(StatusWatermarkRecord, fontStyle),
                   offsetof(StatusWatermarkRecord, linePitch) - offsetof(StatusWatermarkRecord, fontStyle));
  if (textStamp) {
    put(offsetof(StatusWatermarkRecord, fontStyle), value(kWdmWmFontStyle));
    put(offsetof(StatusWatermarkRecord, effect), value(kWdmWmEffect));
    put(offsetof(StatusWatermarkRecord, colour), value(kWdmWmColor));
    put(offsetof(StatusWatermarkRecord, density), value(kWdmWmDensity));
    put(offsetof(StatusWatermarkRecord, fontSize), value(kWdmWmFontPoint));
    put(offsetof(StatusWatermarkRecord, angle), value(kWdmWmAngle));
    text(offsetof(StatusWatermarkRecord, text), sizeof(StatusWatermarkRecord::text), kWdmWmChar);
    text(offsetof(StatusWatermarkRecord, fontName), sizeof(StatusWatermarkRecord::fontName), kWdmWmFontName);
  } else if (kind == 2) {
    // Kind 2 has no font; its scale is reported in the fontSize field.
    put(offsetof(StatusWatermarkRecord, fontSize), value(kWdmWmFontScale));
  }
  // An image path longer than its field is left empty.
  bool image = kind == 2 || kind == 3 || (version >= 2 && kind == kStampKindSecret);
  if (image) text(offsetof(StatusWatermarkRecord, imageFile), sizeof(StatusWatermarkRecord::imageFile), kWdmWmImage);
  if (version >= 2) {
    // The version-2 block up to twoPlanePrint is zeroed, so tile fields stay 0 unless the stamp is
    // secret text.
    ClearStatusBytes(record, offsetof(StatusWatermarkRecord, linePitch),
                     offsetof(StatusWatermarkRecord, twoPlanePrint) - offsetof(StatusWatermarkRecord, linePitch));
    if (secretText) {
      put(offsetof(StatusWatermarkRecord, linePitch), value(kWdmWmLinePitch));
      put(offsetof(StatusWatermarkRecord, textPattern), value(kWdmWmTextPattern));
      put(offsetof(StatusWatermarkRecord, tilePattern), value(kWdmWmTilePattern));
      put(offsetof(StatusWatermarkRecord, tileColour), value(kWdmWmTileColor));
      put(offsetof(StatusWatermarkRecord, tileDensity), value(kWdmWmTileDensity));
      put(offsetof(StatusWatermarkRecord, tileMask), value(kWdmWmTileMask));
      // Only item value 2 reports rotation, as 1; every other value reports 0.
      put(offsetof(StatusWatermarkRecord, tileRotation), value(kWdmWmTileRotate) == 2 ? 1 : 0);
    }
    // The secret pattern is written for kind 128 with or without text.
    if (kind == kStampKindSecret) put(offsetof(StatusWatermarkRecord, secretPattern), value(kWdmWmSecretPattern));
  }
}

// Version 3: two-plane print and order for text and image stamps; false
// when the two-plane list cannot be allocated.
bool PutWatermarkPlaneFields(SettingsContext* context, void* record, uint32_t kind) {
  // Both fields are zeroed first, so kinds other than 1 and 2 report 0 and still succeed.
  PutStatusU32(record, offsetof(StatusWatermarkRecord, twoPlanePrint), 0);
  PutStatusU32(record, offsetof(StatusWatermarkRecord, order), 0);
  if (kind != 1 && kind != 2) return true;
  bool allocated = true;
  // The two-plane list is asked through the frame. A failed allocation stops before either field
  // is set, leaving both at 0.
  std::vector<uint32_t> kinds = CapsList(context, kCapsWatermark2Plane, false, &allocated);
  if (!allocated) return false;
  // Two-plane print is reported only for kinds the capability lists. For example, a list {1}
  // reports it for kind 1 but not for kind 2.
  if (Contains(kinds, kind)) {
    PutStatusU32(record, offsetof(StatusWatermarkRecord, twoPlanePrint),
                 GetStatusItemValue(context, kWdmWMPrinterStamp2PlanePrint));
  }
  if (IsStatusCapsOffered(context, kCapsWatermarkOrder)) {
    PutStatusU32(record, offsetof(StatusWatermarkRecord, order), GetStatusItemValue(context, kWdmWMFuncSelectOrder));
  }
  return true;
}

}  // namespace

int32_t GetWatermarkStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version) {
  const StatusVersionEntry* entry = CheckStatusVersion(context, statusId, version);
  if (entry == nullptr) return -1;
  auto size = static_cast<int32_t>(entry->size);
  if (record == nullptr) return size;
  // Checked after the size query, so sizing works even without a stamp entry.
  if (!HasWorkingStampEntry(context)) {
    SetApiLastError(context, kApiErrorNoStampEntry);
    return -1;
  }
  // The interface's own stamp is loaded only for the answer.
  PushSettingsSnapshot(context);
  // The text and image are emptied before the load, so values of the stamp in the settings that
  // the loaded entry does not set read as empty.
  if (SettingItem* row = FindItem(context, kWdmWmChar)) SetItemString(context, row, u"");
  if (SettingItem* row = FindItem(context, kWdmWmImage)) SetItemString(context, row, u"");
  LoadStampEntry(context, kStampEntryOwn);
  uint32_t kind = GetStatusItemValue(context, kXdmWmKind);
  // The secret kind has no layout in version 1.
  if (kind == kStampKindSecret && version <= 1) {
    PopSettingsSnapshot(context, 1);
    SetApiLastError(context, kApiErrorVersion);
    return -1;
  }
  bool secretText = false;
  if (kind == kStampKindSecret) {
    SettingItem* row = FindItem(context, kWdmWmChar);
    // Secret text is detected by a non-empty first byte of the loaded text item. A missing item or
    // address counts as no text.
    BYTE* text = row != nullptr ? GetItemAddress(context, row) : nullptr;
    secretText = text != nullptr && text[0] != 0;
  }
  // Clears the text block once more. PutWatermarkFields also clears the font part of it, so every
  // path leaves it zeroed unless written.
  ClearStatusBytes(record, offsetof(StatusWatermarkRecord, text),
                   offsetof(StatusWatermarkRecord, linePitch) - offsetof(StatusWatermarkRecord, text));
  PutWatermarkFields(context, record, version, kind, secretText);
  // The plane fields exist only in version 3. Their allocation result is not used, so the record
  // is still returned with both fields at 0.
  if (version >= 3) PutWatermarkPlaneFields(context, record, kind);
  PopSettingsSnapshot(context, 1);
  return size;
}

int32_t GetHeaderFooterStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version) {
  const StatusVersionEntry* entry = CheckStatusVersion(context, statusId, version);
  if (entry == nullptr) return -1;
  auto size = static_cast<int32_t>(entry->size);
  if (record == nullptr) return size;
  uint32_t flags = 0;
  // Bit 1 date, bit 2 page, bit 4 string; for example date and string on give 5.
  if (IsOn(context, kXdmHFFuncSelectDate)) flags |= 0x1;
  if (IsOn(context, kXdmHFFuncSelectPage)) flags |= 0x2;
  if (IsOn(context, kXdmHFFuncSelectString)) flags |= 0x4;
  PutStatusU32(record, offsetof(StatusHeaderFooterRecord, flags), flags);
  // Date, page and string position and form are consecutive items.
  for (uint16_t i = 0; i < 6; ++i) {
    PutStatusU32(record, offsetof(StatusHeaderFooterRecord, datePosition) + 4u * i,
                 GetStatusItemValue(context, static_cast<uint16_t>(kXdmHFDatePosi + i)));
  }
  // Each text field is cleared before being filled, so a missing item leaves it empty instead of
  // holding caller data.
  ClearStatusBytes(record, offsetof(StatusHeaderFooterRecord, text), sizeof(StatusHeaderFooterRecord::text));
  PutStatusItemText(context, record, offsetof(StatusHeaderFooterRecord, text), sizeof(StatusHeaderFooterRecord::text),
                    kXdmHFString, 0, sizeof(StatusHeaderFooterRecord::text) - 1);
  ClearStatusBytes(record, offsetof(StatusHeaderFooterRecord, fontName), sizeof(StatusHeaderFooterRecord::fontName));
  PutStatusItemText(context, record, offsetof(StatusHeaderFooterRecord, fontName),
                    sizeof(StatusHeaderFooterRecord::fontName), kXdmHFFontName, 0,
                    sizeof(StatusHeaderFooterRecord::fontName) - 1);
  PutStatusU32(record, offsetof(StatusHeaderFooterRecord, fontPoint), GetStatusItemValue(context, kXdmHFFontPoint));
  if (version >= 2) {
    // From version 2 the order field is always written, as 0 when capability 79 is not offered.
    bool order = IsStatusCapsOffered(context, kCapsHeaderFooterOrder) != 0;
    PutStatusU32(record, offsetof(StatusHeaderFooterRecord, order),
                 order ? GetStatusItemValue(context, kXdmHFFuncSelectOrder) : 0);
  }
  return size;
}

namespace {

constexpr char kCoreVersionMark[] = "********CoreVersion=7.122********";

// The text between "=" and the next "*" of the core-version mark.
std::u16string CoreVersionText() {
  // Copies the characters after "=" up to the first "*" of the mark. The closing stars end the
  // text.
  const char* start = std::strchr(kCoreVersionMark, '=');
  std::u16string text;
  for (const char* p = start + 1; *p != 0 && *p != '*'; ++p) text += static_cast<char16_t>(*p);
  return text;
}

// The item that sub-commands 249 to 253 read.
uint16_t SwitchOfCommand(uint32_t command) {
  // Only 249 to 253 reach this switch; the caller checks the range, so the 0 default is never used
  // there.
  switch (command) {
    case 249:
      return 197;  // xdmExtOutputIndexRotation
    case 250:
      return 70;  // xdmFuncSelectReverseCover
    case 251:
      return 88;  // xdmScaleCentering
    case 252:
      return kXdmFuncSelectChapter;
    case 253:
      return 66;  // xdmFuncSelectBack
    default:
      return 0;
  }
}

// Sub-command 248: the size of the punch value texts at 28 (value 0).
int32_t GetPunchTextsSize(SettingsContext* context, void* record) {
  // Field `value` is an input here: the caller's request mode.
  uint32_t value = GetStatusU32(record, offsetof(StatusCommandRecord, value));
  // Value 1 would name a caller's buffer by a 32-bit address, which cannot
  // reach memory of a 64-bit caller: refused.
  if (value != 0) {
    SetApiLastError(context, kApiErrorSetFailed);
    return -1;
  }
  int needed = 0;
  // A null buffer asks only for the needed size. An answer of 1 with size 0, or -1, returns -1
  // without a last error set here.
  int answer = ListCommandValueTexts(context, kXdmFuncSelectPunch, 0, nullptr, &needed);
  if (answer == -1 || (answer == 1 && needed == 0)) return -1;
  // Answer 0 from the punch switch falls back to the hole-kind texts. If those also answer 0, the
  // record is returned without value2 written.
  if (answer == 0) {
    needed = 0;
    answer = ListCommandValueTexts(context, kPunchHoleKind, 0, nullptr, &needed);
    if (answer == -1) return -1;
    if (answer == 0) return kCommandRecordSize;
  }
  // value2 carries the size from whichever list answered.
  PutStatusU32(record, offsetof(StatusCommandRecord, value2), static_cast<uint32_t>(needed));
  return kCommandRecordSize;
}

}  // namespace

int32_t GetCommandStatus(SettingsContext* context, uint32_t, void* record, uint32_t) {
  if (record == nullptr) return kCommandRecordSize;
  // The sub-command is read from the caller's record; the same record carries the answer.
  uint32_t command = GetStatusU32(record, offsetof(StatusCommandRecord, command));
  // Each sub-command has its own lowest API version. Commands outside these cases, or below their
  // version, return the record size with the record as given.
  int32_t api = GetApiVersion();
  constexpr size_t kValueAt = offsetof(StatusCommandRecord, value);
  constexpr size_t kText2At = offsetof(StatusCommandRecord, text2);
  if (command == 0) {
    // The driver version text is copied only when the model record has one; the core version is
    // always written to text2.
    const WCHAR* driverVersion = ModelText(GetModelRecord(), kModelDriverVersionText);
    if (driverVersion != nullptr) {
      PutStatusText(record, offsetof(StatusCommandRecord, text), sizeof(StatusCommandRecord::text), driverVersion, 0,
                    sizeof(StatusCommandRecord::text) - 1);
    }
    std::u16string core = CoreVersionText();
    PutStatusText(record, kText2At, sizeof(StatusCommandRecord::text2), core.c_str(), 0, 259);
  } else if (command == 246 && api >= 13) {
    // Field value gets whether control 1010 (2570) is enabled under the second condition; text2
    // gets the user code, at most 8 characters.
    PutStatusU32(record, kValueAt, static_cast<uint32_t>(IsControlEnabled(context, 1010, 2570, kTestSecondCondition)));
    ReceiveJobValues(context, kJobUserCode);
    PutStatusItemText(context, record, kText2At, sizeof(StatusCommandRecord::text2), kXdmUserCode, 1, 8);
  } else if (command == 247 && api >= 12) {
    // From API 12 sub-command 247 is always refused, with its own last error.
    SetApiLastError(context, kApiErrorCommandRefused);
    return -1;
  } else if (command == 248 && api >= 12) {
    return GetPunchTextsSize(context, record);
  } else if (command >= 249 && command <= 253 && api >= 12) {
    uint16_t item = SwitchOfCommand(command);
    // A switch that is not selectable under both conditions reports 0, whatever its stored value.
    bool offered = IsOptionSelectable(context, item, 0, kTestFirstCondition | kTestSecondCondition) != 0;
    PutStatusU32(record, kValueAt, offered ? GetStatusItemValue(context, item) : 0);
  } else if (command == 254 && api >= 12) {
    PutStatusU32(record, kValueAt, GetStatusItemValue(context, kPrivateHeaderBatchMerger));
  } else if (command == 256 && api >= 10) {
    // The track ID is limited to 20 characters in the first 21 bytes of text2, the rest of which
    // is left as given.
    PutStatusItemText(context, record, kText2At, 21, kXdmTrackID, 0, 20);
  }
  return kCommandRecordSize;
}

int32_t GetCopyProtectStatus(SettingsContext* context, uint32_t, void* record, uint32_t) {
  // Without capability 84 even a size query gets -1, with no last error set.
  if (!IsStatusCapsOffered(context, kCapsCopyProtect)) return -1;
  if (record == nullptr) return kCopyProtectRecordSize;
  auto value = [&](uint16_t item) { return GetStatusItemValue(context, item); };
  auto put = [&](size_t offset, uint32_t v) { PutStatusU32(record, offset, v); };
  SettingItem* charRow = FindItem(context, kXdmCopyProtectChar);
  BYTE* charText = charRow != nullptr ? GetItemAddress(context, charRow) : nullptr;
  // Text counts as present when the copy-protect text item exists and its first byte is non-zero.
  bool hasText = charText != nullptr && charText[0] != 0;
  uint32_t mode = 0;
  if (IsOn(context, kXdmFuncSelectCopyProtect)) {
    bool guard = value(kXdmCopyProtectCopyGuard) != 0;
    // With the function on: copy guard plus text is 3, guard alone 1, text alone 2. With it off,
    // mode is 0 whatever the other items hold.
    mode = guard && hasText ? 3 : guard ? 1 : hasText ? 2 : 0;
  }
  put(offsetof(StatusCopyProtectRecord, mode), mode);
  put(offsetof(StatusCopyProtectRecord, colour), value(kXdmCopyProtectColor));
  put(offsetof(StatusCopyProtectRecord, density), value(kXdmCopyProtectDensity));
  // The tile mask is reported only while the mask pattern switch is on.
  put(offsetof(StatusCopyProtectRecord, tileMask),
      IsOn(context, kXdmCopyProtectMaskPattern) ? value(kXdmCopyProtectTileMask) : 0);
  put(offsetof(StatusCopyProtectRecord, switchPattern), value(kXdmCopyProtectSwitchPattern));
  put(offsetof(StatusCopyProtectRecord, position),
      IsOn(context, kXdmCopyProtectRepeat) ? 64 : value(kXdmCopyProtectPosi));
  put(offsetof(StatusCopyProtectRecord, reverse), value(kXdmCopyProtectReverse));
  put(offsetof(StatusCopyProtectRecord, linePitch), value(kXdmCopyProtectLinePitch));
  // Outline wins over white background: both on reports 3, white background alone 255, neither 0.
  uint32_t background = IsOn(context, kXdmCopyProtectOutline)           ? 3
                        : IsOn(context, kXdmCopyProtectWhiteBackground) ? 255
                                                                        : 0;
  put(offsetof(StatusCopyProtectRecord, background), background);
  // Text and font name are cleared up to fontPoint before the copies, so short or missing texts
  // leave zeros behind them.
  ClearStatusBytes(record, offsetof(StatusCopyProtectRecord, text),
                   offsetof(StatusCopyProtectRecord, fontPoint) - offsetof(StatusCopyProtectRecord, text));
  PutStatusItemText(context, record, offsetof(StatusCopyProtectRecord, text), sizeof(StatusCopyProtectRecord::text),
                    kXdmCopyProtectChar, 0, sizeof(StatusCopyProtectRecord::text) - 1);
  PutStatusItemText(context, record, offsetof(StatusCopyProtectRecord, fontName),
                    sizeof(StatusCopyProtectRecord::fontName), kXdmCopyProtectFontName, 0,
                    sizeof(StatusCopyProtectRecord::fontName) - 1);
  put(offsetof(StatusCopyProtectRecord, fontPoint), value(kXdmCopyProtectFontPoint));
  put(offsetof(StatusCopyProtectRecord, fontStyle), value(kXdmCopyProtectFontStyle));
  put(offsetof(StatusCopyProtectRecord, angle), value(kXdmCopyProtectAngle));
  return kCopyProtectRecordSize;
}

namespace {

// Whether a tray-lock row redirects the size ranges of `tray`.
bool IsTrayLockRedirect(SettingsContext* context, uint32_t tray) {
  // A missing source item makes every lock row skip, so the answer is false.
  SettingItem* source = FindItem(context, kDmDefaultSource);
  bool locked = IsTrayLocked(context) != 0;
  // The lock table ends at a row whose optionCode is 0. Only rows whose option maps to `tray`
  // through the source item count.
  for (const TrayLockEntry* lock = GetTrayLockTable(); lock != nullptr && lock->optionCode != 0; ++lock) {
    if (source == nullptr || MapOptionToValue(context, source, lock->optionCode) != tray) continue;
    // Unlocked trays look at the row's own lock item; a locked state looks only at the small-paper
    // lock info item.
    if (!locked && GetStatusItemValue(context, lock->lockItem) != 0) return true;
    if (locked && GetStatusItemValue(context, kXdmLockInfoLockSmallPaperTray) != 0) return true;
  }
  return false;
}

// The size ranges of the tray: the first counting row of feed kind 1 and
// the first of any other kind.
void PutTraySizeRanges(SettingsContext* context, void* record, uint32_t tray) {
  // The model's table comes first, then the default one. With neither, the range fields stay as
  // cleared by the caller.
  const SizeRangeRow* rows = GetModelSizeRangeTable(context);
  if (rows == nullptr) rows = GetDefaultSizeRangeTable();
  if (rows == nullptr) return;
  bool redirected = false;
  bool kindOne = false;
  bool other = false;
  // The table ends at a row with tray 0. The loop also stops once both range kinds are filled.
  for (const SizeRangeRow* row = rows; row->tray != 0 && !(kindOne && other); ++row) {
    // Only the low 16 bits of the row's tray are compared with the requested tray.
    if (static_cast<uint32_t>(static_cast<uint16_t>(row->tray)) != tray) continue;
    // The redirect is checked once, on the first matching row. That row and the next two are
    // skipped: the skip loop moves two rows, and the continue steps past a third.
    if (!redirected && IsModelFunction15On(context) && IsTrayLockRedirect(context, tray)) {
      redirected = true;
      // Two rows are skipped, never past the end of the table.
      for (int skip = 0; skip < 2 && row[1].tray != 0; ++skip) ++row;
      continue;
    }
    if (row->platform != kSizeRangeBoth && row->platform != kRunningPlatform) continue;
    bool first = row->orientation == 1;
    // Only the first counting row of each kind is used; later ones are passed over.
    if (first ? kindOne : other) continue;
    size_t offset = first ? offsetof(StatusTrayRecord, range) : offsetof(StatusTrayRecord, otherRange);
    // Four values in field order: length max and min, width max and min. Each is converted to user
    // units and written 4 bytes apart.
    const int32_t values[] = {row->metricLengthMax, row->metricLengthMin, row->metricWidthMax, row->metricWidthMin};
    for (int32_t v : values) {
      PutStatusU32(record, offset, static_cast<uint32_t>(GetItemInUserUnits(context, 0, v)));
      offset += 4;
    }
    (first ? kindOne : other) = true;
  }
}

}  // namespace

int32_t GetTrayStatus(SettingsContext* context, uint32_t, void* record, uint32_t) {
  if (record == nullptr) return kTrayRecordSize;
  uint32_t tray = GetStatusU32(record, offsetof(StatusTrayRecord, tray));
  bool allocated = true;
  // The tray must be in the directly computed list of capability 2. An empty list refuses every
  // tray; a failed allocation returns -1 without a last error.
  if (!Contains(CapsList(context, kCapsPaperSources, true, &allocated), tray)) {
    if (allocated) SetApiLastError(context, kApiErrorSetFailed);
    return -1;
  }
  // Everything after the tray field is cleared, so a tray with no matching slot reports zeros
  // besides its size ranges.
  ClearStatusBytes(record, offsetof(StatusTrayRecord, paper), kTrayRecordSize - offsetof(StatusTrayRecord, paper));
  int slots = 0;
  const uint32_t* sources = GetTraySlotSources(&slots);
  bool onlySlot27 = tray == kTray4 && EvalItemCondition(kDmDefaultSource, kTray4Option, context) != 0;
  // Slots are capped at 32, even when the table reports more. If several slots map to the tray,
  // the last one's values remain.
  for (int n = 0; sources != nullptr && n < slots && n < 32; ++n) {
    if (sources[n] != tray || (onlySlot27 && n != kTraySlotOnlyForTray4)) continue;
    auto slot = static_cast<uint16_t>(n);
    // Each slot's values sit at its item base plus the slot number, for example slot 3 reads item
    // kXdmTray1Paper + 3.
    PutStatusU32(record, offsetof(StatusTrayRecord, paper), GetStatusItemValue(context, kXdmTray1Paper + slot));
    PutStatusU32(record, offsetof(StatusTrayRecord, orientation), GetStatusItemValue(context, kXdmTrayOrient0 + slot));
    PutStatusU32(record, offsetof(StatusTrayRecord, mediaType), GetStatusItemValue(context, kXdmTray1Media + slot));
    PutStatusU32(record, offsetof(StatusTrayRecord, lock), GetStatusItemValue(context, kXdmTrayLock0 + slot));
  }
  // Size ranges are written even when no slot matched.
  PutTraySizeRanges(context, record, tray);
  return kTrayRecordSize;
}

namespace {

int32_t ReadChapterInt(SettingsContext* context, const char* key, uint32_t n) {
  // The key is the name plus the chapter number, for example "wdmChapterPage2" for chapter 2.
  // Missing keys read as 0.
  std::u16string name = WideOf((key + std::to_string(n)).c_str());
  return static_cast<int32_t>(
      GetPrivateProfileIntW(GetPresetSectionName(context), name.c_str(), 0, GetSettingsFilePath(context)));
}

// The last page of a page range "first-last" ("" gives the first page).
uint32_t LastPageOf(SettingsContext* context, uint32_t n, uint32_t firstPage) {
  std::u16string key = WideOf(("wdmChapterPageRange" + std::to_string(n)).c_str());
  std::u16string range = ReadIniText(GetSettingsFilePath(context), GetPresetSectionName(context), key, 64);
  // An empty or missing range gives the chapter's first page.
  if (range.empty()) return firstPage;
  size_t dash = range.find(u'-');
  // Text without a dash is parsed whole: "5-9" gives 9, "7" gives 7.
  std::u16string last = dash == std::u16string::npos ? range : range.substr(dash + 1);
  return static_cast<uint32_t>(ParseIniDecimal(last.c_str()));
}

}  // namespace

int32_t GetChapterStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version) {
  const StatusVersionEntry* entry = CheckStatusVersion(context, statusId, version);
  if (entry == nullptr) return -1;
  auto size = static_cast<int32_t>(entry->size);
  if (record == nullptr) return size;
  // The loaded flag is reset on each call before the chapter data is read.
  if (ApiState* state = GetApiState(context)) state->chapterLoaded = 0;
  QueryHookFlag(context);
  uint32_t n = GetStatusU32(record, offsetof(StatusChapterRecord, chapter));
  uint32_t count = GetStatusItemValue(context, kWdmChapterNum);
  // Chapter n must not exceed the chapter count. n = 0 passes and reports only the switch and
  // count.
  if (count < n) {
    SetApiLastError(context, kApiErrorSetFailed);
    return -1;
  }
  // The hook event and the sub-block save come after the range check, so a refused chapter
  // triggers neither.
  NotifyHooksEvent11(context);
  SaveSubBlock3Items(context);
  PutStatusU32(record, offsetof(StatusChapterRecord, functionSwitch),
               GetStatusItemValue(context, kXdmFuncSelectChapter));
  PutStatusU32(record, offsetof(StatusChapterRecord, count), count);
  // With chapter 0 the per-chapter fields keep what the caller passed.
  if (n == 0) return size;
  // The per-chapter values come from the preset section of the settings file, not from the current
  // items.
  auto page = static_cast<uint32_t>(ReadChapterInt(context, "wdmChapterPage", n));
  auto kind = static_cast<uint32_t>(ReadChapterInt(context, "wdmChapterKind", n));
  PutStatusU32(record, offsetof(StatusChapterRecord, page), page);
  PutStatusU32(record, offsetof(StatusChapterRecord, kind), kind);
  PutStatusU32(record, offsetof(StatusChapterRecord, tray),
               static_cast<uint32_t>(ReadChapterInt(context, "wdmChapterTray", n)));
  PutStatusU32(record, offsetof(StatusChapterRecord, print),
               static_cast<uint32_t>(ReadChapterInt(context, "wdmChapterPrint", n)));
  if (version >= 2)
    PutStatusU32(record, offsetof(StatusChapterRecord, lastPage), kind == 3 ? LastPageOf(context, n, page) : 0);
  return size;
}
