// DrvStartPage, DrvSendPage and the blocks of a job's first page.
#include "gr64/job/page_flow.h"

#include <algorithm>

#include "context/context.h"
#include "gr64/draw/clip_cache.h"
#include "gr64/text/glyph_cache.h"
#include "gr64/job/job_settings.h"
#include "gr64/device/memory_pool.h"
#include "gr64/job/output_binding.h"
#include "gr64/pjl/pjl_expand.h"
#include "gr64/device/pdev.h"
#include "gr64/device/record_set.h"
#include "gr64/device/record_stream.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "win/strings.h"

namespace {

constexpr BYTE kDoubleQuote = 0x22;
constexpr BYTE kSingleQuote = 0x27;
constexpr BYTE kFirstPrintable = 0x20;
constexpr BYTE kBlank = 0x20;
constexpr BYTE kJobNameEnd[] = {kDoubleQuote, 0x0D, 0x0A};

bool IsFirstPageOfBatchMerge(const TplxPdev* pdev) { return pdev->batchMergeMode != 0 && pdev->pageCount == 1; }

uint32_t Item(const SettingsContext* context, uint16_t id) { return static_cast<uint32_t>(GetItemValue(context, id)); }

// The blocks that open a job: job start, job name on page 1, settings.
int WriteJobStartBlocks(TplxPdev* pdev) {
  // Clearing the taken-over flag first means a later DrvStartPage writes these blocks again only
  // if the flag is set anew.
  pdev->flags &= ~kPdevJobTakenOver;
  // The stream is emptied before the job-start block, so that block begins a fresh stream and no
  // records left from before are sent with it.
  FreeRecordChunks(&pdev->stream);
  ResetRecordStream(&pdev->stream);
  if (WriteJobHeaderBlock(&pdev->stream, pdev->context) == 0) return 0;
  // The name goes out only on page 1. After a take-over on a later page the job start and settings
  // are written again but the name is not.
  if (pdev->pageCount == 1 && pdev->jobName != nullptr && pdev->jobNameLength != 0) {
    if (WriteJobNameBlock(pdev) == 0) return 0;
  }
  if (pdev->settingsBlockWanted != 0 && WriteSettingsBlock(pdev) == 0) return 0;
  return 1;
}

// Forgets what was sent to the printer, so that the page's first drawing
// sends its clip, attributes and font again.
void ForgetSentState(TplxPdev* pdev) {
  InvalidateClipCache(pdev);
  // Zero stands for "nothing sent", so the next drawing sends each of these again.
  pdev->sent.line = 0;
  pdev->sent.rop = 0;
  pdev->sent.backgroundMode = 0;
  pdev->sent.brush = 0;
  pdev->sent.color = 0;
  pdev->fontRecordCurrent = 0;
}

}  // namespace

// The loop stops at min(length, kJobNameMaxBytes), and each step writes one byte or, for a lead
// byte, two. So m never passes n, and `out` needs only n bytes.
uint32_t CopyJobNameText(const char* name, uint32_t length, UINT codePage, BYTE* out) {
  if (name == nullptr || out == nullptr) return 0;
  uint32_t n = std::min(length, kJobNameMaxBytes);
  uint32_t m = 0;
  for (uint32_t i = 0; i < n; ++i) {
    auto byte = static_cast<BYTE>(name[i]);
    if (IsDBCSLeadByteEx(codePage, byte)) {
      // A lead byte in the last place has no trail byte within n and is dropped. For example, with
      // n = 5 and a lead byte at index 4, the loop breaks and 4 is returned.
      if (i + 1 >= n) break;
      out[m++] = byte;
      out[m++] = static_cast<BYTE>(name[++i]);
      continue;
    }
    if (byte == kDoubleQuote) {
      byte = kSingleQuote;
    } else if (byte < kFirstPrintable) {
      byte = kBlank;
    }
    out[m++] = byte;
  }
  return m;
}

int WriteJobNameBlock(TplxPdev* pdev) {
  uint32_t n = std::min<uint32_t>(pdev->jobNameLength, kJobNameMaxBytes);
  // The size is kept at one or more so the pool is never asked for zero bytes. The caller writes
  // this block only when jobNameLength is not 0.
  auto* text = static_cast<BYTE*>(PoolAlloc(pdev->pool, n > 0 ? n : 1));
  if (text == nullptr) return 0;
  uint32_t m = CopyJobNameText(pdev->jobName, n, GetACP(), text);
  RecordStream* stream = &pdev->stream;
  // The header counts the whole line: a 20-byte prefix, m name bytes and the 3 closing bytes. With
  // m at most 232, that is no more than 255.
  int ok = WriteBlockHeader(stream, kBlockJobStart, kJobNamePrefixSize + m + sizeof kJobNameEnd);
  if (ok != 0) {
    // A failed write here has marked the output failed, which the next
    // block or call sees.
    WriteOutput(stream, reinterpret_cast<const BYTE*>(kJobNamePrefix), kJobNamePrefixSize);
    WriteOutput(stream, text, m);
    WriteOutput(stream, kJobNameEnd, sizeof kJobNameEnd);
  }
  PoolFree(pdev->pool, text);
  return ok;
}

int WriteSettingsBlock(TplxPdev* pdev) {
  SettingsContext* context = pdev->context;
  const BYTE* image = GetSettingsImage(context);
  if (image == nullptr) return 0;
  DEVMODEW header;
  std::memcpy(&header, image, sizeof header);
  // The image's own DEVMODE size, but never past the image.
  uint32_t length = std::max<uint32_t>(uint32_t{header.dmSize} + header.dmDriverExtra, GetDevmodeSize());
  length = std::min(length, GetSettingsImageSize());
  if (WriteBlockHeader(&pdev->stream, kBlockSettings, length) == 0) return 0;
  uint32_t front = Item(context, kItemFrontFunc);
  if ((front & kFrontFuncFitRule) != 0) RestoreOutputPaper(context);
  if ((front & kFrontFuncFitRuleAlt) != 0) RestoreOutputPaperAlt(context);
  WriteOutput(&pdev->stream, image, length);
  if ((front & kFrontFuncFitRule) != 0 && IsOutputPaperSubstituted(context) != 0) {
    SubstituteOutputPaper(context);
    SetOutputPaperSubstituted(context, 0);
  }
  if ((front & kFrontFuncFitRuleAlt) != 0 && IsOutputPaperSubstitutedAlt(context) != 0) {
    SubstituteOutputPaperAlt(context);
    SetOutputPaperSubstitutedAlt(context, 0);
  }
  return 1;
}

BOOL APIENTRY DrvStartPage(SURFOBJ* surface) {
  TplxPdev* pdev = PdevOfSurface(surface);
  if (IsValidPdev(pdev) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The engine's start is recorded and the output told before the failure check, so they happen
  // even when this call returns FALSE.
  pdev->enginePageStarted = 1;
  StartOutputPage(pdev);
  if ((pdev->flags & kPdevOutputFailed) != 0) return FALSE;
  // A second DrvStartPage before DrvSendPage neither counts the page again nor rewrites its
  // blocks.
  if ((pdev->flags & kPdevPageOpen) != 0) return TRUE;
  pdev->flags |= kPdevPageOpen;
  pdev->pageCount += 1;
  if (pdev->pageCount == 1 || (pdev->flags & kPdevJobTakenOver) != 0) {
    if (WriteJobStartBlocks(pdev) == 0) return FALSE;
  }
  // The first page of a batch merge gets no page-start block or record, and DrvSendPage skips its
  // end parts to match.
  bool framed = !IsFirstPageOfBatchMerge(pdev);
  if (framed && WritePageStartBlock(&pdev->stream, pdev->context) == 0) return FALSE;
  ForgetSentState(pdev);
  if (framed && EmitPageStartRecord(&pdev->stream, pdev->printableWidthDots, pdev->printableLengthDots,
                                    pdev->resolution, pdev->resolution) == nullptr) {
    return FALSE;
  }
  return TRUE;
}

BOOL APIENTRY DrvSendPage(SURFOBJ* surface) {
  TplxPdev* pdev = PdevOfSurface(surface);
  if (IsValidPdev(pdev) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Glyphs cached for this page are dropped before anything of the page ends.
  ClearGlyphCache(pdev);
  if (EndOutputPage(pdev) == 0) return FALSE;
  bool framed = !IsFirstPageOfBatchMerge(pdev);
  if (framed && EmitPageEndRecord(&pdev->stream) == nullptr) return FALSE;
  if (FlushRecordStream(&pdev->stream) == 0) return FALSE;
  if (framed && WritePageEndBlock(&pdev->stream, pdev->context) == 0) return FALSE;
  // A page sent without an open page from DrvStartPage is still counted here, so pageCount goes up
  // once per page either way.
  if ((pdev->flags & kPdevPageOpen) == 0) pdev->pageCount += 1;
  pdev->flags &= ~kPdevPageOpen;
  return TRUE;
}
