// The command base of an Exc handle.
#include "exc_commands.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "context/library_memory.h"
#include "exc_apply.h"
#include "exc_buffer.h"
#include "exc_handle.h"
#include "exc_lines.h"
#include "exclude/exc/exc_values.h"
#include "exclude/support/handle_tables.h"
#include "items/item_ids.h"
#include "exclude/support/tplx_api.h"

namespace {

constexpr char kForceFeedName[] = "FORCEFEED";
// The items a base must have recorded: paper size, orientation, output
// paper and tray.
constexpr int kRequiredBaseItems[] = {kItemPaperSize, kItemOrientation, kItemOutPaperSize, kItemSelectedTray};

// Steps to the next line after a line that does not parse: false at the
// end of the text.
bool SkipLine(const char* text, int* pos) {
  const char* lf = std::strchr(text + *pos, '\n');
  if (lf == nullptr) return false;
  *pos = static_cast<int>(lf - text) + 1;
  return true;
}

// Replaces a text of the handle (base or change list) by a copy of the
// buffer's text with its NUL; false, with the old text kept, when memory
// runs out.
bool StoreText(const CommandBuffer& buffer, char** text, int32_t* length) {
  int counted = CountedLength(&buffer);
  if (counted == 0) {
    FreeMem(*text);
    *text = nullptr;
    *length = 0;
    return true;
  }
  auto* copy = static_cast<char*>(AllocZero(static_cast<size_t>(counted)));
  if (copy == nullptr) return false;
  std::memcpy(copy, buffer.bytes, static_cast<size_t>(counted));
  FreeMem(*text);
  *text = copy;
  *length = counted;
  return true;
}

bool IsCommandName(const char* name) { return FindPjlOption(nullptr, name, kPjlKindCommand) != nullptr; }

// The stored base line by line in its own order: the new text's value
// where it has one, else for a command variable the update's value (or the
// line's own), else the line is dropped.
bool RewriteBase(ExcHandle* handle, const char* text, const char* update) {
  if (handle->base == nullptr) return true;
  CommandBuffer rewritten;
  if (!CreateCommandBuffer(&rewritten)) return false;
  char updateName[kPjlTokenBytes] = {};
  char updateValue[kPjlTokenBytes] = {};
  bool hasUpdate = update != nullptr && ParsePjlSetLine(update, updateName, updateValue) > 0;
  char name[kPjlTokenBytes];
  char value[kPjlTokenBytes];
  char newValue[kPjlTokenBytes];
  bool done = true;
  int pos = 0;
  for (;;) {
    int used = ParsePjlSetLine(handle->base + pos, name, value);
    if (used == kPjlLineEnd) break;
    if (used < 0) {
      if (!SkipLine(handle->base, &pos)) break;
      continue;
    }
    pos += used;
    if (FindCommandValue(text, name, newValue)) {
      done = PjlWriteSet(&rewritten, name, newValue) && done;
    } else if (hasUpdate && IsCommandName(name)) {
      done = PjlWriteSet(&rewritten, name, std::strcmp(updateName, name) == 0 ? updateValue : value) && done;
    }
  }
  done = done && StoreText(rewritten, &handle->base, &handle->baseLength);
  FreeCommandBuffer(&rewritten);
  return done;
}

// Rebuilds the base after a base or an update: refreshes the settings the
// constraints act on, writes the recorded settings as text, forms the
// change list and rewrites the stored base.
int RebuildCommandBase(ExcHandle* handle, const char* update, int applied) {
  if (applied != kAppliedPunchHole) {
    RefreshPaperSettings(handle->context);
    if (applied == kAppliedPunch) FitPunchToHoleKind(handle);
    SyncRecordedValues(handle, true);
  }
  char updateName[kPjlTokenBytes] = {};
  char updateValue[kPjlTokenBytes] = {};
  if (update != nullptr && ParsePjlSetLine(update, updateName, updateValue) <= 0) update = nullptr;
  bool forceFeedUpdate = update != nullptr && std::strcmp(updateName, kForceFeedName) == 0;
  bool finishing = IsRecorded(handle, kItemStapleOn) || IsRecorded(handle, kItemPunchOn);
  char baseFeed[kPjlTokenBytes] = {};
  bool baseHasFeed = FindCommandValue(handle->base, kForceFeedName, baseFeed);

  CommandBuffer text;
  CommandBuffer changes;
  if (!CreateCommandBuffer(&text)) return kExcFailed;
  if (!CreateCommandBuffer(&changes)) {
    FreeCommandBuffer(&text);
    return kExcFailed;
  }
  BuildCommandText(&text, handle);
  if (finishing && baseHasFeed && !forceFeedUpdate) {
    const char* feed = GetForceFeedText(CurrentForceFeedCase(handle));
    if (feed != nullptr) PjlWriteSet(&text, kForceFeedName, feed);
  }
  FormChangeList(handle->base, text.bytes, update, &changes);
  bool keepBase = forceFeedUpdate && finishing && baseHasFeed;
  if (keepBase && std::strcmp(updateValue, baseFeed) != 0) PjlWriteSet(&changes, kForceFeedName, baseFeed);

  int result = kExcDone;
  if (changes.length > 0) {
    result = StoreText(changes, &handle->changeList, &handle->changeLength) ? kExcTooSmall : kExcFailed;
  }
  if (result != kExcFailed && !keepBase && !RewriteBase(handle, text.bytes, update)) result = kExcFailed;
  FreeCommandBuffer(&changes);
  FreeCommandBuffer(&text);
  return result;
}

bool HasRequiredItems(const ExcHandle* handle) {
  for (int item : kRequiredBaseItems) {
    if (!IsRecorded(handle, item)) return false;
  }
  return true;
}

void Report(int* out, int value) {
  if (out != nullptr) *out = value;
}

}  // namespace

bool FormChangeList(const char* base, const char* text, const char* update, CommandBuffer* out) {
  if (base == nullptr || text == nullptr) return true;
  char updateName[kPjlTokenBytes] = {};
  char updateValue[kPjlTokenBytes] = {};
  bool hasUpdate = update != nullptr && ParsePjlSetLine(update, updateName, updateValue) > 0;
  char name[kPjlTokenBytes];
  char value[kPjlTokenBytes];
  char baseValue[kPjlTokenBytes];
  bool done = true;
  int pos = 0;
  for (;;) {
    int used = ParsePjlSetLine(text + pos, name, value);
    if (used == kPjlLineEnd) break;
    if (used < 0) {
      if (!SkipLine(text, &pos)) break;
      continue;
    }
    pos += used;
    if (!FindCommandValue(base, name, baseValue)) continue;
    bool namesIt = hasUpdate && std::strcmp(updateName, name) == 0;
    bool differs = std::strcmp(value, baseValue) != 0;
    bool listed = differs ? !namesIt || std::strcmp(updateValue, value) != 0
                          : namesIt && std::strcmp(updateValue, value) != 0;
    if (listed) done = PjlWriteSet(out, name, value) && done;
  }
  return done;
}

int ExcSetCommandBaseCore(ExcHandle* handle, const char* base, int* changeLength) {
  Report(changeLength, 0);
  if (handle == nullptr) return kExcFailed;
  if (ResetExcHandle(handle, true) != 0) return kExcFailed;
  if (base == nullptr) return kExcBaseRejected;
  char name[kPjlTokenBytes];
  char value[kPjlTokenBytes];
  int pos = 0;
  for (;;) {
    int used = ParsePjlSetLine(base + pos, name, value);
    if (used == kPjlLineSyntaxError) return kExcFailed;
    if (used == kPjlLineEnd) break;
    pos += used;
    const PjlOptionRow* row = FindPjlOption(handle, name, kPjlKindCommand | kPjlKindOption);
    if (row != nullptr) ApplyPjlOption(handle, row, name, value, kApplyBase);
  }
  if (pos == 0 || !HasRequiredItems(handle)) {
    ResetExcHandle(handle, true);
    return kExcBaseRejected;
  }
  size_t length = std::strlen(base) + 1;
  if (length > static_cast<size_t>(INT32_MAX)) return kExcFailed;
  auto* copy = static_cast<char*>(AllocZero(length));
  if (copy == nullptr) return kExcFailed;
  std::memcpy(copy, base, length);
  handle->base = copy;
  handle->baseLength = static_cast<int32_t>(length);
  int result = RebuildCommandBase(handle, nullptr, kAppliedPlain);
  Report(changeLength, handle->changeLength);
  return result;
}

int ExcUpdateCommandCore(ExcHandle* handle, const char* command, int* changeLength) {
  if (handle == nullptr) return kExcFailed;
  if (command == nullptr) return kExcDone;
  Report(changeLength, 0);
  FreeMem(handle->changeList);
  handle->changeList = nullptr;
  handle->changeLength = 0;
  char name[kPjlTokenBytes];
  char value[kPjlTokenBytes];
  if (ParsePjlSetLine(command, name, value) <= 0) return kExcFailed;
  const PjlOptionRow* row = FindPjlOption(handle, name, kPjlKindCommand);
  if (row == nullptr || !IsCommandSettable(handle, row)) return kExcDone;
  // A value the model does not offer now (an option not installed) is not
  // taken: the base keeps its value and the change list names the request
  // as one not taken, as for a value the constraints refuse.
  int applied = IsCommandValueOffered(handle, row, value) ? ApplyPjlOption(handle, row, name, value, kApplyUpdate)
                                                          : kAppliedPlain;
  // The update line as the change list reads it: its first line only.
  char line[2 * kPjlTokenBytes + 32];
  std::snprintf(line, sizeof line, "@PJL SET %s = %s \r\n", name, value);
  int result = RebuildCommandBase(handle, line, applied);
  Report(changeLength, handle->changeLength);
  return result;
}
