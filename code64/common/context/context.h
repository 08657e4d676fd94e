// The settings context: the working object of every request on a
// printer's settings, with its work area and the static template it is
// copied from. Closed contexts wait in the cache of context_cache.h;
// opening and releasing them is the top of the library
// (library/context_open.h).
#pragma once

#include <cstdint>

#include "context/model.h"
#include "win/spool.h"
#include "win/types.h"

// Records a context points to, each defined in the header of its own
// folder (the item and name tables in items/item_table.h and
// items/name_tables.h); a file that reads one includes that header.
struct DescriptionImage;
struct DialogTable;
struct DialogTemplateTable;
struct FontListBlocks;
struct ItemNameTable;
struct ItemTemplateTable;
struct MessageTable;
struct SettingItem;
struct SettingItemTable;
struct ValueNameTable;

// Open flags (16 bits).
constexpr uint16_t kOpenKindMask = 0x00ff;
constexpr uint16_t kOpenNoMutex = 0x0100;
constexpr uint16_t kOpenNoAdminCheck = 0x0200;
constexpr uint16_t kOpenLoadStored = 0x0400;
constexpr uint16_t kOpenReuseCached = 0x0800;
constexpr uint16_t kOpenAnyHandle = 0x1000;

// Open modes: one value per caller.
constexpr uint32_t kModeExc = 0x100000;
constexpr uint32_t kModeTplxDrv = 0x200000;
constexpr uint32_t kModeSheets = 0x80000000;
constexpr uint32_t kModePrinterInfo = 0x1000000;
constexpr uint32_t kModeDocumentProperties = 0x2000000;
constexpr uint32_t kModeRendering = 0x10000;
constexpr uint32_t kModeRenderingKept = 0x20000000;
constexpr uint32_t kModeInSpoolerCall = 0x40000;

// Close types.
constexpr uint16_t kCloseToCache2 = 0;
constexpr uint16_t kCloseInstall = 1;
constexpr uint16_t kCloseToCache1 = 4;
constexpr uint16_t kCloseFree = 5;

// Printer location recorded in the work area.
constexpr uint32_t kLocationUnknown = 0;
constexpr uint32_t kLocationRemote = 1;
constexpr uint32_t kLocationLocal = 2;

// Context kinds up to this one get a description and a settings image.
constexpr uint16_t kLastKindWithImage = 3;

constexpr int kEvalStackEntries = 256;
constexpr int kDriverNameChars = 32;
constexpr int kPrinterNameChars = 261;
constexpr int kTextBufferChars = 1025;
// Item rows the tray and paper rules keep for their frequent reads.
constexpr int kCachedItemRowSlots = 64;

// One slot of the user paper table: slots 0-9 the user paper sizes, 10 the
// custom paper size 256, 11 the custom print size 448 (for those two the
// first display name holds a wide text of at most 32 characters).
constexpr int kFreeSizeSlotCount = 12;
constexpr int kFreeSizeNameBytes = 64;
struct FreeSizeSlot {
  char displayName1[kFreeSizeNameBytes];
  char displayName2[kFreeSizeNameBytes];
  char userName[kFreeSizeNameBytes];
  int32_t width;   // 1/1200 inch
  int32_t length;  // 1/1200 inch
  int16_t tray;
  int16_t orientation;
};

// One output-paper substitution rule of the rendering DLL's job start:
// whether it replaced the output paper, and the values of items 46, 55
// and 87 it replaced.
struct OutputPaperRule {
  uint32_t active;
  uint32_t outPaperSize;
  uint32_t scaleOn;
  uint32_t scaleType;
};

// The first-run values of a printer: the user-code switch, fixed flag
// and code, the display language, the default paper (1 Letter, 9 A4) and
// unit (0 millimetres, 1 inches) and the first digit of the user's country
// code, taken from the installer's values or the user's locale.
struct FirstRunValues {
  uint8_t userCodeUse;
  uint8_t userCodeFixed;
  WCHAR userCode[9];
  uint16_t language;
  uint16_t paper;
  uint16_t unit;
  uint16_t country;
};

// The interface DLL's dialog engine state, kept in the work area in this
// order. Its brushes are made when the engine first prepares the context's
// dialogs (null until then) and deleted when the context is freed.
struct ShownPresetList;

struct DialogUiState {
  // 1 while a dialog's OK or Apply is accepted; 0 after Cancel or a refusal.
  int32_t sheetOk;
  // The hint popup, the control id it shows, its timer, what it shows in
  // the control (list entry or area position) and the control's window.
  HWND hintWindow;
  uint16_t hintedControlId;
  UINT_PTR hintTimer;
  int32_t hintKey;
  HWND hintedWindow;
  // The first dialog initialised in the context: only it runs the
  // sheet-level apply.
  uint16_t firstPageId;
  WCHAR textBuffer[kTextBufferChars];
  // The DC drawing handlers use while a control paints itself.
  HDC paintDc;
  // 1 while the dialog refresh runs.
  int32_t refreshGuard;
  // 5001 save, 5002 load.
  int32_t fileDialogResult;
  HCURSOR savedCursor;
  HCURSOR handCursor;
  COLORREF buttonFaceColor;
  HBRUSH buttonFaceBrush;
  HBRUSH whiteBrush;
  HCURSOR pressedCursor;
  // 1 from a page's WM_INITDIALOG until its fit message has run.
  int32_t pageInitialising;
  int32_t applyInProgress;
  // The caption string id drawn in a control's frame (65535: the built-in
  // text; 0: none).
  uint16_t frameTextId;
  // The conflict whose message is open.
  int32_t pendingConflict;
  const uint8_t* pendingConflictNode;
  // The settings-image copy written at a device apply, and whether the lock
  // data changed (only then does the apply save it).
  BYTE* lockDataCopy;
  int32_t lockDataChanged;
  // LOWORD(wParam) of the last WM_COMMAND.
  uint16_t lastCommandId;
  // 1 while the mandatory dialog runs without a Cancel button.
  uint8_t mandatoryDialog;
  // 1 while an icon list draws an entry with its custom setting's
  // settings: a custom setting that cannot be read then falls back without
  // a message (the user hears of it when choosing it).
  uint8_t quietPresetLoad;
  // The custom-setting loads open in this context that hold the preset
  // list's lock (nested), and the message about a file that could not be
  // read that one of them keeps until the outermost gives the lock back
  // (0: none), with the path it names.
  int32_t presetLoadDepth;
  uint16_t deferredPresetMessage;
  WCHAR deferredPresetPath[MAX_PATH];
  // The What's This? popup menu and the window it was opened on.
  HMENU whatsThisMenu;
  HWND whatsThisWindow;
  // The last command after the store-command mapping.
  int32_t lastCommand;
  // The number edit that last reported EN_SETFOCUS and its item's option
  // then: a refused conflict shown after the field was left puts it back.
  uint16_t editFocusControlId;
  ULONG_PTR editFocusOption;
  // The user paper slot that the user paper sizes dialog edits.
  int32_t freeSizeSlot;
  // The file buffer of the last file dialog that ended with a file (a
  // path, or a folder and the names of a multiple selection); the number
  // of files chosen there is the work area's openFileCount.
  WCHAR importPath[kTextBufferChars];
  // The driver version text (8-bit) that a version page showing the
  // stand-in version puts back at its OK; empty when nothing is saved.
  char savedVersionText[9];
  // The settings the maintenance dialog's refresh replaced, one allocation
  // of 32-bit words: the number of records, then per record the item row
  // index and, for an item that holds a number, its option code; for a
  // text or block item, its byte size and its bytes (padded to whole
  // words). Null when none.
  uint32_t* presetRestoreList;
  // The list index of the custom setting that this context's last store
  // added; -1 when none since the detailed sheet was opened.
  int32_t storedPreset;
  // The custom settings as the maintenance dialog last read its list, and
  // the entry a store's name check chose: the entries a confirmed action
  // acts on, found again by file and name. Owned by the interface DLL's
  // custom-settings module; null when none.
  ShownPresetList* shownPresets;
  // The later of two custom settings sharing a name that a closing command
  // of the maintenance dialog last selected for renaming (0: none since
  // the dialog opened); a closing command that finds the same entry again
  // lets the dialog close.
  int32_t shownDuplicatePreset;
  // 1 while a field exit of the maintenance dialog writes its entry or
  // tells why it could not: the field reporting its exit again meanwhile
  // (a message takes the focus) is the same exit.
  uint8_t presetFieldExit;
};

// The picture state of the interface DLL's dialogs, kept in the work area
// in this order: how previews are colour-adjusted, the background behind
// transparent picture parts, and the off-screen composition in which one
// control's pictures are layered before they are shown.
struct PictureUiState {
  // Brightness, contrast, saturation, red, green and blue balance; 50 is
  // neutral.
  int32_t adjust[6];
  COLORREF backgroundColor;
  // 1 makes the next picture drawn its colour variant (one-shot).
  int32_t colourVariant;
  // 1 from BeginPreviewBuffer to EndPreviewBuffer.
  int32_t compositionOpen;
  // 1 when a fill-drawn resource picture set the buffer's used size.
  int32_t ownSize;
  // The buffer's memory DC (null until the first drawing) and the bitmap
  // it held before the buffer's was selected.
  HDC compositionDc;
  HBITMAP previousBitmap;
  // The bitmap picture 0 draws; the drawing takes it over.
  HBITMAP sampleBitmap;
  int32_t ownWidth;
  int32_t ownHeight;
};

// The context's scratch, zero at every new open.
struct ContextWorkArea {
  WCHAR settingsFilePath[MAX_PATH];
  WCHAR driverIniPath[MAX_PATH];
  // The driver folder; the resource DLL and driver file paths are built
  // in it, so each call of those rebuilds it.
  WCHAR driverFolder[MAX_PATH];
  BYTE* snapshots[3];
  uint32_t documentFMode;
  int16_t stackTop;
  uint32_t* stack;
  uint32_t modified;
  uint16_t contextKind;
  WCHAR languageCode[32];
  WCHAR driverName[kDriverNameChars];
  WCHAR modelKey[33];
  WCHAR textBuffer[kTextBufferChars];
  WCHAR printerName[kPrinterNameChars];
  WCHAR sectionBuffer[261];
  DEVMODEW* devmodeIn;
  DEVMODEW* devmodeOut;
  uint32_t snapshotChangeWords[3];
  uint32_t changeWord;
  // Handle of a font-table block the interface DLL leaves for the next
  // snapshot restore; 0 for none.
  uint32_t pendingFontTable;
  uint32_t settingsFileStatus;
  uint32_t applyFlags;
  uint16_t localeDefaults[3];
  void* presetCaches[16];
  BYTE* savedCopy;
  BYTE jobControl[48];
  void* apiState;
  // The chapter array and the entries it holds (its capacity).
  void* chapterEntries;
  uint32_t chapterCount;
  // Set once the chapter settings are loaded; kept while the context lives.
  uint32_t chapterLoaded;
  // wdmChapterNum as it was before the last chapter delete or clear.
  uint32_t chapterCountBefore;
  uint32_t mutexFlag;
  uint32_t adminCheckFlag;
  uint32_t openMode;
  void* featureModules;
  BYTE printerDataScratch[1044];
  BYTE* shadowCopy;
  uint32_t modelFlags;
  uint32_t location;
  uint32_t attributesKnown;
  uint32_t attributes;
  uint16_t pendingItem;
  uint8_t colourModeFlags;
  uint8_t colourModes[4];
  uint32_t dialogResult;
  // Whether the printer data lists the ground-pattern UI plug-in and
  // whether the driver folder holds it, recorded by the last apply.
  uint32_t groundPatternListed;
  uint32_t groundPatternFound;
  // The toolbar (ground-pattern) plug-in whose page the interface DLL adds
  // to the printer-properties sheet: its module, its two entries, the
  // interface it handed out and the instance made through it; all null
  // while it is not loaded.
  HMODULE toolbarModule;
  FARPROC toolbarGetInterface;
  FARPROC toolbarDisposeInterface;
  void* toolbarInterface;
  HANDLE toolbarInstance;
  // The common property sheet UI's page callback and the sheet's handle,
  // kept by the printer-properties sheet at its creation; null before.
  FARPROC sheetPageCallback;
  HANDLE sheetHandle;
  // The interface DLL's sheet: its kind (1 document, 2 device) and whether
  // it was applied once (its OK flag is the dialog engine's, ui.sheetOk).
  uint16_t sheetKind;
  uint32_t sheetAppliedOnce;
  // Device sheet: 1 when the caller may change the printer.
  uint32_t sheetWritable;
  // Document sheet whose printer's bidirectional answers were applied at
  // its creation: the settings image as it stood then (GetSettingsImageSize
  // bytes, the sheet's own block), written back at Cancel; null otherwise.
  BYTE* sheetCancelImage;
  // 1 while this context holds a COM initialisation of its thread.
  uint32_t comInitialized;
  // Set while the preset refresh asks the user through the sheet.
  uint8_t presetRefreshPrompt;
  // The interface DLL's install instructions: the system install ini's
  // path, whether the install ini set or cleared the user code, whether
  // the settings carry a user code from it, and which authentication
  // values it gave (bits of install_ini.h).
  WCHAR systemIniPath[MAX_PATH];
  uint32_t userCodeFromInstall;
  uint32_t installUserCode;
  uint8_t authDefaults;
  // The font-list blocks that the images' font-list items refer to by
  // handle (items/font_list_handles.h); null until the first one.
  FontListBlocks* fontListBlocks;
  // Rows of the tray and paper-rule items, each found at its first read.
  SettingItem* cachedItemRows[kCachedItemRowSlots];
  // The user paper table, filled from the settings file once per context.
  FreeSizeSlot freeSizes[kFreeSizeSlotCount];
  // The two output-paper substitution rules of the job start.
  OutputPaperRule outputPaperRules[2];
  // The interface DLL's edit state: the number of files picked in the last
  // settings-file open (the adjustment item under edit is pendingItem).
  uint32_t openFileCount;
  // The interface DLL's first-run values.
  FirstRunValues firstRun;
  // The interface DLL's dialog engine state.
  DialogUiState ui;
  // The interface DLL's picture state.
  PictureUiState pictures;
};

struct SettingsContext {
  HANDLE printer;
  HANDLE printer2;
  uint64_t dialogId;
  SettingItemTable* items;
  DialogTable* dialogs;
  const ItemNameTable* itemNames;
  const ValueNameTable* valueNames;
  const ValueNameTable* resourceSymbols;
  const MessageTable* messages;
  ModelRecord* model;
  BYTE* image;
  const DescriptionImage* description;
  ContextWorkArea* work;
  HMODULE resourceModule;
  HMODULE secondModule;
};

// The static template a context is copied from.
struct ContextTemplate {
  const ItemTemplateTable* items;
  const DialogTemplateTable* dialogs;
  const ItemNameTable* itemNames;
  const ValueNameTable* valueNames;
  const ValueNameTable* resourceSymbols;
  const MessageTable* messages;
  const ModelRecord* model;
  const BYTE* imagePlaceholder;  // all zero, GetSettingsImageSize bytes
  const ContextWorkArea* workArea;  // all zero
};

// The template's all-zero block that stands in for a new context's image
// until its own is built; it is read-only and owned by the library.
const BYTE* GetImagePlaceholder();
// True for that block.
bool IsImagePlaceholder(const BYTE* image);

// The printer name (PRINTER_INFO_2 pPrinterName) of a handle as a new
// block the caller frees with FreeMem; null when there is none.
WCHAR* GetPrinterNameOfHandle(HANDLE printer);

// The system tick count in milliseconds.
uint32_t ReadTickCount();
