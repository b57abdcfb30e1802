// Reply texts of the account service into every reply handler of the identity client: the
// request layer's completion and the client's handling of token, user-information and
// account replies. Requests are answered at once from the input, without a network.
//
// Input: byte 0 picks the operation, byte 1 the status, the rest is every reply's text.

#include <cstddef>
#include <cstdint>
#include <future>
#include <string>

#include "CrossPlatform/account-clients/src/cidp_impl.h"
#include "CrossPlatform/xlog/src/xlog.h"

namespace {

using corv::sso::cidp;
using corv::sso::cidp_impl;

constexpr long kStatuses[] = {200, 200, 401, 500, 0, 429};

struct Answer {
  long status = 200;
  std::string text;
};

Answer& answer() {
  static Answer current;
  return current;
}

cidp_impl& client() {
  static cidp_impl* instance = [] {
    XLOG_NAMESPACE::gStartSettingsRead = true;
    XLOG_NAMESPACE::gEnableTracing = 0;
    auto* made = new cidp_impl;
    made->set_url("https://accounts.quillmere.example");
    made->set_client("5d0c7a42-9e1b-4f36-8a27-c3b6e1f04d98");
    made->set_sender([](corv::http::Request, std::function<void(corv::http::Response)> onDone) {
      corv::http::Response response;
      response.status_code = answer().status;
      response.text = answer().text;
      response.header = {{"X-RateLimit-Remaining", answer().text.substr(0, 12)}};
      if (response.status_code == 0) response.error = {corv::http::ErrorCode::OPERATION_TIMEDOUT, "timed out"};
      onDone(response);
      std::promise<void> done;
      done.set_value();
      return done.get_future();
    });
    return made;
  }();
  return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  cidp_impl& c = client();
  answer().status = kStatuses[data[1] % std::size(kStatuses)];
  answer().text.assign(reinterpret_cast<const char*>(data + 2), size - 2);
  // Signed in with an expired access token, so that operations refresh first.
  c.cache_tokens("id", "", "refresh");
  auto signIn = [](const cidp::result&, const cidp::token&, bool) {};
  auto tokens = [](const cidp::result&, const cidp::token&) {};
  auto result = [](const cidp::result&) {};
  switch (data[0] % 12) {
    case 0: c.login(cidp::credentials("e@x.example", "password"), signIn); break;
    case 1: c.login(cidp::social("google", "i", "a"), signIn); break;
    case 2: c.login_web_sso(cidp::web_sso("code", "verifier", "challenge"), signIn); break;
    case 3: c.create(cidp::credentials("e@x.example", "password"), cidp::claims("G", "F"), tokens); break;
    case 4: c.get_id(tokens); break;
    case 5: c.validate(tokens); break;
    case 6: c.get_userinfo([](const cidp::result&, const cidp::token&, bool, const cidp::userinfo&) {}); break;
    case 7: c.get_userinfo_active("access", [](const cidp::result&, const cidp::token&, bool, const cidp::userinfo&) {}); break;
    case 8: c.resend_active("access", result); break;
    case 9: c.delete_account_active("access", result); break;
    case 10: c.forgot("e@x.example", result); break;
    default: c.logout([] {}); break;
  }
  c.is_expired();
  return 0;
}
