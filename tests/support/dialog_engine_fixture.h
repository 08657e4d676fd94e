// The dialog engine's test suite: the interface services' world with the
// package's UI resource module, and ways to open any dialog of the sample
// context on the engine: a dialog modally with DialogBoxParamW and a page
// as the one page of a sheet while the UI script plays the user, or either
// modeless in a hidden frame (the page procedure or the dialog procedure)
// so that a test sees each message's effect before the next one runs. Control-type rows and feature-module
// handlers a test installs are put back after it.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "modules/feature_modules.h"
#include "modules/module_list.h"
#include "outside/resource_strings.h"
#include "standin/ui_script.h"
#include "support/control_type_rows.h"
#include "support/ui_services_fixture.h"
#include "ui64/sheet/dialog_procs.h"
#include "ui64/sheet/item_dispatch.h"
#include "win/commctrl.h"
#include "win/windows.h"

namespace dialogengine {

inline constexpr char kPackageModule[] = "ZTAEC1US.DLL";

class DialogEngineTest : public uiservices::UiServicesTest<kPackageModule> {
 protected:
  void TearDown() override {
    for (HWND window : windows_) {
      RunPosted(window);
      if (IsWindow(window)) DestroyWindow(window);
    }
    windows_.clear();
    if (frame_ != nullptr) DestroyWindow(frame_);
    frame_ = nullptr;
    controltyperows::UseControlTypeRows(nullptr, 0);
    UiServicesTest::TearDown();
  }

  HMODULE Module() { return LoadResourceDll(context_); }

  // Runs dialog `id` (one that is no page) modally on the engine's dialog
  // procedure while the script runs `steps` (an empty script ends it as
  // Cancel would); the dialog's result. A failed step fails the test.
  INT_PTR RunDialog(uint16_t id, std::vector<standin::UiStep> steps) {
    context_->dialogId = id;
    standin::SetUiScript(std::move(steps));
    INT_PTR result =
        DialogBoxParamW(Module(), MAKEINTRESOURCEW(id), nullptr, ItemDialogProc, reinterpret_cast<LPARAM>(context_));
    EXPECT_EQ(standin::UiScriptFailure(), "");
    return result;
  }

  // Runs dialog `id` (a page) as the one page of a modal sheet while the
  // script runs `steps`; PropertySheetW's result.
  INT_PTR RunPage(uint16_t id, std::vector<standin::UiStep> steps) {
    HMODULE comctl = LoadLibraryW(u"comctl32.dll");
    auto createPage = reinterpret_cast<PFNCREATEPROPSHEETPAGEW>(GetProcAddress(comctl, "CreatePropertySheetPageW"));
    auto propertySheet = reinterpret_cast<PFNPROPERTYSHEETW>(GetProcAddress(comctl, "PropertySheetW"));
    if (createPage == nullptr || propertySheet == nullptr) {
      ADD_FAILURE() << "comctl32.dll has no property sheets";
      FreeLibrary(comctl);
      return -1;
    }
    PROPSHEETPAGEW page = Page(id);
    HPROPSHEETPAGE handle = createPage(&page);
    EXPECT_NE(handle, nullptr);
    PROPSHEETHEADERW header = {};
    header.dwSize = sizeof(header);
    header.pszCaption = u"Sheet";
    header.nPages = 1;
    header.phpage = &handle;
    standin::SetUiScript(std::move(steps));
    INT_PTR result = propertySheet(&header);
    EXPECT_GE(result, 0) << "the sheet did not run";
    EXPECT_EQ(standin::UiScriptFailure(), "");
    FreeLibrary(comctl);
    return result;
  }

  // The page record of dialog `id` on the context.
  PROPSHEETPAGEW Page(uint16_t id) {
    PROPSHEETPAGEW page = {};
    page.dwSize = sizeof(page);
    page.hInstance = Module();
    page.pszTemplate = MAKEINTRESOURCEW(id);
    page.pfnDlgProc = ItemPageProc;
    page.lParam = reinterpret_cast<LPARAM>(context_);
    return page;
  }

  // A hidden top-level window standing for the sheet of modeless pages and
  // the owner of modeless dialogs.
  HWND Frame() {
    if (frame_ == nullptr) {
      frame_ = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    }
    return frame_;
  }

  // Dialog `id` made modeless on the page procedure in the frame: its
  // WM_INITDIALOG has run, nothing it posted has.
  HWND OpenPage(uint16_t id) {
    page_ = Page(id);
    HWND window = CreateDialogParamW(Module(), MAKEINTRESOURCEW(id), Frame(), ItemPageProc,
                                     reinterpret_cast<LPARAM>(&page_));
    EXPECT_NE(window, nullptr);
    windows_.push_back(window);
    return window;
  }

  // Dialog `id` made modeless on the dialog procedure, as OpenPage.
  HWND OpenDialog(uint16_t id) {
    context_->dialogId = id;
    HWND window =
        CreateDialogParamW(Module(), MAKEINTRESOURCEW(id), Frame(), ItemDialogProc, reinterpret_cast<LPARAM>(context_));
    EXPECT_NE(window, nullptr);
    windows_.push_back(window);
    return window;
  }

  // Runs what was posted to the window (a filtered peek: the script is
  // not asked).
  static void RunPosted(HWND window) {
    MSG message = {};
    while (PeekMessageW(&message, window, 0, 0xFFFF, PM_REMOVE)) DispatchMessageW(&message);
  }

  // Row `row` of the context's feature-module list, to give a test handler.
  FeatureModule& ModuleRow(int row) { return GetFeatureModuleList(context_)->rows[row]; }

  DialogRecord* Dialog(uint16_t id) { return FindDialog(context_, id); }
  ControlRecord* Control(uint16_t dialogId, uint16_t controlId) {
    return FindControlByCtrlId(context_, Dialog(dialogId), controlId);
  }

  PROPSHEETPAGEW page_ = {};
  std::vector<HWND> windows_;
  HWND frame_ = nullptr;
};

}  // namespace dialogengine
