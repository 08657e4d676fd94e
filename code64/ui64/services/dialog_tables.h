// The static tables that the dialog engine and the feature dialogs read
// through getters: list-box cell sizes, picture placements
// and the picture areas of the tray and output controls. Each table ends
// with its end row; the tables of dialogs still to come hold only that.
#pragma once

#include <cstdint>

#include "win/types.h"

struct PjlTermList;

// The cell size of a list box by control id; control id 0 ends the table.
struct ListCellSizeRow {
  uint16_t controlId;
  uint16_t cellWidth;
  uint16_t cellHeight;
};
static_assert(sizeof(ListCellSizeRow) == 6);

// Where a picture is drawn in its control; picture id 0 ends the table.
struct ControlDrawRow {
  uint16_t pictureId;
  uint16_t backgroundId;
  int16_t x;
  int16_t y;
  uint32_t placement;
  uint16_t width;
  uint16_t height;
  uint32_t kind;
  uint32_t value;
};
static_assert(sizeof(ControlDrawRow) == 24);

// A shift of a picture area while its item has option 1; item 0 ends.
struct AreaShift {
  uint16_t item;
  int32_t dx;
  int32_t dy;
};

// An area of a tray or output picture: it counts while its gate items
// have their options; value 0 (the combo item data to select) ends the
// table. A rectangle with left > right is measured from the control's
// right edge.
struct PictureAreaRow {
  uint32_t id;
  RECT area;
  uint16_t gateItem;
  uint16_t value;
  uint16_t secondGateItem;
  int32_t secondOption;
  const AreaShift* shifts;
};
static_assert(sizeof(PictureAreaRow) == 40);

// The same with a condition list that must hold.
struct ConditionalAreaRow {
  uint32_t id;
  RECT area;
  uint16_t gateItem;
  uint16_t value;
  uint16_t secondGateItem;
  int32_t secondOption;
  const PjlTermList* conditions;  // null: none
  const AreaShift* shifts;
};
static_assert(sizeof(ConditionalAreaRow) == 48);

const ListCellSizeRow* GetListCellTable();
const ControlDrawRow* GetControlDrawTable();
// The tray areas, the output areas and the output areas with conditions;
// the model code is not used.
const PictureAreaRow* GetControlTableA(uint32_t modelCode, uint32_t ignored);
const PictureAreaRow* GetControlTableB(uint32_t modelCode, uint32_t ignored);
const ConditionalAreaRow* GetControlTableC(uint32_t modelCode, uint32_t ignored);

// 1 unless the page id is 1020 or 1025 (the pages that never mark their
// sheet changed).
int IsNotPage1020Or1025(uint32_t pageId);
