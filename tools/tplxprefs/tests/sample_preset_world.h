// The world of the sample printer's custom-settings tests: tplxhost prefs
// run on "TPLX Sample" in an English or a Japanese world, the driver's
// messages in each language, the world's files read and written by their
// Windows paths, the printer's keys in the settings file, and the message
// boxes and script steps of the host's report.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sample_host.h"
#include "standin/world.h"
#include "support/host_process.h"

namespace samplehost {

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The whole of a host file; empty when missing.
inline std::string HostFileBytes(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The machine's language and the driver's messages in it.
struct Language {
  const char* name;
  bool japanese;
  // Save... and Load... of one file ("%s": the file).
  const char* driverFile;
  const char* presetFile;
  const char* missing;
  const char* unreadable;
  const char* otherDriver;
  const char* nameTaken;
  // A name that reads back empty, typed in the store dialog or in Manage.
  const char* nameEmpty;
  // A write of the list or a custom setting's file that failed ("%s": the
  // file).
  const char* notWritten;
  // A custom setting whose file is marked read-only, renamed or commented.
  const char* readOnly;
  // Load... of a path the list cannot keep ("%s": the file).
  const char* tooLong;
  const char* characters;
  const char* foreign;  // a file name the machine's code page lacks
  // Load... of a file with no name to be listed under ("%s": the file).
  const char* noName;
  // Load... of several files at once ("%s": the files' names).
  const char* noRoom;
  const char* tooMany;
};

inline constexpr Language kEnglish = {
    .name = "English",
    .japanese = false,
    .driverFile =
        "The file %s is one of the printer driver's own files and cannot be overwritten. Choose another file.",
    .presetFile =
        "The file %s is the settings file of a preset in the list and cannot be overwritten. Choose another file.",
    .missing = "The settings file %s cannot be found.",
    .unreadable = "The settings file %s holds no settings this printer can read.",
    .otherDriver = "The settings file %s was made for another driver and cannot be read.",
    .nameTaken = "Another preset already has this name. Enter a different name.",
    .nameEmpty = "Enter a name for the preset.",
    .notWritten = "The settings file %s could not be written.",
    .readOnly = "This name or file cannot be used: the preset or file is read-only, or the path is too long.",
    .tooLong = "The settings file %s cannot be added to the presets: its path is too long. Move the file to a folder "
               "with a shorter path, then load it again.",
    .characters = "The settings file %s cannot be added to the presets: its name holds characters that this "
                  "computer's language settings cannot store. Rename the file, then load it again.",
    .foreign = "日本語.kst",
    .noName = "The settings file %s cannot be added to the presets: neither the name it stores nor its file name can "
              "name a preset. Rename the file, then load it again.",
    .noRoom =
        "The preset list is full, so these files were not added: %s. Delete a preset, then load them again.",
    .tooMany = "Too many files were chosen at once. Choose fewer files, then load them again."};
inline constexpr Language kJapanese = {
    .name = "Japanese",
    .japanese = true,
    .driverFile = "ファイル %s はプリンタードライバーが使用するファイルなので、上書きできません。別のファイルを選んでください。",
    .presetFile = "ファイル %s は一覧にあるお気に入りの設定ファイルなので、上書きできません。別のファイルを選んでください。",
    .missing = "設定ファイル %s が見つかりません。",
    .unreadable = "設定ファイル %s には、このプリンターで読み込める設定がありません。",
    .otherDriver = "設定ファイル %s は別のドライバーのものなので読み込めません。",
    .nameTaken = "同じ名前のお気に入りが他にあります。別の名前を入力してください。",
    .nameEmpty = "お気に入りの名前を入力してください。",
    .notWritten = "設定ファイル %s に書き込めませんでした。",
    .readOnly = "この名前またはファイルは使用できません。お気に入りやファイルが読み取り専用か、パスが長すぎます。",
    .tooLong = "設定ファイル %s はお気に入りに追加できません。パスが長すぎます。パスの短いフォルダーにファイルを移動してから、"
               "もう一度読み込んでください。",
    .characters = "設定ファイル %s はお気に入りに追加できません。このコンピューターの言語設定では保存できない文字がファイル"
                  "の名前に含まれています。ファイルの名前を変更してから、もう一度読み込んでください。",
    .foreign = "한글.kst",
    .noName = "設定ファイル %s はお気に入りに追加できません。ファイルに保存されている名前もファイルの名前も、お気に入り"
              "の名前に使えません。ファイルの名前を変更してから、もう一度読み込んでください。",
    .noRoom = "お気に入りの一覧がいっぱいのため、次のファイルは追加されませんでした：%s。"
              "お気に入りを削除してから、もう一度読み込んでください。",
    .tooMany = "一度に選んだファイルが多すぎます。選ぶファイルを減らしてから、もう一度読み込んでください。"};

// The name of a language parameter in the tests' names.
inline std::string LanguageName(const ::testing::TestParamInfo<Language>& info) { return info.param.name; }

// A message with "%s" replaced by `path` (a file, or the files' names).
inline std::string Said(const char* text, const std::string& path) {
  std::string said = text;
  size_t at = said.find("%s");
  if (at != std::string::npos) said.replace(at, 2, path);
  return said;
}

// The text without its line that starts with `start`.
inline std::string WithoutLine(std::string text, const std::string& start) {
  size_t at = text.find("\n" + start);
  if (at == std::string::npos) return text;
  size_t end = text.find('\n', at + 1);
  text.erase(at, end == std::string::npos ? std::string::npos : end - at);
  return text;
}

// A Windows path as a quoted script word.
inline std::string Quoted(const std::string& path) {
  std::string word;
  for (char c : path) word += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return "\"" + word + "\"";
}

// The script step that chooses the file `path` in a file dialog.
inline std::string FileStep(const std::string& path) { return "file " + Quoted(path); }

// The script step that chooses `names` together in the folder C:\in.
inline std::string FilesStep(const std::vector<std::string>& names) {
  std::string step = "files " + Quoted("C:\\in");
  for (const std::string& name : names) step += " " + Quoted(name);
  return step;
}

// The texts of the driver's message boxes (captioned with the printer's
// name) in the order the report shows them.
inline std::vector<std::string> Boxes(const std::string& output) {
  std::vector<std::string> texts;
  size_t start = output.find("\nmessage boxes:");
  size_t end = output.find("\nfile dialogs:");
  if (start == std::string::npos || end == std::string::npos) return texts;
  const std::string head = "caption \"TPLX Sample\", text \"";
  for (size_t at = output.find(head, start); at != std::string::npos && at < end; at = output.find(head, at)) {
    at += head.size();
    size_t close = output.find("\", style ", at);
    if (close == std::string::npos) break;
    texts.push_back(output.substr(at, close - at));
  }
  return texts;
}

// The printer's settings file.
inline constexpr const char* kSettingsIni = "C:\\_tplx\\ZTAEE170.ini";

// The sample printer added to a fresh world, on a Japanese machine when the
// language parameter asks for one; prefs runs on it and its files by their
// Windows paths.
class PresetWorldTest : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    if (GetParam().japanese) MakeJapaneseMachine(world_.root());
    AddSamplePrinter(world_.root());
  }

  // tplxhost prefs on the printer with the script `steps`.
  hostprocess::Outcome Prefs(const std::vector<std::string>& steps) const {
    std::vector<std::string> args = {"prefs", "--printer", "TPLX Sample"};
    for (const std::string& step : steps) args.insert(args.end(), {"--step", step});
    return hostprocess::RunProgram("tplxhost", "--root", world_.root(), args);
  }

  // The host file of a world path of drive C: (its spelling kept, UTF-8).
  std::string WorldFile(const std::string& path) const {
    std::string file = world_.root() + "/drives/c";
    for (char c : path.substr(2)) file += c == '\\' ? '/' : c;
    return file;
  }

  // The whole of a world file; empty when missing.
  std::string Bytes(const std::string& path) const { return HostFileBytes(WorldFile(path)); }

  // Writes a world file whole, its folders made first.
  void Write(const std::string& path, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(WorldFile(path)).parent_path());
    std::ofstream out(WorldFile(path), std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  // A key's value in the printer's section of the settings file: "" when
  // the section is missing, "<none>" when the key is.
  std::string ListValue(const std::string& key) const {
    std::string ini = Bytes(kSettingsIni);
    size_t section = ini.find("[TPLX Sample]");
    if (section == std::string::npos) return "";
    size_t at = ini.find("\n" + key + "=", section);
    if (at == std::string::npos) return "<none>";
    at += key.size() + 2;
    size_t end = ini.find_first_of("\r\n", at);
    return ini.substr(at, end - at);
  }

  // The names of the files in the printer's working folder, sorted.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(WorldFile("C:\\_tplx"))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  standin::TempWorld world_;
};

}  // namespace samplehost
