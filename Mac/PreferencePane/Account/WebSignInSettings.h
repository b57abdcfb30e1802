#pragma once
// Where the browser sign-in goes, as installed with the suite: the account service's host
// ("url"), the suite's client id ("client", the agent's own) and the service's page style
// for this application ("style-template"), read from the identity settings file that the
// agent reads too.

#include <string>

namespace prefpane {

struct WebSignInSettings {
  std::string host;           // https base address, no trailing slash
  std::string clientId;       // 36-character UUID text
  std::string styleTemplate;  // 36-character upper-case GUID text

  static WebSignInSettings installed();
  // The authorization page: the host with the path "/" and the query of the sign-in, values
  // as they stand.
  std::string authorizationURL(const std::string& challenge, const std::string& redirect) const;
};

}  // namespace prefpane
