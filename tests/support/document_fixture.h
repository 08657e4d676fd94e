// Tests of the document and page flow and of the output binding: the
// rendering DLL attached on a world whose driver folder holds the
// package's output module ZTAEC124.DLL (or one of its test builds), PDEVs
// enabled on the sample printer and disabled after the test, their
// surfaces, and what reached the output: the job's file, the module's
// journal, and the stream's shape in block and record codes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gr64/job/doc_flow.h"
#include "gr64/device/pdev.h"
#include "gr64/entry/pdev_enable.h"
#include "gr64/job/page_flow.h"
#include "output_module.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "stream_decoder.h"
#include "support/rendering_fixture.h"
#include "win/windows.h"

namespace document {

inline std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The stream in codes: "F3" for a block, "JOBNAME" for the job-name line,
// "60" for a record; other entries are left out.
inline std::string Shape(const std::vector<BYTE>& bytes) {
  tplxstream::DecodedStream decoded = tplxstream::DecodeStream(bytes.data(), bytes.size(), {});
  std::string shape;
  for (const tplxstream::Entry& e : decoded.entries) {
    char code[8];
    if (e.kind == tplxstream::EntryKind::kBlock) {
      std::snprintf(code, sizeof code, "%02X", e.code);
    } else if (e.kind == tplxstream::EntryKind::kRecord) {
      std::snprintf(code, sizeof code, "%02x", e.code);
    } else if (e.kind == tplxstream::EntryKind::kJobName) {
      std::snprintf(code, sizeof code, "JOBNAME");
    } else {
      continue;
    }
    if (!shape.empty()) shape += ' ';
    shape += code;
  }
  return shape;
}

// The job name the decoder read from the stream's JOBNAME line.
inline std::string JobNameOf(const std::vector<BYTE>& bytes) {
  tplxstream::DecodedStream decoded = tplxstream::DecodeStream(bytes.data(), bytes.size(), {});
  for (const tplxstream::Entry& e : decoded.entries) {
    if (e.kind != tplxstream::EntryKind::kJobName) continue;
    const std::string* name = tplxstream::FindField(e, "name");
    return name != nullptr ? *name : "";
  }
  return "";
}

class DocumentTest : public rendering::RenderingTest {
 protected:
  void SetUp() override {
    RenderingTest::SetUp();
    UseOutputModule("ZTAEC124.DLL");
    std::filesystem::remove_all(standin::HostPathOf(u"C:\\spool"));
  }
  void TearDown() override {
    for (TplxPdev* pdev : pdevs_) DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
    pdevs_.clear();
    rendering::SetPrinterDefault(nullptr);
  }

  // Puts a build of the output module in the driver folder as ZTAEC124.DLL.
  static void UseOutputModule(const std::string& build) {
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/" + build,
                                       standin::DriverFolder() + u"ZTAEC124.DLL"));
  }

  // A PDEV of the sample printer (with the DEVMODE when given), disabled
  // after the test.
  TplxPdev* EnablePdev(std::vector<BYTE>* devmode = nullptr) {
    rendering::EnabledPdev e = rendering::Enable(printer_, devmode);
    EXPECT_NE(e.pdev, nullptr);
    if (e.pdev != nullptr) pdevs_.push_back(e.pdev);
    return e.pdev;
  }
  // Disables a PDEV before the end of the test.
  void DisablePdev(TplxPdev* pdev) {
    for (auto it = pdevs_.begin(); it != pdevs_.end(); ++it) {
      if (*it == pdev) {
        pdevs_.erase(it);
        break;
      }
    }
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
  }
  SURFOBJ* Surface(TplxPdev* pdev) {
    SURFOBJ surface = {};
    surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    surfaces_.push_back(surface);
    return &surfaces_.back();
  }
  BOOL StartDoc(TplxPdev* pdev, const char16_t* name, DWORD job) {
    std::u16string text = name != nullptr ? name : u"";
    return DrvStartDoc(Surface(pdev), name != nullptr ? text.data() : nullptr, job);
  }
  // Prints `pages` empty pages and ends the document.
  void PrintPages(TplxPdev* pdev, int pages) {
    for (int i = 0; i < pages; ++i) {
      EXPECT_TRUE(DrvStartPage(Surface(pdev)));
      EXPECT_TRUE(DrvSendPage(Surface(pdev)));
    }
    EXPECT_TRUE(DrvEndDoc(Surface(pdev), 0));
  }

  // The bytes the output module wrote for the job.
  static std::vector<BYTE> JobBytes(DWORD job) {
    std::string text = ReadHostFile(standin::HostPathOf(outputmodule::JobFilePath(job)));
    return std::vector<BYTE>(text.begin(), text.end());
  }
  // The output module's journal, one call a line.
  static std::vector<std::string> Journal() {
    return Lines(ReadHostFile(standin::HostPathOf(outputmodule::kJournalPath)));
  }
  // A switch of the output module for the next jobs.
  static void SetSwitch(const char16_t* key, const char16_t* value) {
    CreateDirectoryW(u"C:\\spool", nullptr);
    CreateDirectoryW(outputmodule::kOutputFolder, nullptr);
    ASSERT_TRUE(WritePrivateProfileStringW(outputmodule::kSwitchesSection, key, value, outputmodule::kSwitchesPath));
  }

  std::vector<TplxPdev*> pdevs_;
  std::deque<SURFOBJ> surfaces_;
};

}  // namespace document
