// What the window takes from outside at start: the host's command line (launch arguments
// and custom URLs), the pane's launch arguments, and the web sign-in's callback address.

#include <gtest/gtest.h>

#include "Mac/PreferencePane/Helpers/LaunchRequest.h"
#include "Mac/PreferencePane/Helpers/WebSignInCallback.h"
#include "Mac/PreferencePane/host/HostArguments.h"

namespace {

using brivel::HostArguments;
using prefpane::LaunchRequest;
using prefpane::WebSignInCallback;
using Args = std::vector<std::string>;

// A custom URL is known by its scheme alone, in either letter case, and "//" is not needed:
// "com.corvane.brivel:x" is taken out. The same text as the host of an https address stays a
// launch argument. URLs keep their spelling, and an empty command line still yields a program
// name, so the launch arguments have a first element to skip.
TEST(HostArguments, CustomURLsAreTakenOutAndTheRestFollowsTheProgramPath) {
  struct Case {
    Args argv;
    Args launch;
    Args urls;
  } cases[] = {
      {{"/usr/lib/corvane/CorvBrivel"}, {"/usr/lib/corvane/CorvBrivel"}, {}},
      {{"CorvBrivel", "--loginView"}, {"CorvBrivel", "--loginView"}, {}},
      {{"CorvBrivel", "com.corvane.brivel://cidpauth?code=x"}, {"CorvBrivel"}, {"com.corvane.brivel://cidpauth?code=x"}},
      {{"CorvBrivel", "COM.CORVANE.BRIVEL://cidpauth"}, {"CorvBrivel"}, {"COM.CORVANE.BRIVEL://cidpauth"}},
      {{"CorvBrivel", "--openForModelId", "16514", "com.corvane.brivel:x"},
       {"CorvBrivel", "--openForModelId", "16514"},
       {"com.corvane.brivel:x"}},
      {{"CorvBrivel", "https://com.corvane.brivel/"}, {"CorvBrivel", "https://com.corvane.brivel/"}, {}},
      {{}, {"CorvBrivel"}, {}},
  };
  for (const Case& c : cases) {
    const HostArguments split = HostArguments::split(c.argv);
    EXPECT_EQ(split.launchArguments, c.launch) << ::testing::PrintToString(c.argv);
    EXPECT_EQ(split.urls, c.urls) << ::testing::PrintToString(c.argv);
  }
}

// The expected values are plugin install, login view and model id, in that order, with 0 for no
// model. The id is read from the leading digits, so "16514abc" gives 16514, while "abc", "0" and a
// missing value all equal the empty request. An unknown first argument hides a valid one after it.
TEST(LaunchRequest, OnlyTheFirstArgumentAfterTheProgramPathCounts) {
  struct Case {
    Args arguments;
    LaunchRequest expected;
  } cases[] = {
      {{"CorvBrivel"}, {}},
      {{"CorvBrivel", "--pluginInstall"}, {true, false, 0}},
      {{"CorvBrivel", "--loginView"}, {false, true, 0}},
      {{"CorvBrivel", "--openForModelId", "16514"}, {false, false, 16514}},
      {{"CorvBrivel", "--openForModelId", "16514abc"}, {false, false, 16514}},
      {{"CorvBrivel", "--openForModelId", "abc"}, {}},
      {{"CorvBrivel", "--openForModelId", "0"}, {}},
      {{"CorvBrivel", "--openForModelId"}, {}},
      {{"CorvBrivel", "--unknown", "--loginView"}, {}},
      {{"CorvBrivel", "--loginView", "--pluginInstall"}, {false, true, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LaunchRequest::fromArguments(c.arguments), c.expected) << ::testing::PrintToString(c.arguments);
}

// The address has to be parsed, not searched: the https cases contain the callback text but have
// another scheme. The host must match whole, so a longer host name is refused, as are a user or a
// port beside the right host. Without "//" there is no host to match. Path and query are free.
TEST(WebSignInCallback, OnlyTheRedirectSchemeAndHostAreAccepted) {
  struct Case {
    const char* url;
    bool accepted;
  } cases[] = {
      {"com.corvane.brivel://cidpauth", true},
      {"com.corvane.brivel://cidpauth?code=abc&state=1", true},
      {"com.corvane.brivel://cidpauth/?code=abc", true},
      {"COM.CORVANE.BRIVEL://cidpauth?code=abc", true},
      {"com.corvane.brivel://other?code=abc", false},
      {"com.corvane.brivel://cidpauth.example.com?code=abc", false},
      {"https://example.com/?next=com.corvane.brivel://cidpauth", false},
      {"https://com.corvane.brivel://cidpauth", false},
      {"com.corvane.brivel://user@cidpauth?code=abc", false},
      {"com.corvane.brivel://cidpauth:99?code=abc", false},
      {"com.corvane.brivel:cidpauth", false},
      {"", false},
      {"com.corvane.brivel://cid pauth", false},
  };
  for (const Case& c : cases) EXPECT_EQ(WebSignInCallback::accepts(c.url), c.accepted) << c.url;
  // The address is well formed up to its query, so only its length, 70030 characters, can be the
  // reason for refusing it.
  EXPECT_FALSE(WebSignInCallback::accepts("com.corvane.brivel://cidpauth?" + std::string(70000, 'a')));
}

}  // namespace
