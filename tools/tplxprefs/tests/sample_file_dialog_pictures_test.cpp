// tplxhost prefs --images on the sample printer "TPLX Sample": the pictures
// of the file dialogs Manage's Save... and Load... open show their texts in
// the dialog font's glyphs, as every other dialog does (table): the
// folder, a file of the folder in the list, the labels, the name field,
// the type list and both buttons, in English and, on a Japanese machine,
// in Japanese glyphs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sample_host.h"
#include "sample_pictures.h"
#include "standin/faces.h"
#include "standin/world.h"
#include "support/host_process.h"

namespace sample_file_dialog_pictures_test {

using hostprocess::Outcome;
using samplepictures::Box;
using samplepictures::DialogControlBox;
using samplepictures::Image;
using samplepictures::ReadImage;
using samplepictures::ShowsText;

// The dialog font: 8 points at 96 pixels an inch, an em of 11 pixels.
constexpr int kEm = 11;

// What one file dialog shows in one language.
struct Shown {
  const char* picture;  // its picture, dialogs numbered as they closed
  int dump;             // its window dump: 0 the first, 1 the second
  std::string caption;  // the dialog's line in the dump
  const char* control;  // the control's line after it
  std::u16string text;
};

class SampleFileDialogPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override { samplehost::AddSamplePrinter(world_.root()); }

  // Opens Save... and then Load... from Manage with a custom setting
  // chosen, files "a.kst" and `file` (UTF-8, listed after it) lying in the
  // folder both start in, and checks each text of `cases` in the pictures,
  // in the face `faceFile`. The list's first row carries its focus frame;
  // `file` is the second.
  void ExpectTexts(const std::string& file, const std::vector<Shown>& cases, const char* faceFile) {
    const std::filesystem::path documents = world_.root() + "/drives/c/Users/admin/Documents";
    for (const std::string& name : {std::string("a.kst"), file}) {
      std::ofstream(documents / std::filesystem::u8path(name)) << "[x]\n";
      ASSERT_TRUE(std::filesystem::exists(documents / std::filesystem::u8path(name))) << name;
    }
    const std::string folder = world_.root() + "/pictures";
    std::vector<std::string> args = {"prefs", "--printer", "TPLX Sample"};
    for (const char* step : {"click 2002", "select 2139 1", "click 2705", "dump", "file-cancel", "click 2142", "dump",
                             "file-cancel", "cancel", "ok"}) {
      args.insert(args.end(), {"--step", step});
    }
    args.insert(args.end(), {"--images", folder});
    Outcome o = hostprocess::RunProgram("tplxhost", "--root", world_.root(), args);
    ASSERT_EQ(o.status, 0) << o.output;
    const size_t second = o.output.find("window tree:", o.output.find("window tree:") + 1);
    ASSERT_NE(second, std::string::npos) << o.output;
    const std::string dumps[] = {o.output.substr(0, second), o.output.substr(second)};
    for (const Shown& c : cases) {
      SCOPED_TRACE(std::string(c.picture) + c.control);
      Image image = ReadImage(folder + "/" + c.picture);
      ASSERT_GT(image.width, 0);
      Box box{};
      ASSERT_TRUE(DialogControlBox(dumps[c.dump], c.caption, c.control, image, &box)) << dumps[c.dump];
      EXPECT_TRUE(ShowsText(image, box, c.text, faceFile, kEm));
    }
  }

  standin::TempWorld world_;
};

TEST_F(SampleFileDialogPicturesTest, SaveAndLoadShowTheirTexts) {
  const std::string save = "\"Export the settings to a file\"";
  const std::string load = "\"Open settings files\"";
  ExpectTexts("mine.kst",
              {
                  {"dialog-1-0.png", 0, save, " id=1088 ", u"C:\\Users\\admin\\Documents"},
                  {"dialog-1-0.png", 0, save, " id=1120 ", u"mine.kst"},
                  {"dialog-1-0.png", 0, save, " id=1090 ", u"File name:"},
                  {"dialog-1-0.png", 0, save, " id=1152 ", u"*.kst"},
                  {"dialog-1-0.png", 0, save, " id=1089 ", u"Files of type:"},
                  {"dialog-1-0.png", 0, save, " id=1136 ", u"Settings files (*.kst)"},
                  {"dialog-1-0.png", 0, save, " id=1 ", u"Save"},
                  {"dialog-1-0.png", 0, save, " id=2 ", u"Cancel"},
                  {"dialog-2-0.png", 1, load, " id=1120 ", u"mine.kst"},
                  {"dialog-2-0.png", 1, load, " id=1090 ", u"File name:"},
                  {"dialog-2-0.png", 1, load, " id=1089 ", u"Files of type:"},
                  {"dialog-2-0.png", 1, load, " id=1 ", u"Open"},
                  {"dialog-2-0.png", 1, load, " id=2 ", u"Cancel"},
              },
              standin::RealFaceFile());
}

class SampleJapaneseFileDialogPicturesTest : public SampleFileDialogPicturesTest {
 protected:
  void SetUp() override {
    samplehost::MakeJapaneseMachine(world_.root());
    SampleFileDialogPicturesTest::SetUp();
  }
};

TEST_F(SampleJapaneseFileDialogPicturesTest, SaveAndLoadShowTheirTextsInJapaneseGlyphs) {
  const std::string save = "\"設定をファイルに書き出す\"";
  const std::string load = "\"設定ファイルを開く\"";
  ExpectTexts("両面.kst",
              {
                  {"dialog-1-0.png", 0, save, " id=1120 ", u"両面.kst"},
                  {"dialog-1-0.png", 0, save, " id=1090 ", u"ファイル名(N):"},
                  {"dialog-1-0.png", 0, save, " id=1089 ", u"ファイルの種類(T):"},
                  {"dialog-1-0.png", 0, save, " id=1136 ", u"設定ファイル (*.kst)"},
                  {"dialog-1-0.png", 0, save, " id=1 ", u"保存(S)"},
                  {"dialog-1-0.png", 0, save, " id=2 ", u"キャンセル"},
                  {"dialog-2-0.png", 1, load, " id=1120 ", u"両面.kst"},
                  {"dialog-2-0.png", 1, load, " id=1090 ", u"ファイル名(N):"},
                  {"dialog-2-0.png", 1, load, " id=1 ", u"開く(O)"},
                  {"dialog-2-0.png", 1, load, " id=2 ", u"キャンセル"},
              },
              standin::RealFaceFile(standin::RealFaceId::IpaPGothic));
}

}  // namespace sample_file_dialog_pictures_test
