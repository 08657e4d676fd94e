// Settings of the PDEV.
#include "gr64/job/pdev_settings.h"

#include <string>

#include "context/context.h"
#include "context/model.h"
#include "gr64/job/output_binding.h"
#include "gr64/device/pdev.h"
#include "gr64/device/text_convert.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "outside/plugin_list.h"

namespace {

constexpr uint16_t kDefaultResolution = 600;
constexpr uint32_t kBatchMergeBit = 0x1;
constexpr uint32_t kFrontFuncEudc = 0x80;
constexpr uint16_t kColorProcessTwo = 2;
constexpr uint32_t kTenthMmPerInch = 254;
// Poster n-up, which prints a page over several sheets.
constexpr uint32_t kNupPostKindPoster = 9;
constexpr uint32_t kFullScale = 100;
constexpr uint32_t kPrintMethodFive = 5;
constexpr uint32_t kPrintMethodSeven = 7;
// Slot of the model record that names the output module ("ZTAEC124.DLL").
constexpr int kModelOutputModuleSlot = 3;
constexpr char kFilterKind[] = "iTPLXFilter";

uint32_t Item(const TplxPdev* pdev, uint16_t id) { return static_cast<uint32_t>(GetItemValue(pdev->context, id)); }

uint32_t IsSet(const TplxPdev* pdev, uint16_t id) { return Item(pdev, id) != 0 ? 1 : 0; }

// The filter modules of the driver directory. 0 when memory runs out
// while the directory is looked up.
int LoadFilterList(TplxPdev* pdev) {
  WCHAR folder[MAX_PATH];
  // Only running out of memory stops the settings. A directory not found leaves `folder` as the
  // empty text, and the list is still read.
  DriverDirectoryResult found = LocateDriverDirectory(pdev, pdev->printer, folder, 0);
  if (found == DriverDirectoryResult::kNoMemory) return 0;
  // Each UTF-16 unit gives at most two bytes.
  BYTE folderText[2 * MAX_PATH + 1];
  // The length is passed in bytes (characters times two). The result is at most 2 * MAX_PATH, so
  // the terminator written at that index fits in folderText.
  uint32_t length = ConvertUnicodeToMultiByte(
      folderText, folder, static_cast<uint32_t>(std::char_traits<WCHAR>::length(folder) * sizeof(WCHAR)),
      kConvertDeviceText);
  folderText[length] = 0;
  PluginList* list = ReadPluginList(kFilterKind, reinterpret_cast<const char*>(folderText));
  pdev->filterList = list;
  // Filter mode goes on whenever a list exists. BindOutput may turn it off later when the first
  // module does not load.
  pdev->filterMode = list != nullptr ? 1 : 0;
  if (list == nullptr) return 1;
  for (uint32_t i = 0; i < list->count; ++i) {
    // Null entries are skipped, and the search stops at the first entry that forces raw output.
    if (list->entries[i] != nullptr && list->entries[i]->forceRaw != 0) {
      pdev->forceRawSeen = 1;
      break;
    }
  }
  return 1;
}

}  // namespace

void LoadPdevPageMetrics(TplxPdev* pdev) {
  pdev->paperWidthDots = Item(pdev, kItemSrcPaperWidthDot);
  pdev->paperLengthDots = Item(pdev, kItemSrcPaperLengthDot);
  pdev->printableWidthDots = Item(pdev, kItemSrcPaperPrnWidthDot);
  pdev->printableLengthDots = Item(pdev, kItemSrcPaperPrnLengthDot);
  if (pdev->resolution != 0) {
    // The product is widened to 64 bits before the division. For example, 4800 dots at 600 dpi
    // gives 4800 * 254 / 600 = 2032 tenths of a millimetre. At resolution 0 these fields keep
    // their earlier values.
    pdev->printableWidthTenthMm =
        static_cast<uint32_t>(uint64_t{pdev->printableWidthDots} * kTenthMmPerInch / pdev->resolution);
    pdev->printableLengthTenthMm =
        static_cast<uint32_t>(uint64_t{pdev->printableLengthDots} * kTenthMmPerInch / pdev->resolution);
  }
  pdev->printableOffsetX = static_cast<int32_t>(Item(pdev, kItemSrcXOffset));
  pdev->printableOffsetY = static_cast<int32_t>(Item(pdev, kItemSrcYOffset));
}

int IsDirectImage(const TplxPdev* pdev) {
  // The destination printable sizes are compared with the source ones read from the items. The
  // cached PDEV fields are not used here.
  if (Item(pdev, kItemDstPaperPrnLengthDot) > Item(pdev, kItemSrcPaperPrnLengthDot)) return 0;
  if (Item(pdev, kItemDstPaperPrnWidthDot) > Item(pdev, kItemSrcPaperPrnWidthDot)) return 0;
  if (Item(pdev, kItemNupOn) != 0 && Item(pdev, kItemNupPostKind) == kNupPostKindPoster) return 0;
  if (Item(pdev, kItemScaleH) > kFullScale || Item(pdev, kItemScaleV) > kFullScale) return 0;
  if (pdev->printMethod == kPrintMethodSeven || pdev->printMethod == kPrintMethodFive) return 0;
  return 1;
}

int LoadPdevSettings(TplxPdev* pdev) {
  // Every enable starts with no flags and no pages counted. DrvStartPage relies on the count
  // starting at 0 for its first-page blocks.
  pdev->flags = 0;
  pdev->pageCount = 0;
  pdev->resolution = static_cast<uint16_t>(Item(pdev, kItemPrintQuality));
  // A quality of 0 falls back to 600 dpi, so the resolution used by the page metrics and the
  // page-start record is never 0.
  if (pdev->resolution == 0) pdev->resolution = kDefaultResolution;
  pdev->colorProcess = static_cast<uint16_t>(Item(pdev, kItemColorProcess));
  pdev->rasterMode = static_cast<uint16_t>(Item(pdev, kItemImagePrint));
  pdev->languageId = static_cast<uint16_t>(Item(pdev, kItemLanguageId));
  // Only the lowest bit of the batch-merger item counts.
  pdev->batchMergeMode = static_cast<uint16_t>(Item(pdev, kItemBatchMerger) & kBatchMergeBit);
  // Batch merging always sends vector pages; this must come before the
  // colour-process rule below, which looks at the raster mode.
  if (pdev->batchMergeMode != 0) pdev->rasterMode = 0;
  pdev->colorMachine = Item(pdev, kItemMachineTypeColor);
  pdev->emfSpooling = Item(pdev, kItemExtOutputEmfSpool);
  pdev->color = Item(pdev, kItemColor);
  pdev->copies = static_cast<int16_t>(Item(pdev, kItemCopies));
  pdev->colorMatching = static_cast<uint8_t>(Item(pdev, kItemColorMatching));
  pdev->icmType = static_cast<uint8_t>(Item(pdev, kItemIcmType));
  pdev->sizeUnit = static_cast<uint16_t>(Item(pdev, kItemExtPrintArea));
  pdev->defaultFontSwitch = Item(pdev, kItemHiddenFunc4);
  // EUDC is turned on by either the hidden switch or the front-function bit.
  pdev->eudcSwitch = IsSet(pdev, kItemHiddenFunc15) != 0 || (Item(pdev, kItemFrontFunc) & kFrontFuncEudc) != 0 ? 1 : 0;
  pdev->skipDrawing = Item(pdev, kItemHiddenFunc18);
  pdev->oneBitSurface = static_cast<uint16_t>(Item(pdev, kItemHiddenFunc30));
  pdev->noStretchRopHook = static_cast<uint16_t>(Item(pdev, kItemHiddenFunc5));

  // Colour process 2 is chosen only for vector pages whose colour process is still 0 and whose
  // hidden switch is set.
  if (pdev->rasterMode == 0 && pdev->colorProcess == 0 && Item(pdev, kItemHidden2Func9) != 0) {
    pdev->colorProcess = kColorProcessTwo;
  }

  pdev->curveLimit = Item(pdev, kItemHidden2Func11);
  // When text-bitmap support is set, the quality item decides glyph download. Otherwise the hidden
  // switch decides it.
  pdev->glyphDownload = Item(pdev, kItemQualityFuncTextBitmapSupport) != 0 ? IsSet(pdev, kItemQualityFuncTextBitmap)
                                                                           : IsSet(pdev, kItemHiddenFunc26);
  pdev->printMethod = Item(pdev, kItemPrnMethod);
  pdev->takeOver = IsSet(pdev, kItemPrnFuncTakeOver);

  LoadPdevPageMetrics(pdev);
  pdev->printMethod7 = pdev->printMethod == kPrintMethodSeven ? 1 : 0;
  pdev->directImage = IsDirectImage(pdev);
  // When this fails, the output module name and the stream's back pointer below stay unset.
  if (LoadFilterList(pdev) == 0) return 0;

  pdev->outputModuleName = ModelText(pdev->context->model, kModelOutputModuleSlot);
  // The back pointer lets the record stream reach its PDEV. It is set only after all settings have
  // loaded.
  pdev->stream.pdev = pdev;
  return 1;
}
