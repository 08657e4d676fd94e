// Readers of a context's image: each status-byte getter reads its own
// item's byte (each byte set alone in turn); the DEVMODE field readers
// read their fixed offsets; null images answer 0.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "context/context.h"
#include "items/item_ids.h"
#include "items/settings_image.h"
#include "ui64/services/context_accessors.h"
#include "win/spool.h"

namespace {

// Each row's status byte is set alone in turn and every getter is read, so a getter that reads
// another item's byte fails on that row.
TEST(ContextAccessors, StatusBytesOfTheirItems) {
  using Getter = uint8_t (*)(const SettingsContext*);
  struct Row {
    const char* name;
    uint16_t item;
    Getter get;
  };
  const Row rows[] = {
      {"xdmPrintLog", kItemPrintLog, GetPrintLogFlag},
      {"xdmBiDirect", kItemBiDirect, GetBiDirectFlag},
      {"xdmNoPermission", kItemNoPermission, GetNoPermissionFlag},
      {"xdmPresentUIMode", kItemPresentUIMode, GetPresentUIMode},
      {"xdmUserCodeGet", kItemUserCodeGet, GetUserCodeGetFlag},
  };
  // The image has the full settings size, so DmSetStatusByte writes inside it for every item
  // listed.
  std::vector<BYTE> image(GetSettingsImageSize(), 0);
  SettingsContext context = {};
  context.image = image.data();
  for (const Row& set : rows) {
    // Cleared before each row, so only the byte of the item being set is 1.
    std::fill(image.begin(), image.end(), 0);
    DmSetStatusByte(image.data(), set.item, 1);
    for (const Row& read : rows) EXPECT_EQ(read.get(&context), read.item == set.item ? 1 : 0) << set.name;
  }
  // A context with no image answers 0, and so does a null context.
  SettingsContext empty = {};
  EXPECT_EQ(GetPrintLogFlag(&empty), 0);
  EXPECT_EQ(GetUserCodeGetFlag(nullptr), 0);
}

TEST(ContextAccessors, DevmodeFields) {
  std::vector<BYTE> image(GetSettingsImageSize(), 0);
  // The getters are expected to read fixed offsets 446 and 810; the other bytes stay 0.
  image[446] = 3;
  image[810] = 0x81;
  DEVMODEW dm = {};
  dm.dmColor = 2;
  // The DEVMODEW is copied to the image's start, where DmGetColor reads dmColor.
  std::memcpy(image.data(), &dm, sizeof dm);
  EXPECT_EQ(DmGetPrivatePart(image.data()), image.data() + 220);
  EXPECT_EQ(DmGetNupPostKind(image.data()), 3);
  EXPECT_EQ(DmGetMachineTypeByte(image.data()), 0x81);
  EXPECT_EQ(DmGetColor(image.data()), 2);
  EXPECT_EQ(DmGetPrivatePart(nullptr), nullptr);
  EXPECT_EQ(DmGetColor(nullptr), 0);
}

}  // namespace
