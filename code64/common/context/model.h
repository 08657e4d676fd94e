// The model record: the static facts of the model and the package (DEVMODE
// defaults, limits, file names, signature and version, model list), of
// which every settings context owns a copy.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// A row of the model list: the driver (model) name of a printer this
// driver serves and the model flags it gives a context.
struct ModelNameEntry {
  const WCHAR* name;
  uint64_t reserved;
  uint32_t flags;
};

struct ModelNameList {
  uint16_t count;
  const ModelNameEntry* rows;
};

// One 64-bit field of the record: numbers are read from its low bits,
// texts are wide strings.
union ModelField {
  uint64_t number;
  const WCHAR* text;
  const ModelNameList* list;
};

constexpr int kModelFieldCount = 67;

struct ModelRecord {
  ModelField fields[kModelFieldCount];
};

// Field numbers the library reads.
enum ModelFieldIndex : int {
  kModelSpecVersion = 0,
  kModelDriverVersion = 1,
  kModelIniFileName = 2,
  kModelResourceDllName = 3,
  kModelFields = 4,
  kModelMaxCopies = 5,
  kModelLandscapeAngle = 8,
  kModelResolution = 9,
  kModelOrientation = 11,
  kModelPaperSize = 12,
  kModelPaperLength = 13,
  kModelPaperWidth = 14,
  kModelScale = 15,
  kModelCopies = 16,
  kModelDefaultSource = 17,
  kModelPrintQuality = 18,
  kModelColor = 19,
  kModelDuplex = 20,
  kModelYResolution = 21,
  kModelTTOption = 22,
  kModelCollate = 23,
  kModelFormName = 24,
  kModelICMMethod = 25,
  kModelICMIntent = 26,
  kModelMediaType = 27,
  kModelDitherType = 28,
  kModelScaleMin = 29,
  kModelScaleMax = 30,
  kModelCopiesMin = 31,
  kModelCopiesMax = 32,
  kModelPrivSignature = 33,
  kModelPrivVersion = 35,
  kModelCode = 36,
  kModelSubModel = 37,
  kModelDefaultXResolution = 38,
  kModelDefaultYResolution = 39,
  kModelDefaultLanguage = 40,
  kModelDefaultDisplayLanguage = 41,
  kModelDefaultDisplayUnit = 42,
  kModelDefaultExtPrintArea = 44,
  kModelDefaultItem233 = 45,
  kModelControllerVersion = 47,
  kModelPjlVersion = 48,
  kModelFallbackDriverName = 49,
  kModelSecondIniFileName = 51,
  kModelOutputModuleName = 52,
  kModelConstraintDllName = 53,
  kModelDataDllName = 55,
  kModelDriverVersionText = 57,
  kModelSettingsFileVersion = 58,
  kModelMinCustomWidth = 59,
  kModelMaxCustomWidth = 60,
  kModelMinCustomLength = 61,
  kModelMaxCustomLength = 62,
  kModelInstallerIniName = 63,
  kModelNameList = 64,
  // The model's flag word: bit 0 set when its help is HTML Help.
  kModelFlagWord = 65,
};

// The static model record of the library.
const ModelRecord* GetModelRecord();

// The low 32 bits of a number field; 0 for a null record or a field
// number out of range.
uint32_t ModelNumber(const ModelRecord* model, int field);
// The wide text of a text field; null as above.
const WCHAR* ModelText(const ModelRecord* model, int field);

// First row of the context's model list whose name equals `name` exactly
// (case-sensitive); null when none does or an argument is null.
const ModelNameEntry* FindModelByName(const SettingsContext* context, const WCHAR* name);
