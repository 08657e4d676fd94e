// The path records 0x11/0x12: the engine's paths as subpaths of line and
// Bezier entries in 28.4 points, written in one record (or one record a
// subpath for a stroke of several closed figures), and the same body in a
// caller's buffer for glyph outlines.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/types.h"

struct TplxPdev;

// Path record opcodes: with and without Bezier entries.
constexpr uint8_t kRecordPathBezier = 0x11;
constexpr uint8_t kRecordPath = 0x12;

// Path modes of the record's flags.
constexpr uint8_t kPathStroke = 0;
constexpr uint8_t kPathFillAlternate = 1;
constexpr uint8_t kPathFillWinding = 2;
constexpr uint8_t kPathFillAlternateStroke = 3;
constexpr uint8_t kPathFillWindingStroke = 4;
constexpr uint8_t kPathClip = 5;

// Flags beside the mode.
constexpr uint8_t kPathClosed = 0x08;
constexpr uint8_t kPathSeveral = 0x10;

// The record's head before the subpaths.
constexpr uint32_t kPathHeadSize = 28;

// Writes the path as one path record of `mode`; in stroke mode a path of
// several subpaths with a closed figure goes out one record a subpath.
// The first record written, or null when no record can be reserved or the
// path is malformed (no figure, Bezier points not in threes, more points
// than its curve count allows); nothing of the path stays in the stream
// then.
BYTE* WritePathRecords(TplxPdev* pdev, PATHOBJ* path, uint8_t mode);
// Writes one record a subpath, each with its own closed bit and never
// 0x10; records after a Bezier subpath stay 0x11. The first record, or
// null with nothing of the path left in the stream.
BYTE* WriteSubpathRecords(TplxPdev* pdev, PATHOBJ* path, uint8_t mode);

// A pool buffer for the body of a path of `curves` curves: 40 x curves + 16
// bytes, its size in *size. Null when memory runs out or the size is over
// 4 GB. The caller gives it back with PoolFree.
BYTE* AllocPathBuffer(TplxPdev* pdev, ULONG curves, uint32_t* size);
// Fills a buffer from AllocPathBuffer for this path's curve count with the
// body of a path record: the word count, then the subpaths, each point
// moved by (dx, dy); *closed is 1 when a figure is closed. The bytes used
// (a multiple of 4), or 0 for a batch without points, Bezier points not in
// threes or a body that would not fit.
uint32_t CollectPathPoints(TplxPdev* pdev, PATHOBJ* path, uint32_t* closed, BYTE* buffer, LONG dx, LONG dy);
