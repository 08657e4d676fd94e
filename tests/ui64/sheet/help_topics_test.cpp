// The help map: ascending ids ended by id 0 with the one repeated id
// 13405; a row for every help id the sample's dialog records carry; a
// button that opens a dialog carries that dialog's topic; the lookup's
// misses (0, 100) and its first-row answer.
#include <gtest/gtest.h>

#include <string>

#include "items/name_tables.h"
#include "ui64/sheet/help_topics.h"

namespace help_topics_test {

TEST(HelpTopics, MapIsAscendingAndEnded) {
  int count = 0;
  const HelpTopicRow* rows = GetHelpTopicTable(&count);
  ASSERT_GT(count, 0);
  EXPECT_EQ(rows[count].helpId, 0);
  EXPECT_EQ(rows[count].topic, nullptr);
  int repeats = 0;
  for (int i = 1; i < count; ++i) {
    ASSERT_LE(rows[i - 1].helpId, rows[i].helpId) << "row " << i;
    if (rows[i - 1].helpId == rows[i].helpId) {
      ++repeats;
      EXPECT_EQ(rows[i].helpId, 13405);
    }
  }
  EXPECT_EQ(repeats, 1);
}

TEST(HelpTopics, EveryHelpIdOfTheDialogsHasATopic) {
  const NameTables* tables = GetTemplateNameTables();
  for (int d = 0; d < tables->dialogCount; ++d) {
    const DialogRecord& dialog = tables->dialogs[d];
    if (dialog.helpId != 0) {
      EXPECT_NE(FindHelpTopic(static_cast<uint16_t>(dialog.helpId)), nullptr) << dialog.symbol;
    }
    for (int i = 0; i < dialog.controlCount; ++i) {
      uint16_t id = dialog.controls[i].helpId;
      if (id != 0) EXPECT_NE(FindHelpTopic(id), nullptr) << dialog.symbol << " control " << dialog.controls[i].controlId;
    }
  }
}

// A button keyed by a dialog's name key opens that dialog: F1 on it shows
// the dialog's page topic, or for a dialog without one a topic of its own.
TEST(HelpTopics, AButtonThatOpensADialogLeadsToThatDialogsTopic) {
  const NameTables* tables = GetTemplateNameTables();
  int openers = 0;
  for (int d = 0; d < tables->dialogCount; ++d) {
    const DialogRecord& dialog = tables->dialogs[d];
    for (int i = 0; i < dialog.controlCount; ++i) {
      const ControlRecord& button = dialog.controls[i];
      if (button.controlType != 24 || button.nameKey == 0) continue;
      for (int o = 0; o < tables->dialogCount; ++o) {
        const DialogRecord& opened = tables->dialogs[o];
        if (o == d || opened.nameKey != button.nameKey) continue;
        ++openers;
        EXPECT_NE(button.helpId, 0) << dialog.symbol << " control " << button.controlId;
        if (opened.helpId != 0) {
          EXPECT_EQ(button.helpId, opened.helpId) << dialog.symbol << " control " << button.controlId;
        }
      }
    }
  }
  EXPECT_GT(openers, 0);
}

TEST(HelpTopics, Lookup) {
  struct Case {
    const char* name;
    uint16_t id;
    const char16_t* topic;  // null: none
  } cases[] = {
      {"id 0", 0, nullptr},
      {"an id the map lacks", 100, nullptr},
      {"OK buttons", 101, u"tplxContext_rtf/IDH_KEY_COM_OK.htm"},
      {"colour profile", 13405, u"tplxColor_rtf/IDH_TAB_PRINTQUALITY_MATCH.htm#editcolorprofile"},
      {"preset page", 20101, u"tplx_rtf/IDH_TAB_PRESET.htm"},
      {"the last row", 26201, u"tplx_rtf/IDH_DLG_ADVANCED_LIMITATION.htm"},
  };
  for (const Case& c : cases) {
    const WCHAR* topic = FindHelpTopic(c.id);
    if (c.topic == nullptr) {
      EXPECT_EQ(topic, nullptr) << c.name;
    } else {
      ASSERT_NE(topic, nullptr) << c.name;
      EXPECT_EQ(std::u16string(topic), c.topic) << c.name;
    }
  }
}

}  // namespace help_topics_test
