// The job values file and the sealing key of the current user, through the
// stand-in's folder and profile functions, as a package DLL works.
#include "job_value_store.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include "value_seal.h"
#include "win/windows.h"

namespace jobcontrolmodule {

namespace {

constexpr char16_t kKeySection[] = u"Seal";
constexpr char16_t kKeyName[] = u"Key";
constexpr char16_t kLanguageKey[] = u"Language";
// The start of the name of the mutex under which a process makes a user's
// sealing key; the key file's path (a name holds no backslash) follows.
constexpr char16_t kKeyMutexPrefix[] = u"Local\\ZANJC64SealKey:";
// The longest kept text read back: a sealed authentication password (193
// characters, 386 bytes) is under 1,600 characters.
constexpr DWORD kReadChars = 4096;

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The ASCII of a text; false when it holds any other character.
bool Narrow(const std::u16string& text, std::string* ascii) {
  ascii->clear();
  for (char16_t c : text) {
    if (c >= 0x80) return false;
    *ascii += static_cast<char>(c);
  }
  return true;
}

std::u16string KeyOf(uint32_t index) { return u"Value" + Widen(std::to_string(index)); }

// The key's text; false when it is missing, empty or too long to be ours.
bool ReadKey(const std::u16string& file, const std::u16string& section, const std::u16string& key,
             std::u16string* text) {
  std::vector<char16_t> buffer(kReadChars, 0);
  DWORD n = GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", buffer.data(), kReadChars, file.c_str());
  if (n == 0 || n >= kReadChars - 1) return false;
  text->assign(buffer.data(), n);
  return true;
}

// The sealing key kept in the key file; false when there is none.
bool ReadSealKey(const StoreFiles& files, uint8_t* key) {
  std::u16string hex;
  std::string ascii;
  std::string bytes;
  if (!ReadKey(files.key, kKeySection, kKeyName, &hex) || !Narrow(hex, &ascii) || !FromHex(ascii, &bytes) ||
      bytes.size() != kSealKeyBytes) {
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), key);
  return true;
}

// Holds the mutex that every process of the user shares while a key is
// made, so that two processes finding no key at once do not each keep a
// key of their own (the values one of them sealed could then never be
// opened).
class KeyMakingLock {
 public:
  explicit KeyMakingLock(const std::u16string& keyFile) {
    std::u16string name = kKeyMutexPrefix + keyFile;
    std::replace(name.begin() + std::size(kKeyMutexPrefix) - 1, name.end(), u'\\', u'/');
    mutex_ = CreateMutexW(nullptr, FALSE, name.c_str());
    // An owner that died left nothing half-made: the key is one ini write.
    DWORD wait = mutex_ != nullptr ? WaitForSingleObject(mutex_, INFINITE) : WAIT_FAILED;
    held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  }
  ~KeyMakingLock() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_ != nullptr) CloseHandle(mutex_);
  }
  KeyMakingLock(const KeyMakingLock&) = delete;
  KeyMakingLock& operator=(const KeyMakingLock&) = delete;
  bool held() const { return held_; }

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};

// The user's sealing key; with `make`, a new one is drawn and kept when
// there is none. False when there is none (and none could be made).
bool LoadSealKey(const StoreFiles& files, bool make, uint8_t* key) {
  if (ReadSealKey(files, key)) return true;
  if (!make) return false;
  KeyMakingLock lock(files.key);
  if (!lock.held()) return false;
  // Another process may have kept one while this one waited.
  if (ReadSealKey(files, key)) return true;
  std::random_device random;
  std::string drawn(kSealKeyBytes, '\0');
  for (char& b : drawn) b = static_cast<char>(random() & 0xFF);
  if (!WritePrivateProfileStringW(kKeySection, kKeyName, Widen(ToHex(drawn)).c_str(), files.key.c_str())) {
    return false;
  }
  std::copy(drawn.begin(), drawn.end(), key);
  return true;
}

// The UTF-16 code units of a text as little-endian bytes, and back.
std::string TextBytes(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

bool BytesText(const std::string& bytes, std::u16string* text) {
  if (bytes.size() % 2 != 0) return false;
  text->clear();
  for (size_t i = 0; i < bytes.size(); i += 2) {
    text->push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return true;
}

}  // namespace

bool IsServedIndex(uint32_t index) {
  return (index >= 1 && index <= 11) || index == 16 || (index >= 256 && index <= 258);
}

bool IsSecretIndex(uint32_t index) { return index == 3 || index == 8 || index == 10 || index == 11; }

bool FindStoreFiles(StoreFiles* files) {
  WCHAR folder[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) {
    return false;
  }
  std::u16string base = std::u16string(folder) + u"\\" + kStoreFolder;
  if (!CreateDirectoryW(base.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  files->values = base + u"\\" + kValuesFileName;
  files->key = base + u"\\" + kKeyFileName;
  return true;
}

bool ReadStoredValue(const StoreFiles& files, const std::u16string& printer, uint32_t index, std::u16string* text) {
  std::u16string kept;
  if (!ReadKey(files.values, printer, KeyOf(index), &kept)) return false;
  if (!IsSecretIndex(index)) {
    *text = kept;
    return true;
  }
  uint8_t key[kSealKeyBytes];
  std::string sealed;
  std::string bytes;
  if (!LoadSealKey(files, false, key) || !Narrow(kept, &sealed) || !UnsealBytes(key, sealed, &bytes)) return false;
  return BytesText(bytes, text) && !text->empty();
}

bool WriteStoredValue(const StoreFiles& files, const std::u16string& printer, uint32_t index,
                      const std::u16string& text) {
  std::u16string key = KeyOf(index);
  if (text.empty()) {
    // Dropping a value that is not kept is no failure.
    WritePrivateProfileStringW(printer.c_str(), key.c_str(), nullptr, files.values.c_str());
    std::u16string left;
    return !ReadKey(files.values, printer, key, &left);
  }
  std::u16string kept = text;
  if (IsSecretIndex(index)) {
    uint8_t sealKey[kSealKeyBytes];
    if (!LoadSealKey(files, true, sealKey)) return false;
    std::random_device random;
    uint8_t nonce[kSealNonceBytes];
    for (uint8_t& b : nonce) b = static_cast<uint8_t>(random() & 0xFF);
    kept = Widen(SealBytes(sealKey, nonce, TextBytes(text)));
  }
  return WritePrivateProfileStringW(printer.c_str(), key.c_str(), kept.c_str(), files.values.c_str()) != FALSE;
}

bool WriteStoredLanguage(const StoreFiles& files, const std::u16string& printer, uint16_t primary, uint16_t sub) {
  std::u16string text = Widen(std::to_string(primary) + "," + std::to_string(sub));
  return WritePrivateProfileStringW(printer.c_str(), kLanguageKey, text.c_str(), files.values.c_str()) != FALSE;
}

}  // namespace jobcontrolmodule
