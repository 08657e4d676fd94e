// Colour-matching and colour conversion files of the PJL expansion.
#include "gr64/pjl/pjl_color_files.h"

#include <cstring>

#include "context/context.h"
#include "context/library_memory.h"
#include "description/description_layout.h"
#include "system/folders.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "modules/color_matching.h"
#include "modules/module_list.h"
#include "items/name_tables.h"

namespace {

// Object classes named by the description item's second key.
enum class ObjectClass { kText, kGraphics, kImage };

// The adjust-mode value under which each object class reads its mode from its own class item
// instead of the shared colour-matching mode.
constexpr uint32_t kAdjustPerClass = 1;
// The media-type value for which models outside the file tables use the C153/C154 matching files.
constexpr uint32_t kMediaTypeTwo = 2;
// Modes 200 to 215 select a stored colour-matching entry.
constexpr uint32_t kFirstStoredEntry = 200;
constexpr uint32_t kLastStoredEntry = 215;
// Character limit given to WideToPjlPath for the driver folder.
constexpr size_t kPathChars = 260;

ObjectClass ClassOf(uint16_t secondKey) {
  // Keys 1 and 2 both mean graphics, and every key above 2 falls through to image.
  if (secondKey == 0) return ObjectClass::kText;
  if (secondKey == 1 || secondKey == 2) return ObjectClass::kGraphics;
  return ObjectClass::kImage;
}

uint16_t ClassItem(ObjectClass objectClass) {
  switch (objectClass) {
    case ObjectClass::kText: return kItemColorMatchingText;
    case ObjectClass::kGraphics: return kItemColorMatchingLine;
    case ObjectClass::kImage: break;
  }
  return kItemColorMatchingImage;
}

// The feature-module event that loads the stored entry of a class item.
uint16_t ClassEvent(ObjectClass objectClass) {
  // The event broadcast before a stored entry is read under per-class adjustment. The shared-mode
  // path uses 'r' instead.
  switch (objectClass) {
    case ObjectClass::kText: return 's';
    case ObjectClass::kGraphics: return 't';
    case ObjectClass::kImage: break;
  }
  return 'u';
}

uint32_t ItemNumber(SettingsContext* context, uint16_t id) { return static_cast<uint32_t>(GetItemValue(context, id)); }

uint64_t ModelCode(const SettingsContext* context) {
  // Without a model record the code is 0. That names neither table model, so the shared "other"
  // tables are used.
  return context->model != nullptr ? context->model->fields[kModelCode].number : 0;
}

bool IsFileTableModel(uint64_t model) { return model == kModelCode113 || model == kModelCode117; }

bool IsPhotoMode(uint32_t mode) { return mode == 1 || mode == 128 || mode == 130; }

// The driver folder and the file name as the node's value; nothing when
// the folder is unknown or the path does not fit.
void WriteDriverFile(PjlText* out, SettingsContext* context, const uint8_t* node, const char* file) {
  if (file == nullptr) return;
  char path[kPjlPathBytes + 1];
  // WideToPjlPath answers the byte count of the converted folder. Zero or a negative answer means
  // there is no folder, and nothing is written.
  int folder = WideToPjlPath(GetDriverFolder(context), kPathChars, path);
  if (folder <= 0) return;
  size_t name = std::strlen(file);
  // Both counts exclude terminators. `path` has one byte beyond kPjlPathBytes, so copying the name
  // with its terminator fits whenever the sum is at most kPjlPathBytes.
  if (static_cast<size_t>(folder) + name > kPjlPathBytes) return;
  std::memcpy(path + folder, file, name + 1);
  // The length passed excludes the terminator.
  AppendCommandText(out, LoadLink(node, kNodeCommandTexts), path, static_cast<size_t>(folder) + name,
                    PjlValueSource::kOutside);
}

const char* MatchingFile(SettingsContext* context, uint64_t model, uint32_t mode) {
  // Models 113 and 117 have a matching file only for the photo modes 1, 128 and 130; any other
  // mode gives null, which WriteDriverFile ignores. Other models always get a file, chosen by
  // media type and photo mode: media type 2 with mode 5 gives "ZT99C154.ztm".
  if (model == kModelCode113) return IsPhotoMode(mode) ? "ZTA8C151.ztm" : nullptr;
  if (model == kModelCode117) return IsPhotoMode(mode) ? "ZTAEC151.ztm" : nullptr;
  if (ItemNumber(context, kItemMediaType) == kMediaTypeTwo) return IsPhotoMode(mode) ? "ZT99C153.ztm" : "ZT99C154.ztm";
  return IsPhotoMode(mode) ? "ZT99C151.ztm" : "ZT99C152.ztm";
}

// One row of a conversion file table: a mode and its file; the row of
// mode 0 ends the table and names the file of every other mode.
struct ConversionFile {
  uint32_t mode;
  const char* file;
};
constexpr ConversionFile kConversion113[] = {{2, "ZTA8C152.ztm"}, {6, "ZTA8C153.ztm"}, {33, "ZTA8C15E.ztm"},
                                             {34, "ZTA8C15C.ztm"}, {36, "ZTA8C15H.ztm"}, {37, "ZTA8C15B.ztm"},
                                             {0, "ZTA8C151.ztm"}};
constexpr ConversionFile kConversion117[] = {{2, "ZTAEC152.ztm"}, {6, "ZTAEC153.ztm"}, {33, "ZTAEC15E.ztm"},
                                             {34, "ZTAEC15C.ztm"}, {36, "ZTAEC15H.ztm"}, {37, "ZTAEC15B.ztm"},
                                             {0, "ZTAEC151.ztm"}};
constexpr ConversionFile kConversionOther[] = {{2, "ZT99C152.ztm"}, {6, "ZT99C153.ztm"}, {0, "ZT99C151.ztm"}};
constexpr const char* kColorData113 = "ZTA8C052.dat";

const char* LookUpConversionFile(const ConversionFile* table, uint32_t mode) {
  // The scan stops at the mode-0 row. With kConversion113, mode 34 returns "ZTA8C15C.ztm", and
  // mode 5 reaches the end row and returns "ZTA8C151.ztm". Every table needs that closing row for
  // the scan to stop.
  for (; table->mode != 0; ++table) {
    if (table->mode == mode) return table->file;
  }
  return table->file;
}

const char* ConversionFileOf(SettingsContext* context, uint64_t model, uint32_t mode) {
  if (model == kModelCode113) {
    uint32_t color = ItemNumber(context, kItemXdmColor);
    // For model 113 the colour data item picks the source: values 1 and 2 use the mode table, and
    // any other value uses the data file whatever the mode.
    return color == 1 || color == 2 ? LookUpConversionFile(kConversion113, mode) : kColorData113;
  }
  if (model == kModelCode117) return LookUpConversionFile(kConversion117, mode);
  return LookUpConversionFile(kConversionOther, mode);
}

// The mode-128-to-131 fold of the conversion file when one mode serves
// every object class.
uint32_t FoldConversionMode(uint16_t secondKey, uint32_t mode) {
  // Traces: key 0 with mode 128 gives 6; key 1 or 2 with mode 130 gives 1; key 3, or mode 129,
  // gives 2. Mode 131 with key 0, or mode 128 with a key above 3, gives 0, so nothing is written.
  if (mode < 128 || mode > 131) return mode;
  if (secondKey == 3 || mode == 129) return 2;
  bool photo = mode == 128 || mode == 130;
  if ((secondKey == 1 || secondKey == 2) && photo) return 1;
  if (secondKey == 0 && photo) return 6;
  return 0;
}

// The text of the colour-profile control's item, as the value: the item of
// the control's name key, which loading a stored entry fills (this DLL
// never binds the control itself).
void WriteStoredProfilePath(PjlText* out, SettingsContext* context, const uint8_t* node) {
  const ControlRecord* control = FindCmmPathControl(context);
  if (control == nullptr || control->nameKey == 0) return;
  SettingItem* row = FindItemByKey(context, control->nameKey);
  if (row == nullptr) return;
  WCHAR text[kTextBufferChars] = {};
  // The size check keeps the item's string within the zeroed text buffer before GetItemString
  // copies it in.
  if (ItemSize(row->typeWord) > kTextBufferChars || GetItemString(context, row, text) == nullptr) return;
  size_t length = 0;
  // The conversion is bounded one character short of the buffer, so the last zero stays a
  // terminator. An empty result writes nothing.
  char* ansi = WideToPjlValue(text, kTextBufferChars - 1, &length);
  if (ansi != nullptr && length > 0) {
    AppendCommandText(out, LoadLink(node, kNodeCommandTexts), ansi, length, PjlValueSource::kDescription);
  }
  FreeMem(ansi);
}

}  // namespace

void WriteColorMatchingFileName(PjlText* out, SettingsContext* context, const uint8_t* node) {
  // Missing input, or a zero machine-type colour item, writes nothing.
  if (context == nullptr || node == nullptr || ItemNumber(context, kItemMachineTypeColor) == 0) return;
  ObjectClass objectClass = ClassOf(LoadU16(node, kNodeLinkedKey));
  bool perClass = ItemNumber(context, kItemAdjustMode) == kAdjustPerClass;
  // Under per-class adjustment the class's own item (text, line or image) is read; otherwise every
  // class shares the colour-matching mode.
  uint32_t mode = perClass ? ItemNumber(context, ClassItem(objectClass)) : ItemNumber(context, kItemColorMatchingMode);
  uint64_t model = ModelCode(context);
  // On the table models, an image in shared mode with any mode other than 0 or 1 is moved to 2.
  // Mode 2 is not a photo mode, so MatchingFile then gives null and nothing is written, while mode
  // 1 keeps its photo file.
  if (IsFileTableModel(model) && !perClass && objectClass == ObjectClass::kImage && mode != 0 && mode != 1) mode = 2;
  if (mode == 0 || mode == 131) return;
  // On other models an image always uses mode 2. This happens after the 0 and 131 checks, so those
  // modes still write nothing, and mode 2 selects C152 or C154.
  if (!IsFileTableModel(model) && objectClass == ObjectClass::kImage) mode = 2;
  WriteDriverFile(out, context, node, MatchingFile(context, model, mode));
}

void WriteColorConversionFileName(PjlText* out, SettingsContext* context, const uint8_t* node) {
  if (context == nullptr || node == nullptr || ItemNumber(context, kItemMachineTypeColor) == 0) return;
  uint16_t secondKey = LoadU16(node, kNodeLinkedKey);
  ObjectClass objectClass = ClassOf(secondKey);
  uint32_t mode = 0;
  // The event for a stored entry when one mode serves every class. Per-class adjustment replaces
  // it with the class's own event.
  uint16_t event = 'r';
  if (ItemNumber(context, kItemAdjustMode) == kAdjustPerClass) {
    mode = ItemNumber(context, ClassItem(objectClass));
    event = ClassEvent(objectClass);
  } else {
    // Only the shared mode is folded; a per-class mode is used exactly as read.
    mode = FoldConversionMode(secondKey, ItemNumber(context, kItemColorMatchingMode));
  }
  if (mode == 0) return;
  if (mode >= kFirstStoredEntry && mode <= kLastStoredEntry) {
    // The event goes out before the read so the feature modules have loaded the stored entry into
    // the colour-profile item. Reading first would miss what that load fills in.
    BroadcastModuleEvent(context, event);
    WriteStoredProfilePath(out, context, node);
    return;
  }
  // Any mode outside 200 to 215 names a file from the model's tables.
  WriteDriverFile(out, context, node, ConversionFileOf(context, ModelCode(context), mode));
}
