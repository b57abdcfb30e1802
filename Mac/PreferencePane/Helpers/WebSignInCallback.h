#pragma once
// The web sign-in's redirect back into the window: only an address that parses with the
// scheme "com.corvane.brivel" and the host "cidpauth" is handed to the account
// controller (an address that merely contains the redirect text is not). The address and
// its query carry the sign-in code: neither is ever logged.

#include <string>

namespace prefpane {

class WebSignInCallback {
 public:
  static constexpr const char* kWebSSORedirectURL = "com.corvane.brivel://cidpauth";
  static constexpr const char* kScheme = "com.corvane.brivel";
  static constexpr const char* kHost = "cidpauth";

  static bool accepts(const std::string& url);
};

}  // namespace prefpane
