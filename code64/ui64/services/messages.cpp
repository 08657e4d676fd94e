// Resource messages, system errors and the progress window.
#include "ui64/services/messages.h"

#include <string>

#include "context/context.h"
#include "context/library_memory.h"
#include "outside/resource_strings.h"
#include "system/printer_names.h"
#include "ui64/services/bounded_format.h"
#include "win/kernel.h"
#include "win/loader.h"
#include "win/user.h"

namespace {

// Characters of a caption and of a message's resource text.
constexpr int kCaptionChars = 261;
// Resource texts load into at most 1024 characters. The slack alone gives each buffer 2048 bytes
// (1024 characters), so the load always fits.
constexpr int kMessageTextChars = 1024;
// Bytes every message buffer has beyond its prefix, argument and suffix.
constexpr size_t kMessageSlackBytes = 2048;
// Bytes a number may take in the formatted text.
constexpr size_t kBytesPerNumber = 32;
constexpr WCHAR kBlankLine[] = u"\r\n\r\n";

size_t TextChars(const WCHAR* text) { return text != nullptr ? std::char_traits<char16_t>::length(text) : 0; }

// Refuses a null request, arguments given with kind 0, and kind 2 with no numbers. Kind 1 with
// null arguments passes.
bool IsRequestValid(const MessageRequest* request) {
  if (request == nullptr) return false;
  if (request->arguments != nullptr && request->argumentKind == kMessageArgsNone) return false;
  return !(request->argumentKind == kMessageArgNumbers && request->argumentCount == 0);
}

// Bytes of each of the three work buffers.
size_t MessageBufferBytes(const MessageRequest* request) {
  // Example: prefix "Hi" and three numbers give 2048 + 3 × 2 + 3 × 32 = 2150 bytes. The count is
  // taken in full even above 8.
  size_t bytes = kMessageSlackBytes;
  if (request->prefix != nullptr) bytes += (TextChars(request->prefix) + 1) * sizeof(WCHAR);
  if (request->argumentKind == kMessageArgString) {
    bytes += (TextChars(static_cast<const WCHAR*>(request->arguments)) + 1) * sizeof(WCHAR);
  } else if (request->argumentKind == kMessageArgNumbers) {
    bytes += request->argumentCount * kBytesPerNumber;
  }
  if (request->suffix != nullptr) bytes += (TextChars(request->suffix) + 1) * sizeof(WCHAR);
  return bytes;
}

// Appends to a buffer of `capacity` characters, cutting at its end.
class MessageText {
 public:
  MessageText(WCHAR* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}
  void Append(const WCHAR* text) {
    // Stops one short of capacity so the terminator always fits. A null text writes only the
    // terminator, and later appends continue after what is already there.
    for (const WCHAR* c = text; c != nullptr && *c != 0 && length_ + 1 < capacity_; ++c) buffer_[length_++] = *c;
    buffer_[length_] = 0;
  }

 private:
  WCHAR* buffer_;
  size_t capacity_;
  size_t length_ = 0;
};

// The message id's text formatted over the request's arguments into
// `formatted`; false when the kind has arguments but no way to use them.
bool FormatMessageText(const MessageRequest* request, const WCHAR* resource, WCHAR* formatted, size_t chars) {
  // Null arguments copy the text as it is, whatever the kind. ShowMessageStyled sets kind 1 with
  // no argument, so it lands here.
  if (request->arguments == nullptr) {
    // Without arguments the text stands as it is: no placeholder is read.
    MessageText(formatted, chars).Append(resource);
    return true;
  }
  if (request->argumentKind == kMessageArgString) {
    const WCHAR* strings[1] = {static_cast<const WCHAR*>(request->arguments)};
    FormatBounded(formatted, chars, resource, {strings, 1, nullptr, 0});
    return true;
  }
  if (request->argumentKind == kMessageArgNumbers) {
    // Counts above 8 pass the first number only.
    size_t count = request->argumentCount <= kMessageMaxNumbers ? request->argumentCount : 1;
    FormatBounded(formatted, chars, resource, {nullptr, 0, static_cast<const uint16_t*>(request->arguments), count});
    return true;
  }
  // Reached only for a kind other than 1 or 2; the caller then leaves the message body out of the
  // box.
  return false;
}

void CopyPrinterName(SettingsContext* context, WCHAR* caption, size_t chars) {
  // A null context appends nothing, which leaves an empty caption.
  MessageText(caption, chars).Append(context != nullptr ? GetPrinterName(context) : nullptr);
}

}  // namespace

int ShowResourceMessage(SettingsContext* context, const MessageRequest* request, HWND owner) {
  if (!IsRequestValid(request)) return 0;
  size_t bytes = MessageBufferBytes(request);
  size_t chars = bytes / sizeof(WCHAR);
  ScopedMem message(AllocZero(bytes));
  // Each buffer is allocated only if the one before it was, so checking the last covers all three;
  // ScopedMem frees whatever was allocated.
  ScopedMem formatted(message.get() != nullptr ? AllocZero(bytes) : nullptr);
  ScopedMem resource(formatted.get() != nullptr ? AllocZero(bytes) : nullptr);
  if (resource.get() == nullptr) return 0;
  auto* messageText = static_cast<WCHAR*>(message.get());
  auto* formattedText = static_cast<WCHAR*>(formatted.get());
  auto* resourceText = static_cast<WCHAR*>(resource.get());

  WCHAR caption[kCaptionChars] = {};
  if (request->captionId != 0) {
    LoadResString(context, request->captionId, caption, kCaptionChars, 1);
  } else {
    CopyPrinterName(context, caption, kCaptionChars);
  }

  MessageText text(messageText, chars);
  if (request->prefix != nullptr) {
    text.Append(request->prefix);
    text.Append(kBlankLine);
  }
  LoadResString(context, request->messageId, resourceText, kMessageTextChars, 1);
  // A failed format drops the message body, which leaves only the prefix and suffix.
  if (FormatMessageText(request, resourceText, formattedText, chars)) text.Append(formattedText);
  if (request->suffix != nullptr) {
    text.Append(kBlankLine);
    text.Append(request->suffix);
    text.Append(kBlankLine);
  }
  // The two style words are ORed, so an icon in one and buttons in the other combine.
  return MessageBoxW(owner, messageText, caption, static_cast<UINT>(request->styleB | request->styleA));
}

int ShowWarningResourceMessage(SettingsContext* context, HWND owner, uint16_t messageId, uint16_t buttons) {
  return ShowMessageStyled(context, owner, messageId, MB_ICONWARNING, buttons);
}

int ShowWarningMessage(SettingsContext* context, HWND owner, uint16_t messageId) {
  return ShowWarningResourceMessage(context, owner, messageId, MB_OK);
}

int ShowWarningQuestion(SettingsContext* context, HWND owner, uint16_t messageId) {
  return ShowWarningResourceMessage(context, owner, messageId, MB_OKCANCEL);
}

int ShowMessageWithArgs(SettingsContext* context, HWND owner, uint16_t messageId, const WCHAR* text) {
  MessageRequest request = {};
  request.messageId = messageId;
  request.styleA = MB_ICONWARNING;
  request.argumentKind = kMessageArgString;
  request.arguments = text;
  // A null owner is replaced by the active window, which may itself be null.
  return ShowResourceMessage(context, &request, owner != nullptr ? owner : GetActiveWindow());
}

int ShowMessageStyled(SettingsContext* context, HWND owner, uint16_t messageId, uint16_t styleA, uint16_t styleB) {
  MessageRequest request = {};
  request.messageId = messageId;
  request.styleA = styleA;
  request.styleB = styleB;
  request.argumentKind = kMessageArgString;
  return ShowResourceMessage(context, &request, owner != nullptr ? owner : GetActiveWindow());
}

int ShowSystemErrorMessage(SettingsContext* context, uint32_t errorCode, HWND owner) {
  WCHAR* text = nullptr;
  // The system allocates the text, which is freed with LocalFree below; ignoring inserts keeps any
  // placeholders in it literal.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                    FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                nullptr, errorCode, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  if (length != 0 && text != nullptr) {
    WCHAR caption[kCaptionChars] = {};
    CopyPrinterName(context, caption, kCaptionChars);
    MessageBoxW(owner, text, caption, MB_ICONWARNING);
  }
  // The text is freed even when the length is 0, if the system still set the pointer.
  if (text != nullptr) LocalFree(text);
  // Returns 1 whether or not a box was shown.
  return 1;
}

HWND ShowProgressDialog(SettingsContext* context, HWND /*window*/, uint16_t messageId) {
  HWND owner = GetActiveWindow();
  HMODULE module = LoadResourceDll(context);
  HWND dialog = module != nullptr
                    ? CreateDialogParamW(module, MAKEINTRESOURCEW(kProgressDialogId), owner, nullptr, 0)
                    : nullptr;
  // The text is loaded whether or not the dialog was made, but only when the work area exists;
  // without it the control gets a null text.
  WCHAR* text = context != nullptr && context->work != nullptr ? context->work->textBuffer : nullptr;
  if (text != nullptr) LoadResString(context, messageId, text, kTextBufferChars, 1);
  if (dialog != nullptr) {
    // The title is the printer name, the same as the message boxes' caption.
    SetWindowTextW(dialog, GetPrinterName(context));
    SetDlgItemTextW(dialog, kProgressTextControl, text);
  }
  return dialog;
}

BOOL CloseProgressDialog(void* /*unused*/, HWND window) { return DestroyWindow(window); }
