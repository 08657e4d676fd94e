// The PDEV's fields read from its settings context when it is enabled: the
// page metrics, the modes and switches of the later drawing and text
// operations, the direct-image rule, the output filter list and the name
// of the output module.
#pragma once

struct TplxPdev;

// Reads the PDEV's settings in their fixed order. 1; 0 only when memory
// runs out while the driver directory is looked up for the filter list
// (the PDEV then holds whatever it had read).
int LoadPdevSettings(TplxPdev* pdev);
// Reads the physical and printable page size and the printable offsets in
// dots, and the printable size in 0.1 mm at the PDEV's resolution.
void LoadPdevPageMetrics(TplxPdev* pdev);
// 1 when pages are printed at their own size: no destination larger than
// the source, no poster n-up, no enlarging scale and a print method other
// than 5 and 7; else 0.
int IsDirectImage(const TplxPdev* pdev);
