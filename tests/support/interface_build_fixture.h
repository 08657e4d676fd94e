// Fixture of the interface DLL's settings services: the interface build's
// table in force (it stays in force for the rest of the process, as in
// the DLL), then a context of the sample printer with the state seams'
// doubles and call log reset around each test; helpers to read and write
// items of a DEVMODE buffer through the context.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "context/context.h"
#include "context/library_ops.h"
#include "items/items.h"
#include "support/devmode_fixture.h"
#include "ui64/entry/interface_library_ops.h"

namespace interfacebuild {

class InterfaceTest : public devmodefixture::DevmodeTest {
 protected:
  void SetUp() override {
    UseInterfaceLibraryOps();
    devmodefixture::DevmodeTest::SetUp();
  }

  // An item of a DEVMODE buffer (GetDevmodeSize bytes), through the
  // context's item table.
  ULONG_PTR GetIn(std::vector<BYTE>& devmode, uint16_t id) {
    BYTE* own = context_->image;
    context_->image = devmode.data();
    ULONG_PTR value = GetItemValue(context_, id);
    context_->image = own;
    return value;
  }
  void SetIn(std::vector<BYTE>& devmode, uint16_t id, ULONG_PTR value) {
    BYTE* own = context_->image;
    context_->image = devmode.data();
    SetItemValue(context_, id, value);
    context_->image = own;
  }
  ULONG_PTR Get(uint16_t id) { return GetItemValue(context_, id); }
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
};

}  // namespace interfacebuild
