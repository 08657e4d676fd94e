// The sample printer's custom settings for the dialog tests: three presets
// in the printer's list of the model settings file, each a settings file of
// its own under C:\kst, preset 2 read-only. Preset n stores tray n + 1, so a
// test sees which one is loaded.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "context/context.h"
#include "files/settings_files.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "modules/preset_cache.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "win/files.h"

namespace samplepresets {

inline constexpr const char16_t* kNames[] = {u"Standard", u"Office", u"Locked"};
inline constexpr const char16_t* kComments[] = {u"The printer's default", u"Duplex for the office", u"Shared"};
inline constexpr int kCount = 3;
inline constexpr int kReadOnly = 2;

inline std::u16string Digits(int n) {
  std::string text = std::to_string(n);
  return std::u16string(text.begin(), text.end());
}
inline std::u16string Key(int n, const char16_t* suffix = u"") { return u"PresetList" + Digits(n) + suffix; }
inline std::u16string PresetFile(int n) { return u"C:\\kst\\preset" + Digits(n) + u".kst"; }

// Writes the three presets for the context's printer, replacing any list
// it had; the settings end as they began. False when a file was not
// written.
inline bool WriteSamplePresets(HANDLE printer, SettingsContext* context) {
  std::u16string ini = GetSettingsFilePath(context);
  CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
  CreateDirectoryW(u"C:\\kst", nullptr);
  const WCHAR* section = context->work->printerName;
  ULONG_PTR tray = GetItemValue(context, kItemSelectedTray);
  bool written = true;
  for (int n = 0; n < kCount; ++n) {
    std::u16string path = PresetFile(n);
    SetItemValue(context, kItemSelectedTray, static_cast<ULONG_PTR>(n + 1));
    written = SaveSettingsFile(printer, path.c_str(), kTransferPreset, context) == 1 && written;
    WriteIniString(section, Key(n).c_str(), path.c_str(), ini.c_str());
    WriteIniString(section, Key(n, u"Name").c_str(), kNames[n], ini.c_str());
    WriteIniString(section, Key(n, u"Comment").c_str(), kComments[n], ini.c_str());
  }
  WriteIniString(section, u"Readonly", u"1", PresetFile(kReadOnly).c_str());
  WriteIniString(section, u"Count", Digits(kCount).c_str(), ini.c_str());
  SetItemValue(context, kItemSelectedTray, tray);
  ManagePresetCache(context, nullptr, kPresetCacheFree);
  return written;
}

// A value of the printer's preset list; empty when missing.
inline std::u16string ListValue(SettingsContext* context, const std::u16string& key) {
  WCHAR text[1025] = {};
  ReadIniString(context->work->printerName, key.c_str(), u"", text, 1025, GetSettingsFilePath(context));
  return text;
}

}  // namespace samplepresets
