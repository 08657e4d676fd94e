// The set and verify handlers of the paper status items: source paper size
// (custom sizes included), output paper size, scaling, paper rotation,
// resolution, manual-tray orientation and the user macro. Every value is
// tested before anything is written; a paper conflict puts the paper
// items back and reports last error 15. Each handler answers 1, or -1
// when it refuses (the set core then reports last error 7 unless the
// handler set another).
#pragma once

#include <cstdint>

struct SettingsContext;

// Last error of a value the paper rules or the media reject.
constexpr int32_t kApiErrorPaperConflict = 15;

// The structure version a handler reads `record` as: the record's own
// version, bounded by the row's newest one. False when the id's version
// table gives that version a lowest API version above the current one.
bool GetSetRecordVersion(uint32_t statusId, const void* record, uint32_t* version);

// 1 when width and length (0.1 mm) are both non-zero and inside the
// custom paper bounds: below API version 16 capabilities 13 (largest) and
// 14 (smallest) compared as i16, from 16 capabilities 124 and 125 as i32.
int CustomSizeInRange(SettingsContext* context, uint32_t width, uint32_t length);

// A length of a status record in 0.1 mm as 1/1200 inch, and back; the
// sign is kept.
int32_t TenthMmToItemUnits(int32_t tenths);
int32_t ItemUnitsToTenthMm(int32_t units);

// Id 7: paper size, custom width and length (swapped in the caller's
// record when the length is the smaller), custom orientation from
// version 2.
int32_t SetPaperSizeStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                           int32_t mode);
int32_t VerifyPaperSizeStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                              int32_t mode);
// Id 8: output paper size, a custom print size in user units from
// version 2, its orientation from version 3.
int32_t SetOutputPaperSizeStatus(SettingsContext* context, uint32_t statusId, const void* record,
                                 uint8_t* changedItems, int32_t mode);
int32_t VerifyOutputPaperSizeStatus(SettingsContext* context, uint32_t statusId, const void* record,
                                    uint8_t* changedItems, int32_t mode);
// Id 11: scale type, horizontal and vertical scale, centering from
// version 2, under the scale switch.
int32_t SetScaleStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                       int32_t mode);
int32_t VerifyScaleStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                          int32_t mode);
// Id 28: paper rotation; rotation mode from version 2, N-up and book
// layouts from version 3. Other structure versions write nothing.
int32_t SetPaperRotationStatus(SettingsContext* context, uint32_t statusId, const void* record,
                               uint8_t* changedItems, int32_t mode);
int32_t VerifyPaperRotationStatus(SettingsContext* context, uint32_t statusId, const void* record,
                                  uint8_t* changedItems, int32_t mode);
// Id 34: the resolution by the model's kind (a resolution id, or the
// value of xdmDstResolutionBoth); last error 100 without either.
int32_t SetResolutionStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                            int32_t mode);
// Id 58: manual-tray orientation switch and orientation.
int32_t SetManualTrayOrientationStatus(SettingsContext* context, uint32_t statusId, const void* record,
                                       uint8_t* changedItems, int32_t mode);
int32_t VerifyManualTrayOrientationStatus(SettingsContext* context, uint32_t statusId, const void* record,
                                          uint8_t* changedItems, int32_t mode);
// Id 262: user macro, or print and balance macros with the macro off.
int32_t SetUserMacroStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                           int32_t mode);
int32_t VerifyUserMacroStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                              int32_t mode);
