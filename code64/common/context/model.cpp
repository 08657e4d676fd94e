// The static model record of this model's build and its model list.
#include "context/model.h"

#include <string_view>

#include "context/context.h"

namespace {

// The twelve rows each have reserved 0 and flags 0, so a row found here carries no model flags.
constexpr ModelNameEntry kModelNames[] = {
    {u"ZANTO Aurel C2110 TPLX", 0, 0}, {u"ZANTO Aurel C2115 TPLX", 0, 0},
    {u"ZANTO Aurel C2120 TPLX", 0, 0}, {u"ZANTO Aurel C2125 TPLX", 0, 0},
    {u"ZANTO Aurel C3130 TPLX", 0, 0}, {u"ZANTO Aurel C3135 TPLX", 0, 0},
    {u"ZANTO Aurel C3140 TPLX", 0, 0}, {u"ZANTO Aurel C3145 TPLX", 0, 0},
    {u"ZANTO Aurel C4150 TPLX", 0, 0}, {u"ZANTO Aurel C4155 TPLX", 0, 0},
    {u"ZANTO Aurel C4160 TPLX", 0, 0}, {u"ZANTO Aurel C4170 TPLX", 0, 0},
};
// FindModelByName loops up to this count. The static_assert checks the array's length, so adding
// or removing a row fails to build until both numbers are changed.
constexpr ModelNameList kModelList = {12, kModelNames};
static_assert(sizeof(kModelNames) / sizeof(kModelNames[0]) == 12);

// "priv" read as a little-endian 32-bit word.
constexpr uint64_t kPrivSignatureWord = 0x76697270;

// N and T pick the union member a field is read through. N keeps all 64 bits, but ModelNumber
// later returns only the low 32.
constexpr ModelField N(uint64_t number) { return ModelField{.number = number}; }
constexpr ModelField T(const WCHAR* text) { return ModelField{.text = text}; }

// Fields 65 and 66 hold 0x100000001. ModelNumber returns its low word, which is 1, so bit 0 of the
// flag word (field 65) reads as set.
constexpr ModelRecord kModelRecord = {{
    N(0x401), N(0x400), T(u"ZTAEE170.ini"), T(u"ZTAEC124.DLL"), N(0x7f03),  // 0-4
    N(999), N(1), N(4), N(90), N(600),                                       // 5-9
    N(0), N(1), N(9), N(0), N(0),                                            // 10-14
    N(100), N(1), N(7), N(600), N(2),                                        // 15-19
    N(1), N(600), N(3), N(0), T(u"A4"),                                      // 20-24
    N(1), N(1), N(1), N(1), N(1),                                            // 25-29
    N(1000), N(1), N(999), N(kPrivSignatureWord), N(0),                      // 30-34
    N(332), N(117), N(1), N(600), N(600),                                    // 35-39
    N(1), N(1), N(1), N(1), N(0),                                            // 40-44
    N(16), N(32), T(u"01.00"), T(u"01.00"), T(u"US"),                        // 45-49
    T(u""), T(u"ZTAEE172.ini"), T(u"ZT00C140.dll"), T(u"ZTAEE140.DLL"), N(0),  // 50-54
    T(u"QRV41d64.dll"), T(u""), T(u"7.89"), N(332), N(4250),                 // 55-59
    N(14408), N(6992), N(28346), T(u"ZTINST.INI"), ModelField{.list = &kModelList},  // 60-64
    N(0x100000001), N(0x100000001),                                          // 65-66
}};

}  // namespace

const ModelRecord* GetModelRecord() { return &kModelRecord; }

uint32_t ModelNumber(const ModelRecord* model, int field) {
  if (model == nullptr || field < 0 || field >= kModelFieldCount) return 0;
  return static_cast<uint32_t>(model->fields[field].number);
}

const WCHAR* ModelText(const ModelRecord* model, int field) {
  if (model == nullptr || field < 0 || field >= kModelFieldCount) return nullptr;
  return model->fields[field].text;
}

// The list is found through the context's own model record, not GetModelRecord, so a context
// holding another record searches that record's list.
const ModelNameEntry* FindModelByName(const SettingsContext* context, const WCHAR* name) {
  if (context == nullptr || context->model == nullptr || name == nullptr) return nullptr;
  const ModelNameList* list = context->model->fields[kModelNameList].list;
  if (list == nullptr) return nullptr;
  std::u16string_view wanted(name);
  for (uint16_t i = 0; i < list->count; ++i) {
    // Rows with a null name are skipped. The match is exact and the first matching row wins, so a
    // later row with the same name is never returned.
    if (list->rows[i].name != nullptr && wanted == list->rows[i].name) return &list->rows[i];
  }
  return nullptr;
}
