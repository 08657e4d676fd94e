// Security: what these groups pin.
//  Records    - SIDs, ACLs and descriptors have the Windows byte layout, so
//               that a one-entry DACL sized "SID length + 16" holds exactly
//               one entry and corrupt records are refused.
//  Tokens     - the process token carries the world's user and the
//               Administrators group only for an administrator; the thread
//               slot follows ImpersonateSelf, RevertToSelf and the
//               spooler's RevertToPrinterSelf / ImpersonatePrinterClient.
//  AccessCheck - answers truthfully per DACL and user, refuses primary
//               tokens and short privilege buffers, and the library's
//               administrator test gives 1 exactly for an administrator.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "handles.h"
#include "identity.h"
#include "standin/security.h"
#include "standin/world.h"
#include "win/windows.h"

namespace {

// Authorities passed by address to AllocateAndInitializeSid: kNt followed by
// SECURITY_BUILTIN_DOMAIN_RID and DOMAIN_ALIAS_RID_ADMINS builds the Administrators SID used
// throughout, and kWorld with SECURITY_WORLD_RID builds Everyone.
SID_IDENTIFIER_AUTHORITY kNt = SECURITY_NT_AUTHORITY;
SID_IDENTIFIER_AUTHORITY kWorld = SECURITY_WORLD_SID_AUTHORITY;

// A SID freed with FreeSid at scope exit.
struct Sid {
  PSID p = nullptr;
  // n is the subauthority count; only a and b can be chosen and the other six are passed as zero,
  // so every SID here uses one or two subauthorities.
  Sid(SID_IDENTIFIER_AUTHORITY auth, BYTE n, DWORD a, DWORD b = 0) {
    EXPECT_TRUE(AllocateAndInitializeSid(&auth, n, a, b, 0, 0, 0, 0, 0, 0, &p));
  }
  ~Sid() { FreeSid(p); }
};

class SecurityTest : public ::testing::Test {
 protected:
  // Records the open-handle count before the test, so TearDown can check that each token and
  // client handle the test opened was closed again.
  void SetUp() override { handles_ = standin::OpenHandleCount(); }
  void TearDown() override {
    // Drops any impersonation a test left on the thread, including one left by a failed ASSERT,
    // before the handle count is compared.
    RevertToSelf();
    EXPECT_EQ(standin::OpenHandleCount(), handles_);
  }
  standin::TempWorld world_;
  size_t handles_ = 0;
};

// Opens the thread token with OpenAsSelf TRUE. On failure it returns null and leaves
// OpenThreadToken's error in GetLastError, so callers can check for ERROR_NO_TOKEN. A non-null
// result must be closed by the caller.
HANDLE ThreadToken() {
  HANDLE token = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) return nullptr;
  return token;
}

}  // namespace

TEST_F(SecurityTest, SidHasWindowsBytes) {
  Sid admins(kNt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
  // The exact 16 bytes this SID must hold, so the comparison pins byte order as well as length.
  const uint8_t expected[] = {1, 2, 0, 0, 0, 0, 0, 5, 0x20, 0, 0, 0, 0x20, 2, 0, 0};
  // Length is 8 fixed bytes plus 4 per subauthority: 8 + 2 * 4 = 16 here, and 8 + 4 = 12 for
  // Everyone below.
  ASSERT_EQ(GetLengthSid(admins.p), 16u);
  EXPECT_EQ(std::memcmp(admins.p, expected, 16), 0);
  Sid everyone(kWorld, 1, SECURITY_WORLD_RID);
  EXPECT_EQ(GetLengthSid(everyone.p), 12u);
  EXPECT_FALSE(EqualSid(admins.p, everyone.p));
  uint8_t copy[16];
  // A 12-byte buffer is 4 bytes short of the 16 the SID needs, so CopySid must fail with
  // ERROR_INSUFFICIENT_BUFFER instead of writing a truncated SID.
  EXPECT_FALSE(CopySid(12, copy, admins.p));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(CopySid(sizeof copy, copy, admins.p));
  EXPECT_TRUE(EqualSid(copy, admins.p));
  // Overwriting the first byte of the copy must be enough to make IsValidSid reject it.
  copy[0] = 9;
  EXPECT_FALSE(IsValidSid(copy));
  PSID tooMany = nullptr;
  // A count of 9 exceeds the eight subauthorities the call can take, so the allocation must fail.
  EXPECT_FALSE(AllocateAndInitializeSid(&kNt, 9, 0, 0, 0, 0, 0, 0, 0, 0, &tooMany));
}

TEST_F(SecurityTest, OneEntryDaclSizedSidPlus16HoldsExactlyOneEntry) {
  Sid admins(kNt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
  // The 16 bytes beyond the SID are the 8-byte ACL header plus the entry's 4-byte header and
  // 4-byte mask: 16 + 16 = 32 = 8 + 24.
  DWORD size = GetLengthSid(admins.p) + 16;
  // Eight guard bytes of 0xEE past the ACL catch any write beyond the size given to InitializeAcl.
  std::vector<uint8_t> buf(size + 8, 0xEE);
  PACL acl = reinterpret_cast<PACL>(buf.data());
  ASSERT_TRUE(InitializeAcl(acl, size, ACL_REVISION));
  ASSERT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, 0x1F01FF,
                                    admins.p));
  // A second entry would need another 24 bytes and none are left, so the add must fail with
  // ERROR_ALLOTTED_SPACE_EXCEEDED.
  EXPECT_FALSE(AddAccessAllowedAce(acl, ACL_REVISION, 1, admins.p));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALLOTTED_SPACE_EXCEEDED));
  EXPECT_EQ(buf[size], 0xEE);  // nothing written past the ACL
  EXPECT_TRUE(IsValidAcl(acl));

  void* ace = nullptr;
  ASSERT_TRUE(GetAce(acl, 0, &ace));
  const uint8_t* a = static_cast<const uint8_t*>(ace);
  // The first entry starts right after the 8-byte ACL header.
  EXPECT_EQ(a - buf.data(), 8);
  EXPECT_EQ(a[0], ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_EQ(a[1], OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
  // The entry size is little-endian in bytes 2 and 3: 4 header + 4 mask + 16 SID = 24.
  EXPECT_EQ(a[2] | (a[3] << 8), 24);
  uint32_t mask;
  std::memcpy(&mask, a + 4, 4);
  EXPECT_EQ(mask, 0x1F01FFu);
  EXPECT_TRUE(EqualSid(const_cast<uint8_t*>(a + 8), admins.p));
  // A one-entry ACL has no index 1.
  EXPECT_FALSE(GetAce(acl, 1, &ace));

  // Buffer byte 10 is the low byte of the entry's size field (offset 8 + 2). Setting it to 0xFF
  // makes the entry claim 255 bytes inside a 32-byte ACL, so both validation and a further add
  // must refuse the ACL.
  buf[10] = 0xFF;  // entry size now runs past the ACL
  EXPECT_FALSE(IsValidAcl(acl));
  EXPECT_FALSE(AddAccessAllowedAce(acl, ACL_REVISION, 1, admins.p));
}

TEST_F(SecurityTest, DescriptorFieldsRoundTrip) {
  Sid admins(kNt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
  uint8_t aclBuf[64];
  PACL acl = reinterpret_cast<PACL>(aclBuf);
  ASSERT_TRUE(InitializeAcl(acl, sizeof aclBuf, ACL_REVISION));
  // Filled with 0xCC, so InitializeSecurityDescriptor must write every field that is read back
  // later. A leftover byte would show up as a wrong present flag.
  std::vector<uint8_t> sd(SECURITY_DESCRIPTOR_MIN_LENGTH, 0xCC);
  ASSERT_TRUE(InitializeSecurityDescriptor(sd.data(), SECURITY_DESCRIPTOR_REVISION));
  // present and got start at values the call has to overwrite, so the FALSE check proves that a
  // fresh descriptor reports no DACL.
  BOOL present = TRUE, defaulted = TRUE;
  PACL got = acl;
  ASSERT_TRUE(GetSecurityDescriptorDacl(sd.data(), &present, &got, &defaulted));
  EXPECT_FALSE(present);

  ASSERT_TRUE(SetSecurityDescriptorDacl(sd.data(), TRUE, acl, FALSE));
  ASSERT_TRUE(SetSecurityDescriptorOwner(sd.data(), admins.p, FALSE));
  // The group is set with defaulted TRUE, so the read-back below shows that the flag is stored for
  // each field.
  ASSERT_TRUE(SetSecurityDescriptorGroup(sd.data(), admins.p, TRUE));
  EXPECT_TRUE(IsValidSecurityDescriptor(sd.data()));
  ASSERT_TRUE(GetSecurityDescriptorDacl(sd.data(), &present, &got, &defaulted));
  EXPECT_TRUE(present);
  EXPECT_EQ(got, acl);
  PSID owner = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorGroup(sd.data(), &owner, &defaulted));
  EXPECT_EQ(owner, admins.p);
  EXPECT_TRUE(defaulted);

  // Present with a null pointer is a null DACL, which differs from no DACL: present reads TRUE and
  // the pointer reads null.
  ASSERT_TRUE(SetSecurityDescriptorDacl(sd.data(), TRUE, nullptr, FALSE));  // null DACL
  ASSERT_TRUE(GetSecurityDescriptorDacl(sd.data(), &present, &got, &defaulted));
  EXPECT_TRUE(present);
  EXPECT_EQ(got, nullptr);

  // Only SECURITY_DESCRIPTOR_REVISION is accepted; revision 2 fails with ERROR_UNKNOWN_REVISION.
  EXPECT_FALSE(InitializeSecurityDescriptor(sd.data(), 2));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));
  // Byte 0 holds the revision, and an unknown value makes the descriptor invalid.
  sd[0] = 3;
  EXPECT_FALSE(IsValidSecurityDescriptor(sd.data()));
}

TEST_F(SecurityTest, ProcessTokenCarriesUserAndAdministratorsOnlyForAdministrator) {
  Sid admins(kNt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
  std::vector<uint8_t> aliceSid;
  // Runs first as a plain user and then as an administrator with the same name, so the second pass
  // compares its SID with the first.
  for (bool admin : {false, true}) {
    standin::SetCurrentUser("alice", admin);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD needed = 0;
    // A probe with no buffer must fail with ERROR_INSUFFICIENT_BUFFER and put the required size in
    // needed.
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<uint8_t> user(needed);
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user.data(), needed, &needed));
    TOKEN_USER tu;
    std::memcpy(&tu, user.data(), sizeof tu);
    // The SID bytes are copied out so they can still be compared after the token is closed.
    std::vector<uint8_t> sid(static_cast<uint8_t*>(tu.User.Sid),
                             static_cast<uint8_t*>(tu.User.Sid) + GetLengthSid(tu.User.Sid));
    if (!aliceSid.empty()) {
      EXPECT_EQ(sid, aliceSid);  // same name, same SID
    }
    aliceSid = sid;

    ASSERT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &needed));
    std::vector<uint8_t> groups(needed);
    ASSERT_TRUE(GetTokenInformation(token, TokenGroups, groups.data(), needed, &needed));
    DWORD count;
    // TOKEN_GROUPS begins with the group count as a DWORD.
    std::memcpy(&count, groups.data(), 4);
    bool hasAdmins = false;
    for (DWORD i = 0; i < count; ++i) {
      SID_AND_ATTRIBUTES g;
      // The first entry follows the count at offset 8, and entries are 16 bytes apart; this is the
      // layout of SID_AND_ATTRIBUTES with 8-byte pointers.
      std::memcpy(&g, groups.data() + 8 + 16 * i, sizeof g);
      hasAdmins = hasAdmins || EqualSid(g.Sid, admins.p);
    }
    // Administrators must appear among the groups exactly when the user was set as an
    // administrator.
    EXPECT_EQ(hasAdmins, admin);
    EXPECT_EQ(standin::ThreadIsAdministrator(), admin);
    EXPECT_EQ(standin::ThreadUserName(), u"alice");
    CloseHandle(token);
  }
  standin::SetCurrentUser("bob", false);
  // A different user name must give a different SID.
  EXPECT_NE(standin::ProcessIdentity()->userSid, aliceSid);
}

TEST_F(SecurityTest, ThreadSlotFollowsImpersonation) {
  standin::SetCurrentUser("carol", false);
  // Before any impersonation the thread has no token, and the failure is ERROR_NO_TOKEN.
  EXPECT_EQ(ThreadToken(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));
  ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
  HANDLE token = ThreadToken();
  ASSERT_NE(token, nullptr);
  DWORD type = 0, needed = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenType, &type, sizeof type, &needed));
  // ImpersonateSelf must place a token of impersonation type in the thread slot.
  EXPECT_EQ(type, static_cast<DWORD>(TokenImpersonation));
  CloseHandle(token);
  // RevertToSelf empties the slot, so the same error comes back.
  ASSERT_TRUE(RevertToSelf());
  EXPECT_EQ(ThreadToken(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));
}

TEST_F(SecurityTest, RevertToPrinterSelfSwitchesToSpoolerAndBack) {
  standin::SetCurrentUser("dave", false);
  // Runs once without and once with prior impersonation; ImpersonatePrinterClient must restore
  // whichever state was there.
  for (bool impersonatingBefore : {false, true}) {
    if (impersonatingBefore) {
      ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
    }
    // Switches the thread to the spooler identity and returns a handle that carries the previous
    // identity.
    HANDLE client = RevertToPrinterSelf();
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(standin::ThreadIsAdministrator());
    EXPECT_EQ(standin::ThreadUserName(), u"SYSTEM");
    ASSERT_TRUE(ImpersonatePrinterClient(client));
    EXPECT_FALSE(standin::ThreadIsAdministrator());
    EXPECT_EQ(standin::ThreadUserName(), u"dave");
    // After restoring, the thread impersonates only if it did so before RevertToPrinterSelf.
    EXPECT_EQ(standin::ThreadImpersonates(), impersonatingBefore);
    EXPECT_FALSE(CloseHandle(client));  // ImpersonatePrinterClient closed it
  }
  // A null client handle must be refused.
  EXPECT_FALSE(ImpersonatePrinterClient(nullptr));
}

namespace {

// Selects the DACL that Check builds: Null passes no ACL at all, and Empty passes an ACL with no
// entries.
enum class Dacl { OnlyAdmins, Null, Empty, DenyEveryoneFirst, GenericAllEveryone };

// Builds a descriptor owned by Administrators with the given DACL and
// answers AccessCheck for the current user impersonated.
struct CheckResult {
  // ok is AccessCheck's own return value, status says whether access was granted, and granted
  // holds the rights given.
  BOOL ok;
  BOOL status;
  DWORD granted;
};

CheckResult Check(Dacl kind, DWORD desired) {
  Sid admins(kNt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
  Sid everyone(kWorld, 1, SECURITY_WORLD_RID);
  alignas(8) uint8_t aclBuf[128];
  alignas(8) uint8_t sd[SECURITY_DESCRIPTOR_MIN_LENGTH];
  PACL acl = reinterpret_cast<PACL>(aclBuf);
  EXPECT_TRUE(InitializeAcl(acl, sizeof aclBuf, ACL_REVISION));
  // The return values of the add calls are not checked. The largest case is 8 + 20 for the deny
  // entry on Everyone + 24 for the Administrators entry = 52 bytes, within the 128-byte ACL.
  switch (kind) {
    case Dacl::OnlyAdmins:
      AddAccessAllowedAce(acl, ACL_REVISION, 3, admins.p);
      break;
    case Dacl::DenyEveryoneFirst:
      AddAccessDeniedAce(acl, ACL_REVISION, 1, everyone.p);
      AddAccessAllowedAce(acl, ACL_REVISION, 3, admins.p);
      break;
    case Dacl::GenericAllEveryone:
      AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, everyone.p);
      break;
    // Empty and Null both leave the ACL with no entries; only Null then drops the ACL when the
    // DACL is set.
    default:
      break;
  }
  InitializeSecurityDescriptor(sd, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(sd, TRUE, kind == Dacl::Null ? nullptr : acl, FALSE);
  SetSecurityDescriptorOwner(sd, admins.p, FALSE);
  SetSecurityDescriptorGroup(sd, admins.p, FALSE);
  // AccessCheck needs an impersonation token, so the current user is impersonated for the call and
  // reverted afterwards.
  ImpersonateSelf(SecurityImpersonation);
  HANDLE token = ThreadToken();
  // GENERIC_MAPPING fields are read, write, execute and all: generic read maps to 1, generic write
  // to 2, generic execute to nothing and generic all to 3.
  GENERIC_MAPPING mapping = {1, 2, 0, 3};
  uint8_t privileges[20];
  DWORD privilegesLength = sizeof privileges;
  // granted starts at 0xDEAD, so rows that expect 0 prove AccessCheck writes granted on denial as
  // well.
  CheckResult r = {FALSE, FALSE, 0xDEAD};
  r.ok = AccessCheck(sd, token, desired, &mapping, reinterpret_cast<PPRIVILEGE_SET>(privileges),
                     &privilegesLength, &r.granted, &r.status);
  CloseHandle(token);
  RevertToSelf();
  return r;
}

}  // namespace

TEST_F(SecurityTest, AccessCheckAnswersPerDaclAndUser) {
  // For maximum allowed, the Administrators entry gives 3 and ownership adds READ_CONTROL and
  // WRITE_DAC. With the empty DACL the owner still gets READ_CONTROL. A deny of right 1 for
  // Everyone placed first refuses 1 but leaves right 2 to the allow entry. GENERIC_ALL maps to 3,
  // so right 4 is still not granted.
  struct Row {
    const char* name;
    Dacl dacl;
    bool admin;
    DWORD desired;
    BOOL status;
    DWORD granted;
  } rows[] = {
      {"admins-only grants an administrator", Dacl::OnlyAdmins, true, 1, TRUE, 1},
      {"admins-only refuses a user", Dacl::OnlyAdmins, false, 1, FALSE, 0},
      {"admins-only has no right 4", Dacl::OnlyAdmins, true, 4, FALSE, 0},
      {"maximum allowed unites the rights", Dacl::OnlyAdmins, true, MAXIMUM_ALLOWED,
       TRUE, 3 | READ_CONTROL | WRITE_DAC},
      {"null DACL grants a user", Dacl::Null, false, 0x1F01FF, TRUE, 0x1F01FF},
      {"empty DACL refuses an administrator", Dacl::Empty, true, 1, FALSE, 0},
      {"owner may read the descriptor", Dacl::Empty, true, READ_CONTROL, TRUE, READ_CONTROL},
      {"earlier deny wins", Dacl::DenyEveryoneFirst, true, 1, FALSE, 0},
      {"deny leaves other rights", Dacl::DenyEveryoneFirst, true, 2, TRUE, 2},
      {"generic entry mapped", Dacl::GenericAllEveryone, false, 3, TRUE, 3},
      {"generic entry maps to no more", Dacl::GenericAllEveryone, false, 4, FALSE, 0},
  };
  // ok must be TRUE in every row, because a denial is reported through status and not through the
  // return value.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    standin::SetCurrentUser("erin", row.admin);
    CheckResult r = Check(row.dacl, row.desired);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.granted, row.granted);
  }
}

TEST_F(SecurityTest, AccessCheckRefusesWhatWindowsRefuses) {
  Sid admins(kNt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
  alignas(8) uint8_t sd[SECURITY_DESCRIPTOR_MIN_LENGTH];
  InitializeSecurityDescriptor(sd, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(sd, TRUE, nullptr, FALSE);
  GENERIC_MAPPING mapping = {1, 2, 0, 3};
  uint8_t privileges[20];
  DWORD granted = 0;
  BOOL status = FALSE;

  HANDLE primary = nullptr;
  // A process token is a primary token, so AccessCheck must refuse it with
  // ERROR_NO_IMPERSONATION_TOKEN.
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &primary));
  DWORD length = sizeof privileges;
  // Owner and group are set before the first call, so the token type is the only cause left for
  // the refusal.
  SetSecurityDescriptorOwner(sd, admins.p, FALSE);
  SetSecurityDescriptorGroup(sd, admins.p, FALSE);
  EXPECT_FALSE(AccessCheck(sd, primary, 1, &mapping, reinterpret_cast<PPRIVILEGE_SET>(privileges), &length,
                           &granted, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_IMPERSONATION_TOKEN));
  CloseHandle(primary);

  ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
  HANDLE token = ThreadToken();
  // Four bytes are too few for the privilege set. The call fails with ERROR_INSUFFICIENT_BUFFER
  // and writes the needed 20 into length, and the later calls reuse that value.
  length = 4;
  EXPECT_FALSE(AccessCheck(sd, token, 1, &mapping, reinterpret_cast<PPRIVILEGE_SET>(privileges), &length,
                           &granted, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(length, 20u);
  // Desired rights must already be mapped: GENERIC_READ fails with ERROR_GENERIC_NOT_MAPPED
  // instead of being mapped through mapping.
  EXPECT_FALSE(AccessCheck(sd, token, GENERIC_READ, &mapping, reinterpret_cast<PPRIVILEGE_SET>(privileges),
                           &length, &granted, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GENERIC_NOT_MAPPED));
  // A descriptor without a group is refused as invalid.
  SetSecurityDescriptorGroup(sd, nullptr, FALSE);
  EXPECT_FALSE(AccessCheck(sd, token, 1, &mapping, reinterpret_cast<PPRIVILEGE_SET>(privileges), &length,
                           &granted, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
  CloseHandle(token);
}

namespace {

// The library's administrator test, step by step as the settings core
// runs it: impersonate, open the thread token (else the process token),
// build an Administrators-only descriptor and check access 1.
int IsUserAdministrator() {
  // If impersonation fails, the thread slot stays empty, the process token is used, and no revert
  // follows.
  BOOL impersonated = ImpersonateSelf(SecurityImpersonation);
  HANDLE token = nullptr;
  // Only ERROR_NO_TOKEN falls back to the process token; any other failure leaves token null and
  // the answer 0.
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
    if (GetLastError() != ERROR_NO_TOKEN ||
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
      token = nullptr;
    }
  }
  int answer = 0;
  PSID admins = nullptr;
  if (token != nullptr && AllocateAndInitializeSid(&kNt, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                                   DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins)) {
    // Sized to hold exactly one entry, as the one-entry test above pins: 16 + 16 = 32 bytes.
    DWORD aclSize = GetLengthSid(admins) + 16;
    std::vector<uint8_t> acl(aclSize, 0);
    std::vector<uint8_t> sd(SECURITY_DESCRIPTOR_MIN_LENGTH, 0);
    // If any step in this chain fails, AccessCheck is skipped and the answer stays 0.
    if (InitializeSecurityDescriptor(sd.data(), SECURITY_DESCRIPTOR_REVISION) &&
        InitializeAcl(reinterpret_cast<PACL>(acl.data()), aclSize, ACL_REVISION) &&
        AddAccessAllowedAce(reinterpret_cast<PACL>(acl.data()), ACL_REVISION, 3, admins) &&
        SetSecurityDescriptorDacl(sd.data(), TRUE, reinterpret_cast<PACL>(acl.data()), FALSE) &&
        SetSecurityDescriptorOwner(sd.data(), admins, FALSE) &&
        SetSecurityDescriptorGroup(sd.data(), admins, FALSE) && IsValidSecurityDescriptor(sd.data())) {
      GENERIC_MAPPING mapping = {1, 2, 0, 3};
      uint8_t privileges[20];
      DWORD length = sizeof privileges, granted = 0;
      BOOL status = FALSE;
      if (AccessCheck(sd.data(), token, 1, &mapping, reinterpret_cast<PPRIVILEGE_SET>(privileges), &length,
                      &granted, &status)) {
        // Right 1 is granted only through the single Administrators entry; a failed AccessCheck
        // also leaves 0.
        answer = status ? 1 : 0;
      }
    }
  }
  FreeSid(admins);
  if (token != nullptr) CloseHandle(token);
  // Reverts only when ImpersonateSelf succeeded.
  if (impersonated) RevertToSelf();
  return answer;
}

}  // namespace

TEST_F(SecurityTest, LibraryAdministratorTestAnswersTruthfully) {
  standin::SetCurrentUser("frank", true);
  EXPECT_EQ(IsUserAdministrator(), 1);
  standin::SetCurrentUser("frank", false);
  EXPECT_EQ(IsUserAdministrator(), 0);
  // IsUserAdministrator reverted its own impersonation, so none remains on the thread.
  EXPECT_FALSE(standin::ThreadImpersonates());
  // Under the spooler's identity the test sees an administrator.
  HANDLE client = RevertToPrinterSelf();
  EXPECT_EQ(IsUserAdministrator(), 1);
  // Restores frank and closes client, so TearDown's handle count still matches.
  ImpersonatePrinterClient(client);
}
