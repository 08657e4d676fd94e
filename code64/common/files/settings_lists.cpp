// Lists kept in the model settings file: the keys and the section of the
// printer's presets.
#include "files/settings_lists.h"

#include <string>

#include "context/context.h"

const WCHAR* GetPresetSectionName(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return u"";
  return context->work->printerName;
}

WCHAR* FormatPresetKey(WCHAR* buffer, int n, int kind) {
  if (buffer == nullptr) return nullptr;
  std::u16string key = u"PresetList";
  for (char c : std::to_string(n)) key.push_back(static_cast<WCHAR>(c));
  if (kind == 1) key += u"Name";
  if (kind == 2) key += u"Comment";
  key.copy(buffer, key.size());
  buffer[key.size()] = 0;
  return buffer;
}
