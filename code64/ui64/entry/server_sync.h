// Server synchronisation: on a terminal server whose printers the status
// service serves, the print server's bidi cache, model settings file with
// its preset and quality files, printer data of data block 2 and DEVMODE
// are brought to this machine through the service's synchronisation DLL
// (ZMBIDISS.dll for the full, VODOZUZI.dll for the basic
// synchronisation), and the server's user lists are merged into the user's
// own settings file. Marks in printer data ("DorvelConnection",
// "DorvelIni") and in the copied settings file (section "dorvel", key
// "DorvelFlg") record how far it got.
//
// Names the server supplies (its lists' file names) become local files
// only as bare file names of the copy and working folders; anything else
// is neither copied nor listed.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ServerSyncRecord;
struct SettingsContext;

// Server types of ZMGetServerType; a type 19 server counts as 17 but only
// clears what it saved.
constexpr uint8_t kServerTypeClient = 17;
constexpr uint8_t kServerTypeFull = 18;
constexpr uint8_t kServerTypeClearOnly = 19;

// The file of the server-file table.
constexpr char16_t kServerCacheFileName[] = u"ZT00C171.ini";
// The mark of the copied settings file.
constexpr char16_t kDorvelSection[] = u"dorvel";
constexpr char16_t kDorvelFlagKey[] = u"DorvelFlg";

// Model functions of server synchronisation.
constexpr uint32_t kServerSyncBasic = 0;
constexpr uint32_t kServerSyncFull = 7;
// Answers of the merge (MergeServerUserLists, SyncDataFromServer) beside
// 0 (not done): done with every listed file taken; or done, but a listed
// file whose copy was missing or could not be read was not taken, and the
// user's file of that entry was left as it was (never saved with the
// settings of another entry).
constexpr int kServerMergeDone = 1;
constexpr int kServerMergeFilesKept = 2;

// Server synchronisation for model function 0 (basic) or 7 (full) when
// the model has that function: the synchronisation's answer; 0 for any
// other function number or a function the model lacks, without calling
// anything.
int RunServerSync(uint32_t function, void* ignored, SettingsContext* context);

// ---- Entry points: 1 done, 0 not done.
// Connection state 0 answers 0, 1 answers 1; state 2 runs the basic fetch
// and on success writes DorvelConnection = 1.
int SyncServedPrinterDataBasic(SettingsContext* context);
// The same with the full fetch; on success DorvelConnection = 1 and
// DorvelIni = 1.
int SyncServedPrinterData(SettingsContext* context);
// The merge of a full fetch into the user's settings file: DorvelIni and
// DorvelFlg become 2 when it is done. 0 when not done, else the merge's
// answer (kServerMergeDone or kServerMergeFilesKept).
int SyncDataFromServer(SettingsContext* context);
// Asks the server DLL to clear what it saved for this printer.
int ClearServerSavedInformation(SettingsContext* context);
// For a served printer of a type 18 server: the server's DEVMODE (exactly
// this driver's size) into `devmode`; the server type through `type` when
// given.
int SyncDevmodeFromServer(SettingsContext* context, BYTE* devmode, uint8_t* type);

// ---- Steps.
int SyncServerDataFilesBasic(SettingsContext* context);
int SyncServerDataFiles(SettingsContext* context);
// The server-file row into the server copy folder.
int CopyServerFileList(ServerSyncRecord* record, SettingsContext* context);
// ZT00C171.ini, the model settings file and its preset and quality files
// into the printer copy folder.
int CopyServerDataFiles(ServerSyncRecord* record, SettingsContext* context);
// One file from the server: 1 when copied, or when an empty server
// ZT00C171.ini emptied the local copy.
int CopyServerFile(ServerSyncRecord* record, const WCHAR* source, const WCHAR* destination, const WCHAR* fileName);
// Replaces a "%SYSTEMDRIVE%" file by an empty one: 1 when it was created.
int DeleteExpandedFile(const WCHAR* path);
// The server's printer data of data block 2 stored locally, then
// PresetRefresh marked in printer data and the settings file. 1.
int SaveServerPresetState(ServerSyncRecord* record, SettingsContext* context);
// Merges the server's paper sizes, stamps, presets (at most
// kPresetListMax) and quality sets from the copied settings file into the
// user's: kServerMergeDone, or kServerMergeFilesKept when the copy of a
// listed preset or quality file was missing or unreadable (that entry's
// own file is not written); 0 when the user's file is the working
// folder's own.
int MergeServerUserLists(ServerSyncRecord* record, SettingsContext* context);
// The server's cached answers from the server copy or the printer copy of
// ZT00C171.ini into the local cache: RefreshCachedPrinterSettings's answer.
int RefreshCachedSettingsFromServerCopy(ServerSyncRecord* record, SettingsContext* context);
int RefreshCachedSettingsFromPrinterCopy(ServerSyncRecord* record, SettingsContext* context);

// ---- Binding. The record is cleared and the DLL loaded from the system
// folder; 1 when the twelve basic or all fifteen entries are there. A
// failure frees nothing: the caller's unbind does (always 1).
int BindServerSyncDll(ServerSyncRecord* record, SettingsContext* context);
int BindServerSyncDllEx(ServerSyncRecord* record, SettingsContext* context);
int UnbindServerSyncDll(ServerSyncRecord* record, SettingsContext* context);

// ---- Folders.
// <working folder>\tplx and <working folder>\<stripped printer name>,
// made after the printer's data folder: 1 when they exist afterwards.
int CreateServerCopyFolder(SettingsContext* context);
int CreatePrinterCopyFolder(SettingsContext* context);
// Their paths into `buffer` of `length` characters: 1 when the working
// folder is known and the path fits.
int BuildServerCopyFolderPath(WCHAR* buffer, uint32_t length, SettingsContext* context);
int BuildPrinterDataFolderPath(WCHAR* buffer, uint32_t length, SettingsContext* context);
// Removes the characters IsInvalidPathChar rejects: 1; 0 with the text
// unchanged when it has no terminator within `length`.
int StripInvalidPathChars(WCHAR* text, uint32_t length);
// 1 for \ / * ? " < > | (the colon stays).
int IsInvalidPathChar(WCHAR c);

// ---- Printer data (4 bytes each): 1 on success.
int ReadDorvelIni(HANDLE printer, void* buffer, SettingsContext* context);
int WriteDorvelIni(HANDLE printer, uint32_t value, SettingsContext* context);
int WriteStatusServiceConnection(HANDLE printer, uint32_t value, SettingsContext* context);
// 1 when the driver runs on a terminal server and the status service is
// installed for the model.
int IsServedPrinter(SettingsContext* context);
