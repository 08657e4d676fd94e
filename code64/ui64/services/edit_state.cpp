// Edit state and host checks of the interface DLL.
#include "ui64/services/edit_state.h"

#include "context/context.h"
#include "context/model.h"

namespace {

constexpr uint32_t kHtmlHelpFlag = 0x1;

}  // namespace

int UsesHtmlHelp(const SettingsContext* context) {
  if (context == nullptr) return 0;
  return (ModelNumber(context->model, kModelFlagWord) & kHtmlHelpFlag) != 0 ? 1 : 0;
}
