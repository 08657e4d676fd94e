// The dialogs' static tables, each its end row until the dialogs that read
// it fill it.
#include "ui64/services/dialog_tables.h"

namespace {

constexpr HelpTopicRow kHelpTopics[] = {{0, nullptr}};
constexpr ListCellSizeRow kListCells[] = {{0, 0, 0}};
constexpr ControlDrawRow kControlDraws[] = {{}};
constexpr PictureAreaRow kTrayAreas[] = {{}};
constexpr PictureAreaRow kOutputAreas[] = {{}};
constexpr ConditionalAreaRow kConditionalOutputAreas[] = {{}};

constexpr uint32_t kPageNoChange1 = 1020;
constexpr uint32_t kPageNoChange2 = 1025;

}  // namespace

const HelpTopicRow* GetHelpTopicTable() { return kHelpTopics; }

const ListCellSizeRow* GetListCellTable() { return kListCells; }

const ControlDrawRow* GetControlDrawTable() { return kControlDraws; }

const PictureAreaRow* GetControlTableA(uint32_t /*modelCode*/, uint32_t /*ignored*/) { return kTrayAreas; }

const PictureAreaRow* GetControlTableB(uint32_t /*modelCode*/, uint32_t /*ignored*/) { return kOutputAreas; }

const ConditionalAreaRow* GetControlTableC(uint32_t /*modelCode*/, uint32_t /*ignored*/) {
  return kConditionalOutputAreas;
}

int IsNotPage1020Or1025(uint32_t pageId) { return pageId == kPageNoChange1 || pageId == kPageNoChange2 ? 0 : 1; }
