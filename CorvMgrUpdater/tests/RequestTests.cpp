// A request made whole: validity, the package's place on the server, the query, the files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvMgrUpdater/PurvekRequest.h"
#include "CorvMgrUpdater/tests/UpdaterTestSupport.h"

namespace {

using purvek::PurvekRequest;
using purvek::RequestInfo;
using updater::testing::sampleRequest;

purvek::UpdaterEnvironment environment() {
  purvek::UpdaterEnvironment environment;
  environment.defaultServerHost = "https://updates.corvane.test";
  environment.downloadsRoot = "/home/u/.cache/corvane/updater";
  return environment;
}

RequestInfo withKey(RequestInfo info) {
  info.publicKeyPath = "/usr/share/corvane/updater-public-key.pem";
  return info;
}

TEST(UpdaterRequest, DefaultsLocationQueryAndFiles) {
  RequestInfo info = withKey(sampleRequest());
  info.applicationName = "CorvMgr";
  info.productName = "Vexa Firmware";
  info.queryStrings = {"Model=ABC 1", "flag"};
  info.successCodes = {};
  info.copyDirectory = "/home/u/Updates/";
  const PurvekRequest request(info, environment());
  EXPECT_TRUE(request.isValid()) << request.invalidReason();
  EXPECT_EQ(request.getRequestInfo().serverHost, "https://updates.corvane.test");
  EXPECT_EQ(request.getRequestInfo().successCodes, purvek::ResultCodeSet(purvek::ResultCodeSet::kEqual, 0));
  EXPECT_EQ(request.createDownloadLocation(),
            "corvane/peripherals/corvmgr/2.4.1/vexa%20firmware/12.3/12.6/64/vexa%20firmware.zip");
  EXPECT_EQ(request.createQueryStringParameters(),
            "?pvk.uv=4.0.00&pvk.han=corvmgr&pvk.hav=2.4.1&pvk.hpn=vexa%20firmware&pvk.hpv=12.3&pvk.hpe=zip"
            "&pvk.uos=12.6&pvk.ubi=64&pvk.uid=user-17&model=abc%201&flag");
  EXPECT_EQ(request.createTargetFileName(), "Vexa Firmware_12.3.zip");
  EXPECT_EQ(request.createTargetPath(), "/home/u/.cache/corvane/updater/CorvMgr/Vexa Firmware_12.3.zip");
  EXPECT_EQ(request.createCopyPath(), "/home/u/Updates//Vexa Firmware_12.3.zip");
}

TEST(UpdaterRequest, QueryValuesCannotAddKeys) {
  RequestInfo info = withKey(sampleRequest());
  info.userId = "x&pvk.uv=9";
  info.queryStrings = {"a=b&c=d"};
  const std::string query = PurvekRequest(info, environment()).createQueryStringParameters();
  EXPECT_NE(query.find("&pvk.uid=x%26pvk.uv%3D9&a=b%26c%3Dd"), std::string::npos) << query;
}

TEST(UpdaterRequest, NamesThatAreNoPlainNamesMakeItInvalid) {
  using Field = std::string RequestInfo::*;
  const std::vector<Field> fields{&RequestInfo::brand,          &RequestInfo::businessUnit,
                                  &RequestInfo::applicationName, &RequestInfo::applicationVersion,
                                  &RequestInfo::productName,     &RequestInfo::productVersion,
                                  &RequestInfo::productExtension, &RequestInfo::osFlag,
                                  &RequestInfo::osBit};
  const std::vector<std::string> refused{"", "a/b", "a\\b", "..", ".", "x..y", std::string("a\0b", 3), "a\nb",
                                         "a\tb", "\x7f"};
  for (Field field : fields) {
    for (const std::string& value : refused) {
      RequestInfo info = withKey(sampleRequest());
      info.*field = value;
      EXPECT_FALSE(PurvekRequest(info, environment()).isValid()) << value;
    }
    RequestInfo info = withKey(sampleRequest());
    info.*field = "Plain Name-1.2";
    EXPECT_TRUE(PurvekRequest(info, environment()).isValid());
  }
}

TEST(UpdaterRequest, ServerKeyAndActionsDecideValidity) {
  struct Case {
    std::string server;
    bool key, check, download, execute, valid;
  };
  const std::vector<Case> cases{
      {"", true, false, true, true, true},  // the default server
      {"http://updates.corvane.test", true, false, true, true, false},
      {"https://updates.corvane.test/path", true, false, true, true, false},
      {"ftp://updates.corvane.test", true, false, true, true, false},
      {"HTTPS://updates.corvane.test", true, false, true, true, true},
      {"", false, false, true, true, false},
      {"", true, false, false, true, true},  // an install only
      {"", true, true, false, false, true},
      {"", true, false, false, false, false},
  };
  for (const Case& c : cases) {
    RequestInfo info = sampleRequest();
    if (c.key) info = withKey(info);
    info.serverHost = c.server;
    info.check = c.check;
    info.download = c.download;
    info.execute = c.execute;
    EXPECT_EQ(PurvekRequest(info, environment()).isValid(), c.valid) << c.server << c.key << c.check;
  }
}

}  // namespace
