#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host.h"
#include "standin/world.h"
#include "win/kernel.h"
#include "win/strings.h"

namespace tplxhost {

int Fail(const std::string& message) {
  std::fprintf(stderr, "tplxhost: %s\n", message.c_str());
  return 1;
}

int Usage(const char* text, bool asked) {
  std::fputs(text, asked ? stdout : stderr);
  return asked ? 0 : 1;
}

bool TakeOption(Args& args, const std::string& name, std::string* value, std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != name) continue;
    if (i + 1 >= args.size()) {
      *error = "option " + name + " needs a value";
      args.erase(args.begin() + static_cast<long>(i));
      return false;
    }
    *value = args[i + 1];
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    return true;
  }
  return false;
}

bool TakeFlag(Args& args, const std::string& name) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      args.erase(args.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

bool NoOptionsLeft(const Args& args, std::string* error) {
  for (const std::string& a : args) {
    if (a.size() > 2 && a[0] == '-' && a[1] == '-') {
      *error = "unknown option " + a;
      return false;
    }
  }
  return true;
}

std::u16string ToUtf16(const std::string& s) {
  if (s.empty()) return u"";
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n > 0 ? n : 0), u'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

std::string ToUtf8(const std::u16string& s) {
  if (s.empty()) return "";
  int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string ErrorText(DWORD error) {
  static const struct {
    DWORD code;
    const char* name;
  } kNames[] = {
      {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND"},
      {ERROR_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND"},
      {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED"},
      {ERROR_INVALID_HANDLE, "ERROR_INVALID_HANDLE"},
      {ERROR_FILE_EXISTS, "ERROR_FILE_EXISTS"},
      {ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER"},
      {ERROR_INSUFFICIENT_BUFFER, "ERROR_INSUFFICIENT_BUFFER"},
      {ERROR_MOD_NOT_FOUND, "ERROR_MOD_NOT_FOUND"},
      {ERROR_PROC_NOT_FOUND, "ERROR_PROC_NOT_FOUND"},
      {ERROR_MORE_DATA, "ERROR_MORE_DATA"},
      {ERROR_BADDB, "ERROR_BADDB"},
      {ERROR_CANTWRITE, "ERROR_CANTWRITE"},
      {ERROR_UNKNOWN_PRINTER_DRIVER, "ERROR_UNKNOWN_PRINTER_DRIVER"},
      {ERROR_INVALID_PRINTER_NAME, "ERROR_INVALID_PRINTER_NAME"},
      {ERROR_PRINTER_ALREADY_EXISTS, "ERROR_PRINTER_ALREADY_EXISTS"},
      {ERROR_INVALID_ENVIRONMENT, "ERROR_INVALID_ENVIRONMENT"},
      {ERROR_INVALID_FORM_NAME, "ERROR_INVALID_FORM_NAME"},
      {ERROR_PRINTER_DRIVER_IN_USE, "ERROR_PRINTER_DRIVER_IN_USE"},
  };
  for (const auto& n : kNames) {
    if (n.code == error) return std::string(n.name) + " (" + std::to_string(error) + ")";
  }
  return "error " + std::to_string(error);
}

namespace {

// Longest argument a message quotes whole; longer ones keep both ends.
constexpr size_t kQuotedMost = 60;
constexpr size_t kQuotedEnd = 28;

// Why the spooler's store of the world cannot be written: its lock file
// (or folder) cannot be created; "" when both can.
std::string StoreWriteReason() {
  std::string spool = standin::CurrentWorldRoot() + "/spool";
  std::error_code ec;
  std::filesystem::create_directories(spool, ec);
  if (ec) return "cannot create the folder " + spool + ": " + ec.message();
  std::string lock = spool + "/.lock";
  int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return "cannot create the lock file " + lock + ": " + std::strerror(errno);
  close(fd);
  return "";
}

}  // namespace

std::string FailureText(DWORD error) {
  std::string text = ErrorText(error);
  if (error == ERROR_CANTWRITE) {
    std::string reason = StoreWriteReason();
    if (!reason.empty()) text += "; " + reason;
  } else if (error == ERROR_ACCESS_DENIED && !CurrentUserIsAdmin()) {
    std::string user = CurrentUserName();
    text += "; the current user '" + user + "' is not an administrator (make it one with 'tplxhost user " + user +
            " --admin')";
  }
  return text;
}

std::string Quoted(const std::string& text) {
  if (text.size() <= kQuotedMost) return "'" + text + "'";
  // Cut between characters, never inside one.
  size_t head = kQuotedEnd;
  while (head > 0 && (static_cast<unsigned char>(text[head]) & 0xC0) == 0x80) --head;
  size_t tail = text.size() - kQuotedEnd;
  while (tail < text.size() && (static_cast<unsigned char>(text[tail]) & 0xC0) == 0x80) ++tail;
  return "'" + text.substr(0, head) + "..." + text.substr(tail) + "' (" + std::to_string(text.size()) + " bytes)";
}

std::string CurrentUserName() {
  WCHAR name[257] = {};
  DWORD size = 257;
  if (!GetUserNameW(name, &size)) return "(unknown)";
  return ToUtf8(name);
}

bool CurrentUserIsAdmin() {
  std::string value = standin::GetProfileValue("is_admin");
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value == "1" || value == "true" || value == "yes" || value == "on";
}

void NoteDefaultWorld() {
  const char* env = std::getenv("STANDIN_ROOT");
  if (env != nullptr && *env != 0) return;
  std::fprintf(stderr, "tplxhost: STANDIN_ROOT is not set: working on the world at %s\n",
               standin::CurrentWorldRoot().c_str());
}

bool RequireWorld() {
  std::string root = standin::CurrentWorldRoot();
  std::error_code ec;
  if (std::filesystem::is_directory(root + "/spool", ec)) return true;
  Fail("no world at " + root + ": run 'tplxhost world create' first (STANDIN_ROOT or --root names the world)");
  return false;
}

std::string ProgramFolder() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

std::string DefaultPackagePath() { return std::string(TPLX_DATA_DIR) + "/package.ini"; }

}  // namespace tplxhost
