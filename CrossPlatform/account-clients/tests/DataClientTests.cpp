// The cloud data client against a loopback HTTPS server standing in for the data service.

#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CrossPlatform/account-clients/src/ssodata_impl.h"
#include "CrossPlatform/account-clients/tests/IdentityServerFixture.h"
#include "Platform/http/HttpClient.h"

namespace corv::sso {
namespace {

using testing::Awaited;

const std::string kAccess = "at-7d1c0e55";
const ssodata::token kToken{"it-41f9b2aa", kAccess};

struct TextOutcome {
  ssodata::result result;
  std::string text;
};

class DataClientTest : public testing::IdentityServerTest {
 protected:
  void SetUp() override {
    IdentityServerTest::SetUp();
    secrets.push_back(kAccess);
    client.set_url(server.url());
    client.set_transport(transport());
  }
  void TearDown() override {
    client.drain();
    checkTraces();
  }

  TextOutcome fetch(const std::string& name) {
    Awaited<TextOutcome> done;
    client.fetch(kToken, name, [&done](const ssodata::result& r, const std::string& t) { done.set({r, t}); });
    return done.get();
  }

  ssodata_impl client;
};

TEST_F(DataClientTest, SendsTheServiceHeadersAndTheTokenOnlyWhenThereIsOne) {
  struct Case {
    const char* what;
    ssodata::token token;
    bool post;
  };
  const std::vector<Case> cases{
      {"GET with a token", kToken, false},
      {"GET without a token", {"it-41f9b2aa", ""}, false},
      {"POST with a token", kToken, true},
      {"POST without a token", {}, true},
  };
  reply("/list", 200, "[]");
  reply("/store", 200, "");
  client.set_useragent("Brivel/3.1");
  for (const Case& c : cases) {
    Awaited<int> done;
    if (c.post) {
      client.store(c.token, "preferences", "{}", [&done](const ssodata::result& r) { done.set(r.code); });
    } else {
      client.list(c.token, "*", [&done](const ssodata::result& r, const std::string&) { done.set(r.code); });
    }
    EXPECT_EQ(done.get(), 200) << c.what;
    const auto request = server.requests().back();
    EXPECT_EQ(request.method, c.post ? "POST" : "GET") << c.what;
    ASSERT_NE(request.header("Content-Type"), nullptr) << c.what;
    EXPECT_EQ(*request.header("content-type"), "application/json") << c.what;
    ASSERT_NE(request.header("cache-control"), nullptr) << c.what;
    EXPECT_EQ(*request.header("cache-control"), "no-cache") << c.what;
    ASSERT_NE(request.header("user-agent"), nullptr) << c.what;
    EXPECT_EQ(*request.header("user-agent"), "Brivel/3.1") << c.what;
    if (c.token.access_token.empty()) {
      EXPECT_EQ(request.header("authorization"), nullptr) << c.what;
    } else {
      ASSERT_NE(request.header("authorization"), nullptr) << c.what;
      EXPECT_EQ(*request.header("authorization"), "Bearer " + kAccess) << c.what;
    }
  }
}

TEST_F(DataClientTest, PutsApiVersionAndPercentEncodedNameIntoTheQuery) {
  struct Case {
    std::string name;
    std::string query;
  };
  const std::vector<Case> cases{
      {"preferences", "api=v2&name=preferences"},
      {"*/*/*", "api=v2&name=%2A%2F%2A%2F%2A"},
      {"Linux/12/a b/abc/0/20221003T081530Z/Desk::x", "api=v2&name=Linux%2F12%2Fa%20b%2Fabc%2F0%2F20221003T081530Z%2FDesk%3A%3Ax"},
  };
  reply("/store", 200, "");
  for (const Case& c : cases) {
    Awaited<int> done;
    client.store(kToken, c.name, R"({"k":1})", [&done](const ssodata::result& r) { done.set(r.code); });
    EXPECT_EQ(done.get(), 200);
    const auto request = server.requests().back();
    EXPECT_EQ(request.path, "/store");
    EXPECT_EQ(request.query, c.query);
    EXPECT_EQ(request.body, R"({"k":1})");
  }
}

TEST_F(DataClientTest, FetchReadsDataAndReportsEveryOtherReplyAsAFailure) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    int code;
    std::string messageStart;
    std::string text;
  };
  const std::vector<Case> cases{
      {"data", 200, R"({"data":"{\"a\":1}"})", 200, "", R"({"a":1})"},
      {"byte-order mark", 200, "\xEF\xBB\xBF{\"data\":\"x\"}", 200, "", "x"},
      {"no data", 200, R"({"other":"x"})", 600, "SSD020 incorrectly formatted response, ", ""},
      {"number data", 200, R"({"data":5})", 600, "SSD020 incorrectly formatted response, ", ""},
      {"empty reply", 200, "", 600, "SSD020 incorrectly formatted response, ", ""},
      {"not found", 404, "no such name", 404, "HTTP404 no such name", ""},
  };
  for (const Case& c : cases) {
    reply("/fetch", c.status, c.body);
    const TextOutcome outcome = fetch("a/b");
    EXPECT_EQ(outcome.result.code, c.code) << c.what;
    if (c.messageStart.empty()) {
      EXPECT_EQ(outcome.result.message, "") << c.what;
    } else {
      EXPECT_TRUE(outcome.result.message.starts_with(c.messageStart)) << c.what << ": " << outcome.result.message;
    }
    EXPECT_EQ(outcome.text, c.text) << c.what;
  }
}

TEST_F(DataClientTest, ServiceOutOfReachGivesTheTransportError) {
  client.set_url("https://127.0.0.1:1");
  const TextOutcome outcome = fetch("a");
  EXPECT_EQ(outcome.result.code, 600);
  EXPECT_TRUE(outcome.result.message.starts_with("CPR1 ")) << outcome.result.message;
  EXPECT_EQ(outcome.text, "");
}

TEST_F(DataClientTest, EmptyUrlBringsTheDefaultBack) {
  EXPECT_EQ(client.get_url(), server.url());
  client.set_url("");
  EXPECT_EQ(client.get_url(), ssodata_default_url);
  client.set_useragent("");
  EXPECT_EQ(client.get_useragent(), "corvunknown/1.0");
}

// The deletions of delete_if start one after another without waiting for replies, so their
// arrival at the server is unordered: the order is watched where they start.
class DeleteIfTest : public DataClientTest {
 protected:
  void SetUp() override {
    DataClientTest::SetUp();
    client.set_sender([this](http::Request request, std::function<void(http::Response)> onDone) {
      {
        std::lock_guard lock(mutex);
        for (const auto& [name, value] : request.parameters) {
          if (name == "name") started.push_back(request.url.substr(server.url().size()) + " " + value);
        }
      }
      return http::performAsync(std::move(request), std::move(onDone));
    });
    reply("/delete", 200, "");
  }
  std::vector<std::string> startedRequests() {
    std::lock_guard lock(mutex);
    return started;
  }
  std::mutex mutex;
  std::vector<std::string> started;
};

TEST_F(DeleteIfTest, DeletesTheSelectedNamesLastFirst) {
  reply("/list", 200, R"(["/a","/b","/c","/d"])");
  std::vector<std::string> offered;
  Awaited<bool> selected;
  client.delete_if(
      kToken, "L/*/C/abc/*/*",
      [&](const std::vector<std::string>& names) {
        offered = names;
        selected.set(true);
        return std::vector<std::string>{"/a", "/b", "/d"};
      },
      [](const ssodata::result& r) { ADD_FAILURE() << "completion after a good listing: " << r.code; });
  EXPECT_TRUE(selected.get());
  ASSERT_TRUE(server.waitForRequests(4));
  client.drain();
  EXPECT_EQ(offered, (std::vector<std::string>{"/a", "/b", "/c", "/d"}));
  EXPECT_EQ(startedRequests(), (std::vector<std::string>{"/list L/*/C/abc/*/*", "/delete /d", "/delete /b",
                                                         "/delete /a"}));
}

TEST_F(DeleteIfTest, SendsNoDeletionForAFailedUnreadableOrEmptyListing) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    std::vector<std::string> picked;
    int code;  // of the completion; 0 when none is expected
    std::string messageStart;
  };
  const std::vector<Case> cases{
      {"401 listing", 401, "expired", {"/a"}, 401, "HTTP401 expired"},
      {"not JSON", 200, "<html>", {"/a"}, 600, "SSD021 incorrectly formatted response, "},
      {"not strings", 200, "[1,2]", {"/a"}, 600, "SSD021 incorrectly formatted response, "},
      {"an object", 200, R"({"a":"/a"})", {"/a"}, 600, "SSD021 incorrectly formatted response, "},
      {"empty selection", 200, R"(["/a"])", {}, 0, ""},
      {"empty listing", 200, "[]", {}, 0, ""},
  };
  for (const Case& c : cases) {
    {
      std::lock_guard lock(mutex);
      started.clear();
    }
    reply("/list", c.status, c.body);
    Awaited<ssodata::result> done;
    client.delete_if(
        kToken, "*",
        [&](const std::vector<std::string>&) {
          if (c.code == 0) done.set({});
          return c.picked;
        },
        [&done](const ssodata::result& r) { done.set(r); });
    const ssodata::result outcome = done.get();
    client.drain();
    EXPECT_EQ(outcome.code, c.code) << c.what;
    EXPECT_TRUE(outcome.message.starts_with(c.messageStart)) << c.what << ": " << outcome.message;
    EXPECT_EQ(startedRequests(), std::vector<std::string>{"/list *"}) << c.what;
  }
}

}  // namespace
}  // namespace corv::sso
