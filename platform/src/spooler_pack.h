// Packing of spooler answers into the caller's one buffer: the fixed
// records first, then every DEVMODE and string they point at. Each answer
// is laid out twice with the same code: once without a buffer to measure
// it, once into the caller's buffer when it is large enough.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "win/kernel.h"
#include "win/spool.h"

namespace standin::spool {

// True when stored DEVMODE bytes are empty or are one DEVMODE whose
// dmSize + dmDriverExtra is exactly their length; anything else (a damaged
// or planted store) is never handed out.
inline bool IsStoredDevmodeSound(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return true;
  constexpr size_t kHeaderEnd = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);
  if (bytes.size() < kHeaderEnd) return false;
  WORD size = 0;
  WORD extra = 0;
  std::memcpy(&size, bytes.data() + offsetof(DEVMODEW, dmSize), sizeof size);
  std::memcpy(&extra, bytes.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
  return size >= kHeaderEnd && static_cast<size_t>(size) + extra == bytes.size();
}

class InfoPacker {
 public:
  // buffer null: measure only. fixedSize: bytes of the fixed records.
  InfoPacker(BYTE* buffer, size_t fixedSize) : buffer_(buffer), used_(fixedSize) {}

  // Copies a string with its terminator; returns its place in the buffer
  // (null while measuring).
  LPWSTR String(const std::u16string& s) { return static_cast<LPWSTR>(Put(s.data(), (s.size() + 1) * 2, 2)); }
  // As String, but an empty string gives a null pointer.
  LPWSTR OptionalString(const std::u16string& s) { return s.empty() ? nullptr : String(s); }
  // A double-NUL list; an empty list gives a null pointer.
  LPWSTR MultiString(const std::vector<std::u16string>& list) {
    if (list.empty()) return nullptr;
    std::u16string joined;
    for (const std::u16string& s : list) {
      joined += s;
      joined += u'\0';
    }
    return String(joined);
  }
  // Copies DEVMODE bytes as stored; empty or unsound bytes give a null
  // pointer.
  LPDEVMODEW Devmode(const std::vector<uint8_t>& bytes) {
    if (bytes.empty() || !IsStoredDevmodeSound(bytes)) return nullptr;
    return static_cast<LPDEVMODEW>(Put(bytes.data(), bytes.size(), 8));
  }
  // Writes fixed record number index of type T.
  template <class T>
  void Record(size_t index, const T& record) {
    if (buffer_ != nullptr) std::memcpy(buffer_ + index * sizeof(T), &record, sizeof(T));
  }
  // Bytes the answer takes so far.
  size_t Size() const { return used_; }

 private:
  void* Put(const void* data, size_t size, size_t align) {
    used_ = (used_ + align - 1) / align * align;
    void* at = nullptr;
    if (buffer_ != nullptr) {
      at = buffer_ + used_;
      std::memcpy(at, data, size);
    }
    used_ += size;
    return at;
  }

  BYTE* buffer_;
  size_t used_;
};

// Runs the two-call protocol: fill(packer) lays the answer out. Sets
// *pcbNeeded; fails with ERROR_INSUFFICIENT_BUFFER when cbBuf is too small
// and ERROR_INVALID_USER_BUFFER for a null buffer of non-zero size.
template <class Fill>
BOOL PackAnswer(size_t fixedSize, LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, Fill fill) {
  InfoPacker measure(nullptr, fixedSize);
  fill(measure);
  size_t needed = measure.Size();
  if (needed > 0xFFFFFFFFu) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  *pcbNeeded = static_cast<DWORD>(needed);
  if (buffer == nullptr && cbBuf != 0) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  if (cbBuf < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  InfoPacker write(buffer, fixedSize);
  fill(write);
  return TRUE;
}

}  // namespace standin::spool
