// Settings files in the interface DLL: its forms of the settings-file
// read and transfer (the user is told of a refused header or a locked item
// that a file would change; the job-control DLL is kept in step while a
// file is read), the printer-configuration work file ZT00C172.txt, the
// copy of the printer configuration into the driver's default settings
// file, and its form of the bidi state refresh.
#pragma once

#include <cstdint>

#include "win/types.h"

struct IniOutput;
struct SettingsContext;

// Messages of this module (texts of the UI resource DLL), each shown with
// the file's path.
constexpr uint16_t kMessageSettingFileRefused = 10023;
// A preset's listed settings file does not exist.
constexpr uint16_t kMessageSettingFileMissing = 10025;
constexpr uint16_t kMessageLockedItemInFile = 12041;

// The work file of the working folder and its section.
inline constexpr char16_t kSettingWorkFileName[] = u"ZT00C172.txt";

// ReadSettingsFile as the library reads, with the job-control exchange
// after the locale defaults (inside the global mutex, under the printer's
// own name: the user code read, the job values of mask 0x789e written),
// and item xdmAdjustMode left as the file set it in the closing merge.
int InterfaceReadSettingsFile(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
// The library's transfer, except that a stamp transfer (flag 0x20) moves
// only the items already in the stamp group and puts none into it.
int InterfaceTransferSettingsItems(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
// The library's header check; a refused read (flag 0x1 without 0x2000 and
// without any of 0x8, 0x20, 0x80, 0x200) shows message 10023 with the path
// when the message switch is non-zero and flag 0x10 is not set.
int InterfaceCheckSettingFileHeader(const WCHAR* path, const WCHAR* section, uint32_t flags, uint32_t messageSwitch,
                                    SettingsContext* context, const char* sectionText, const IniOutput* output,
                                    uint32_t textOffset, int sameMajor);
// The library's locked-item check; at the first locked item the file
// would change, message 12041 with the path, then 0.
int InterfaceCheckLockedItemsInFile(SettingsContext* context, const WCHAR* path, const WCHAR* section,
                                    uint32_t flags);

// After a settings file was saved from the settings-file dialog (flags 0):
// the preset items into the work file under the driver name (the
// context's printer name is put back afterwards). Flags with any bit
// outside 0x8002 go to TransferSettingWorkFile as they are.
int TransferSettingFile(HANDLE printer, const WCHAR* file, uint32_t flags, SettingsContext* context);
// TransferSettingsItems on the work file with flags | 0x802 (section
// "TPLXKsdSection", preset items only); `file` is not used. 0 when the
// work file's path cannot be built.
int TransferSettingWorkFile(HANDLE printer, const WCHAR* file, uint32_t flags, SettingsContext* context);
// With the registry switch SaveDeviceSetup on, writes the header and the
// items 10001-10442 and 1496-1586 into the language section of the
// driver's "DefaultKst" file: 1 (also when the switch is off or the driver
// ini names no file, which write nothing); 0 when out of memory.
int CopyDefaultKstItems(SettingsContext* context);

// The bidi state: 1 for a model without bidi; the stored flag of the bidi
// cache (not for a client connection) or of printer data sets it, and
// "BidiFunc" of printer data gives the function flags; otherwise the
// feature modules are asked (notification 17), and their answer word is
// the result. `queryWord` is the caller's word, unused by this form.
int InterfaceRefreshBidiState(SettingsContext* context, uint32_t queryWord);
