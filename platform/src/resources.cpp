// Resources of modules: lookup by type, name and language in the table a
// module exports as StandinResources, and strings of its string table.
#include <cstring>
#include <string>
#include <string_view>

#include "modules.h"
#include "unicode.h"
#include "win/kernel.h"
#include "win/loader.h"
#include "win/strings.h"
#include "world.h"

namespace standin {
namespace {

// A resource type or name: an integer id or a text, as Windows passes them.
struct ResourceId {
  bool isInteger = false;
  WORD integer = 0;
  std::u16string_view text;
};

ResourceId IdOf(LPCWSTR value) {
  ResourceId id;
  if (IS_INTRESOURCE(value)) {
    id.isInteger = true;
    id.integer = static_cast<WORD>(reinterpret_cast<uintptr_t>(value));
    return id;
  }
  std::u16string_view text(value, Length16(value));
  // "#123" names the integer id 123.
  if (text.size() >= 2 && text.size() <= 6 && text[0] == u'#') {
    uint32_t n = 0;
    bool digits = true;
    for (char16_t c : text.substr(1)) {
      if (c < u'0' || c > u'9') digits = false;
      n = n * 10 + static_cast<uint32_t>(c - u'0');
    }
    if (digits && n <= 0xFFFF) {
      id.isInteger = true;
      id.integer = static_cast<WORD>(n);
      return id;
    }
  }
  id.text = text;
  return id;
}

bool SameId(const ResourceId& a, const ResourceId& b) {
  if (a.isInteger != b.isInteger) return false;
  return a.isInteger ? a.integer == b.integer : EqualNoCase(a.text, b.text);
}

// Whether a table entry's type or name is the id: an integer compared as
// it stands, a text as IdOf reads it.
bool IsId(LPCWSTR value, const ResourceId& id) {
  if (IS_INTRESOURCE(value)) return id.isInteger && id.integer == static_cast<WORD>(reinterpret_cast<uintptr_t>(value));
  return SameId(IdOf(value), id);
}

WORD UserLanguage() { return static_cast<WORD>(ProfileInt("lcid", 0x0409) & 0xFFFF); }

// Finds a resource; exact asks for that language only, else the user's
// language wins, then a neutral one, then one of the user's primary
// language, then the first listed. Sets the Windows error when none fits.
const STANDIN_RESOURCE* FindEntry(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, bool exact) {
  if (type == nullptr || name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const STANDIN_RESOURCE_TABLE* table = nullptr;
  if (!ModuleResourceTable(module, &table)) return nullptr;
  if (table == nullptr || table->count == 0) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  ResourceId wantedType = IdOf(type);
  ResourceId wantedName = IdOf(name);
  bool typeSeen = false;
  bool nameSeen = false;
  const STANDIN_RESOURCE* best = nullptr;
  int bestRank = 0;
  for (DWORD i = 0; i < table->count; ++i) {
    const STANDIN_RESOURCE& e = table->entries[i];
    if (e.type == nullptr || e.name == nullptr || !IsId(e.type, wantedType)) continue;
    typeSeen = true;
    if (!IsId(e.name, wantedName)) continue;
    nameSeen = true;
    int rank = 1;
    if (e.language == language) {
      rank = 4;
    } else if (exact) {
      continue;
    } else if (PRIMARYLANGID(e.language) == LANG_NEUTRAL) {
      rank = 3;
    } else if (PRIMARYLANGID(e.language) == PRIMARYLANGID(language)) {
      rank = 2;
    }
    if (rank > bestRank) {
      best = &e;
      bestRank = rank;
    }
  }
  if (best != nullptr) return best;
  SetLastError(!typeSeen   ? ERROR_RESOURCE_TYPE_NOT_FOUND
               : !nameSeen ? ERROR_RESOURCE_NAME_NOT_FOUND
                           : ERROR_RESOURCE_LANG_NOT_FOUND);
  return nullptr;
}

// The table entry behind a resource handle of the module, or null when the
// handle is not one of its entries.
const STANDIN_RESOURCE* EntryOf(HMODULE module, HRSRC resource) {
  const STANDIN_RESOURCE_TABLE* table = nullptr;
  if (resource == nullptr || !ModuleResourceTable(module, &table) || table == nullptr) return nullptr;
  uintptr_t first = reinterpret_cast<uintptr_t>(table->entries);
  uintptr_t at = reinterpret_cast<uintptr_t>(resource);
  uintptr_t size = sizeof(STANDIN_RESOURCE);
  if (at < first || at >= first + table->count * size || (at - first) % size != 0) return nullptr;
  return reinterpret_cast<const STANDIN_RESOURCE*>(resource);
}

WORD ReadWord(const BYTE* p) {
  WORD w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The text of string id in the module's string table: *text points into
// the resource (unterminated), *length its units. False with the last error
// set when the string is missing or the block is malformed.
bool FindString(HMODULE module, UINT id, const WCHAR** text, int* length) {
  if (id > 0xFFFF) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  const STANDIN_RESOURCE* block = FindEntry(module, RT_STRING, MAKEINTRESOURCEW((id >> 4) + 1), UserLanguage(), false);
  if (block == nullptr) return false;
  const auto* bytes = static_cast<const BYTE*>(block->data);
  if (bytes == nullptr || reinterpret_cast<uintptr_t>(bytes) % alignof(WCHAR) != 0) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
  }
  size_t at = 0;
  for (UINT index = 0;; ++index) {
    if (at + 2 > block->size) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return false;
    }
    WORD count = ReadWord(bytes + at);
    at += 2;
    if (at + count * 2u > block->size) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return false;
    }
    if (index == (id & 15)) {
      if (count == 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
      }
      *text = reinterpret_cast<const WCHAR*>(bytes + at);
      *length = count;
      return true;
    }
    at += count * 2u;
  }
}

// Bytes of the character at text[i] in the ANSI code page (a surrogate
// pair is one character); *units receives the UTF-16 units it took.
std::string AnsiCharacter(const WCHAR* text, int length, int i, int* units) {
  *units = 1;
  if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
    *units = 2;
  }
  char bytes[8];
  int n = WideCharToMultiByte(CP_ACP, 0, text + i, *units, bytes, sizeof bytes, nullptr, nullptr);
  return n > 0 ? std::string(bytes, static_cast<size_t>(n)) : std::string("?");
}

}  // namespace
}  // namespace standin

WINBASEAPI HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  const STANDIN_RESOURCE* e = standin::FindEntry(hModule, lpType, lpName, standin::UserLanguage(), false);
  return reinterpret_cast<HRSRC>(const_cast<STANDIN_RESOURCE*>(e));
}

WINBASEAPI HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage) {
  bool exact = wLanguage != MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
  WORD language = exact ? wLanguage : standin::UserLanguage();
  const STANDIN_RESOURCE* e = standin::FindEntry(hModule, lpType, lpName, language, exact);
  return reinterpret_cast<HRSRC>(const_cast<STANDIN_RESOURCE*>(e));
}

WINBASEAPI HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
  const STANDIN_RESOURCE* e = standin::EntryOf(hModule, hResInfo);
  if (e == nullptr || e->data == nullptr) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return const_cast<void*>(e->data);
}

WINBASEAPI LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

WINBASEAPI DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  const STANDIN_RESOURCE* e = standin::EntryOf(hModule, hResInfo);
  if (e == nullptr) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  return e->size;
}

WINBASEAPI BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

WINBASEAPI int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (lpBuffer == nullptr || cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cchBufferMax > 0) lpBuffer[0] = 0;
  const WCHAR* text = nullptr;
  int length = 0;
  if (!standin::FindString(hInstance, uID, &text, &length)) return 0;
  if (cchBufferMax == 0) {
    std::memcpy(lpBuffer, &text, sizeof text);
    return length;
  }
  int copied = length < cchBufferMax ? length : cchBufferMax - 1;
  std::memcpy(lpBuffer, text, static_cast<size_t>(copied) * sizeof(WCHAR));
  lpBuffer[copied] = 0;
  return copied;
}

WINBASEAPI int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (lpBuffer == nullptr || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  lpBuffer[0] = 0;
  const WCHAR* text = nullptr;
  int length = 0;
  if (!standin::FindString(hInstance, uID, &text, &length)) return 0;
  // Whole characters only: one that does not fit ends the copy.
  int used = 0;
  for (int i = 0, units = 1; i < length; i += units) {
    std::string bytes = standin::AnsiCharacter(text, length, i, &units);
    if (used + static_cast<int>(bytes.size()) > cchBufferMax - 1) break;
    std::memcpy(lpBuffer + used, bytes.data(), bytes.size());
    used += static_cast<int>(bytes.size());
  }
  lpBuffer[used] = 0;
  return used;
}
