// The install ini files: places, sections, marks and the user-code, user
// and authentication keys.
#include "ui64/services/install_ini.h"

#include <cstring>
#include <string>
#include <string_view>

#include "context/context.h"
#include "context/library_memory.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "ui64/services/data_folders.h"
#include "ui64/services/default_settings_install.h"
#include "admin/default_presets.h"
#include "ui64/services/driver_paths.h"
#include "ui64/services/folder_keys.h"
#include "ui64/services/interface_job_control.h"
#include "ui64/services/user_code.h"
#include "win/files.h"
#include "win/profile.h"
#include "win/kernel.h"
#include "win/spool.h"

namespace {

constexpr char16_t kSystemIniName[] = u"TPLX.ini";
// Every path buffer here, whether in the context's work area or on the stack, holds this many
// characters, and BuildSystemIniPath refuses any buffer smaller than that.
constexpr uint32_t kPathChars = MAX_PATH;
// What an absent mark reads as.
constexpr int kAbsentMark = 0x7fff;

// Characters read of each key (one more than the longest value taken, so
// that a longer value is seen as too long).
constexpr uint32_t kUserCodeChars = 10;
constexpr uint32_t kUserIdChars = 10;
constexpr uint32_t kOwnerIdChars = 18;
constexpr uint32_t kModeChars = 3;
constexpr uint32_t kNetworkKeyChars = 34;
constexpr uint32_t kUserNameChars = 130;
// Longest values taken.
constexpr size_t kUserCodeMax = 8;
constexpr size_t kUserIdMax = 8;
constexpr size_t kOwnerIdBytesMax = 16;
constexpr size_t kNetworkKeyMax = 32;
constexpr size_t kUserNameMax = 128;
// Bytes of the ANSI buffer a value is measured in: two bytes a character
// of the longest read, and the terminator.
constexpr size_t kAnsiBytes = 2 * kUserNameChars + 1;

// The job-control command that empties the authentication user name.
constexpr uint32_t kCommandClearUserName = 9;
// Request masks of the job-control DLL.
constexpr uint32_t kRequestOwner = 0x2;
// The requests in ApplyInstallUserDefaults are ORed from these masks and passed whole to the
// job-control calls. SendInstallRequests takes the network-key and user-name bits out when it
// handles them on their own.
constexpr uint32_t kRequestUserId = 0x8;
constexpr uint32_t kRequestUserName = 0x800;
constexpr uint32_t kRequestNetworkKey = 0x2000;

constexpr ULONG_PTR kOptionOn = 1;
constexpr ULONG_PTR kOptionOff = 0;

bool HasWork(const SettingsContext* context) { return context != nullptr && context->work != nullptr; }

// A null or empty path counts as missing without asking the file system.
bool FileExists(const WCHAR* path) {
  return path != nullptr && path[0] != 0 && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// The whole text is compared, so a value written literally as "*" also reads as absent.
bool IsAbsent(const WCHAR* text) { return std::u16string_view(text) == kAbsentKeyText; }

// Only ASCII letters and digits pass, so accented letters, spaces and punctuation fail. An empty
// text fails too, so callers test for emptiness separately.
bool IsLettersAndDigits(std::u16string_view text) {
  if (text.empty()) return false;
  for (char16_t c : text) {
    bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!letter && (c < u'0' || c > u'9')) return false;
  }
  return true;
}

// Bytes of the text in the ANSI code page.
size_t AnsiLength(const WCHAR* text) {
  // The buffer is zeroed and sized for two bytes per character of the longest read plus the
  // terminator. For example, 9 characters that each take two bytes in the code page measure 18.
  char ansi[kAnsiBytes] = {};
  WideToAnsi(ansi, text, static_cast<int>(sizeof ansi));
  return std::strlen(ansi);
}

// The digits are ASCII, so widening each char one to one is exact. For example, 1 is written as
// u"1", which ReadIniInt in IsDrvInstSet reads back.
std::u16string Decimal(uint32_t value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

int WriteMark(const WCHAR* iniPath, const WCHAR* section, const WCHAR* key, uint32_t value) {
  // A null or empty path, or a null section, writes nothing and answers 0, and callers pass that
  // on as the write's answer.
  if (iniPath == nullptr || iniPath[0] == 0 || section == nullptr) return 0;
  return WriteIniString(section, key, Decimal(value).c_str(), iniPath);
}

void DeleteKey(const WCHAR* iniPath, const WCHAR* section, const WCHAR* key) {
  // This relies on the ini write treating a null value as removal; consumed instructions leave the
  // section this way.
  WriteIniString(section, key, nullptr, iniPath);
}

void SetText(SettingsContext* context, uint16_t id, const WCHAR* text) {
  // An item the model lacks is skipped silently, so callers may name items that are not there.
  SettingItem* row = FindItem(context, id);
  if (row != nullptr) SetItemString(context, row, text);
}

// A key read into the caller's buffer of `chars` characters, with "*" for
// an absent key.
const WCHAR* ReadKey(const WCHAR* iniPath, const WCHAR* section, const WCHAR* key, WCHAR* buffer, uint32_t chars) {
  // The read's own answer is ignored: the buffer alone tells absent ("*"), empty or a value.
  ReadIniString(section, key, kAbsentKeyText, buffer, chars, iniPath);
  return buffer;
}

// The test of a section, on a file that must exist.
int HasInstructions(const WCHAR* iniPath, const WCHAR* section) {
  // A missing file means no instructions; otherwise the section has instructions exactly when
  // IsInstallSectionEmpty answers 0.
  if (!FileExists(iniPath)) return 0;
  return IsInstallSectionEmpty(iniPath, section) == 0 ? 1 : 0;
}

// Sends what the authentication keys set: an empty network key on its own
// first, the emptied user name as its command, then the rest.
void SendInstallRequests(SettingsContext* context, uint32_t requests) {
  uint8_t given = context->work->authDefaults;
  if ((given & kAuthGivenNetworkKeyEmpty) != 0) {
    SetText(context, kItemAuthNetworkKey, u"");
    WriteJobControlValuesIfEnabled(context, kRequestNetworkKey);
    // The bit is cleared so the combined write below does not send the network key a second time.
    requests &= ~kRequestNetworkKey;
  }
  if ((given & kAuthGivenUserNameEmpty) != 0) {
    SendJobControlCommand(context, kCommandClearUserName);
    // The user name goes out as the clear command instead of as a value, so its bit is dropped
    // from the later write and save.
    requests &= ~kRequestUserName;
  }
  WriteJobControlValuesIfEnabled(context, requests);
  // Both calls get the same mask, so every value sent here also becomes the item default, while an
  // empty network key sent on its own above is not saved.
  SaveJobControlItemDefaults(context, requests);
}

}  // namespace

const WCHAR* GetSystemIniName() { return kSystemIniName; }

void BuildSystemIniPath(WCHAR* buffer, uint32_t size) {
  if (buffer == nullptr || size < kPathChars) return;
  BuildSystemFolderPath(buffer, size, kSystemIniName);
}

const WCHAR* GetSystemIniPath(SettingsContext* context) {
  if (!HasWork(context)) return u"";
  // The path is rebuilt on every call into the one work-area buffer, so a pointer kept from an
  // earlier call sees the latest path.
  BuildSystemIniPath(context->work->systemIniPath, kPathChars);
  return context->work->systemIniPath;
}

int IsInstallSectionEmpty(const WCHAR* iniPath, const WCHAR* section) {
  if (iniPath == nullptr || section == nullptr) return 0;
  // One zeroed buffer of kPathChars characters is reused by every read below.
  ScopedMem block(AllocZero(kPathChars * sizeof(WCHAR)));
  auto* value = static_cast<WCHAR*>(block.get());
  if (value == nullptr) return 0;
  // nonEmpty reads with an empty default, so an absent key and an empty key both count as no
  // instruction.
  auto nonEmpty = [&](const WCHAR* key) {
    return ReadIniString(section, key, u"", value, kPathChars, iniPath) != 0 && value[0] != 0;
  };
  // present reads with the "*" default, so a key written with an empty value still counts, because
  // for these keys empty means clear.
  auto present = [&](const WCHAR* key) { return !IsAbsent(ReadKey(iniPath, section, key, value, kPathChars)); };
  // The || chain stops at the first instruction found. For example, "SetUserCode=" with nothing
  // after it reads empty, which is not "*", so the section is not empty.
  if (nonEmpty(kDefaultKstKey) || present(kSetUserCodeKey) || nonEmpty(kSetUserIdKey) || nonEmpty(kSetOwnerIdKey)) {
    return 0;
  }
  for (const WCHAR* key : {kSetAuthModeKey, kSetAuthSecureModeKey, kSetAuthNetworkKeyKey, kSetAuthUserNameKey,
                           kTplxDirectoryKey, kTplxDirectoryClientKey}) {
    if (present(key)) return 0;
  }
  return 1;
}

int HasPrinterInstallSection(SettingsContext* context) {
  if (!HasWork(context)) return 0;
  return HasInstructions(GetSystemIniPath(context), GetPresetSectionName(context));
}

int HasSystemInstallSection(const WCHAR* section) {
  WCHAR path[kPathChars] = {};
  BuildSystemIniPath(path, kPathChars);
  return HasInstructions(path, section);
}

int HasDriverInstallSection(const WCHAR* section, HANDLE printer) {
  WCHAR path[kPathChars] = {};
  // If the driver data path stays empty, FileExists rejects it.
  GetDriverDataPath(printer, path, kPathChars);
  return HasInstructions(path, section);
}

int HasInstallIniPrinterSection(HANDLE printer) {
  WCHAR path[kPathChars] = {};
  BuildSystemIniPath(path, kPathChars);
  if (!FileExists(path)) return 0;
  WCHAR name[kPrinterNameChars] = {};
  // The section is looked up under the spooler's name for the printer; an unreadable name means no
  // section.
  GetSpoolerPrinterName(printer, name, kPrinterNameChars);
  if (name[0] == 0) return 0;
  // A few characters tell whether the section has any line at all.
  WCHAR probe[16] = {};
  // A missing or lineless section is answered here without the key reads. A 16-character read is
  // enough because only a non-zero count matters.
  if (GetPrivateProfileSectionW(name, probe, 16, path) == 0) return 0;
  return IsInstallSectionEmpty(path, name) == 0 ? 1 : 0;
}

int IsDrvInstSet(const WCHAR* iniPath, const WCHAR* section) {
  if (iniPath == nullptr || iniPath[0] == 0 || section == nullptr) return 0;
  // An absent key reads as kAbsentMark, so both it and an explicit 0 count as unset.
  int mark = ReadIniInt(section, kDrvInstSetKey, kAbsentMark, iniPath);
  return mark != 0 && mark != kAbsentMark ? 1 : 0;
}

int SetDrvInstSet(const WCHAR* iniPath, const WCHAR* section, uint32_t value) {
  return WriteMark(iniPath, section, kDrvInstSetKey, value);
}

int SetBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, uint32_t value) {
  return WriteMark(iniPath, section, kBatchInstallDoneKey, value);
}

int RecordBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, uint32_t value, int alsoPrinterData,
                           SettingsContext* context) {
  int written = SetBatchInstallDone(iniPath, section, value);
  if (alsoPrinterData != 0 && context != nullptr) {
    uint32_t data = value;
    // The value is copied to a local so its four bytes can be stored as REG_BINARY. The answer of
    // this call does not affect the return, which is the ini write's alone.
    SetPrinterDataW(context->printer, kBatchInstallDoneKey, REG_BINARY, reinterpret_cast<LPBYTE>(&data),
                    sizeof data);
  }
  return written;
}

int IsBatchInstallDone(HANDLE printer) {
  uint32_t value = 0;
  DWORD type = 0;
  DWORD needed = 0;
  // Any read failure, or data whose size is not four bytes, counts as not done.
  if (GetPrinterDataW(printer, kBatchInstallDoneKey, &type, reinterpret_cast<LPBYTE>(&value), sizeof value,
                      &needed) != ERROR_SUCCESS ||
      needed != sizeof value) {
    return 0;
  }
  return value != 0 ? 1 : 0;
}

int InstallDefaultKstFile(SettingsContext* context) {
  if (!HasWork(context)) return 0;
  const WCHAR* systemIni = GetSystemIniPath(context);
  if (!FileExists(systemIni)) return 0;
  const WCHAR* section = GetPresetSectionName(context);
  int answer = 1;
  // A section with instructions either names a default settings file or, naming none, is recorded
  // as done. An empty section leaves answer at 1 and goes straight to the key steps.
  if (IsInstallSectionEmpty(systemIni, section) == 0) {
    WCHAR file[kPathChars] = {};
    ReadIniString(section, kDefaultKstKey, u"", file, kPathChars, systemIni);
    if (file[0] != 0) {
      MakeAbsoluteDataPath(file, nullptr, context);
      // An emptied result from MakeAbsoluteDataPath skips the install.
      if (file[0] != 0) {
        const WCHAR* lang = GetLanguageSectionName(context);
        constexpr uint32_t kInstallFlags = kDefaultPresetsInstall | kDefaultPresetsInstallRun;
        AddDefaultPresets(file, lang, kInstallFlags, context, 0, nullptr);
        InstallDefaultQualityFiles(file, lang, kInstallFlags, context);
      }
    } else {
      // The read-only attribute is cleared first so the mark can be written into TPLX.ini.
      ClearReadOnlyAttribute(systemIni);
      SetBatchInstallDone(systemIni, section, 1);
      // The same mark goes to the printer's settings ini and, with alsoPrinterData 1, to the
      // printer data that IsBatchInstallDone reads.
      RecordBatchInstallDone(GetSettingsFilePath(context), section, 1, 1, context);
      answer = 0;
    }
  }
  uint32_t changed = 0;
  // The key steps run whatever the branch above did, including for an empty section, where they
  // find nothing to apply.
  ApplyInstallUserCode(systemIni, section, &changed, context);
  ApplyInstallUserDefaults(systemIni, section, context);
  // installUserCode is 1 when print log is on or the key was present. For example, a dropped
  // non-digit code leaves print log 0 but changed 1, so installUserCode is still 1.
  context->work->installUserCode = GetItemValue(context, kItemPrintLog) != 0 || changed != 0 ? 1 : 0;
  // The driver ini is applied first, so where both files give a key, TPLX.ini's value is applied
  // last.
  ApplySpoolDirectoryKeys(GetDriverIniFilePath(context), section, context);
  ApplySpoolDirectoryKeys(GetSystemIniPath(context), section, context);
  return answer;
}

int ApplyInstallUserCode(const WCHAR* iniPath, const WCHAR* section, uint32_t* changed, SettingsContext* context) {
  // changed is reset first so every early return leaves it 0.
  if (changed != nullptr) *changed = 0;
  if (!HasWork(context) || iniPath == nullptr || section == nullptr) return 1;
  // userCodeFromInstall is set back to 1 only when a code is set or cleared, not when one is
  // dropped or the key is absent.
  context->work->userCodeFromInstall = 0;
  WCHAR code[kUserCodeChars + 1] = {};
  // A code of 9 or more digits reads as more than 8 characters and is dropped instead of being cut
  // to a valid one. For example, "123456789" has length 9, which is over 8.
  ReadKey(iniPath, section, kSetUserCodeKey, code, kUserCodeChars);
  if (IsAbsent(code)) {
    // Nothing was asked.
  } else if (code[0] != 0 && IsAllDigits(code) && std::char_traits<char16_t>::length(code) <= kUserCodeMax) {
    // A valid code turns code use on and fills both code items, then sends and saves only the
    // user-code mask.
    SetItemValue(context, kItemLogCodeUse, 1);
    SetText(context, kItemLogCode, code);
    SetText(context, kItemUserCode, code);
    WriteJobControlValuesIfEnabled(context, kJobMaskUserCode);
    SaveJobControlItemDefaults(context, kJobMaskUserCode);
    if (changed != nullptr) *changed = 1;
    context->work->userCodeFromInstall = 1;
    SetItemValue(context, kItemPrintLog, 1);
    DeleteKey(iniPath, section, kSetUserCodeKey);
    // This branch returns early, so print log stays 1. The absent, dropped and cleared cases all
    // reach the tail and set it to 0.
    return 1;
  } else if (code[0] != 0) {
    // A code that is not all digits is dropped.
    if (changed != nullptr) *changed = 1;
  } else {
    // Present and empty: the user code is cleared.
    WriteUserCodeState(context->work->printerName, kUserCodeStateClear, context);
    // Clearing turns off both code-use items, kItemLogCodeUse and kItemUserCodeFIX, and empties
    // both texts before sending, in the same order the set path uses.
    SetItemValue(context, kItemLogCodeUse, 0);
    SetItemValue(context, kItemUserCodeFIX, 0);
    if (changed != nullptr) *changed = 1;
    context->work->userCodeFromInstall = 1;
    SetText(context, kItemLogCode, u"");
    SetText(context, kItemUserCode, u"");
    WriteJobControlValuesIfEnabled(context, kJobMaskUserCode);
    SaveJobControlItemDefaults(context, kJobMaskUserCode);
  }
  SetItemValue(context, kItemPrintLog, 0);
  DeleteKey(iniPath, section, kSetUserCodeKey);
  return 1;
}

int ApplyInstallUserDefaults(const WCHAR* iniPath, const WCHAR* section, SettingsContext* context) {
  if (!HasWork(context) || iniPath == nullptr || section == nullptr) return 0;
  ScopedMem block(AllocZero((kUserNameChars + 1) * sizeof(WCHAR)));
  auto* value = static_cast<WCHAR*>(block.get());
  if (value == nullptr) return 0;
  // This is a reference, so the bits built below stay in the work area where SendInstallRequests
  // reads them.
  uint8_t& given = context->work->authDefaults;
  // The bits are reset on every call, so bits from an earlier install never carry over.
  given = 0;
  uint32_t requests = 0;
  // valuesGiven records a mode key that held 0 or 1; with no requests, it alone triggers the
  // DrvInstSet mark.
  bool valuesGiven = false;
  int answer = 0;
  // Every authentication-value key turns the mode on and deletes SetAuthenticationMode, so the
  // mode step below finds it absent. The network key also forces secure mode on and deletes that
  // key, so the secure-mode step finds it absent too.
  auto deleteModeKeys = [&](bool withSecureMode) {
    if (withSecureMode) {
      SetOptionById(context, kItemPrnFuncAuthSecureMode, kOptionOn);
      DeleteKey(iniPath, section, kSetAuthSecureModeKey);
    }
    SetOptionById(context, kItemPrnFuncAuthMode, kOptionOn);
    DeleteKey(iniPath, section, kSetAuthModeKey);
  };

  // The user ID: letters and digits, at most 8.
  ReadIniString(section, kSetUserIdKey, u"", value, kUserIdChars, iniPath);
  // An empty or absent user ID is no instruction. Any non-empty value is consumed even when
  // invalid, giving answer 1 with no request.
  if (value[0] != 0) {
    if (IsLettersAndDigits(value) && std::char_traits<char16_t>::length(value) <= kUserIdMax) {
      SetText(context, kItemUserId, value);
      // Plain assignment here because the user ID is the first request built.
      requests = kRequestUserId;
    }
    answer = 1;
    DeleteKey(iniPath, section, kSetUserIdKey);
  }

  // The owner: any text of at most 16 bytes.
  ReadIniString(section, kSetOwnerIdKey, u"", value, kOwnerIdChars, iniPath);
  if (value[0] != 0) {
    // The limit is counted in ANSI bytes, not characters, so 16 ASCII characters pass while 9
    // two-byte characters (18 bytes) are dropped.
    if (AnsiLength(value) <= kOwnerIdBytesMax) {
      SetText(context, kItemOwnerName, value);
      requests |= kRequestOwner;
    }
    answer = 1;
    DeleteKey(iniPath, section, kSetOwnerIdKey);
  }

  // The network key switches authentication and secure mode on; the key
  // is a secret, so its line is blanked before it is deleted.
  ReadKey(iniPath, section, kSetAuthNetworkKeyKey, value, kNetworkKeyChars);
  if (!IsAbsent(value)) {
    if (value[0] == 0) {
      SetText(context, kItemAuthNetworkKey, u"");
      // The Empty bit makes SendInstallRequests send this key alone, before the rest.
      given |= kAuthGivenMode | kAuthGivenSecureMode | kAuthGivenNetworkKey | kAuthGivenNetworkKeyEmpty;
      requests |= kRequestNetworkKey;
    } else if (IsLettersAndDigits(value) && std::char_traits<char16_t>::length(value) <= kNetworkKeyMax) {
      SetText(context, kItemAuthNetworkKey, value);
      given |= kAuthGivenMode | kAuthGivenSecureMode | kAuthGivenNetworkKey;
      requests |= kRequestNetworkKey;
    }
    // The whole buffer is zeroed, not just the characters read, before the buffer is reused for
    // the mode reads.
    std::memset(value, 0, (kUserNameChars + 1) * sizeof(WCHAR));
    deleteModeKeys(true);
    answer = 1;
    WriteIniString(section, kSetAuthNetworkKeyKey, u" ", iniPath);
    DeleteKey(iniPath, section, kSetAuthNetworkKeyKey);
  }

  // Secure mode, which switches authentication on.
  ReadKey(iniPath, section, kSetAuthSecureModeKey, value, kModeChars);
  if (!IsAbsent(value)) {
    std::u16string_view mode(value);
    // An empty secure mode switches it off but leaves valuesGiven false. Text other than 0 or 1
    // changes nothing, yet the key is still consumed.
    if (mode.empty()) {
      SetOptionById(context, kItemPrnFuncAuthSecureMode, kOptionOff);
      given |= kAuthGivenMode | kAuthGivenSecureMode;
    } else if (mode == u"0" || mode == u"1") {
      SetOptionById(context, kItemPrnFuncAuthSecureMode, mode == u"1" ? kOptionOn : kOptionOff);
      given |= kAuthGivenMode | kAuthGivenSecureMode;
      valuesGiven = true;
    }
    // Even a secure mode of 0 or empty switches authentication on and removes
    // SetAuthenticationMode.
    deleteModeKeys(false);
    answer = 1;
    DeleteKey(iniPath, section, kSetAuthSecureModeKey);
  }

  // The authentication user name, which switches authentication on.
  ReadKey(iniPath, section, kSetAuthUserNameKey, value, kUserNameChars);
  if (!IsAbsent(value)) {
    if (value[0] == 0) {
      SetText(context, kItemAuthUserName, u"");
      given |= kAuthGivenMode | kAuthGivenUserName | kAuthGivenUserNameEmpty;
      requests |= kRequestUserName;
    } else if (IsLettersAndDigits(value) && std::char_traits<char16_t>::length(value) <= kUserNameMax) {
      SetText(context, kItemAuthUserName, value);
      given |= kAuthGivenMode | kAuthGivenUserName;
      requests |= kRequestUserName;
    }
    deleteModeKeys(false);
    answer = 1;
    DeleteKey(iniPath, section, kSetAuthUserNameKey);
  }

  // The authentication mode itself, unless a key above already decided.
  ReadKey(iniPath, section, kSetAuthModeKey, value, kModeChars);
  // This step is only reached with the key still present when none of the three authentication
  // values above was given.
  if (!IsAbsent(value)) {
    std::u16string_view mode(value);
    if (mode.empty()) {
      SetOptionById(context, kItemPrnFuncAuthMode, kOptionOff);
      given |= kAuthGivenMode;
    } else if (mode == u"0" || mode == u"1") {
      SetOptionById(context, kItemPrnFuncAuthMode, mode == u"1" ? kOptionOn : kOptionOff);
      given |= kAuthGivenMode;
      valuesGiven = true;
    }
    answer = 1;
    DeleteKey(iniPath, section, kSetAuthModeKey);
  }

  // A dropped value sets neither requests nor valuesGiven, so it leaves no mark. For example,
  // SetUserID=AB12 alone gives requests 0x8, which is sent, and then DrvInstSet=1.
  if (requests != 0 || valuesGiven) {
    if (requests != 0) SendInstallRequests(context, requests);
    // The read-only attribute is cleared before the mark is written into the same ini.
    ClearReadOnlyAttribute(iniPath);
    SetDrvInstSet(iniPath, section, 1);
  }
  return answer;
}

// Only ASCII digits pass, and an empty text fails.
bool IsAllDigits(std::u16string_view text) {
  if (text.empty()) return false;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}
