// Forms: EnumFormsW and GetFormW over the built-in forms, the forms users
// defined and the forms of the printer. The built-in forms come first and
// in the order of the DMPAPER numbers, so that form n is paper size n.
#include "spooler_handle.h"
#include "spooler_pack.h"
#include "spooler_store.h"
#include "win/kernel.h"
#include "win/spool.h"

namespace standin::spool {
namespace {

// Sizes in thousandths of a millimetre.
struct BuiltinForm {
  const char16_t* name;
  int32_t cx;
  int32_t cy;
};

// Array order is the numbering: kBuiltinForms[8], "A4", is the ninth form and so paper size 9.
// Inserting or reordering an entry would shift every later paper size.
constexpr BuiltinForm kBuiltinForms[] = {
    {u"Letter", 215900, 279400},                // 1
    {u"Letter Small", 215900, 279400},          // 2
    {u"Tabloid", 279400, 431800},               // 3
    {u"Ledger", 431800, 279400},                // 4
    {u"Legal", 215900, 355600},                 // 5
    {u"Statement", 139700, 215900},             // 6
    {u"Executive", 184150, 266700},             // 7
    {u"A3", 297000, 420000},                    // 8
    {u"A4", 210000, 297000},                    // 9
    {u"A4 Small", 210000, 297000},              // 10
    {u"A5", 148000, 210000},                    // 11
    {u"B4 (JIS)", 257000, 364000},              // 12
    {u"B5 (JIS)", 182000, 257000},              // 13
    {u"Folio", 215900, 330200},                 // 14
    {u"Quarto", 215000, 275000},                // 15
    {u"10x14", 254000, 355600},                 // 16
    {u"11x17", 279400, 431800},                 // 17
    {u"Note", 215900, 279400},                  // 18
    {u"Envelope #9", 98425, 225425},            // 19
    {u"Envelope #10", 104775, 241300},          // 20
    {u"Envelope #11", 114300, 263525},          // 21
    {u"Envelope #12", 120650, 279400},          // 22
    {u"Envelope #14", 127000, 292100},          // 23
    {u"C size sheet", 431800, 558800},          // 24
    {u"D size sheet", 558800, 863600},          // 25
    {u"E size sheet", 863600, 1117600},         // 26
    {u"Envelope DL", 110000, 220000},           // 27
    {u"Envelope C5", 162000, 229000},           // 28
    {u"Envelope C3", 324000, 458000},           // 29
    {u"Envelope C4", 229000, 324000},           // 30
    {u"Envelope C6", 114000, 162000},           // 31
    {u"Envelope C65", 114000, 229000},          // 32
    {u"Envelope B4", 250000, 353000},           // 33
    {u"Envelope B5", 176000, 250000},           // 34
    {u"Envelope B6", 176000, 125000},           // 35
    {u"Envelope", 110000, 230000},              // 36
    {u"Envelope Monarch", 98425, 190500},       // 37
    {u"6 3/4 Envelope", 92075, 165100},         // 38
    {u"US Std Fanfold", 377825, 279400},        // 39
    {u"German Std Fanfold", 215900, 304800},    // 40
    {u"German Legal Fanfold", 215900, 330200},  // 41
    {u"B4 (ISO)", 250000, 353000},              // 42
    {u"Japanese Postcard", 100000, 148000},     // 43
    {u"9x11", 228600, 279400},                  // 44
    {u"10x11", 254000, 279400},                 // 45
    {u"15x11", 381000, 279400},                 // 46
    {u"Envelope Invite", 220000, 220000},       // 47
};
// Pins the table at 47 entries, so adding or dropping a form fails to compile instead of silently
// renumbering the paper sizes.
static_assert(sizeof(kBuiltinForms) / sizeof(kBuiltinForms[0]) == 47);

// Writes fixed record number index and packs its name after all the fixed records. The imageable
// area is copied as stored.
void PackForm(InfoPacker& pk, size_t index, const FormRecord& f) {
  FORM_INFO_1W r = {};
  r.Flags = f.flags;
  r.pName = pk.String(f.name);
  r.Size = SIZEL{f.cx, f.cy};
  r.ImageableArea = RECTL{f.left, f.top, f.right, f.bottom};
  pk.Record(index, r);
}

// The printer a handle reaches (0 for the server), or false.
bool FormTarget(HANDLE h, uint32_t* id) {
  // LookupPrinterHandle sets ERROR_INVALID_HANDLE itself on failure, so this function sets it only
  // for a printer deleted since the open. A server handle yields id 0, which VisibleForms reads as
  // "no printer forms".
  std::shared_ptr<const PrinterHandle> s = LookupPrinterHandle(h);
  if (!s) return false;
  if (s->server) {
    *id = 0;
    return true;
  }
  PrinterRecord p;
  if (!LoadPrinter(s->printerId, &p)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  *id = p.id;
  return true;
}

}  // namespace

// Each built-in form gets an imageable area covering the whole sheet: right and bottom equal the
// size, and left and top are not set here. Flags are FORM_BUILTIN.
std::vector<FormRecord> BuiltinForms() {
  std::vector<FormRecord> forms;
  for (const BuiltinForm& b : kBuiltinForms) {
    FormRecord f;
    f.name = b.name;
    f.flags = FORM_BUILTIN;
    f.cx = b.cx;
    f.cy = b.cy;
    f.right = b.cx;
    f.bottom = b.cy;
    forms.push_back(std::move(f));
  }
  return forms;
}

// The list keeps a fixed order: built-in forms, then user forms (LoadForms(0)), then, for a real
// printer, its own forms. GetFormW takes the first name match, so a built-in name hides a user
// form of the same name, and a user form hides a printer form.
std::vector<FormRecord> VisibleForms(uint32_t printerId) {
  std::vector<FormRecord> forms = BuiltinForms();
  for (FormRecord& f : LoadForms(0)) forms.push_back(std::move(f));
  if (printerId != 0) {
    for (FormRecord& f : LoadForms(printerId)) forms.push_back(std::move(f));
  }
  return forms;
}

}  // namespace standin::spool

using namespace standin::spool;

WINBASEAPI BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                                  LPDWORD pcReturned) {
  uint32_t id = 0;
  // The handle is checked before the output pointers, so a bad handle reports ERROR_INVALID_HANDLE
  // even when pcbNeeded is null.
  if (!FormTarget(hPrinter, &id)) return FALSE;
  if (pcbNeeded == nullptr || pcReturned == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcReturned = 0;
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::vector<FormRecord> forms = VisibleForms(id);
  // The fixed region holds one FORM_INFO_1W per visible form, and the names follow it. With only
  // the 47 built-in forms this is 47 * sizeof(FORM_INFO_1W) bytes before the first name.
  BOOL ok = PackAnswer(sizeof(FORM_INFO_1W) * forms.size(), pForm, cbBuf, pcbNeeded, [&](InfoPacker& pk) {
    for (size_t i = 0; i < forms.size(); ++i) PackForm(pk, i, forms[i]);
  });
  // *pcReturned stays 0 on any failure, including a too-small buffer, while *pcbNeeded still gets
  // the size.
  if (ok) *pcReturned = static_cast<DWORD>(forms.size());
  return ok;
}

WINBASEAPI BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                                LPDWORD pcbNeeded) {
  uint32_t id = 0;
  if (!FormTarget(hPrinter, &id)) return FALSE;
  // A null form name is refused here because SameName needs a string to compare.
  if (pcbNeeded == nullptr || pFormName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // Walks the visible forms in their fixed order; the first SameName match is packed alone as
  // record 0.
  for (const FormRecord& f : VisibleForms(id)) {
    if (SameName(f.name, pFormName)) {
      return PackAnswer(sizeof(FORM_INFO_1W), pForm, cbBuf, pcbNeeded, [&](InfoPacker& pk) { PackForm(pk, 0, f); });
    }
  }
  // No visible form has that name.
  SetLastError(ERROR_INVALID_FORM_NAME);
  return FALSE;
}
