// Job type, user id and sub-command status handlers.
#include "status_job.h"

#include <cstddef>
#include <string>
#include <vector>

#include "exclude/api/api_items.h"
#include "exclude/api/api_printer.h"
#include "exclude/support/api_support.h"
#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_frame.h"
#include "context/context.h"
#include "devmode/field_rules.h"
#include "items/snapshots.h"
#include "devmode/value_validation.h"
#include "system/file_paths.h"
#include "system/printer_data.h"
#include "files/settings_lists.h"
#include "files/stored_items.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "outside/job_control.h"
#include "status_fields.h"
#include "status_get.h"
#include "system/system_queries.h"
#include "exclude/support/tplx_api.h"

namespace {

// Items.
constexpr uint16_t kItemTrackId = 598;        // xdmTrackID
// Only boxes 9 and 10 write this item, after IsItemValueValid accepts the value, and then save it
// to the settings file.
constexpr uint16_t kItemSharedPrnData = 607;  // xdmSharedPrnData

// Job-control values (SendJobValue and ReceiveJobValues masks).
constexpr uint32_t kJobUserCode = 0x1;
// Masks passed one at a time to SendJobValue after the matching item is set, and to
// ReceiveJobValues by HeldText before an item is read.
constexpr uint32_t kJobOwnerName = 0x2;
constexpr uint32_t kJobPassword = 0x4;
constexpr uint32_t kJobUserId = 0x8;
constexpr uint32_t kJobDocumentName = 0x10;
constexpr uint32_t kJobStoredPassword = 0x80;

// Job types.
constexpr uint32_t kTypeNormal = 0;
// Compared with the structure's job type; any other value, e.g. 4 or 6, reaches the default case
// of CheckJobType and is refused.
constexpr uint32_t kTypeSecure = 1;
constexpr uint32_t kTypeProof = 2;
constexpr uint32_t kTypeStored = 3;
constexpr uint32_t kTypeMerge = 5;
constexpr uint32_t kTypeOverlay = 7;
constexpr uint32_t kTypeBox8 = 8;
constexpr uint32_t kTypeBox9 = 9;
constexpr uint32_t kTypeBox10 = 10;

// Flags a structure of version 1 or 2 cannot carry.
constexpr uint32_t kVersion1Dropped = 0x7F80;
// Version 1 clears flag bits 7 to 14, version 2 only bits 9 to 14, so bits 7 and 8 survive from
// version 2 on.
constexpr uint32_t kVersion2Dropped = 0x7E00;

// An output paper size of 1024 sends StoredJobPaperAllowed to the input paper size instead.
constexpr uint32_t kOutputSameAsSource = 1024;
constexpr uint16_t kMessageStoredPaper = 10075;
// Used when the job-password-length capability answers 0 or -1; a length of 8 refuses version-1
// structures.
constexpr int32_t kDefaultPasswordLength = 4;
constexpr int32_t kLongPasswordLength = 8;

// Sub-commands of id 50 and the API versions they start at.
constexpr uint32_t kCommandUserCode = 246;
constexpr uint32_t kCommandWatermarkEntry = 247;
constexpr uint32_t kCommandFirstRefused = 248;
constexpr uint32_t kCommandLastRefused = 253;
constexpr uint32_t kCommandBatchMerger = 254;
constexpr uint32_t kCommandTrackId = 256;
// Below these API versions the matching commands return 1 and change nothing.
constexpr int32_t kUserCodeMinApi = 13;
constexpr int32_t kCommandsMinApi = 12;
constexpr int32_t kTrackIdMinApi = 10;
// Track ids are cut to 20 characters before the control-byte test, so later bytes are never
// examined.
constexpr size_t kTrackIdChars = 20;
constexpr size_t kUserCodeMaxDigits = 8;
constexpr uint16_t kUserCodeDialog = 1010;
constexpr uint16_t kUserCodeControl = 2570;
// A watermark entry number that sub-command 247 refuses as its source and uses as the entry it
// saves into.
constexpr uint32_t kWorkingStamp = 256;
constexpr WCHAR kUserCodeValueName[] = u"JCUserCode";

// Offsets in the command structure of the u32 value and of the text read by commands 246 and 256.
constexpr size_t kCommandValue = 24;
constexpr size_t kCommandText = 40;

// The job-type structure's texts, each bounded by its field.
struct JobTexts {
  // Every text is read whatever the flags say; the two long passwords stay empty for version-1
  // structures.
  std::string userId, jobPassword, storedPassword, ownerName, documentName, mergeFile, overlayPath;
  std::string longJobPassword, longStoredPassword;
};

JobTexts ReadJobTexts(const void* record, uint32_t version) {
  // Each text is read through StatusFieldText within its field's size, so an unterminated field is
  // limited to that many bytes.
  auto text = [record](size_t offset, size_t bytes) { return StatusFieldText(record, offset, bytes); };
  JobTexts t;
  t.userId = text(offsetof(StatusJobTypeRecord, userId), sizeof(StatusJobTypeRecord::userId));
  t.jobPassword = text(offsetof(StatusJobTypeRecord, jobPassword), sizeof(StatusJobTypeRecord::jobPassword));
  t.storedPassword = text(offsetof(StatusJobTypeRecord, storedPassword), sizeof(StatusJobTypeRecord::storedPassword));
  t.ownerName = text(offsetof(StatusJobTypeRecord, ownerName), sizeof(StatusJobTypeRecord::ownerName));
  t.documentName = text(offsetof(StatusJobTypeRecord, documentName), sizeof(StatusJobTypeRecord::documentName));
  t.mergeFile = text(offsetof(StatusJobTypeRecord, mergeFileName), sizeof(StatusJobTypeRecord::mergeFileName));
  t.overlayPath = text(offsetof(StatusJobTypeRecord, overlayPath), sizeof(StatusJobTypeRecord::overlayPath));
  if (version >= 2) {
    t.longJobPassword =
        text(offsetof(StatusJobTypeRecord, longJobPassword), sizeof(StatusJobTypeRecord::longJobPassword));
    t.longStoredPassword =
        text(offsetof(StatusJobTypeRecord, longStoredPassword), sizeof(StatusJobTypeRecord::longStoredPassword));
  }
  return t;
}

// E.g. flags 0xFFFF become 0x807F for version 1 and 0x81FF for version 2; version 3 and above keep
// them all.
uint32_t MaskJobFlags(uint32_t flags, uint32_t version) {
  if (version <= 1) return flags & ~kVersion1Dropped;
  if (version == 2) return flags & ~kVersion2Dropped;
  return flags;
}

// Decimal digits, between `least` and `most` of them.
bool IsDigitsOfLength(const std::string& text, size_t least, size_t most) {
  // Called here only with a least of 4, so an empty text always fails.
  return text.size() >= least && text.size() <= most && IsDecimalText(text) != 0;
}

// A long password: 4 to 8 digits, at most 4 while the printer takes 4.
bool IsLongPasswordValid(const std::string& text, int32_t length) {
  // E.g. "123456" passes with a printer length of 8 but fails with 4; any length other than 4
  // allows 8 digits.
  size_t most = length == kDefaultPasswordLength ? 4 : 8;
  return IsDigitsOfLength(text, 4, most);
}

// The user id held after the job-control DLL was asked for it.
std::string HeldText(SettingsContext* context, uint32_t mask, uint16_t item) {
  // The job-control DLL is asked first so the item read next holds its current value.
  ReceiveJobValues(context, mask);
  return GetItemAnsiText(context, item);
}

// Rule A: a given user id is non-empty and alphanumeric; without one the
// held user id must be non-empty.
bool UserIdRuleA(SettingsContext* context, uint32_t flags, const JobTexts& t) {
  // With the user-id flag the passed text is tested; without it the value held after asking the
  // DLL is tested.
  if ((flags & kJobValidUserId) != 0) return !t.userId.empty() && IsAlphanumeric(t.userId.c_str()) != 0;
  return !HeldText(context, kJobUserId, kItemUserId).empty();
}

// Rule B: as rule A, but a non-alphanumeric user id is a character error.
bool UserIdRuleB(SettingsContext* context, uint32_t flags, const JobTexts& t) {
  // Differs from rule A only when the flag is set: an empty id fails silently, a non-alphanumeric
  // one sets the character error.
  if ((flags & kJobValidUserId) == 0) return UserIdRuleA(context, flags, t);
  if (t.userId.empty()) return false;
  if (IsAlphanumeric(t.userId.c_str()) == 0) {
    SetApiLastError(context, kApiErrorBadChar);
    return false;
  }
  return true;
}

// Type 0 and 3: a given non-empty user id is alphanumeric.
bool OptionalUserIdValid(uint32_t flags, const JobTexts& t) {
  // Without the user-id flag the text is not looked at.
  return (flags & kJobValidUserId) == 0 || IsAlphanumeric(t.userId.c_str()) != 0;
}

// A name that may travel into a PJL line: no double quote outside
// double-byte pairs.
bool IsQuotelessName(const std::string& text) { return ContainsCharA(text.c_str(), '"') == 0; }

// The texts of the structure that the command groups may write into PJL
// lines or the settings file: any control byte among those the flags hand
// over refuses with last error 11.
bool PassedTextsArePlain(SettingsContext* context, uint32_t type, uint32_t flags, const JobTexts& t) {
  // Types other than 3, 5, 7 and 8 to 10 pass unchecked; the character error is set once after all
  // checks of the type.
  bool plain = true;
  auto check = [&](uint32_t flag, const std::string& text) {
    if ((flags & flag) != 0 && HasControlBytes(text) != 0) plain = false;
  };
  switch (type) {
    case kTypeStored:
      check(kJobValidOwnerName, t.ownerName);
      check(kJobValidDocumentName, t.documentName);
      break;
    case kTypeMerge:
      check(kJobValidMergeFile, t.mergeFile);
      break;
    case kTypeOverlay:
      check(kJobValidOverlayPath, t.overlayPath);
      break;
    case kTypeBox8:
      check(kJobValidDocumentName8, t.documentName);
      break;
    case kTypeBox9:
      check(kJobValidDocumentName9, t.documentName);
      break;
    case kTypeBox10:
      check(kJobValidDocumentName10, t.documentName);
      break;
    default:
      break;
  }
  if (!plain) SetApiLastError(context, kApiErrorBadChar);
  return plain;
}

// Step 2: a stored job is refused on a user or special paper size when
// the job type's switch rules raise the stored-paper message.
bool StoredJobPaperAllowed(SettingsContext* context) {
  // The output paper size decides unless it is 1024, in which case the input paper size is tested.
  ULONG_PTR paper = GetItemValue(context, kItemOutPaperSize);
  if (paper == kOutputSameAsSource) paper = GetItemValue(context, kItemPaperSize);
  if (IsUserOrSpecialPaper(paper) == 0) return true;
  // An ordinary paper always passes; a user or special paper passes only while the stored-paper
  // message is not raised for type 3.
  return IsSwitchMessageRaised(context, kItemPrnMethod, kMessageStoredPaper, kTypeStored, 1) == 0;
}

// Boxes 9 and 10: the long stored password of offset 399 is empty or 4
// to 8 characters, and decimal (else a character error).
bool BoxPasswordValid(SettingsContext* context, const std::string& password) {
  if (password.empty()) return true;
  // Length is tested before the digits, so "12" fails without an error while "12ab" sets the
  // character error.
  if (password.size() < 4 || password.size() > 8) return false;
  if (IsDecimalText(password) == 0) {
    SetApiLastError(context, kApiErrorBadChar);
    return false;
  }
  return true;
}

// Type and masked flags come from the structure and the length from the capability; CheckJobType
// fills writeShared and shared for boxes 9 and 10, and WriteJobTexts consumes them.
struct JobCheck {
  uint32_t type;
  uint32_t flags;
  int32_t passwordLength;
  bool writeShared;
  uint32_t shared;
};

// Step 3: the tests of each job type; false refuses.
bool CheckJobType(SettingsContext* context, const void* record, const JobTexts& t, JobCheck* check) {
  uint32_t flags = check->flags;
  int32_t length = check->passwordLength;
  switch (check->type) {
    case kTypeNormal:
      return OptionalUserIdValid(flags, t);
    case kTypeSecure:
      if (!UserIdRuleA(context, flags, t)) return false;
      // The short password flag wins: when both password flags are set only the short text is
      // checked.
      if ((flags & kJobValidJobPassword) != 0) return IsDigitsOfLength(t.jobPassword, 4, 4);
      if ((flags & kJobValidLongJobPassword) != 0) return IsLongPasswordValid(t.longJobPassword, length);
      // With no password passed, the held password must have at least 4 characters.
      return HeldText(context, kJobPassword, kItemJobPassword).size() > 3;
    case kTypeProof:
      return UserIdRuleA(context, flags, t);
    case kTypeStored:
      if (!OptionalUserIdValid(flags, t)) return false;
      if ((flags & kJobValidStoredPassword) != 0) {
        // An empty stored password is allowed; as for secure jobs, the short flag takes precedence
        // over the long one.
        if (!t.storedPassword.empty() && !IsDigitsOfLength(t.storedPassword, 4, 4)) return false;
      } else if ((flags & kJobValidLongStoredPassword) != 0) {
        if (!t.longStoredPassword.empty() && !IsLongPasswordValid(t.longStoredPassword, length)) return false;
      }
      if ((flags & kJobValidOwnerName) != 0 && !IsQuotelessName(t.ownerName)) return false;
      if ((flags & kJobValidDocumentName) != 0 && !IsQuotelessName(t.documentName)) return false;
      return true;
    case kTypeMerge:
      return (flags & kJobValidMergeFile) == 0 || IsValidFileNameA(t.mergeFile.c_str()) != 0;
    case kTypeOverlay:
      // An overlay job is refused while the watermark function is on, whatever the flags.
      if (GetItemValue(context, kItemFuncSelectWaterMark) != 0) return false;
      if ((flags & kJobValidOverlayPath) != 0) {
        return !t.overlayPath.empty() && IsValidOverlayPath(t.overlayPath.c_str()) != 0;
      }
      // Without the overlay-path flag a path must already be held in the settings.
      return !GetItemAnsiText(context, kItemOvlPath).empty();
    case kTypeBox8:
    case kTypeBox9:
    case kTypeBox10: {
      if (!UserIdRuleB(context, flags, t)) return false;
      uint32_t documentFlag = check->type == kTypeBox8   ? kJobValidDocumentName8
                              : check->type == kTypeBox9 ? kJobValidDocumentName9
                                                         : kJobValidDocumentName10;
      if ((flags & documentFlag) != 0 && !IsQuotelessName(t.documentName)) {
        SetApiLastError(context, kApiErrorBadChar);
        return false;
      }
      if (check->type == kTypeBox8) return true;
      uint32_t passwordFlag = check->type == kTypeBox9 ? kJobValidStoredPassword9 : kJobValidStoredPassword10;
      // Both boxes test the long stored password text, so a version-1 structure, whose long text
      // is empty, always passes this test.
      if ((flags & passwordFlag) != 0 && !BoxPasswordValid(context, t.longStoredPassword)) return false;
      // The shared-print-data flag is ignored unless the option is selectable under both
      // conditions; then the value must be valid before it is marked for writing.
      if ((flags & kJobValidSharedPrintData) != 0 &&
          IsOptionSelectable(context, kItemSharedPrnData, 0, kTestFirstCondition | kTestSecondCondition) != 0) {
        check->shared = GetStatusU32(record, offsetof(StatusJobTypeRecord, sharedPrintData));
        if (IsItemValueValid(kItemSharedPrnData, check->shared, context) != 1) return false;
        check->writeShared = true;
      }
      return true;
    }
    default:
      return false;
  }
}

// Saves the item's current value to the settings file; an item that cannot be found is skipped
// without error.
void SaveToStore(SettingsContext* context, uint16_t item) {
  if (SettingItem* row = FindItem(context, item)) {
    SaveItem(context->printer, context, row, GetSettingsFilePath(context));
  }
}

// Writes a text item and hands it to the job-control DLL.
void WriteAndSend(SettingsContext* context, uint16_t item, const std::string& text, uint32_t jobValue) {
  // The item is set before SendJobValue, which is given only the context and the mask.
  SetItemAnsiText(context, item, text);
  SendJobValue(context, jobValue);
}

void WriteUserId(SettingsContext* context, uint32_t flags, const JobTexts& t) {
  if ((flags & kJobValidUserId) != 0) WriteAndSend(context, kItemUserId, t.userId, kJobUserId);
}

// Step 6: the texts of the job type.
void WriteJobTexts(SettingsContext* context, const JobCheck& check, const JobTexts& t, const std::string& overlay) {
  // Merge and box texts are only set, not sent to the DLL; the overlay stores the full path from
  // CheckFileCreatable rather than the passed text, and saves it.
  uint32_t flags = check.flags;
  switch (check.type) {
    case kTypeNormal:
    case kTypeProof:
      WriteUserId(context, flags, t);
      break;
    case kTypeSecure:
      WriteUserId(context, flags, t);
      if ((flags & kJobValidJobPassword) != 0) WriteAndSend(context, kItemJobPassword, t.jobPassword, kJobPassword);
      if ((flags & kJobValidLongJobPassword) != 0) {
        // With both password flags set the long password is written second and is the value that
        // remains.
        WriteAndSend(context, kItemJobPassword, t.longJobPassword, kJobPassword);
      }
      break;
    case kTypeStored:
      WriteUserId(context, flags, t);
      if ((flags & kJobValidStoredPassword) != 0) {
        WriteAndSend(context, kItemStoredPassword, t.storedPassword, kJobStoredPassword);
      }
      if ((flags & kJobValidOwnerName) != 0) WriteAndSend(context, kItemOwnerName, t.ownerName, kJobOwnerName);
      if ((flags & kJobValidDocumentName) != 0) {
        WriteAndSend(context, kItemDocumentName, t.documentName, kJobDocumentName);
      }
      if ((flags & kJobValidLongStoredPassword) != 0) {
        // As with secure jobs, the long stored password overwrites the short one when both flags
        // are set.
        WriteAndSend(context, kItemStoredPassword, t.longStoredPassword, kJobStoredPassword);
      }
      break;
    case kTypeMerge:
      if ((flags & kJobValidMergeFile) != 0) SetItemAnsiText(context, kItemMergeFileName, t.mergeFile);
      break;
    case kTypeOverlay:
      if ((flags & kJobValidOverlayPath) != 0) {
        SetItemAnsiText(context, kItemOvlPath, overlay);
        SaveToStore(context, kItemOvlPath);
      }
      break;
    case kTypeBox8:
    case kTypeBox9:
    case kTypeBox10: {
      WriteUserId(context, flags, t);
      uint32_t documentFlag = check.type == kTypeBox8   ? kJobValidDocumentName8
                              : check.type == kTypeBox9 ? kJobValidDocumentName9
                                                        : kJobValidDocumentName10;
      if ((flags & documentFlag) != 0) SetItemAnsiText(context, kItemDocumentName, t.documentName);
      if (check.type == kTypeBox8) break;
      uint32_t passwordFlag = check.type == kTypeBox9 ? kJobValidStoredPassword9 : kJobValidStoredPassword10;
      if ((flags & passwordFlag) != 0) SetItemAnsiText(context, kItemStoredPassword, t.longStoredPassword);
      if (check.writeShared) {
        SetItemValue(context, kItemSharedPrnData, check.shared);
        SaveToStore(context, kItemSharedPrnData);
      }
      break;
    }
    default:
      break;
  }
}

// The list of capability `capsId` (u32 values); false when it cannot be
// allocated, with `list` empty when the capability lists nothing.
bool ReadCapsList(SettingsContext* context, uint32_t capsId, std::vector<uint32_t>* list) {
  // The first call with a null buffer gives the count; a count of 0 or less leaves an empty list
  // and still succeeds, and only a failed allocation returns false.
  list->clear();
  int32_t count = CallCapsHandler(0, context, capsId, nullptr);
  if (count <= 0) return true;
  try {
    list->resize(static_cast<size_t>(count));
  } catch (...) {
    return false;
  }
  // The second call fills the buffer; e.g. a count of 5 with 3 filled leaves three entries, and 0
  // or less filled leaves none.
  int32_t filled = CallCapsHandler(0, context, capsId, list->data());
  if (filled <= 0) {
    list->clear();
  } else if (static_cast<size_t>(filled) < list->size()) {
    list->resize(static_cast<size_t>(filled));
  }
  return true;
}

// Sub-command 246: the user code, stored where the job-control DLL keeps
// it when it answers for one, else handed to it.
int32_t SetUserCodeCommand(SettingsContext* context, const void* record) {
  // The control must be enabled, and outside Win9x the user must be an administrator, before the
  // text is looked at.
  if (IsControlEnabled(context, kUserCodeDialog, kUserCodeControl, kTestSecondCondition) == 0) return -1;
  if (IsWin9x() == 0 && IsUserAdministrator() == 0) {
    SetApiLastError(context, kApiErrorNotAdmin);
    return -1;
  }
  std::string code = StatusFieldText(record, kCommandText, sizeof(StatusCommandRecord::text2));
  // Non-digits set the character error; an empty code or one longer than 8 digits is refused
  // without an error.
  if (IsDecimalText(code) == 0) {
    SetApiLastError(context, kApiErrorBadChar);
    return -1;
  }
  if (code.empty() || code.size() > kUserCodeMaxDigits) return -1;
  // The item is set in both branches, before the job-control DLL is asked.
  SetItemAnsiText(context, kItemUserCode, code);
  WCHAR answer[32] = {};
  // When the DLL answers 1 the code goes to printer data: Win9x stores ANSI bytes with the
  // terminator (5 bytes for "1234"), others store UTF-16 (10 bytes for "1234"); the digits-only
  // check makes widening byte by byte exact.
  if (QueryJobControlValue(context->printer, kJobUserCode, kJobValueText, answer) == 1) {
    if (IsWin9x() != 0) {
      WritePrinterDataTyped(context->printer, code.c_str(), static_cast<uint32_t>(code.size() + 1), REG_SZ,
                            kUserCodeValueName);
    } else {
      std::u16string wide(code.begin(), code.end());
      WritePrinterDataTyped(context->printer, wide.c_str(),
                            static_cast<uint32_t>((wide.size() + 1) * sizeof(WCHAR)), REG_SZ, kUserCodeValueName);
    }
  } else {
    SendJobValue(context, kJobUserCode);
  }
  return 1;
}

// Sub-command 247: a stored watermark entry becomes the working entry;
// the live settings stay as they were.
int32_t SetWatermarkEntryCommand(SettingsContext* context, const void* record) {
  // Entry 256 is refused as a source, and the value must appear in the watermark capability list.
  uint32_t value = GetStatusU32(record, kCommandValue);
  if (value == kWorkingStamp) return -1;
  std::vector<uint32_t> entries;
  if (!ReadCapsList(context, CAPS_WATERMARKS, &entries)) {
    SetApiLastError(context, kApiErrorPrinter);
    return -1;
  }
  bool listed = false;
  // The whole list is scanned without stopping; any match is enough.
  for (uint32_t entry : entries) listed = listed || entry == value;
  if (!listed) return -1;
  // The snapshot brackets the change: texts are cleared, entry value - 1 is loaded (e.g. 3 loads
  // 2), saved as entry 256, and the pop with 1 restores the live settings.
  PushSettingsSnapshot(context);
  SetItemAnsiText(context, kItemWmChar, "");
  SetItemAnsiText(context, kItemWmImage, "");
  LoadStampEntry(context, static_cast<int>(value) - 1);
  SaveStampEntry(context, kWorkingStamp);
  PopSettingsSnapshot(context, 1);
  return 1;
}

}  // namespace

// Steps run in a fixed order: version, password length, type, stored-job paper, flag mask, texts,
// per-type tests, overlay path; the print method and texts are written only after every step
// passes.
int32_t SetJobTypeStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t version = SetRecordVersion(context, statusId, record);
  if (version == 0) return -1;
  JobCheck check = {};
  check.passwordLength = CallCapsHandler(0, context, CAPS_JOBPASSWORDLENGTH, nullptr);
  // A capability answer of 0 or -1 falls back to 4.
  if (check.passwordLength == 0 || check.passwordLength == -1) check.passwordLength = kDefaultPasswordLength;
  // A printer taking 8-digit passwords needs a structure of version 2 or above to carry them.
  if (check.passwordLength == kLongPasswordLength && version == 1) {
    SetApiLastError(context, kApiErrorVersion);
    return -1;
  }
  check.type = GetStatusU32(record, offsetof(StatusJobTypeRecord, jobType));
  // The type must be a valid value of the print-method item before any type-specific test runs.
  if (IsItemValueValid(kItemPrnMethod, check.type, context) != 1) return -1;
  if (check.type == kTypeStored && !StoredJobPaperAllowed(context)) return -1;

  check.flags = MaskJobFlags(GetStatusU32(record, offsetof(StatusJobTypeRecord, validFlags)), version);
  JobTexts texts = ReadJobTexts(record, version);
  if (!PassedTextsArePlain(context, check.type, check.flags, texts)) return -1;
  if (!CheckJobType(context, record, texts, &check)) return -1;

  // Left empty unless an overlay path is passed; CheckFileCreatable fills it with the full path
  // that WriteJobTexts stores.
  char fullPath[MAX_PATH + 1] = {};
  if (check.type == kTypeOverlay && (check.flags & kJobValidOverlayPath) != 0) {
    if (CheckFileCreatable(texts.overlayPath.c_str(), fullPath) != 1) return -1;
  }
  SetItemValue(context, kItemPrnMethod, check.type);
  // The print method is saved to the settings file before the texts are written.
  SaveToStore(context, kItemPrnMethod);
  WriteJobTexts(context, check, texts, fullPath);
  return 1;
}

// Succeeds only if the stored print method equals the structure's job type.
int32_t VerifyJobTypeStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t type = GetStatusU32(record, offsetof(StatusJobTypeRecord, jobType));
  return static_cast<uint32_t>(GetItemValue(context, kItemPrnMethod)) == type ? 1 : -1;
}

int32_t SetUserIdStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  std::string userId =
      StatusFieldText(record, offsetof(StatusJobTypeRecord, userId), sizeof(StatusJobTypeRecord::userId));
  // A non-empty id must be alphanumeric; an empty id is refused only while the print method is
  // secure (1) or proof (2), and otherwise is written and sent.
  if (!userId.empty() && IsAlphanumeric(userId.c_str()) == 0) return -1;
  ULONG_PTR type = GetItemValue(context, kItemPrnMethod);
  if (userId.empty() && (type == kTypeSecure || type == kTypeProof)) return -1;
  WriteAndSend(context, kItemUserId, userId, kJobUserId);
  return 1;
}

int32_t SetCommandStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t command = GetStatusU32(record, offsetof(StatusCommandRecord, command));
  // The API version is read once and decides each command below.
  int32_t api = GetApiVersion();
  // Below API 13 the user-code command returns 1 without doing anything.
  if (command == kCommandUserCode) return api < kUserCodeMinApi ? 1 : SetUserCodeCommand(context, record);
  if (command == kCommandWatermarkEntry) {
    return api < kCommandsMinApi ? 1 : SetWatermarkEntryCommand(context, record);
  }
  if (command >= kCommandFirstRefused && command <= kCommandLastRefused) {
    if (api < kCommandsMinApi) return 1;
    SetApiLastError(context, kApiErrorSubCommand);
    return -1;
  }
  if (command == kCommandBatchMerger) {
    if (api < kCommandsMinApi) return 1;
    uint32_t value = GetStatusU32(record, kCommandValue);
    // The batch-merger value must be valid for its item; it is set but not saved to the settings
    // file.
    if (IsItemValueValid(kItemBatchMerger, value, context) != 1) return -1;
    SetItemValue(context, kItemBatchMerger, value);
    return 1;
  }
  // Below API 10 the track id is ignored and the call still returns 1.
  if (command == kCommandTrackId && api >= kTrackIdMinApi) {
    std::string track = StatusFieldText(record, kCommandText, sizeof(StatusCommandRecord::text2));
    if (track.size() > kTrackIdChars) track.resize(kTrackIdChars);
    if (HasControlBytes(track) != 0) {
      SetApiLastError(context, kApiErrorBadChar);
      return -1;
    }
    SetItemAnsiText(context, kItemTrackId, track);
  }
  // Any other command, and the track id below API 10, succeed without change.
  return 1;
}

int32_t VerifyCommandStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t command = GetStatusU32(record, offsetof(StatusCommandRecord, command));
  // Only the batch-merger command from API 12 on is verified; every other command passes.
  if (command != kCommandBatchMerger || GetApiVersion() < kCommandsMinApi) return 1;
  return static_cast<uint32_t>(GetItemValue(context, kItemBatchMerger)) == GetStatusU32(record, kCommandValue) ? 1 : -1;
}

// Handler for ids with nothing to verify: it always reports success.
int32_t VerifyStatusAlways(SettingsContext*, uint32_t, const void*, uint8_t*, int32_t) { return 1; }
