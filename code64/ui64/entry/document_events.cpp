// The document events.
#include "ui64/entry/document_events.h"

#include <cstdint>

#include "ui64/entry/driver_events.h"
#include "ui64/services/escape_strings.h"
#include "win/printdc.h"

INT HandleDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG /*cbIn*/, PVOID /*pvIn*/, ULONG /*cbOut*/,
                        PVOID /*pvOut*/) {
  // The event is cut to 16 bits, so for example 0x10001 is handled as event 1
  // (DOCUMENTEVENT_CREATEDCPRE).
  switch (static_cast<int16_t>(event)) {
    case DOCUMENTEVENT_CREATEDCPRE:
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_STARTDOCPOST:
      return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_STARTDOC:
      // The per-user install check runs before the string table is sent, on the printer the DC
      // belongs to.
      CheckUserFirstUse(printer);
      SendResourceStringTable(printer, dc);
      return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_STARTPAGE:
      CheckUserFirstUse(printer);
      return DOCUMENTEVENT_SUCCESS;
    default:
      return DOCUMENTEVENT_UNSUPPORTED;
  }
}
