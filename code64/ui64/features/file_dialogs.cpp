// File-dialog kinds of the dialog table and the checks of file names.
#include "ui64/features/file_dialogs.h"

#include <cwctype>

#include "items/name_tables.h"
#include "win/files.h"
#include "win/strings.h"

namespace {

// The kinds, bits of a dialog record's flags word.
constexpr uint16_t kFileKindBitmap = 0x0400;
constexpr uint16_t kFileKindOverlaySave = 0x0800;
constexpr uint16_t kFileKindOverlayRefer = 0x1000;
constexpr uint16_t kFileKindProfile = 0x4000;
// The overlay dialog checks its typed name against the overlay pattern.
constexpr uint16_t kDialogOverlay = 1037;
// Bytes of the 8-bit form of a path.
constexpr int kNarrowPathBytes = 1025;

}  // namespace

BOOL CanReadFile(const WCHAR* path) {
  if (path == nullptr || path[0] == 0) return FALSE;
  char narrow[kNarrowPathBytes] = {};
  if (WideCharToMultiByte(CP_ACP, 0, path, -1, narrow, kNarrowPathBytes, nullptr, nullptr) == 0) return FALSE;
  narrow[kNarrowPathBytes - 1] = 0;
  HFILE file = _lopen(narrow, OF_READ);
  if (file == HFILE_ERROR) return FALSE;
  _lclose(file);
  return TRUE;
}

const WCHAR* GetFileDialogPattern(const DialogRecord* dialog) {
  uint16_t flags = dialog != nullptr ? dialog->flags : 0;
  if ((flags & kFileKindProfile) != 0) return u"*.ztm";
  if ((flags & kFileKindBitmap) != 0) return u"*.bmp";
  if ((flags & (kFileKindOverlaySave | kFileKindOverlayRefer)) != 0) return u"*.kpo";
  if (dialog != nullptr && dialog->dialogId == kDialogOverlay) return u"*.kpo";
  return u"*.kst";
}

BOOL HasFileDialogExtension(const DialogRecord* dialog, const WCHAR* text) {
  const WCHAR* pattern = GetFileDialogPattern(dialog);
  if (pattern[0] == u'*' && pattern[1] == u'.' && pattern[2] == u'*' && pattern[3] == 0) return TRUE;
  if (text == nullptr || text[0] != u'.') return FALSE;
  const WCHAR* extension = pattern + 2;
  for (int i = 0; i < 3; ++i) {
    WCHAR letter = extension[i];
    WCHAR typed = text[i + 1];
    if (typed != letter && typed != static_cast<WCHAR>(std::towupper(letter))) return FALSE;
  }
  return TRUE;
}
