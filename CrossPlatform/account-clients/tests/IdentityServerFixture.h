#pragma once
// A loopback HTTPS server standing in for the account service, trusted through a CA made for
// the test, with every trace line of the test captured and checked for secrets at its end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CrossPlatform/account-clients/tests/IdentityTestSupport.h"
#include "Platform/http/HttpTypes.h"
#include "testing/https/MockHttpsServer.h"
#include "testing/https/TestCertificates.h"

namespace corv::sso::testing {

inline corv::testing::TestCertificateAuthority& identityTestCa() {
  static corv::testing::TestCertificateAuthority ca("Quillmere Identity Test Root");
  return ca;
}

class IdentityServerTest : public ::testing::Test {
 protected:
  corv::testing::MockHttpsServer server{identityTestCa().issueForLoopback()};
  corv::testing::TemporaryFile caFile{identityTestCa().certificatePem()};
  TraceCapture* traces = nullptr;
  // Texts that no trace line may hold; tests add their own.
  std::vector<std::string> secrets{kClient};

  http::Transport transport() const {
    http::Transport t;
    t.caFile = caFile.path();
    return t;
  }
  void reply(const std::string& path, int status, const std::string& body,
             corv::testing::HeaderList headers = {}) {
    server.reply(path, corv::testing::ScriptedReply{status, body, std::move(headers), false});
  }
  std::vector<corv::testing::RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<corv::testing::RecordedRequest> found;
    for (auto& request : server.requests()) {
      if (request.path == path) found.push_back(request);
    }
    return found;
  }

  void SetUp() override { traces = new TraceCapture; }
  // Subclasses end their clients first (their requests still trace), then call this.
  void checkTraces() {
    if (traces == nullptr) return;
    const std::string captured = traces->finish();
    delete traces;
    traces = nullptr;
    if (!server.requests().empty()) {
      EXPECT_NE(captured.find("INFO"), std::string::npos) << "no trace line captured";
    }
    for (const std::string& secret : secrets) {
      if (secret.empty()) continue;
      EXPECT_EQ(captured.find(secret), std::string::npos) << "a trace line holds " << secret << ":\n" << captured;
    }
  }
  void TearDown() override { checkTraces(); }
};

}  // namespace corv::sso::testing
