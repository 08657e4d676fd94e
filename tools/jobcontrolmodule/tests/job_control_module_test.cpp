// The job-control module ZANJC64.DLL as the driver's DLLs use it: loaded
// from a world and called through the tables of JCGetInterface, with the
// driver's own types. Groups:
// - Cipher: the keystream is the standard one (its published block), a
//   sealed text opens only with its key and nothing else opens.
// - Values: what a session writes, a later session of the printer reads,
//   with the needed-size probe first; an empty text or a command drops a
//   value; other printers and other users see none of it; indexes the
//   module does not serve and handles it did not make are refused.
// - Secrets: passwords and the network key are never in the values file in
//   the clear, yet read back as written; without the user's key they are
//   not available.
// - Transforms: plain and back gives the text; keyed needs its keys and,
//   back, gives the text masked as hex, the same for the same keys only.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "gr64/job/job_control.h"
#include "job_value_store.h"
#include "outside/job_control.h"
#include "standin/loader.h"
#include "standin/security.h"
#include "standin/world.h"
#include "value_seal.h"
#include "win/windows.h"

namespace {

const char16_t kModulePath[] = u"C:\\drivers\\ZANJC64.DLL";
constexpr uint32_t kNotAvailable = 13;
constexpr uint32_t kNoKeys = 0x20000003;
constexpr uint32_t kBadInput = 0x20000004;
constexpr uint32_t kBadHandle = 0x20000006;
constexpr uint32_t kBufferTooSmall = 0x2000007A;

std::string ReadWorldFile(const std::u16string& path) {
  std::ifstream in(standin::HostPathOf(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ValueSeal, KeystreamIsTheStandardOne) {
  uint8_t key[32];
  for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(i);
  const uint8_t nonce[12] = {0, 0, 0, 9, 0, 0, 0, 0x4a, 0, 0, 0, 0};
  std::string block(64, '\0');
  jobcontrolmodule::ChaChaXor(key, nonce, 1, reinterpret_cast<uint8_t*>(block.data()), block.size());
  EXPECT_EQ(jobcontrolmodule::ToHex(block),
            "10F1E7E4D13B5915500FDD1FA32071C4C7D1F4C733C068030422AA9AC3D46C4E"
            "D2826446079FAA0914C2D705D98B02A2B5129CD1DE164EB9CBD083E8A2503C4E");
}

TEST(ValueSeal, SealedTextOpensOnlyWithItsKey) {
  uint8_t key[32] = {1, 2, 3};
  uint8_t other[32] = {1, 2, 4};
  const uint8_t nonce[12] = {7};
  std::string sealed = jobcontrolmodule::SealBytes(key, nonce, "secret");
  EXPECT_EQ(sealed.find("secret"), std::string::npos);
  std::string bytes;
  ASSERT_TRUE(jobcontrolmodule::UnsealBytes(key, sealed, &bytes));
  EXPECT_EQ(bytes, "secret");
  ASSERT_TRUE(jobcontrolmodule::UnsealBytes(other, sealed, &bytes));
  EXPECT_NE(bytes, "secret");
  for (const char* damaged : {"secret", "sealed:0011", "sealed:XYZ", "sealed:001"}) {
    EXPECT_FALSE(jobcontrolmodule::UnsealBytes(key, damaged, &bytes)) << damaged;
  }
}

class JobControlModule : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZANJC64.DLL", kModulePath));
    module_ = LoadLibraryW(kModulePath);
    ASSERT_NE(module_, nullptr);
    auto get = reinterpret_cast<JcGetInterfaceProc>(GetProcAddress(module_, "JCGetInterface"));
    dispose_ = reinterpret_cast<JcDisposeInterfaceProc>(GetProcAddress(module_, "JCDisposeInterface"));
    ASSERT_NE(get, nullptr);
    ASSERT_NE(dispose_, nullptr);
    ASSERT_EQ(get(kJobControlVersion, &table_), 0u);
    JobControlInterface* transform = nullptr;
    ASSERT_EQ(get(kJobControlTransformVersion, &transform), 0u);
    transform_ = reinterpret_cast<JobControlTransformInterface*>(transform);
    JobControlInterface* none = nullptr;
    EXPECT_NE(get(0x300, &none), 0u);
    EXPECT_EQ(none, nullptr);
  }
  void TearDown() override {
    if (table_ != nullptr) {
      EXPECT_EQ(dispose_(table_), 0u);
    }
    if (module_ != nullptr) FreeLibrary(module_);
  }

  uint64_t Open(const char16_t* printer = u"Office") {
    uint64_t session = 0;
    EXPECT_EQ(table_->OpenSession(printer, &session), 0u);
    EXPECT_NE(session, 0u);
    return session;
  }
  // Writes a text as the driver does: a zero-filled buffer of `capacity`
  // bytes.
  uint32_t Write(uint64_t session, uint32_t index, const std::u16string& text, uint32_t capacity = 386) {
    std::u16string buffer(capacity / 2, u'\0');
    text.copy(buffer.data(), std::min<size_t>(text.size(), buffer.size()));
    return table_->SetValue(session, index, kJobValueText, buffer.data(), capacity);
  }
  // Reads a text as the driver does: availability, the size probe, then
  // the read; "<code>" for the first call that fails.
  std::u16string Read(uint64_t session, uint32_t index) {
    uint32_t flags = 9;
    uint32_t code = table_->QueryAvailability(session, index, &flags);
    if (code != 0) return u"<" + Code(code) + u">";
    uint32_t needed = 0;
    code = table_->GetValue(session, index, kJobValueText, nullptr, 0, &needed);
    EXPECT_EQ(flags == 1, code == 0) << index;
    if (code != 0) return u"<" + Code(code) + u">";
    std::u16string buffer(needed / 2, u'?');
    code = table_->GetValue(session, index, kJobValueText, buffer.data(), needed, &needed);
    if (code != 0) return u"<" + Code(code) + u">";
    EXPECT_EQ(buffer.back(), u'\0');
    return buffer.substr(0, buffer.size() - 1);
  }
  static std::u16string Code(uint32_t code) {
    std::string digits = std::to_string(code);
    return std::u16string(digits.begin(), digits.end());
  }
  std::string ValuesFile() {
    jobcontrolmodule::StoreFiles files;
    EXPECT_TRUE(jobcontrolmodule::FindStoreFiles(&files));
    return ReadWorldFile(files.values);
  }

  standin::TempWorld world_;
  HMODULE module_ = nullptr;
  JcDisposeInterfaceProc dispose_ = nullptr;
  JobControlInterface* table_ = nullptr;
  JobControlTransformInterface* transform_ = nullptr;
};

TEST_F(JobControlModule, ValuesOfASessionAreThereForTheNext) {
  struct Row {
    const char* name;
    uint32_t index;
    std::u16string text;
  };
  const Row rows[] = {
      {"user code", 1, u"12345678"},      {"owner", 2, u"Kim"},
      {"user ID", 4, u"kim01"},           {"document name", 5, u"Report"},
      {"telephone", 6, u"+81 3 1234"},    {"telephone line", 7, u"2"},
      {"authentication user", 9, u"kim"}, {"billing code", 16, u"B-77"},
      {"printer language", 256, u"TPLX"}, {"wide text", 2, u"K\u00e9n \u65e5\u672c"},
  };
  uint64_t first = Open();
  for (const Row& row : rows) EXPECT_EQ(Write(first, row.index, row.text), 0u) << row.name;
  EXPECT_EQ(table_->CloseSession(first), 0u);
  EXPECT_EQ(table_->CloseSession(first), kBadHandle);

  uint64_t next = Open();
  for (const Row& row : rows) {
    if (row.index == 2 && row.text == u"Kim") continue;  // written over by the wide text
    EXPECT_EQ(Read(next, row.index), row.text) << row.name;
  }
  uint64_t other = Open(u"Other printer");
  EXPECT_EQ(Read(other, 1), u"<13>") << "another printer's values are its own";
  EXPECT_EQ(table_->CloseSession(other), 0u);
  EXPECT_EQ(table_->CloseSession(next), 0u);
}

TEST_F(JobControlModule, NumbersProbesAndRefusals) {
  uint64_t session = Open();
  uint32_t language = 0x411;
  EXPECT_EQ(table_->SetValue(session, kJobValueLanguageId, kJobValueNumber, &language, 4), 0u);
  EXPECT_EQ(table_->SetValue(session, kJobValueLanguageId, kJobValueNumber, &language, 2), kBadInput);
  uint32_t number = 0;
  uint32_t needed = 0;
  EXPECT_EQ(table_->GetDword(session, kJobValueLanguageId, 1, 4, &number, 4, &needed), 0u);
  EXPECT_EQ(number, 0x411u);
  EXPECT_EQ(table_->GetDword(session, kJobValueFlags, 1, 4, &number, 4, &needed), 0u);
  EXPECT_EQ(number, 0u);

  // The probe gives the size with the terminator; a smaller buffer is
  // refused and left as it was.
  ASSERT_EQ(Write(session, 1, u"1234", 18), 0u);
  EXPECT_EQ(table_->GetValue(session, 1, kJobValueText, nullptr, 0, &needed), 0u);
  EXPECT_EQ(needed, 10u);
  char16_t small[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(table_->GetValue(session, 1, kJobValueText, small, sizeof small, &needed), kBufferTooSmall);
  EXPECT_EQ(small[0], u'x');

  // An empty text and a command each drop a value.
  ASSERT_EQ(Write(session, 2, u"Kim"), 0u);
  EXPECT_EQ(Write(session, 1, u""), 0u);
  EXPECT_EQ(table_->Command(session, 2), 0u);
  EXPECT_EQ(Read(session, 1), u"<13>");
  EXPECT_EQ(Read(session, 2), u"<13>");
  EXPECT_EQ(table_->GetValue(session, 1, kJobValueText, nullptr, 0, &needed), kNotAvailable);
  EXPECT_EQ(needed, 0u);

  // Indexes without an item and handles the module did not make.
  EXPECT_EQ(Write(session, 12, u"x"), kJobValueNoItem);
  EXPECT_EQ(Read(session, 12), u"<" + Code(kJobValueNoItem) + u">");
  EXPECT_EQ(Write(session + 100, 1, u"x"), kBadHandle);
  EXPECT_EQ(Read(session + 100, 1), u"<" + Code(kBadHandle) + u">");
  uint64_t none = 5;
  EXPECT_NE(table_->OpenSession(u"", &none), 0u);
  EXPECT_EQ(none, 0u);

  unsigned char record[8] = {8, 0, 0, 0, 0x11, 0, 1, 0};
  EXPECT_EQ(table_->SetLanguage(session, 1, record), 0u);
  record[0] = 7;
  EXPECT_EQ(table_->SetLanguage(session, 1, record), kBadInput);
  EXPECT_EQ(table_->SetMode(session, 2, 0), 0u);
  EXPECT_EQ(table_->CloseSession(session), 0u);
}

TEST_F(JobControlModule, EachUserHasValuesOfTheirOwn) {
  standin::SetCurrentUser("kim", false);
  uint64_t session = Open();
  ASSERT_EQ(Write(session, 1, u"1111"), 0u);
  ASSERT_EQ(Write(session, 3, u"kimpass"), 0u);
  standin::SetCurrentUser("lee", false);
  EXPECT_EQ(Read(session, 1), u"<13>");
  EXPECT_EQ(Read(session, 3), u"<13>");
  ASSERT_EQ(Write(session, 1, u"2222"), 0u);
  standin::SetCurrentUser("kim", false);
  EXPECT_EQ(Read(session, 1), u"1111");
  EXPECT_EQ(Read(session, 3), u"kimpass");
  EXPECT_EQ(table_->CloseSession(session), 0u);
}

TEST_F(JobControlModule, SecretsAreNeverKeptInTheClear) {
  const struct {
    uint32_t index;
    std::u16string text;
  } secrets[] = {{3, u"jobpass1"}, {8, u"stored12"}, {10, u"auth password"}, {11, u"network key"}};
  uint64_t session = Open();
  ASSERT_EQ(Write(session, 1, u"4321"), 0u);
  for (const auto& s : secrets) ASSERT_EQ(Write(session, s.index, s.text), 0u) << s.index;
  std::string file = ValuesFile();
  EXPECT_NE(file.find("4321"), std::string::npos) << "the user code is no secret";
  for (const auto& s : secrets) {
    std::string ascii(s.text.begin(), s.text.end());
    std::string utf16;
    for (char c : ascii) utf16 += std::string{c, '\0'};
    EXPECT_EQ(file.find(ascii), std::string::npos) << ascii;
    EXPECT_EQ(file.find(utf16), std::string::npos) << ascii;
    EXPECT_EQ(Read(session, s.index), s.text);
  }
  // Written twice, a secret is sealed anew (its own nonce).
  ASSERT_EQ(Write(session, 3, u"jobpass1"), 0u);
  EXPECT_NE(ValuesFile(), file);

  // Without the user's key the secrets cannot be opened: not available.
  jobcontrolmodule::StoreFiles files;
  ASSERT_TRUE(jobcontrolmodule::FindStoreFiles(&files));
  ASSERT_TRUE(DeleteFileW(files.key.c_str()));
  EXPECT_EQ(Read(session, 3), u"<13>");
  EXPECT_EQ(Read(session, 1), u"4321");
  EXPECT_EQ(table_->CloseSession(session), 0u);
}

// Writers that find no key at once (threads here, processes in use) make
// one key between them: every secret they sealed opens.
TEST_F(JobControlModule, SecretsSealedAtOnceWithoutAKeyAllOpen) {
  jobcontrolmodule::StoreFiles files;
  ASSERT_TRUE(jobcontrolmodule::FindStoreFiles(&files));
  auto printer = [](int i) { return u"Printer " + std::u16string(1, static_cast<char16_t>(u'A' + i)); };
  std::atomic<int> failed{0};
  std::vector<std::thread> writers;
  for (int i = 0; i < 8; ++i) {
    writers.emplace_back([&, i] {
      if (!jobcontrolmodule::WriteStoredValue(files, printer(i), 3, u"secret " + printer(i))) ++failed;
    });
  }
  for (std::thread& t : writers) t.join();
  EXPECT_EQ(failed.load(), 0);
  for (int i = 0; i < 8; ++i) {
    std::u16string text;
    EXPECT_TRUE(jobcontrolmodule::ReadStoredValue(files, printer(i), 3, &text)) << i;
    EXPECT_EQ(text, u"secret " + printer(i)) << i;
  }
}

class JobControlTransforms : public JobControlModule {
 protected:
  // The transform of the text through a new context of the kind (keys given
  // when not null): the output, or "<code>" of the call that failed.
  std::string Run(uint32_t kind, const std::string& text, const char16_t* const* keys = nullptr) {
    uint64_t context = 0;
    uint32_t code = transform_->OpenContext(kind, &context);
    if (code != 0) return "<" + std::to_string(code) + ">";
    if (keys != nullptr) code = transform_->SetParameter(context, kTransformParameterKeys, keys, 16);
    auto size = static_cast<uint32_t>(text.size());
    uint32_t length = 0;
    if (code == 0) code = transform_->Transform(context, text.data(), size, nullptr, 0, &length);
    std::string out(length + 1, '\0');
    if (code == 0) code = transform_->Transform(context, text.data(), size, out.data(), length + 1, &length);
    EXPECT_EQ(transform_->CloseContext(context), 0u);
    if (code != 0) return "<" + std::to_string(code) + ">";
    out.resize(length);
    return out;
  }
};

TEST_F(JobControlTransforms, PlainKeyedAndBack) {
  EXPECT_EQ(Run(kTransformKindPlain, "pw12"), "70773132");
  EXPECT_EQ(Run(kTransformKindBack, Run(kTransformKindPlain, "pw12")), "pw12");
  EXPECT_EQ(Run(kTransformKindBack, "7077313"), "<" + std::to_string(kBadInput) + ">");
  EXPECT_EQ(Run(kTransformKindBack, "zz"), "<" + std::to_string(kBadInput) + ">");
  EXPECT_EQ(Run(kTransformKindKeyed, "pw12"), "<" + std::to_string(kNoKeys) + ">");
  EXPECT_EQ(Run(7, "pw12"), "<" + std::to_string(kBadInput) + ">");

  const char16_t* keys[2] = {u"kim", u"net-key"};
  const char16_t* otherKeys[2] = {u"kim", u"net-kez"};
  std::string masked = Run(kTransformKindBack, Run(kTransformKindKeyed, "pw12", keys));
  EXPECT_EQ(masked.size(), 8u) << "the hex of four masked bytes";
  EXPECT_EQ(masked.find_first_not_of("0123456789ABCDEF"), std::string::npos) << masked;
  EXPECT_NE(masked, Run(kTransformKindPlain, "pw12"));
  EXPECT_EQ(Run(kTransformKindBack, Run(kTransformKindKeyed, "pw12", keys)), masked) << "the same keys, the same mask";
  EXPECT_NE(Run(kTransformKindBack, Run(kTransformKindKeyed, "pw12", otherKeys)), masked);

  uint64_t context = 0;
  ASSERT_EQ(transform_->OpenContext(kTransformKindPlain, &context), 0u);
  char out[3] = {};
  uint32_t length = 0;
  EXPECT_EQ(transform_->Transform(context, "pw", 2, out, sizeof out, &length), kBufferTooSmall);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(transform_->SetParameter(context, kTransformParameterKeys, keys, 16), kBadInput);
  EXPECT_EQ(transform_->CloseContext(context), 0u);
  EXPECT_EQ(transform_->CloseContext(context), kBadHandle);
}

}  // namespace
