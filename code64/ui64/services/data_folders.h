// Data folders, file expansion and folder security of the interface DLL:
// paths of per-user data, the hidden working folder shared by every user
// of a printer (owned by the Administrators group, open to Everyone),
// removal of the folder tree, deletion of files by pattern, the copy of a
// data file kept in step, the package programs of the driver ini's
// "Expand File" section, the quality list of the settings file and an ini
// write that keeps the file's last-write time.
//
// The working folder is writable by every user while these functions run
// with the spooler's rights, so none of them lets a link planted there
// redirect its work: the security walks skip links and files with more
// than one name and never descend through a link, a working folder that
// is itself a link is neither created through nor secured, the tree
// removal removes links as links, and only bare program names of the
// driver folder are started.
#pragma once

#include <cstdint>

#include "win/security.h"
#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;

// Flags of the recursive security application: the folder itself only;
// also the sub-folders; walk into the sub-folders. With none of them the
// folder and the files directly in it get the descriptor.
constexpr uint32_t kSecurityFolderOnly = 0x1;
constexpr uint32_t kSecuritySubFolders = 0x2;
constexpr uint32_t kSecurityWalkSubFolders = 0x4;

// The Everyone entry of the working folder: full access, passed on to
// files and sub-folders. The folder is shared by every user by design.
constexpr DWORD kEveryoneFullAccessMask = 0x1F01FF;

// Section and keys of the driver ini's package programs.
constexpr char16_t kExpandFileSection[] = u"Expand File";
constexpr char16_t kSystemDirCountKey[] = u"SystemDirfiles";
constexpr char16_t kSystemDirKey[] = u"SystemDir%d";
constexpr char16_t kDriverDirCountKey[] = u"DriverDirfiles";
constexpr char16_t kDriverDirKey[] = u"DriverDir%d";

// ---- Paths.
// The per-user folder (GetUserWorkFolderEx), a backslash and `name` into
// `buffer` of `size` characters; empty when the folder is unknown or the
// result does not fit; unchanged when an argument is null or the size is
// 0. Returns the buffer.
WCHAR* GetUserDataPath(WCHAR* buffer, uint32_t size, const WCHAR* name);
// The two-letter language code that names the language sections.
const WCHAR* GetLanguageSectionName(SettingsContext* context);
// GetSpoolerPrinterName.
WCHAR* CopySpoolerPrinterName(HANDLE printer, WCHAR* buffer, uint32_t size);
// GetSystemWindowsDirectoryW into `buffer` of `size` characters: 1.
int GetSystemWindowsDirectoryChecked(WCHAR* buffer, uint32_t size);
// A path in `path` (260 characters) without a drive letter becomes the
// printer's driver folder and the path, when that can be built. Returns
// the buffer.
WCHAR* MakeAbsoluteDataPath(WCHAR* path, void* ignored, SettingsContext* context);
// ExpandFilePathMacros of the path in `path` of `size` characters.
int ExpandDataPath(WCHAR* path, uint32_t size, SettingsContext* context);

// ---- Ini values and the quality list of the settings file.
// 1 when the key is present in the ini file and its integer is not 0.
int IsIniKeySet(const WCHAR* file, const WCHAR* section, const WCHAR* key);
// AddQualityListEntry with "NoName" for a null name: 1.
int AddQualityEntry(void* ignored, const WCHAR* qualityFile, const WCHAR* name, void* ignored2,
                    SettingsContext* context);
// Appends a quality file and its name to the printer's quality list of the
// settings file ("QualityList<n>", "QualityList<n>Name", "QualityCount"):
// the result of the last write; 0, nothing written, when the list already
// holds kQualityListLimit entries.
int AddQualityListEntry(SettingsContext* context, const WCHAR* qualityFile, const WCHAR* name);
// The "qualityname" of a section of a quality file into `out` (260
// characters; empty by default): 0.
int ReadQualityName(const WCHAR* qualityFile, const WCHAR* section, WCHAR* out);
// "QualityList<n>", with "Name" after it when `suffix` is 1, into `buffer`
// (at least 32 characters). Returns the buffer.
WCHAR* FormatQualityListKey(WCHAR* buffer, int n, int suffix);
// Writes "QualityCount" = "0" for the printer: the write's result.
int ResetQualityCount(SettingsContext* context);
// WriteIniString with the file's last-write time kept (the file is created
// when missing): the write's result.
int WriteIniKeepFileTime(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file);

// ---- Package programs.
// True when an "Expand File" value may be started: a bare file name of the
// driver folder (no "\", "/" or ":", not "." or "..").
bool IsBareProgramName(const WCHAR* name);
// True for a bare file name: not empty, no "\", "/" or ":", not "." or
// "..", so that joined to a folder it names a file of that folder.
bool IsBareFileName(const WCHAR* name);
// Runs the programs of the driver ini's "Expand File" section, hidden and
// one after the other, each to its end (no time-out): the "SystemDir<n>"
// programs with the system folder as working folder, then the
// "DriverDir<n>" ones with the driver folder. Every program is a file of
// the driver folder; empty values and values that are not bare names are
// skipped, and so is a program that cannot be started.
void RunExpandFiles(SettingsContext* context);

// ---- Files.
// Deletes the files a pattern matches, read-only ones included: 1 when the
// attributes of at least one of them could be reset, else 0.
int DeleteFilesByPattern(const WCHAR* pattern);
// Clears FILE_ATTRIBUTE_READONLY of a file that has it: 1.
int ClearReadOnlyAttribute(const WCHAR* path);
// Creates a folder: true when created or already there.
bool CreateFolderIfMissing(const WCHAR* path);
// InstallDriverFileEx with the caller's comparison mode.
bool InstallDriverFile(const WCHAR* target, const WCHAR* sourceName, int mode, SettingsContext* context,
                       int comparisonMode);
// Brings a data file in step with its source (both with drive letters):
// mode 1 copies only when the target is missing; any other mode replaces
// the target, refusing a source that is the target under another name. 1
// done or nothing to do (equal paths), 0 otherwise.
int SyncDataFile(const WCHAR* target, const WCHAR* source, int mode);

// ---- Links.
// True when a path is a link (a reparse point); false when it is missing.
bool IsLinkPath(const WCHAR* path);
// True when a file may be given a descriptor: it is no link and has no
// second name through which a user could have brought another file here.
bool IsSingleNameFile(const WCHAR* path);

// ---- The working folder.
// CreateHiddenDataDirectory of the context's printer.
bool CreateContextDataDirectory(SettingsContext* context);
// Creates the printer's working folder hidden, owned by the Administrators
// group and open to Everyone (the folder only): true when it exists
// afterwards; false when its path is unknown or it is a link.
bool CreateHiddenDataDirectory(HANDLE printer);
// Removes the default working folder and everything in it: true when it
// was removed. A link there is removed as a link.
bool RemoveTplxDirectory(void* ignored);
// Empties a folder: files deleted, sub-folders emptied and removed, links
// removed as links with what they lead to untouched; errors are ignored.
// True when its listing could be started.
bool RemoveDirectoryTree(const WCHAR* folder);
// The access rules of the printer's working folder (the folder and the
// files in it): SecurePrinterDataFolder on Windows 5.0 and later, else the
// bidi cache file made writable for everyone.
int SetDataDirectorySecurity(SettingsContext* context);
// Gives the printer's working folder and its files the Administrators
// owner and Everyone full access: GrantEveryoneFullAccess's answer; 0 when
// the folder is unknown or a link.
int SecurePrinterDataFolder(HANDLE printer);
// Sets the Everyone-full-access DACL, or the Administrators owner, on a
// path and, unless kSecurityFolderOnly, on what the flags reach below it
// (ApplySecurityRecursive): true when the descriptor could be built.
// Failures of the single settings are not reported (the owner step fails
// for a user who is no administrator).
bool GrantEveryoneFullAccess(const WCHAR* path, uint32_t flags);
bool SetOwnerRecursive(const WCHAR* path, uint32_t flags);
// Sets the descriptor of `attributes` (the parts named by `information`)
// on the entries of a folder: every file, and with kSecuritySubFolders the
// sub-folders, walked with kSecurityWalkSubFolders. Links and files with
// more than one name are left alone and never walked through.
void ApplySecurityRecursive(const WCHAR* folder, const SECURITY_ATTRIBUTES* attributes, uint32_t flags,
                            SECURITY_INFORMATION information);
// The Everyone-full-access descriptor (absolute, its DACL and the
// descriptor from LocalAlloc) and its release; null when out of memory.
PSECURITY_DESCRIPTOR BuildEveryoneFullAccessSD();
void FreeEveryoneFullAccessSD(PSECURITY_DESCRIPTOR descriptor);
// The Administrators-owner descriptor (from GlobalAlloc, its owner SID
// from AllocateAndInitializeSid) and its release; null when out of memory.
PSECURITY_DESCRIPTOR BuildAdministratorsOwnerSD();
void FreeAdministratorsOwnerSD(PSECURITY_DESCRIPTOR descriptor);
