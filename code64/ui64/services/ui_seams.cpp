// Seams of the interface DLL: the least behaviour of operations whose own
// modules are still to come.
#include "ui64/services/ui_seams.h"

#include <vector>

namespace {

std::vector<OpenItemDialogCall> gOpenItemDialogCalls;
int gOpenItemDialogAnswer = 0;
OpenItemDialogProbe gOpenItemDialogProbe = nullptr;

}  // namespace

int OpenItemDialog(SettingsContext* context, int mode, uint16_t dialogId, void* /*data*/) {
  gOpenItemDialogCalls.push_back({dialogId, mode});
  if (gOpenItemDialogProbe != nullptr) gOpenItemDialogProbe(context, dialogId);
  return gOpenItemDialogAnswer;
}

const OpenItemDialogCall* GetOpenItemDialogCalls(int* count) {
  if (count != nullptr) *count = static_cast<int>(gOpenItemDialogCalls.size());
  return gOpenItemDialogCalls.data();
}

void ClearOpenItemDialogCalls() {
  gOpenItemDialogCalls.clear();
  gOpenItemDialogAnswer = 0;
  gOpenItemDialogProbe = nullptr;
}

void SetOpenItemDialogAnswer(int answer, OpenItemDialogProbe probe) {
  gOpenItemDialogAnswer = answer;
  gOpenItemDialogProbe = probe;
}

void BuildSettingsSummary(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {}
