// Operations that the feature-module table and the preset caches call and
// whose own modules come later (the colour-matching, custom paper size,
// chapter, general, watermark and font modules).
// Each has its real declaration and the least behaviour its callers need
// until its module replaces it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// ---- Row handlers: each handles nothing for now and returns 0.

int32_t WatermarkModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock);
int32_t ColorMatchModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock);
int32_t ColorMatchModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);
int32_t PaperSizeModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);
int32_t ChapterModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock);
int32_t ChapterModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);
int32_t FontModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);
int32_t GeneralModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock);
int32_t GeneralModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);

// ---- Judge hooks of the colour-matching and the general module: the value
// of a judge-hook item of their group. For now 0.

int32_t EvalCmmJudgeHook(SettingsContext* context, uint16_t id);
int32_t EvalGeneralJudgeHook(SettingsContext* context, uint16_t id);
