// The default settings image of a printer: from the printer's stored
// default DEVMODE when it is this driver's, else from the description's
// defaults and the derived values, and the steps that build it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Building kinds (the context kind): 1 also refreshes the paper items when
// the printer's DEVMODE is taken; 3 always builds from the description.
constexpr uint16_t kDefaultKindWithPaper = 1;
constexpr uint16_t kDefaultKindFromDescription = 3;

// A new zero-filled image of GetSettingsImageSize bytes filled for the
// context's printer; the caller owns it (and normally installs it as the
// context's image). The context's image is the same on return. Null for a
// null context or when memory runs out.
BYTE* CreateDefaultSettings(SettingsContext* context, uint16_t kind);
// What the image built from the printer's stored DEVMODE gets beside it:
// the description defaults of data block 3 and the driver version text,
// or neither (block 3 stays zero until later steps write it).
enum class StoredDevmodeDefaults { kFillBlock3, kLeaveBlock3 };
// CreateDefaultSettings with the stored-DEVMODE branch as `block3` says;
// the branch built from the description's defaults is the same.
BYTE* CreateDefaultSettingsWith(SettingsContext* context, uint16_t kind, StoredDevmodeDefaults block3);
// Fills the context's image with the description's defaults and the
// derived values: InitItemDefaults, the driver version item, the public
// fields, the derived fields, InitDerivedSettings and the help language.
void InitDefaultSettings(SettingsContext* context);
// The private header, then every item its description default in table
// order (the font lists skipped, a locked item kept), then the language,
// font-name, charset and driver-id items.
void InitItemDefaults(SettingsContext* context);
// The steps in which the builds of the library set the item defaults
// differently: whether a locked item keeps its value, whether the name
// fields shrink to ANSI on Windows 9x, and where items 169 and 170 take
// their language from.
struct ItemDefaultsSteps {
  bool keepLockedValues;
  bool ansiNamesOn9x;
  uint16_t (*languageOf)(SettingsContext* context);
};
void InitItemDefaultsWith(SettingsContext* context, const ItemDefaultsSteps& steps);
// The status bytes of the private part from the system, the printer and
// the items.
void InitDerivedSettings(SettingsContext* context);
// Whether the two companion-tool flags (items 738 and 726) are cleared or
// follow the registered tools.
enum class CompanionToolFlags { kCleared, kFromRegistry };
void InitDerivedSettingsWith(SettingsContext* context, CompanionToolFlags companions);
// Copies the printer's stored DEVMODE (PRINTER_INFO_2) over the head of
// the context's image when its sizes and driver version are those of the
// image and it is this model's.
void InitDocumentDefaults(SettingsContext* context);
// The default fix-ups, the paper items and the names of the private
// header, for a freshly built image (the context's).
void RefreshDevmodeDerivedFields(BYTE* image, SettingsContext* context);
