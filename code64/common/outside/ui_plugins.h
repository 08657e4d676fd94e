// The UI plug-ins of the driver: the UI control plug-ins, which may take
// over the copy guard and the watermark function, and the ground-pattern
// UI plug-in, recognised by its ID in the printer's data and in the
// plug-in list of the driver folder.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Plug-in kinds of the lists.
constexpr char kPluginKindUiControl[] = "UIControl";
constexpr char kPluginKindGroundPattern[] = "DalvoUI";

// The ID of the ground-pattern UI plug-in, as an 8-bit and as a wide text
// of the same characters: the one ID of the printer data, both lists and
// both comparisons.
constexpr char kGroundPatternPluginIdA[] = "com.zanto.tplx.groundpattern";
constexpr char16_t kGroundPatternPluginIdW[] = u"com.zanto.tplx.groundpattern";

// The interface a UI control plug-in hands out for version 256.
constexpr uint32_t kUiControlVersion = 256;
// Query codes and their functions.
constexpr uint32_t kUiControlQueryCopyGuard = 1;
constexpr uint32_t kUiControlQueryWaterMark = 2;

typedef int32_t (*UiCtrlOpenProc)(HANDLE printer, uint64_t* handle);
typedef int32_t (*UiCtrlCloseProc)(uint64_t handle);
typedef int32_t (*UiCtrlQueryProc)(uint64_t handle, uint32_t code, uint32_t* value);

// Slots in order; 0 and 1 are not called.
struct UiControlInterface {
  void* reserved0;
  void* reserved1;
  UiCtrlOpenProc open;
  UiCtrlCloseProc close;
  UiCtrlQueryProc query;
};

// UICTRLGetInterface answers non-zero when it hands out an interface.
typedef int32_t (*UiCtrlGetInterfaceProc)(uint32_t version, UiControlInterface** table);
typedef int32_t (*UiCtrlDisposeInterfaceProc)(UiControlInterface* table);

// Printer-data value names of the plug-ins set up for a printer.
constexpr char16_t kPluginIdCountValue[] = u"PluginIDCount";
// Bytes read of one PluginID<n> value.
constexpr uint32_t kPluginIdValueBytes = 260;
// Bytes of the out buffer of FindGroundPatternPlugin.
constexpr uint32_t kPluginPathBytes = MAX_PATH;

// Loads each UI control plug-in of the driver folder's list in turn, lets
// it claim the copy guard and the watermark (a claimed function is not
// offered to later plug-ins), frees it, and sets items 541 and 542 to
// whether each was claimed; a claim switches off item 79 or 60.
void InitUiControlPlugins(SettingsContext* context);
// 1 when the printer data's PluginID<n> values hold the ground-pattern ID
// exactly, letter case included; else 0.
int IsGroundPatternPluginInstalled(SettingsContext* context);
// 1 when the driver folder's "DalvoUI" list holds the ground-pattern ID
// (ignoring case) with an install path, which is copied into `path`
// (kPluginPathBytes bytes) when given; 0 otherwise, also when the path
// would not fit.
int FindGroundPatternPlugin(SettingsContext* context, char* path);
// "PluginIDCount" of the printer data into *count; PluginID<n> into
// `buffer` of kPluginIdValueBytes bytes, always terminated. 1 when read.
int ReadPluginIdCount(HANDLE printer, uint32_t* count, SettingsContext* context);
int ReadPluginIdValue(HANDLE printer, WCHAR* buffer, SettingsContext* context, uint32_t n);
// The plug-in folder: the driver folder as 8-bit text without its
// trailing backslash, into `folder` of MAX_PATH bytes; empty when the
// driver folder is unknown or does not fit.
void GetPluginFolder(SettingsContext* context, char* folder);
