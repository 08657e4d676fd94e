// The install ini files, in which an administrator leaves install
// instructions per printer (a section named after the printer): the system
// install ini TPLX.ini in the system folder and the driver ini in the
// driver folder. Here: their places, whether a section holds any
// instruction, the marks BatchInstallDone and DrvInstSet, and the
// application of the user-code, user and authentication keys, which are
// consumed (deleted once applied) so that nothing is applied twice.
//
// "*" as the default of a read marks an absent key; a key present with an
// empty value is a real instruction to clear.
#pragma once

#include <cstdint>
#include <string_view>

#include "win/types.h"

struct SettingsContext;

// Whether a value of the install ini is a non-empty run of digits only.
bool IsAllDigits(std::u16string_view text);

constexpr char16_t kDrvInstSetKey[] = u"DrvInstSet";
constexpr char16_t kBatchInstallDoneKey[] = u"BatchInstallDone";
constexpr char16_t kDefaultKstKey[] = u"DefaultKst";
constexpr char16_t kDefaultKstNameKey[] = u"DefaultKstName";
constexpr char16_t kSetUserCodeKey[] = u"SetUserCode";
constexpr char16_t kSetUserIdKey[] = u"SetUserID";
constexpr char16_t kSetOwnerIdKey[] = u"SetOwnerID";
constexpr char16_t kSetAuthModeKey[] = u"SetAuthenticationMode";
constexpr char16_t kSetAuthSecureModeKey[] = u"SetAuthenticationSecureMode";
constexpr char16_t kSetAuthNetworkKeyKey[] = u"SetAuthenticationNetworkKey";
constexpr char16_t kSetAuthUserNameKey[] = u"SetAuthenticationUserName";
// The default of a read that marks an absent key.
constexpr char16_t kAbsentKeyText[] = u"*";

// Bits of the context's authentication-defaults byte: which values the
// install ini gave.
constexpr uint8_t kAuthGivenMode = 0x01;
constexpr uint8_t kAuthGivenSecureMode = 0x02;
constexpr uint8_t kAuthGivenNetworkKey = 0x04;
constexpr uint8_t kAuthGivenNetworkKeyEmpty = 0x08;
constexpr uint8_t kAuthGivenUserName = 0x10;
constexpr uint8_t kAuthGivenUserNameEmpty = 0x20;

// "TPLX.ini".
const WCHAR* GetSystemIniName();
// The system folder, a backslash and "TPLX.ini" into `buffer` of `size`
// characters; nothing is written when the buffer is null or holds fewer
// than 260 characters, and the buffer is empty when the system folder
// cannot be read.
void BuildSystemIniPath(WCHAR* buffer, uint32_t size);
// The same path kept in the context's work area (built at every call);
// the empty text without a work area; never null.
const WCHAR* GetSystemIniPath(SettingsContext* context);

// 1 when the section holds no install instruction: no non-empty
// DefaultKst, SetUserID or SetOwnerID, and none of SetUserCode, the four
// authentication keys, TPLXDirectory and TPLXDirectoryClient present.
// 0 otherwise, and for a null file or section or when memory runs out.
int IsInstallSectionEmpty(const WCHAR* iniPath, const WCHAR* section);
// 1 when TPLX.ini exists and the context's printer section is not empty.
int HasPrinterInstallSection(SettingsContext* context);
// 1 when TPLX.ini exists and the named section is not empty.
int HasSystemInstallSection(const WCHAR* section);
// The same on the driver ini of the printer's driver folder.
int HasDriverInstallSection(const WCHAR* section, HANDLE printer);
// 1 when TPLX.ini exists, holds a section named by the spooler's printer
// name and that section is not empty.
int HasInstallIniPrinterSection(HANDLE printer);
// These three only tell whether an install ini holds a section to apply;
// the driver event applies it. The settings services' list calls them
// ApplySystemInstallIni, ApplyDriverInstallIni and
// ApplyInstallIniPrinterSection.

// 1 when the section's DrvInstSet reads neither 0 nor absent, else 0.
int IsDrvInstSet(const WCHAR* iniPath, const WCHAR* section);
// Write the mark of the section as decimal text: the ini write's answer.
int SetDrvInstSet(const WCHAR* iniPath, const WCHAR* section, uint32_t value);
int SetBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, uint32_t value);
// BatchInstallDone := value in the section; with `alsoPrinterData` also
// the printer data BatchInstallDone (REG_BINARY, 4 bytes). The ini
// write's answer.
int RecordBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, uint32_t value, int alsoPrinterData,
                           SettingsContext* context);
// 1 when the printer data BatchInstallDone reads 4 bytes that are not 0.
int IsBatchInstallDone(HANDLE printer);

// The install-ini step of the driver events: adds the default presets and
// quality files of the default settings file that the printer's TPLX.ini
// section names, applies the user-code, user and authentication keys of
// that section, then the spool-folder keys of the driver ini's section and
// of TPLX.ini's. 1 when the section names a file or holds no instruction;
// 0 when TPLX.ini is missing or the section names no file (then the
// section and the printer's settings ini record BatchInstallDone = 1).
int InstallDefaultKstFile(SettingsContext* context);
// Applies SetUserCode of the section: all digits set and send the user
// code (xdmPrintLog 1); empty clears it; any other text is dropped
// (xdmPrintLog 0). The key is deleted. `changed` (may be null) is 1 when
// the key was present. Always 1.
int ApplyInstallUserCode(const WCHAR* iniPath, const WCHAR* section, uint32_t* changed, SettingsContext* context);
// Applies the user ID, owner and authentication keys of the section,
// sends what they set to the job-control DLL and records DrvInstSet = 1;
// invalid values are dropped. Every key read is deleted, the network key
// overwritten with a blank first. 1 when any of the keys was present, 0
// when none was or memory runs out.
int ApplyInstallUserDefaults(const WCHAR* iniPath, const WCHAR* section, SettingsContext* context);
