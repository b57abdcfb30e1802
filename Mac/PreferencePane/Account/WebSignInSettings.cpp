/*
 * Loads the three sign-in values from one settings file and joins them with a challenge and a
 * redirect address into the browser's address.
 */
#include "Mac/PreferencePane/Account/WebSignInSettings.h"

#include "CrossPlatform/account-clients/src/cidp_settings.h"

namespace prefpane {

WebSignInSettings WebSignInSettings::installed() {
  const std::string file = corv::sso::identity_settings_file();
  return {corv::sso::identity_setting(file, "url"), corv::sso::identity_setting(file, "client"),
          corv::sso::identity_setting(file, "style-template")};
}

std::string WebSignInSettings::authorizationURL(const std::string& challenge, const std::string& redirect) const {
  // Nothing is percent-encoded here, so each value must already be fit for a query. The slash
  // comes from this line, which is why the host must not end in one.
  return host + "/?client_id=" + clientId + "&redirect_uri=" + redirect +
         "&code_challenge_method=S256&code_challenge=" + challenge + "&scope=openid&response_type=code" +
         "&style-template=" + styleTemplate;
}

}  // namespace prefpane
