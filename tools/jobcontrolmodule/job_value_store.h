// Where the job-control module ZANJC64.DLL keeps the job values that the
// driver hands it: per user, in the user's application-data folder
// (AppData\Roaming\ZANJC64), one ini file of values with a section per
// printer and a key per value index ("Value1" the user code ...), and
// beside it the user's sealing key. Texts are kept as they are, but for the
// secrets (job and stored passwords, authentication password and network
// key), which are kept sealed (value_seal.h); numbers as decimal text. A
// value that is empty is not kept. Shared by the module and its tests.
#pragma once

#include <cstdint>
#include <string>

namespace jobcontrolmodule {

// Below the user's application-data folder.
inline constexpr char16_t kStoreFolder[] = u"ZANJC64";
inline constexpr char16_t kValuesFileName[] = u"JobValues.ini";
inline constexpr char16_t kKeyFileName[] = u"JobValues.key";

// The value indexes the module serves: the driver's job values 1 to 11
// and 16, and the three it announces (256 printer language, 257 driver
// version, 258 display language, a number); the display language's record
// of the language operation is kept as "Language".
bool IsServedIndex(uint32_t index);
// The job password (3), the stored password (8), the authentication
// password (10) and the network key (11): kept sealed.
bool IsSecretIndex(uint32_t index);
// The index kept as a number.
constexpr uint32_t kNumberIndex = 258;

// The files of the current user: false when the user's folder cannot be
// found or made.
struct StoreFiles {
  std::u16string values;
  std::u16string key;
};
bool FindStoreFiles(StoreFiles* files);

// The kept text of one value of the printer: false when none is kept, or
// when a sealed one cannot be unsealed (no key, or a damaged text).
bool ReadStoredValue(const StoreFiles& files, const std::u16string& printer, uint32_t index, std::u16string* text);
// Keeps the text (an empty one drops the value): false when it cannot be
// written (or, for a secret, when no key can be made).
bool WriteStoredValue(const StoreFiles& files, const std::u16string& printer, uint32_t index,
                      const std::u16string& text);
// The record of the language operation as its own key: false when it
// cannot be written.
bool WriteStoredLanguage(const StoreFiles& files, const std::u16string& printer, uint16_t primary, uint16_t sub);

}  // namespace jobcontrolmodule
