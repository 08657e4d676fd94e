// Paths and names the lists of the model settings file can keep.
#include "ui64/services/list_paths.h"

#include <memory>
#include <new>
#include <string>

#include "system/file_names.h"
#include "win/strings.h"

namespace {

// Bytes of the ANSI form of the longest path a list keeps: a character of
// the code page takes at most four.
constexpr int kListPathBytes = static_cast<int>(kPathChars) * 4;

// Whether the text's ANSI form, written into `bytes` (`byteRoom` of them),
// converts back into `back` (`backRoom` characters) as the text.
bool RoundTrips(std::u16string_view text, char* bytes, int byteRoom, WCHAR* back, int backRoom) {
  auto chars = static_cast<int>(text.size());
  int written = WideCharToMultiByte(CP_ACP, 0, text.data(), chars, bytes, byteRoom, nullptr, nullptr);
  if (written <= 0) return false;
  int read = MultiByteToWideChar(CP_ACP, 0, bytes, written, back, backRoom);
  return read == chars && std::u16string_view(back, static_cast<size_t>(read)) == text;
}

}  // namespace

bool StoresExactly(std::u16string_view text) {
  if (text.empty()) return true;
  if (text.size() > static_cast<size_t>(INT32_MAX / 4)) return false;
  auto chars = static_cast<int>(text.size());
  int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), chars, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  std::unique_ptr<char[]> ansi(new (std::nothrow) char[static_cast<size_t>(bytes)]);
  std::unique_ptr<WCHAR[]> back(new (std::nothrow) WCHAR[text.size()]);
  if (ansi == nullptr || back == nullptr) return false;
  return RoundTrips(text, ansi.get(), bytes, back.get(), chars);
}

uint16_t CheckListPath(const WCHAR* path) {
  if (path == nullptr || path[0] == 0) return 0;
  std::u16string_view text(path);
  if (text.size() >= kPathChars) return kMessageListPathTooLong;
  // A path the lists keep is short: its round trip needs no allocation.
  char bytes[kListPathBytes];
  WCHAR back[kPathChars];
  return RoundTrips(text, bytes, kListPathBytes, back, static_cast<int>(kPathChars)) ? 0 : kMessageListPathCharacters;
}
