// Least behaviour of the operations whose own modules come later.
#include "gr64/gr64_seams.h"

#include <cstring>

#include "context/context.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "gr64/memory_pool.h"
#include "gr64/pdev.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "win/spool.h"

BOOL DownloadGlyphText(TplxPdev* /*pdev*/, STROBJ* /*string*/, FONTOBJ* /*font*/, CLIPOBJ* /*clip*/,
                       IFIMETRICS* /*metrics*/, const XFORML* /*transform*/, const EmMetrics* /*em*/,
                       FontDescription* /*description*/) {
  return FALSE;
}

BOOL WriteGlyphText(TplxPdev* /*pdev*/, FONTOBJ* /*font*/, STROBJ* /*string*/, const EmMetrics* /*em*/,
                    int32_t /*ascent*/, int32_t /*descent*/, const XFORML* /*transform*/,
                    const FontDescription* /*description*/) {
  return FALSE;
}

void ClearGlyphCache(TplxPdev* /*pdev*/) {}

const ControlRecord* FindCmmProfileControl(SettingsContext* /*context*/) { return nullptr; }
