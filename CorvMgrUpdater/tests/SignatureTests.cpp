// The shared check of signed files: results 0, 1, 3 and 4, the trusted key, and the job's
// removal of whatever fails.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CorvMgrUpdater/Purvek.h"
#include "CorvMgrUpdater/tests/UpdaterTestSupport.h"
#include "Platform/security/SignatureCheck.h"
#include "Platform/ipc/InProcessNotificationCenter.h"

namespace {

using signature_check::AuthenticateResult;
using signature_check::authenticateFile;
using updater::testing::Installation;
using updater::testing::readText;
using updater::testing::writeText;

class SignedFiles : public ::testing::Test {
 protected:
  Installation install;
  std::filesystem::path data = install.root.path() / "cache" / "payload.zip";
  std::filesystem::path signature = install.root.path() / "cache" / "payload.zip.sigx";

  AuthenticateResult check() {
    return authenticateFile(data, signature, install.keyFile, install.environment.keyTrust);
  }
};

TEST_F(SignedFiles, ResultsByFileSignatureAndKey) {
  corv::testing::SigningKey other;
  const std::string payload = "PK\x03\x04 firmware bytes";
  struct Case {
    const char* what;
    std::string data;
    std::string signatureText;  // "-" : no signature file
    AuthenticateResult expected;
  };
  std::string changed = payload;
  changed[5] ^= 1;
  std::string oneLine = install.signer.sign(payload);
  std::erase(oneLine, '\n');
  std::string broken;
  for (size_t at = 0; at < oneLine.size(); at += 10) broken += oneLine.substr(at, 10) + "\r\n";
  const std::vector<Case> cases{
      {"good", payload, install.signer.sign(payload), AuthenticateResult::Verified},
      {"on one line", payload, oneLine, AuthenticateResult::Verified},
      {"broken over lines", payload, broken, AuthenticateResult::Verified},
      {"one byte changed", changed, install.signer.sign(payload), AuthenticateResult::NotVerified},
      {"empty signature", payload, "", AuthenticateResult::NotVerified},
      {"no Base64", payload, "****", AuthenticateResult::NotVerified},
      {"wrong key", payload, other.sign(payload), AuthenticateResult::NotVerified},
      {"no signature file", payload, "-", AuthenticateResult::SignatureUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeText(data, c.data);
    std::filesystem::remove(signature);
    if (c.signatureText != "-") writeText(signature, c.signatureText);
    EXPECT_EQ(check(), c.expected);
  }
}

TEST_F(SignedFiles, AKeyIsUsedOnlyWhereNoOneElseCouldHavePutIt) {
  const std::string payload = "firmware";
  writeText(data, payload);
  writeText(signature, install.signer.sign(payload));
  ASSERT_EQ(check(), AuthenticateResult::Verified);

  ::chmod(install.keyFile.c_str(), 0664);
  EXPECT_EQ(check(), AuthenticateResult::NoPublicKey) << "group-writable key";
  ::chmod(install.keyFile.c_str(), 0644);
  ::chmod(install.keyFile.parent_path().c_str(), 0777);
  EXPECT_EQ(check(), AuthenticateResult::NoPublicKey) << "folder writable by others";
  ::chmod(install.keyFile.parent_path().c_str(), 0755);

  EXPECT_EQ(authenticateFile(data, signature, install.keyFile, {::geteuid() + 1, install.root.path()}),
            AuthenticateResult::NoPublicKey)
      << "not the trusted owner's";
  EXPECT_EQ(authenticateFile(data, signature, "", install.environment.keyTrust), AuthenticateResult::NoPublicKey);
  EXPECT_EQ(authenticateFile(data, signature, install.root.path() / "none.pem", install.environment.keyTrust),
            AuthenticateResult::NoPublicKey);
  const auto link = install.root.path() / "share" / "link.pem";
  std::filesystem::create_symlink(install.keyFile, link);
  EXPECT_EQ(authenticateFile(data, signature, link, install.environment.keyTrust), AuthenticateResult::NoPublicKey);
  // The installed key's walk goes up to "/": a key below the test's folder is not root's there.
  if (::geteuid() != 0) {
    EXPECT_EQ(authenticateFile(data, signature, install.keyFile, {}), AuthenticateResult::NoPublicKey);
  }
}

TEST_F(SignedFiles, TheJobRemovesAFileAndItsSignatureWhenTheyFail) {
  ipc::InProcessNotificationCenter center;
  purvek::IPC poster(center);
  purvek::RequestInfo info = updater::testing::sampleRequest();
  info.publicKeyPath = install.keyFile;
  purvek::UpdaterEnvironment environment = install.environment;
  environment.defaultServerHost = "https://updates.corvane.test";
  purvek::Purvek job(purvek::PurvekRequest(info, environment), environment, poster);

  writeText(data, "firmware");
  writeText(signature, install.signer.sign("firmware"));
  EXPECT_TRUE(job.AuthenticatePayload(data, signature));
  EXPECT_TRUE(std::filesystem::exists(data));

  writeText(data, "firmwarE");
  EXPECT_FALSE(job.AuthenticatePayload(data, signature));
  EXPECT_FALSE(std::filesystem::exists(data));
  EXPECT_FALSE(std::filesystem::exists(signature));
  EXPECT_TRUE(center.posted().empty());
}

}  // namespace
