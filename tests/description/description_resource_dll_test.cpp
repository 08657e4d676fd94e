// The UI resource DLL name: the one the sample printer's description
// names, and none without a description.
#include <gtest/gtest.h>

#include <string>

#include "context/context.h"
#include "description/description_resource_dll.h"
#include "support/sample_printer.h"

namespace {

using ResourceDllNameTest = sampleprinter::SampleContextTest;

TEST_F(ResourceDllNameTest, NameOfTheDescription) {
  const WCHAR* name = GetResourceDllName(context_);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::u16string(name), u"ZTAEC1US.DLL");
  const DescriptionImage* own = context_->description;
  context_->description = nullptr;
  EXPECT_EQ(GetResourceDllName(context_), nullptr);
  context_->description = own;
  EXPECT_EQ(GetResourceDllName(nullptr), nullptr);
}

}  // namespace
