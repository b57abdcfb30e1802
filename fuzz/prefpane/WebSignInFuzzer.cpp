// The web sign-in's callback address, as the host hands it to the window.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Helpers/WebSignInCallback.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"

namespace {
class NoDelegate final : public prefpane::QBSSODelegate {
 public:
  void updateLoggedInUI(bool) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  if (!prefpane::WebSignInCallback::accepts(url)) return 0;
  NoDelegate delegate;
  static prefpane::testing::NoAgentLink noAgent;
  // No window owns this controller: only its delegate hears of the sign-in; no analytics.
  prefpane::QBSSO sso(nullptr, noAgent.link, prefpane::testing::keylessResources(), noAgent.recorded.links,
                      noAgent.loop, {}, nullptr);
  sso.setDelegate(&delegate);
  sso.handleWebSSOURL(url);
  return 0;
}
