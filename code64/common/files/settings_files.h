// Settings files: a printer's settings as one ini section of a text file
// (the header keys "KstVersion", "KstMachine", "KstLanguage", "KstOSKind",
// then one key line per item in item order), read and written whole under
// the transfer flags of the file kind, with the version test, the range
// transfer of the extension items and the administrator-lock test.
#pragma once

#include <cstdint>

#include "win/types.h"

struct IniOutput;
struct SettingsContext;

// Transfer flags: direction and file kind.
constexpr uint32_t kTransferRead = 0x1;
constexpr uint32_t kTransferWrite = 0x2;
constexpr uint32_t kTransferPreset = 0x4;
constexpr uint32_t kTransferPrinterConfig = 0x8;
constexpr uint32_t kTransferQuality = 0x10;
constexpr uint32_t kTransferStamp = 0x20;
constexpr uint32_t kTransferUserPaper = 0x80;
constexpr uint32_t kTransferCache = 0x100;
constexpr uint32_t kTransferSourcePaper = 0x200;
constexpr uint32_t kTransferPresetSection = 0x800;
constexpr uint32_t kTransferUserMacro = 0x1000;
constexpr uint32_t kTransferMigration = 0x2000;
constexpr uint32_t kTransferProgram = 0x8000;
constexpr uint32_t kTransferLanguageSection = 0x10000;
constexpr uint32_t kTransferDriverSection = 0x20000;

// The extension items that travel in settings files.
constexpr uint16_t kFirstExtensionItem = 10001;
constexpr uint16_t kLastExtensionItem = 10442;

// Notification 6: a feature module may claim an item row so that a
// transfer leaves it out (skip := 1).
struct ItemClaimRecord {
  uint64_t row;
  uint64_t skip;
};
// Notification 24 after a section transfer: the flags and the file.
struct FileTransferRecord {
  uint64_t flags;
  uint64_t file;
};

// Reads the settings of the file into the context's items: 1 on success;
// 0 on failure. The context's settings-file status says more: 0 done, 1
// the header did not match (nothing read, result 1), 2 the file could not
// be loaded or its path has no drive letter, 3 refused by the
// administrator locks (nothing read).
int ReadSettingsFile(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
// Writes the context's settings into the file: 1 on success, 0 on failure
// (the file is then as it was). The settings image is as it was. Runs the
// form in force of the table of replaceable operations.
int SaveSettingsFile(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
// Reads (flag 1) or writes (flag 2) the main items of one section of the
// file with one load or one rewrite of the file; 1 or 0, the status as for
// ReadSettingsFile. Runs the form in force of the table of replaceable
// operations; TransferSettingsItemsWorker is the library's.
int TransferSettingsItems(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
int TransferSettingsItemsWorker(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
// The stamp items 1052-1062 in a stamp transfer (flag 0x20): put into the
// stamp group first, or transferred only when already in it.
enum class StampItemsInTransfer { kMarked, kAsSelected };
int TransferSettingsItemsWith(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context,
                              StampItemsInTransfer stampItems);
// Puts every stamp item (the rows of the stamp group and ids 1052-1062)
// back to an empty stamp: numbers to their description defaults (0 where
// the description has no node for the item), texts empty. A stamp read
// next then holds only what its own section gives and those defaults, not
// what an earlier stamp left.
void ClearStampItems(SettingsContext* context);
// Every stamp number item whose description node is "Numeric" with a
// range and whose value lies outside it (a section written by an earlier
// build, or edited by hand) is put back to its description default.
void HoldStampItemsToRanges(SettingsContext* context);
// Reads or writes the few extension items (10354, 10355 and the lock
// range) that travel in settings files, ids first to last: 1 or 0. A plain
// read takes the authentication items only when `readAuthItems` is
// non-zero.
int TransferSettingsItemRange(const WCHAR* path, uint32_t flags, SettingsContext* context, uint16_t firstId,
                              uint16_t lastId, int readAuthItems);

// Tests (reading) or writes (writing) the header keys of the section: 1
// when the file may be read or the header was written, 0 on a mismatch.
// Values are read from `sectionText` when given, else from the file;
// written to `output` when given, else to the file. With `sameMajor` the
// version need only agree in the hundreds. Runs the conversion rules of a
// lower minor version before any item is read. A non-zero message switch
// lets the form in force tell the user of a refused file (the library's
// form tells nobody). The library's form is LibraryCheckSettingFileHeader.
int CheckSettingFileHeader(const WCHAR* path, const WCHAR* section, uint32_t flags, uint32_t messageSwitch,
                           SettingsContext* context, const char* sectionText, const IniOutput* output,
                           uint32_t textOffset, int sameMajor);
// The header keys and the value that stands for an absent one.
inline constexpr char16_t kSettingsKeyVersion[] = u"KstVersion";
inline constexpr char16_t kSettingsKeyMachine[] = u"KstMachine";
inline constexpr char16_t kSettingsKeyLanguage[] = u"KstLanguage";
inline constexpr char16_t kSettingsKeyOSKind[] = u"KstOSKind";
inline constexpr int kSettingsHeaderAbsent = 65535;
// The header value of a key: from the section text (searched from
// `textOffset`) when there is one, else from the file's section; 65535
// when absent.
int ReadSettingsHeaderValue(const WCHAR* path, const WCHAR* section, const char* sectionText, uint32_t textOffset,
                            const WCHAR* key);
// Writes "KstVersion" alone (versionOnly) or all four header keys; 1 when
// every key was written.
int WriteSettingsFileHeader(const WCHAR* path, const IniOutput* output, SettingsContext* context,
                            const WCHAR* section, uint32_t textOffset, int versionOnly);
// 1 when the two 16-bit versions agree in their hundreds.
int IsSameMajorVersion(uint32_t a, uint32_t b);
// "KstOSKind" of the printer-name section; 65535 when absent.
uint32_t ReadSettingsOSKind(const WCHAR* path, SettingsContext* context);

// 1 when the file's section leaves every locked item as it is; 0
// otherwise (the form in force; the library's is the second).
int CheckLockedItemsInFile(SettingsContext* context, const WCHAR* path, const WCHAR* section, uint32_t flags);
int LibraryCheckLockedItemsInFile(SettingsContext* context, const WCHAR* path, const WCHAR* section, uint32_t flags);
// The id of the first locked item whose value the file's section would
// change; 0 when there is none.
uint16_t FindChangedLockedItem(SettingsContext* context, const WCHAR* path, const WCHAR* section);
// 1 when the item's lock is off, or its key in the section holds its
// current value; 0 for a missing argument, an absent or empty key or
// another value.
int CheckLockedItemInFile(SettingsContext* context, const WCHAR* path, const WCHAR* section, const WCHAR* key,
                          uint16_t id);

// The custom media types replaced by option 1 while a file is written.
constexpr int kMaskedMediaItems = 7;
struct CustomMediaMask {
  uint32_t saved[kMaskedMediaItems];
  uint8_t replaced[kMaskedMediaItems];
};
// Replaces every custom media type (1025-1040) of the seven media-type
// items by option code 1 and remembers it in `mask`; 1.
int MaskCustomMediaTypes(SettingsContext* context, CustomMediaMask* mask);
// Gives each replaced item its remembered value back.
void RestoreCustomMediaTypes(SettingsContext* context, const CustomMediaMask* mask);
