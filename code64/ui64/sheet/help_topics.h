// The help map: the HTML Help topic of every help context id that the
// dialog records carry (page ids from 20101, control ids below), and its
// lookup.
#pragma once

#include <cstdint>

#include "win/types.h"

// A help context id and the topic path in the help file (folder, slash,
// topic page, optionally "#" and the place of the control); id 0 ends the
// map.
struct HelpTopicRow {
  uint16_t helpId;
  const WCHAR* topic;
};
static_assert(sizeof(HelpTopicRow) == 16);

// The map in ascending id order, ended by its id-0 row; `count` gets the
// rows before the end row.
const HelpTopicRow* GetHelpTopicTable(int* count);
// The topic path of the map's first row with the id; null for id 0 and for
// an id the map does not hold.
const WCHAR* FindHelpTopic(uint16_t helpId);
