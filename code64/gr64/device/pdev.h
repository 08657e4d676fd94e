// The rendering DLL's per-device state (PDEV): made by DrvEnablePDEV from
// the application's DEVMODE through a settings context, checked by its two
// signatures at the start of every graphics entry point, and freed with its
// memory pool by DrvDisablePDEV.
#pragma once

#include <cstdint>

#include "gr64/device/record_set.h"
#include "gr64/device/record_stream.h"
#include "win/ddi.h"
#include "win/icm.h"
#include "win/kernel.h"
#include "win/spool.h"
#include "win/types.h"

struct ClipCache;
struct DeviceFontTable;
struct FilterInterface;
struct GlyphCacheEntry;
struct GlyphCacheSlab;
struct MemoryPool;
struct PluginList;
struct PluginNameList;
struct SettingsContext;
struct TplxPdev;

// The value both signatures of a live PDEV hold.
constexpr uint32_t kPdevSignature = 0x19651013;

// PDEV flags.
constexpr uint32_t kPdevDocumentStarted = 0x4;
constexpr uint32_t kPdevOutputFailed = 0x8;
constexpr uint32_t kPdevPageOpen = 0x8000;
constexpr uint32_t kPdevJobTakenOver = 0x100000;

constexpr int kGlyphCacheBuckets = 1024;

// The attributes last sent on the page. Each page start clears the valid
// words so that the page's first drawing sends every attribute again; a
// value counts only while its valid word is set.
struct SentAttributes {
  uint16_t line;
  uint16_t rop;
  uint16_t backgroundMode;
  uint16_t brush;
  uint16_t color;
  uint8_t lastRop;
  uint8_t lastBackgroundMode;
  uint16_t lastBrushKind;
  uint16_t lastBrushOriginX;
  uint16_t lastBrushOriginY;
  // The colour operands of the last record 0x30, red in bits 0-7.
  uint16_t colorBackgroundMode;
  uint16_t colorThirdFlag;
  uint32_t colorBackground;
  uint32_t colorForeground;
  uint32_t colorThird;
  uint16_t colorKind;
  uint32_t colorHostIcm;
  // The line attributes of the last records 0x33 to 0x36.
  uint16_t lineWidth;
  uint8_t lineStyleUnit;
  uint8_t linePhase;
  uint32_t lineStyleMask;
  uint8_t lineEndCap;
  uint8_t lineJoin;
  uint32_t lineMiterLimit;
};

struct TplxPdev {
  uint32_t openingSignature;
  SettingsContext* context;
  MemoryPool* pool;
  HANDLE printer;
  HDEV hdev;
  HSURF surface;
  HPALETTE defaultPalette;
  uint32_t flags;
  // Page metrics in dots, and the printable size in 0.1 mm.
  uint32_t paperWidthDots;
  uint32_t paperLengthDots;
  uint32_t printableWidthDots;
  uint32_t printableLengthDots;
  uint32_t printableWidthTenthMm;
  uint32_t printableLengthTenthMm;
  int32_t printableOffsetX;
  int32_t printableOffsetY;
  uint32_t pageCount;
  HINSTANCE module;
  int16_t copies;
  uint16_t rasterMode;  // non-zero: the engine renders into banded bitmaps
  uint16_t colorProcess;
  uint16_t resolution;  // dots per inch, both axes
  uint16_t languageId;
  uint16_t batchMergeMode;
  uint32_t colorMachine;
  uint32_t emfSpooling;
  uint32_t color;     // dmColor: 1 monochrome, 2 colour
  uint16_t sizeUnit;  // 2: GDIINFO gives millimetres, else micrometres
  uint32_t defaultFontSwitch;
  uint32_t eudcSwitch;
  uint32_t skipDrawing;
  uint16_t oneBitSurface;
  uint16_t noStretchRopHook;
  uint32_t curveLimit;
  char* jobName;
  uint16_t jobNameLength;
  DeviceFontTable* deviceFonts;
  ClipCache* clipCache;
  RecordStream stream;
  // Text state: the font record in force and how it was written.
  uint16_t fontRecordCurrent;
  uint32_t lastFontId;
  uint8_t lastGlyphMode;
  int32_t bandOriginX;
  int32_t bandOriginY;
  uint32_t bandCount;
  uint32_t surfaceWidth;
  uint32_t surfaceHeight;
  const WCHAR* outputModuleName;  // in the context's model record
  HTRANSFORM colorTransform;
  HPROFILE colorProfile;
  uint8_t colorMatching;
  uint8_t icmType;
  uint32_t glyphDownload;
  GlyphCacheEntry* glyphBuckets[kGlyphCacheBuckets];
  uint16_t glyphGeneration;
  GlyphCacheSlab* glyphSlabs;  // the cache's entries, newest slab first
  uint32_t printMethod;
  DEVMODEW* devmodeCopy;  // in the pool; null when none was given
  uint32_t jobId;
  uint32_t enginePageStarted;
  uint32_t takeOver;
  uint32_t apiUse;
  uint32_t settingsBlockWanted;
  uint32_t printMethod7;
  OSVERSIONINFOW osVersion;
  uint32_t directImage;
  uint32_t filterMode;
  PluginList* filterList;
  PluginNameList* filterChain;  // the output modules of the filter chain
  uint32_t forceRawSeen;
  FilterInterface* filterInterface;
  FARPROC getFilterInterface;
  FARPROC disposeFilterInterface;
  SentAttributes sent;
  // The brush slot every solid brush of the device is realised in.
  RealizedBrush solidBrush;
  uint32_t closingSignature;
};

// The colour process of monochrome printing and dmColor's monochrome.
constexpr uint16_t kColorProcessMono = 1;
constexpr uint32_t kDmColorMonochrome = 1;

// 1 when the pointer is not null and both signatures hold, else 0.
int IsValidPdev(const TplxPdev* pdev);
// Whether the job prints in monochrome: the monochrome colour process
// with dmColor monochrome.
bool IsMonochromePdev(const TplxPdev* pdev);
// The PDEV of an engine's device handle or of a surface's owner, not
// checked (null for a null surface).
TplxPdev* PdevOf(DHPDEV dhpdev);
TplxPdev* PdevOfSurface(const SURFOBJ* surface);

// Frees the DEVMODE copy, clears the module handle, closes the settings
// context into the cache and destroys the pool, which frees the PDEV.
void DestroyPdev(TplxPdev* pdev);
