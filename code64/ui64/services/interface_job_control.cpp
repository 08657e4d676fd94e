// The interface DLL's job-control entry points, session operations, item
// defaults, probe and initialisation.
#include "ui64/services/interface_job_control.h"

#include <cstring>

#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "outside/job_control.h"
#include "outside/job_item_defaults.h"
#include "ui64/services/driver_data.h"
#include "ui64/services/user_code.h"

namespace {

// Requests with a default in printer data: 1 to 11.
constexpr uint32_t kFirstStoredRequest = 1;
constexpr uint32_t kLastStoredRequest = 11;
// The bit of value 9 that QueryJobControlFlagBit reports.
constexpr uint32_t kJobFlagBit = 0x100;
// The job password, the stored password, the authentication password and
// the network key. A value in printer data can be read by every user of
// the printer, so these are never kept there.
constexpr uint32_t kSecretRequests[] = {3, 8, 10, 11};
// Bytes of a text value read as the code of xdmLogCode: its 9 bytes as
// wide characters with room to spare.
constexpr uint32_t kLogCodeChars = 32;

// Scans the four secret codes in turn; for example 8 matches the second entry, so its item is
// never read from or written to printer data.
bool IsSecretRequest(uint32_t request) {
  for (uint32_t secret : kSecretRequests) {
    if (secret == request) return true;
  }
  return false;
}

// The row of a request that has a default, or null (the answer is then
// kJobValueNoItem); `*secret` tells a request that is never stored.
SettingItem* DefaultRow(SettingsContext* context, uint32_t request, bool* secret) {
  *secret = false;
  // Requests outside 1 to 11 get no row, and the callers answer kJobValueNoItem; for example 16
  // and 256 fail these bounds before any lookup.
  if (request < kFirstStoredRequest || request > kLastStoredRequest) return nullptr;
  // The secret test comes before the lookup, so a secret never reaches FindItem, and its caller
  // answers 0 rather than kJobValueNoItem.
  if (IsSecretRequest(request)) {
    *secret = true;
    return nullptr;
  }
  // GetJobRequestItem maps the request code to its item id; an item the context lacks gives null,
  // reported as kJobValueNoItem.
  return FindItem(context, GetJobRequestItem(request));
}

// Runs `handle` for every request of the mask in table order.
template <typename Handler>
void ForEachRequest(uint32_t mask, Handler handle) {
  // The array is sized by kJobRequestCount; SelectJobRequests fills it with the mask's requests in
  // table order and returns how many it wrote.
  uint32_t requests[kJobRequestCount];
  uint32_t count = SelectJobRequests(mask, requests);
  for (uint32_t n = 0; n < count; ++n) handle(requests[n]);
}

// The binding's interface when a session is open; null otherwise.
const JobControlInterface* SessionTable(SettingsContext* context, uint64_t* session) {
  // The binding is loaded afresh on each call; a session of 0 means none is open, and then no
  // table is handed out.
  JobControlBinding binding;
  LoadJobControlBinding(context, &binding);
  *session = binding.session;
  return binding.session != 0 ? binding.table : nullptr;
}

}  // namespace

uint32_t ClearJobControlUserStatus(SettingsContext* context) {
  return DispatchJobControl(context, kJobOpClearUserCodeFlags, 0);
}

uint32_t ClearJobControlUserStatusIfEnabled(SettingsContext* context) { return ClearJobControlUserStatus(context); }

uint32_t StartJobControl(SettingsContext* context) { return DispatchJobControl(context, kJobOpBind, 0); }

uint32_t StartJobControlIfEnabled(SettingsContext* context) { return StartJobControl(context); }

uint32_t EndJobControl(SettingsContext* context) { return DispatchJobControl(context, kJobOpRelease, 0); }

uint32_t EndJobControlIfEnabled(SettingsContext* context) { return EndJobControl(context); }

uint32_t ReadJobControlValues(SettingsContext* context, uint32_t mask) {
  return DispatchJobControl(context, kJobOpRead, mask);
}

uint32_t ReadJobControlValuesIfEnabled(SettingsContext* context, uint32_t mask) {
  return ReadJobControlValues(context, mask);
}

uint32_t WriteJobControlValues(SettingsContext* context, uint32_t mask) {
  return DispatchJobControl(context, kJobOpWrite, mask);
}

uint32_t WriteJobControlValuesIfEnabled(SettingsContext* context, uint32_t mask) {
  return WriteJobControlValues(context, mask);
}

uint32_t WriteJobControlValuesEx(SettingsContext* context, uint32_t mask) {
  return DispatchJobControl(context, kJobOpClear, mask);
}

uint32_t WriteJobControlValuesExIfEnabled(SettingsContext* context, uint32_t mask) {
  return WriteJobControlValuesEx(context, mask);
}

uint32_t SendJobControlCommand(SettingsContext* context, uint32_t command) {
  uint64_t session = 0;
  const JobControlInterface* table = SessionTable(context, &session);
  // Both the table and its Command slot are checked, so a DLL without the operation answers 0, as
  // a missing session does.
  if (table == nullptr || table->Command == nullptr) return 0;
  return table->Command(session, command);
}

int QueryJobControlFlagBit(SettingsContext* context) {
  uint64_t session = 0;
  const JobControlInterface* table = SessionTable(context, &session);
  if (table == nullptr) return 0;
  // Only bit 0x100 of the flags counts; for example flags 0x1FF give 1 and 0x0FF give 0.
  return (QueryJobControlFlags(table, session) & kJobFlagBit) != 0 ? 1 : 0;
}

uint32_t SendJobControlLanguage(SettingsContext* context, uint32_t code) {
  uint64_t session = 0;
  const JobControlInterface* table = SessionTable(context, &session);
  if (table == nullptr || table->SetLanguage == nullptr) return 0;
  uint16_t primary = 0;
  uint16_t sub = 0;
  GetJobControlLanguage(context, &primary, &sub);
  // The record starts with its own size as a 4-byte count, then the primary language at offset 4
  // and the sublanguage at offset 6; the remaining bytes stay zero.
  BYTE record[kJobLanguageRecordBytes] = {};
  std::memcpy(record, &kJobLanguageRecordBytes, 4);
  std::memcpy(record + 4, &primary, 2);
  std::memcpy(record + 6, &sub, 2);
  return table->SetLanguage(session, code, record);
}

uint32_t SendJobControlLanguageIfEnabled(SettingsContext* context) {
  return SendJobControlLanguage(context, kJobLanguageDisplay);
}

uint32_t ReloadJobControlItems(SettingsContext* context, uint32_t mask) {
  // Each selected request is read even when an earlier one has no item; the per-request answers
  // are dropped and 0 is returned.
  ForEachRequest(mask, [context](uint32_t request) { ReadJobControlItemDefault(context, request); });
  return 0;
}

uint32_t ReadJobControlItemDefault(SettingsContext* context, uint32_t request) {
  if (context == nullptr) return kJobValueNoItem;
  bool secret = false;
  SettingItem* row = DefaultRow(context, request, &secret);
  // A secret answers 0 as though done, but printer data and the item are left alone.
  if (secret) return 0;
  if (row == nullptr) return kJobValueNoItem;
  ReadItemDefault(context->printer, context, row);
  return 0;
}

uint32_t SaveJobControlItemDefaults(SettingsContext* context, uint32_t mask) {
  ForEachRequest(mask, [context](uint32_t request) { SaveJobControlItemDefault(context, request); });
  return 0;
}

uint32_t SaveJobControlItemDefault(SettingsContext* context, uint32_t request) {
  if (context == nullptr) return kJobValueNoItem;
  bool secret = false;
  SettingItem* row = DefaultRow(context, request, &secret);
  if (secret) return 0;
  if (row == nullptr) return kJobValueNoItem;
  // Writes the item's current value to printer data under its key name; the row comes from the
  // same mapping as the read.
  SaveItemDefault(context->printer, context, row);
  return 0;
}

uint32_t SetJobControlItemDefaults(SettingsContext* context, uint32_t mask) {
  ForEachRequest(mask, [context](uint32_t request) { SetJobControlItemDefault(context, request); });
  return 0;
}

uint32_t SetJobControlItemDefaultsIfEnabled(SettingsContext* context, uint32_t mask) {
  return SetJobControlItemDefaults(context, mask);
}

int ProbeJobControl(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  JobControlBinding binding;
  // The binding travels through the context: it is stored after the open, so that
  // OpenJobControlSession and EndJobControlSession see the bound DLL, and it is reloaded before
  // the close, so that the close sees what they left.
  LoadJobControlBinding(context, &binding);
  // A failed bind has already released what it bound.
  uint32_t error = OpenJobControl(&binding, context);
  StoreJobControlBinding(context, &binding);
  if (error != kJobControlOk) return 0;
  // The session is ended whatever its open returned, and the DLL is then closed; the answer only
  // records whether a session could be opened.
  int answer = OpenJobControlSession(context) == kJobControlOk ? 1 : 0;
  EndJobControlSession(context);
  LoadJobControlBinding(context, &binding);
  CloseJobControl(&binding, context);
  StoreJobControlBinding(context, &binding);
  return answer;
}

uint32_t InitJobControl(SettingsContext* context) {
  // When no session can be had, the user-code status is cleared and the log code is copied into
  // the user code before the announcements go out.
  if (ProbeJobControl(context) == 0) {
    ClearJobControlUserStatus(context);
    ApplyUserCodeDefaults(context);
  }
  // The announcements (mask 0x700) are sent whether the probe succeeded or not, and their answer
  // is the result.
  return SendJobControlValuesIfEnabled(context, kJobMaskAnnouncements);
}

int ApplyUserCodeDefaults(SettingsContext* context) {
  // Every exit answers 1, so the result never tells a caller whether a code was applied.
  if (ReadUserCodeSettings(context) == 0) return 1;
  // Only the low byte of the use item counts; for example a value of 0x100 reads as not in use.
  if ((GetItemValue(context, kItemLogCodeUse) & 0xff) == 0) return 1;
  WCHAR code[kLogCodeChars] = {};
  SettingItem* logCode = FindItem(context, kItemLogCode);
  SettingItem* userCode = FindItem(context, kItemUserCode);
  if (logCode == nullptr || userCode == nullptr) return 1;
  GetItemString(context, logCode, code);
  // An empty log code leaves xdmUserCode as it was and sends nothing.
  if (code[0] != 0) {
    SetItemString(context, userCode, code);
    SendJobControlValuesIfEnabled(context, kJobMaskUserCode);
  }
  return 1;
}

uint32_t WriteTypedUserCode(SettingsContext* context) {
  SettingItem* userCode = FindItem(context, kItemUserCode);
  if (userCode == nullptr) return 0;
  WCHAR code[kLogCodeChars] = {};
  GetItemString(context, userCode, code);
  // An empty user code returns before any write, so the DLL keeps its own code.
  if (code[0] == 0) return 0;
  return WriteJobControlValuesIfEnabled(context, kJobMaskUserCode);
}
