// Stand-in for the package's print-notification DLL. Its answers come from
// environment variables a test sets: ZMPNINF_CAPS and ZMPNINF_VALUE (the
// flag words), ZMPNINF_CAPS_RESULT and ZMPNINF_VALUE_RESULT (the return
// codes); the printer name it was given goes to ZMPNINF_SEEN_NAME.
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t Read(const char* name, uint32_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 0)) : fallback;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) uint32_t ZMGetPrintNotificationCapability(const char* printerName,
                                                                                          uint32_t* flags) {
  setenv("ZMPNINF_SEEN_NAME", printerName != nullptr ? printerName : "", 1);
  if (flags != nullptr) *flags = Read("ZMPNINF_CAPS", 0);
  return Read("ZMPNINF_CAPS_RESULT", 0);
}

extern "C" __attribute__((visibility("default"))) uint32_t ZMGetPrintNotificationValue(uint32_t* flags) {
  if (flags != nullptr) *flags = Read("ZMPNINF_VALUE", 0);
  return Read("ZMPNINF_VALUE_RESULT", 0);
}
