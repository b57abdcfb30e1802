#include "CrossPlatform/account-clients/src/cidp_lib.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "CrossPlatform/account-clients/src/cidp_helpers.h"
#include "CrossPlatform/account-clients/src/json_text.h"
#include "CrossPlatform/account-clients/src/jwt.h"
#include "CrossPlatform/account-clients/src/trace_redaction.h"
#include "CrossPlatform/xlog/src/xlog.h"
#include "Platform/http/HttpClient.h"

#define CIDP_LIB_TRACE(...) XLOG_NAMESPACE::xTrace2a("CidpLib", 2, __PRETTY_FUNCTION__, __VA_ARGS__)

namespace corv::sso {
namespace {

constexpr std::array<std::string_view, 14> kRequestPaths{
    "/ping",
    "/identity/keys",
    "/identity/signin",
    "/identity/signin",
    "/identity/signin",
    "/identity/signout",
    "/identity/userinfo",
    "/identity/refresh",
    "/identity/resendVerificationEmail",
    "/identity/forgotPassword",
    "/identity/delete",
    "/identity/changeClaims",
    "/identity/changePassword",
    "/identity/oauth2/token",
};

bool isKnown(CIDP_REQUEST kind) { return kind >= CIDP_PING && kind <= CIDP_TOKEN; }
bool isGet(CIDP_REQUEST kind) { return kind == CIDP_PING || kind == CIDP_KEYS || kind == CIDP_USERINFO; }
bool isSignIn(CIDP_REQUEST kind) {
  return kind == CIDP_SIGNIN || kind == CIDP_SIGNUP || kind == CIDP_SIGNIN_SOCIAL || kind == CIDP_TOKEN;
}

constexpr std::array<const char*, 5> kFormFields{"code", "grant_type", "code_verifier", "redirect_uri", "client_id"};

std::string orDefault(const std::string& value, const std::string& fallback) { return value.empty() ? fallback : value; }

}  // namespace

cidp_lib::~cidp_lib() { drain(); }

void cidp_lib::set_useragent(const std::string& value) {
  std::lock_guard lock(settings_mutex);
  useragent = value;
}
void cidp_lib::set_url(const std::string& value) {
  std::lock_guard lock(settings_mutex);
  url = value;
}
void cidp_lib::set_client(const std::string& value) {
  std::lock_guard lock(settings_mutex);
  client = value;
}
void cidp_lib::set_locale(const std::string& value) {
  std::lock_guard lock(settings_mutex);
  locale = value;
}
std::string cidp_lib::get_useragent() {
  std::lock_guard lock(settings_mutex);
  return orDefault(useragent, cidp_default_useragent);
}
std::string cidp_lib::get_url() {
  std::lock_guard lock(settings_mutex);
  return orDefault(url, cidp_default_url);
}
std::string cidp_lib::get_client() {
  std::lock_guard lock(settings_mutex);
  return orDefault(client, cidp_default_client);
}
std::string cidp_lib::get_locale() {
  std::lock_guard lock(settings_mutex);
  return orDefault(locale, cidp_default_locale);
}
void cidp_lib::set_transport(const http::Transport& transport) { channel.set_transport(transport); }
void cidp_lib::set_sender(sender send) { channel.set_sender(std::move(send)); }

std::string cidp_lib::get_url_for_request(CIDP_REQUEST kind) {
  std::string base = get_url();
  if (isKnown(kind)) base += kRequestPaths[static_cast<std::size_t>(kind)];
  return base;
}

void cidp_lib::perform_cidp_request(CIDP_REQUEST kind, nlohmann::json body, const request_callback& callback,
                                    const std::string& token) {
  CIDP_LIB_TRACE("enter, request_type=%d", static_cast<int>(kind));
  inflight.prune([](int count) { CIDP_LIB_TRACE("there are %d futures inflight", count); },
                 [](bool completed) { CIDP_LIB_TRACE("completed=%d", completed ? 1 : 0); });
  if (!isKnown(kind)) {
    callback({600, "CIDP010 Unknown request type"}, std::string());
    return;
  }

  const std::string clientId = get_client();
  if (kind != CIDP_PING && kind != CIDP_KEYS && kind != CIDP_RESEND_VERIFICATION) body["client_id"] = clientId;
  if (isSignIn(kind)) {
    body["channel_id"] = channel_id;
    if (kind == CIDP_SIGNIN || kind == CIDP_SIGNUP) {
      body["create"] = kind == CIDP_SIGNUP;
      body["verify_email"] = kind == CIDP_SIGNUP;
    }
    body["locale"] = get_locale();
  }

  http::Request request;
  request.transport = channel.transport();
  request.url = get_url_for_request(kind);
  request.headers = {{"content-type", "application/json"}, {"cache-control", "no-cache"},
                     {"user-agent", get_useragent()}};
  if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);

  Completion completion = Completion::JsonPost;
  const char* method = "POST";
  if (kind == CIDP_TOKEN) {
    completion = Completion::FormPost;
    request.method = http::Method::Post;
    request.headers = {{"content-type", "application/x-www-form-urlencoded"}, {"cache-control", "no-cache"},
                       {"user-agent", get_useragent()}};
    http::Fields form;
    for (const char* field : kFormFields) form.emplace_back(field, body.at(field).get<std::string>());
    request.body = http::encodeFields(form);
  } else if (isGet(kind)) {
    completion = Completion::Get;
    method = "GET";
    request.method = http::Method::Get;
    if (body.is_object()) {
      for (const auto& [name, value] : body.items()) {
        std::string text = compact_json(value);
        stringEraseQuotes(text);
        request.parameters.emplace_back(name, std::move(text));
      }
    }
  } else {
    request.method = http::Method::Post;
    request.body = compact_json(body);
  }
  // A POST carries passwords, codes or refresh tokens: it goes to the service's URL only,
  // and a redirect is answered as the failed reply it is.
  request.followRedirects = completion == Completion::Get;

  CIDP_LIB_TRACE("cpr %s url = %s", method, request.url.c_str());
  if (completion == Completion::Get) {
    CIDP_LIB_TRACE("cpr GET prm = %s", redact_secrets(http::encodeFields(request.parameters), clientId).c_str());
  }
  for (const auto& [name, value] : request.headers) {
    const std::string shown(traced_header_value(name, value));
    CIDP_LIB_TRACE("cpr %s hdr = %s:%s", method, name.c_str(), shown.c_str());
  }

  auto onDone = [this, callback, kind, completion](http::Response response) {
    complete(completion, kind, callback, response);
  };
  std::future<void> future = channel.send(std::move(request), std::move(onDone));
  CIDP_LIB_TRACE("storing future");
  inflight.add(std::move(future));
}

void cidp_lib::complete(Completion completion, CIDP_REQUEST kind, const request_callback& callback,
                        const http::Response& response) {
  const char* method = completion == Completion::Get ? "GET" : "POST";
  const std::string clientId = get_client();
  CIDP_LIB_TRACE("cpr %s completion, status_code=%d, errcode=%d, message=%s", method,
                 static_cast<int>(response.status_code), static_cast<int>(response.error.code),
                 redact_secrets(response.error.message, clientId).c_str());
  CIDP_LIB_TRACE("cpr %s response url = %s", method, redact_secrets(response.url, clientId).c_str());
  for (const auto& [name, value] : response.header) {
    const std::string shown(traced_header_value(name, value));
    CIDP_LIB_TRACE("cpr %s response hdr = %s:%s", method, name.c_str(), shown.c_str());
    if (completion != Completion::Get && name == "X-RateLimit-Remaining") lower_rate_limit(value);
  }
  CIDP_LIB_TRACE("cpr %s response txt = %s", method, redact_secrets(response.text, clientId).c_str());

  cidp::result result;
  std::string reply = response.text;
  if (response.status_code == 0) {
    result = {600, "CPR" + std::to_string(static_cast<int>(response.error.code)) + " " + response.error.message};
    reply.clear();
  } else if (response.status_code != 200) {
    const int status = static_cast<int>(response.status_code);
    result = {status, "HTTP" + std::to_string(status) + " " + response.text};
  } else {
    result = {200, {}};
    if (completion == Completion::JsonPost && kind == CIDP_REFRESH) {
      try {
        const std::string accessToken = parse_json_text(response.text).at("access_token").get<std::string>();
        if (!accessToken.empty() && !client_id_validate(accessToken, clientId)) result = {401, CLIENT_ID_UPDATED};
      } catch (const std::exception&) {
        CIDP_LIB_TRACE("exception");
        result = {600, {}};
      }
    }
  }
  callback(result, reply);
}

void cidp_lib::lower_rate_limit(const std::string& value) {
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(value.c_str(), &end, 10);
  if (end == value.c_str() || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return;
  const auto remaining = static_cast<std::int32_t>(parsed);
  std::int32_t current = rate_limit_remaining.load();
  while ((current == -1 || remaining < current) && !rate_limit_remaining.compare_exchange_weak(current, remaining)) {
  }
}

}  // namespace corv::sso
