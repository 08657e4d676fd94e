// Conditions, the disable section and the tint-block test of shipped
// settings files.
#include "admin/file_conditions.h"

#include <cstring>
#include <string_view>

#include "context/context.h"
#include "system/printer_names.h"
#include "context/library_memory.h"
#include "description/description_query.h"
#include "system/file_names.h"
#include "system/ini_access.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "items/name_tables.h"
#include "admin/preset_list.h"
#include "rules/condition_eval.h"

namespace {

// Groups and alternatives are each one digit of the key, so the keys run from ConditionOption0_0
// to ConditionOption9_9.
constexpr int kGroupDigits = 10;
constexpr int kAlternativeDigits = 10;
// Characters of a condition value read from the file.
constexpr uint32_t kValueChars = 3072;
// Each condition value is read at most 260 characters long, although the value buffer is larger.
constexpr uint32_t kConditionReadChars = 260;
constexpr uint32_t kExpressionBytes = 3072;
// Holds the longest key, "ConditionOption9_9", which is 18 characters plus its terminator.
constexpr uint32_t kKeyChars = 32;
// "KstVersion" is read with this default to see whether it is there.
constexpr int kNoVersion = 65535;

// The work buffers of one evaluation, allocated together.
struct ConditionBuffers {
  WCHAR value[kValueChars];
  WCHAR key[kKeyChars];
  char ansiKey[kKeyChars];
  char token[kConditionTokenChars];
  char expression[kExpressionBytes];
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether an option name counts as installed: its description condition
// holds.
bool IsNameInstalled(const NameTables* tables, const uint8_t* node, const char* name, SettingsContext* context) {
  // A token with no value-name row counts as false.
  const ValueNameEntry* row = FindValueNameByName(tables, name);
  if (row == nullptr) return false;
  return IsOptionDisabled(node, static_cast<uint16_t>(row->code), context) != 0;
}

// Evaluates one expression strictly from left to right, the accumulator
// starting at `result`.
bool EvaluateExpression(const char* expression, bool result, const NameTables* tables, const uint8_t* node,
                        char* token, SettingsContext* context) {
  // Because andBefore starts true, the first token is always evaluated and replaces the
  // accumulator. Only an expression with no token at all returns `result` unchanged.
  bool accumulator = result;
  bool andBefore = true;
  const char* position = expression;
  for (;;) {
    int negation = 0;
    int andAfter = 0;
    int used = ScanConditionToken(position, token, &negation, &andAfter);
    position += used;
    if (token[0] == 0) break;
    // The token is skipped when the accumulator is already true and the previous connector was '|'
    // or missing, since that operand cannot change the result.
    if (!(accumulator && !andBefore)) {
      bool value = IsNameInstalled(tables, node, token, context);
      accumulator = negation != 0 ? !value : value;
    }
    // A false operand followed by '&' ends the whole expression as false, and no later token is
    // looked up.
    if (!accumulator && andAfter != 0) return false;
    andBefore = andAfter != 0;
    // A scan that consumed nothing ends the loop, so it cannot spin in place.
    if (used == 0) break;
  }
  return accumulator;
}

// Writes the two digits at offsets 15 and 17 of the template, so group 2 with alternative 3 gives
// "ConditionOption2_3". The key is then widened for the INI read.
void FormatConditionKey(char* ansi, WCHAR* wide, int group, int alternative) {
  std::memcpy(ansi, "ConditionOption0_0", sizeof "ConditionOption0_0");
  constexpr size_t kGroupAt = sizeof "ConditionOption" - 1;
  ansi[kGroupAt] = static_cast<char>('0' + group);
  ansi[kGroupAt + 2] = static_cast<char>('0' + alternative);
  AnsiToWide(wide, ansi, kKeyChars);
}

}  // namespace

// Reads one operand: leading blanks, an optional '!', the name up to a blank, '|', '&' or the end,
// then trailing blanks and at most one connector. It returns the number of characters consumed.
// For "!A & B" it yields token "A", negation 1 and connector 1, and returns 4, which leaves " B"
// for the next call.
int ScanConditionToken(const char* position, char* token, int* negation, int* andConnector) {
  if (token != nullptr) token[0] = 0;
  if (negation != nullptr) *negation = 0;
  if (andConnector != nullptr) *andConnector = 0;
  if (position == nullptr || token == nullptr) return 0;
  int used = 0;
  while (IsBlank(position[used])) ++used;
  if (position[used] == '!') {
    if (negation != nullptr) *negation = 1;
    ++used;
  }
  int length = 0;
  while (position[used] != 0 && !IsBlank(position[used]) && position[used] != '|' && position[used] != '&') {
    // A name longer than the token keeps its first characters.
    if (length < kConditionTokenChars - 1) token[length++] = position[used];
    ++used;
  }
  token[length] = 0;
  while (IsBlank(position[used])) ++used;
  // A '|' and a missing connector both leave andConnector at 0, so names separated only by blanks
  // combine as '|'.
  if (position[used] == '&' || position[used] == '|') {
    if (andConnector != nullptr) *andConnector = position[used] == '&' ? 1 : 0;
    ++used;
  }
  return used;
}

// Groups are joined by AND, and a group's alternatives by OR. The first alternative that holds
// ends its group, and the first missing or empty key ends the group's alternatives. A group whose
// alternatives all fail refuses the file, while a group with no keys keeps the result so far.
int EvaluateConditionOptions(const WCHAR* file, SettingsContext* context) {
  // Without a context, the buffers, the "XPD_ConditionOption" name or its node, the file counts as
  // meeting its conditions.
  if (context == nullptr) return 1;
  ScopedMem memory(AllocZero(sizeof(ConditionBuffers)));
  if (memory.get() == nullptr) return 1;
  auto* buffers = static_cast<ConditionBuffers*>(memory.get());
  NameTables tables = GetContextNameTables(context);
  const ItemNameEntry* name = FindItemNameByName(&tables, "XPD_ConditionOption");
  if (name == nullptr) return 1;
  const uint8_t* node = FindNodeByNameKeyAlias(name->nameKey, context);
  if (node == nullptr) return 1;

  bool result = true;
  for (int group = 0; group < kGroupDigits; ++group) {
    for (int alternative = 0; alternative < kAlternativeDigits; ++alternative) {
      FormatConditionKey(buffers->ansiKey, buffers->key, group, alternative);
      if (ReadIniString(u"condition", buffers->key, u"", buffers->value, kConditionReadChars, file) == 0) break;
      WideToAnsi(buffers->expression, buffers->value, static_cast<int>(kExpressionBytes));
      // The previous alternative's false result becomes the starting accumulator, but only an
      // expression without tokens keeps it.
      result = EvaluateExpression(buffers->expression, result, &tables, node, buffers->token, context);
      if (result) break;
    }
    if (!result) return 0;
  }
  return 1;
}

// A non-zero value under the driver's name in section "disable" refuses the file for that driver.
// When there is no driver name, or no such key, the file stays enabled.
int IsFileEnabledForDriver(const WCHAR* file, SettingsContext* context) {
  if (context == nullptr) return 1;
  const WCHAR* driver = GetDriverName(context);
  if (driver == nullptr || driver[0] == 0) return 1;
  return ReadIniInt(u"disable", driver, 0, file) != 0 ? 0 : 1;
}

int IsSettingsFileUsable(const WCHAR* file, SettingsContext* context) {
  if (context == nullptr) return 0;
  // With the tint-block item at 0, every file passes. Otherwise only .ksr and .ksd files are
  // tested, and any other extension, compared case-sensitively, is refused.
  if (GetItemValue(context, kItemTintBlockUi) == 0) return 1;
  if (file == nullptr) return 0;
  uint32_t length = 0;
  const WCHAR* extension = FindFileExtension(file, &length);
  if (extension == nullptr || length == 0) return 0;
  std::u16string_view kind(extension, length);
  const WCHAR* section = nullptr;
  if (kind == u"ksr") section = GetPresetSectionName(context);
  else if (kind == u"ksd") section = GetKsdSectionName(context);
  else return 0;
  const WCHAR* key = GetItemKeyName(context, kItemFuncSelectWaterMark);
  if (key == nullptr || key[0] == 0) return 1;
  // The file is refused when its section stores a non-zero value for the watermark-function item's
  // key. A missing key reads as 0 and passes.
  return ReadIniInt(section, key, 0, file) == 0 ? 1 : 0;
}

int IsFileNameAllowed(const WCHAR* /*name*/, SettingsContext* /*context*/) { return 1; }

namespace {

// The tests of flag 0x40 that a file added to the list must pass.
bool IsPresetEntryAllowed(const WCHAR* presetFile, uint32_t flags, SettingsContext* context) {
  // Without the filtered flag every file passes. With it, the file must pass the same three tests
  // that a filtered AddDefaultPresets run applies.
  if ((flags & kPresetFlagFiltered) == 0) return true;
  return IsFileEnabledForDriver(presetFile, context) != 0 && EvaluateConditionOptions(presetFile, context) != 0 &&
         IsSettingsFileUsable(presetFile, context) != 0;
}

// A null or empty name is listed as "NoName".
const WCHAR* ShownPresetName(const WCHAR* name) { return name != nullptr && name[0] != 0 ? name : u"NoName"; }

}  // namespace

// Answers 1 whether or not the entry was added; a refused file is simply left out.
int AddPresetEntryIfAllowed(const WCHAR* /*settingsFile*/, const WCHAR* presetFile, const WCHAR* name,
                            const WCHAR* comment, uint32_t flags, SettingsContext* context) {
  if (context == nullptr) return 1;
  if (!IsPresetEntryAllowed(presetFile, flags, context)) return 1;
  AddPresetListEntry(context, presetFile, ShownPresetName(name), comment != nullptr ? comment : u"");
  return 1;
}

// Gives 1 when the file passes and SetPresetListDefault answers 0. A refused file gives 0, so
// AddDefaultPresets offers its next file as entry 0 again.
int AddDefaultPresetEntryIfAllowed(const WCHAR* presetFile, const WCHAR* name, const WCHAR* comment, uint32_t flags,
                                   SettingsContext* context) {
  if (context == nullptr || !IsPresetEntryAllowed(presetFile, flags, context)) return 0;
  return SetPresetListDefault(context, presetFile, ShownPresetName(name), comment != nullptr ? comment : u"") == 0
             ? 1
             : 0;
}

// 65535 is the read's default, so a missing key and a stored 65535 both answer 0.
int HasSettingsVersionKey(const WCHAR* file, SettingsContext* context) {
  if (context == nullptr || file == nullptr) return 0;
  return ReadIniInt(GetPrinterName(context), u"KstVersion", kNoVersion, file) != kNoVersion ? 1 : 0;
}

// The .ksd files use the stamp section's name.
const WCHAR* GetKsdSectionName(SettingsContext* context) { return GetStampSectionName(context); }
