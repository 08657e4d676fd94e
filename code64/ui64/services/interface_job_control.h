// The interface DLL's side of the job-control DLL (ZANJC64.DLL): the
// entry points its sheets, events and install steps call over the settings
// library's binding and dispatcher (outside/job_control.h), the command and
// language operations, the job values' defaults in printer data, the probe
// and the initialisation that announces the driver, and the user-code
// defaults pushed to the DLL.
//
// Requests are selected by mask bits, walked in the order 1 to 8, 256,
// 257, 258, 16, 9, 10, 11:
//   0x1 user code  0x2 owner  0x4 job password  0x8 user ID
//   0x10 document name  0x20 telephone  0x40 telephone line
//   0x80 stored password  0x100 "TPLX"  0x200 driver version
//   0x400 display language  0x4000 billing code
//   0x800 authentication user name  0x1000 authentication password
//   0x2000 authentication network key
// Every operation answers 0 for success unless said otherwise.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Masks the callers use.
constexpr uint32_t kJobMaskUserCode = 0x1;
constexpr uint32_t kJobMaskAnnouncements = 0x700;
constexpr uint32_t kJobMaskUserValues = 0x789e;
constexpr uint32_t kJobMaskAllItems = 0x789f;
// The requests of kJobMaskUserValues that are no secret: the passwords
// and the network key are never kept in printer data.
constexpr uint32_t kJobMaskStoredDefaults = 0x481a;
// The authentication password and network key alone, and the values a
// document sheet sends when it closes with OK.
constexpr uint32_t kJobMaskAuthPassword = 0x1000;
constexpr uint32_t kJobMaskNetworkKey = 0x2000;
constexpr uint32_t kJobMaskDocumentClose = 0x409e;

// The language operation's code for the driver's display language.
constexpr uint32_t kJobLanguageDisplay = 1;

// ---- Operations over the dispatcher, each with the entry its callers use.

// Sets xdmUserCodeGet and xdmUserCodeDLL to 0; calls nothing.
uint32_t ClearJobControlUserStatus(SettingsContext* context);
uint32_t ClearJobControlUserStatusIfEnabled(SettingsContext* context);
// Binds the DLL for the context and opens a session for its printer: 0 or
// the bind or session error.
uint32_t StartJobControl(SettingsContext* context);
uint32_t StartJobControlIfEnabled(SettingsContext* context);
// Closes the session, disposes the interface and frees the DLL.
uint32_t EndJobControl(SettingsContext* context);
uint32_t EndJobControlIfEnabled(SettingsContext* context);
// The selected values of the open session read into their items, or
// written from them (Ex: each item first reset and the reset value sent).
// Without a session nothing is called.
uint32_t ReadJobControlValues(SettingsContext* context, uint32_t mask);
uint32_t ReadJobControlValuesIfEnabled(SettingsContext* context, uint32_t mask);
uint32_t WriteJobControlValues(SettingsContext* context, uint32_t mask);
uint32_t WriteJobControlValuesIfEnabled(SettingsContext* context, uint32_t mask);
uint32_t WriteJobControlValuesEx(SettingsContext* context, uint32_t mask);
uint32_t WriteJobControlValuesExIfEnabled(SettingsContext* context, uint32_t mask);

// ---- Session operations of slots 4 and 5.

// The DLL's command operation for the open session (callers pass request
// codes of the values dropped): its answer; 0 without a session.
uint32_t SendJobControlCommand(SettingsContext* context, uint32_t command);
// The DLL's language operation with the display language record: its
// answer; 0 without a session. The IfEnabled form passes code 1.
uint32_t SendJobControlLanguage(SettingsContext* context, uint32_t code);
uint32_t SendJobControlLanguageIfEnabled(SettingsContext* context);
// 1 when the open session's value 9, read as a number
// (QueryJobControlFlags), has bit 0x100; 0 otherwise and without a
// session.
int QueryJobControlFlagBit(SettingsContext* context);

// ---- Defaults in printer data, under each item's key name.

// Reads the selected requests' items from printer data; 0.
uint32_t ReloadJobControlItems(SettingsContext* context, uint32_t mask);
// One request's item from printer data: 0, or 0x20000001 for a code with
// no default (16, 256 to 258, anything outside 1 to 11). The job and
// stored passwords (3, 8), the authentication password (10) and the
// network key (11) are never read: they answer 0 and change nothing.
uint32_t ReadJobControlItemDefault(SettingsContext* context, uint32_t request);
// The same walk and mapping, writing the items to printer data; the four
// secrets are never written.
uint32_t SaveJobControlItemDefaults(SettingsContext* context, uint32_t mask);
uint32_t SaveJobControlItemDefault(SettingsContext* context, uint32_t request);
// Empties the selected requests' items (the library's
// SetJobControlItemDefault for each, in table order); 0.
uint32_t SetJobControlItemDefaults(SettingsContext* context, uint32_t mask);
uint32_t SetJobControlItemDefaultsIfEnabled(SettingsContext* context, uint32_t mask);

// ---- Probe and initialisation.

// 1 when the DLL binds and opens a session for the context's printer
// (which is closed again at once), else 0; the DLL is released either way.
int ProbeJobControl(SettingsContext* context);
// Probes; without a session clears the user-code status and applies the
// user-code defaults; then sends "TPLX", the driver version and the
// display language (mask 0x700) in one cycle: that send's answer.
uint32_t InitJobControl(SettingsContext* context);
// Reads the user-code settings; when they are in use and the code is not
// empty, the code becomes xdmUserCode and is sent (mask 0x1). Always 1.
int ApplyUserCodeDefaults(SettingsContext* context);
// Writes xdmUserCode into the open session (mask 0x1) when it holds a
// code, the one typed in the user code dialog; an empty item leaves the
// DLL's own code. Without a session nothing is called. Returns 0.
uint32_t WriteTypedUserCode(SettingsContext* context);
