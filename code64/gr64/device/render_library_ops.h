// The rendering DLL's build of the settings library: its forms of the
// library's replaceable operations, put in force when the DLL loads. A
// PDEV's context shares the static dialog table, applies a DEVMODE with
// its private part at the public size and the locks of local printers,
// and turns user and custom paper sizes to the page's orientation.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct LibraryOps;
struct SettingsContext;

// The rendering build's table: its own forms in the slots where it
// differs, empty slots (the library's forms) elsewhere.
const LibraryOps* GetRenderLibraryOps();
// Puts the rendering build's table in force.
void UseRenderLibraryOps();

// The forms, as the table holds them (the paper forms are in
// render_paper.h).
SettingsContext* RenderCreateSettingsContext(HANDLE printer, HANDLE printer2, void* reserved, uint16_t openFlags,
                                             uint32_t openMode, int32_t subMode, const PRINTER_INFO_2W* info);
int RenderLoadStoredSettingsOnOpen(SettingsContext* context);
BYTE* RenderCreateDefaultSettings(SettingsContext* context, uint16_t kind);
int RenderApplySettingsState(SettingsContext* context, const DEVMODEW* devmode, uint32_t flags);
int RenderReadSettingsFile(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
int RenderLoadUserMacroSettings(SettingsContext* context);
// The custom media name whole, in the rendering DLL's text buffers.
void RenderDecorateMediaName(SettingsContext* context, uint16_t item, WCHAR* buffer, int size);
