// The texts of the system's own controls (the property sheet's buttons,
// the file dialogs' captions and labels) in the world's language: Japanese
// when the ANSI code page is 932, else English, as the system of that
// language shows them.
#pragma once

namespace standin {

enum class SystemText {
  kOk,
  kCancel,
  kApply,
  kHelp,
  kHelpKey,
  kOpenButton,
  kSaveButton,
  kOpenTitle,
  kSaveAsTitle,
  kFileName,
  kFilesOfType,
};

// The text in the world's language; never null.
const char16_t* GetSystemText(SystemText text);

}  // namespace standin
