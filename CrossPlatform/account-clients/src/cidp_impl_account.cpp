// Sign-in and account operations of the identity client.

#include "CrossPlatform/account-clients/src/cidp_helpers.h"
#include "CrossPlatform/account-clients/src/cidp_impl.h"
#include "CrossPlatform/account-clients/src/json_text.h"
#include "CrossPlatform/xlog/src/xlog.h"

#define CIDP_TRACE(...) XLOG_NAMESPACE::xTrace2a("CidpImpl", 2, __PRETTY_FUNCTION__, __VA_ARGS__)

namespace corv::sso {
namespace {

constexpr const char* kRedirectUri = "com.corvane.brivel://cidpauth";
// The answer to a sign-in whose reply came after the user signed out or signed in anew.
const cidp::result kSessionEnded{601, "CIDP031 signed out while signing in"};

}  // namespace

void cidp_impl::create(const credentials& user, const claims& names, token_callback callback) {
  CIDP_TRACE("username=%s, given=%s, family=%s", user.username.c_str(), names.given.c_str(), names.family.c_str());
  nlohmann::json body = {{"email", user.username}, {"password", user.password}};
  if (!names.given.empty()) body["given_name"] = names.given;
  if (!names.family.empty()) body["family_name"] = names.family;
  static const SignIn how{CIDP_SIGNUP, "create", "CIDP020 response json exception, ", SignInFlag::None, false};
  send_sign_in(how, std::move(body), [callback](const result& outcome, const token& tokens, bool) {
    callback(outcome, tokens);
  });
}

void cidp_impl::login(const credentials& user, signin_callback callback) {
  CIDP_TRACE("username=%s", user.username.c_str());
  static const SignIn how{CIDP_SIGNIN, "login", "CIDP021 response json exception, ", SignInFlag::EmailVerified,
                          false};
  send_sign_in(how, {{"email", user.username}, {"password", user.password}}, std::move(callback));
}

void cidp_impl::login(const social& identity, signin_callback callback) {
  CIDP_TRACE("provider=%s", identity.provider.c_str());
  static const SignIn how{CIDP_SIGNIN_SOCIAL, "social", "CIDP022 response json exception, ",
                          SignInFlag::ResetPassword, true};
  nlohmann::json body = {{"social",
                          {{"provider", identity.provider},
                           {"id_token", identity.id_token},
                           {"access_token", identity.access_token}}}};
  send_sign_in(how, std::move(body), std::move(callback));
}

// The code and the verifier go to the service; the challenge stays here.
void cidp_impl::login_web_sso(const web_sso& exchange, signin_callback callback) {
  static const SignIn how{CIDP_TOKEN, "web", "CIDP022 response json exception, ", SignInFlag::ResetPassword, false};
  nlohmann::json body = {{"code", exchange.code},
                         {"grant_type", "authorization_code"},
                         {"code_verifier", exchange.verifier},
                         {"redirect_uri", kRedirectUri}};
  send_sign_in(how, std::move(body), std::move(callback));
}

// Every sign-in starts by signing out, so a failed attempt leaves nobody signed in. Its reply
// belongs to the session it started: once the user signed out or signed in anew meanwhile,
// it signs nobody in.
void cidp_impl::send_sign_in(const SignIn& how, nlohmann::json body, signin_callback callback) {
  deactivate();
  std::uint64_t session = 0;
  {
    std::lock_guard lock(cache_lock_);
    session = session_;
  }
  lib.perform_cidp_request(
      how.kind, body,
      [this, how, body, callback, session](const result& outcome, const std::string& reply) {
        CIDP_TRACE("%s callback1 code=%d message=%s", how.name, outcome.code, redacted(outcome.message).c_str());
        if (outcome.code == 401 && how.retry_with_create) {
          nlohmann::json again = body;
          again["create"] = true;
          lib.perform_cidp_request(
              how.kind, std::move(again),
              [this, how, callback, session](const result& second, const std::string& secondReply) {
                CIDP_TRACE("%s callback2 code=%d message=%s", how.name, second.code,
                           redacted(second.message).c_str());
                accept_sign_in_reply(how, session, second, secondReply, callback);
              },
              std::string());
          return;
        }
        accept_sign_in_reply(how, session, outcome, reply, callback);
      },
      std::string());
}

void cidp_impl::accept_sign_in_reply(const SignIn& how, std::uint64_t session, const result& outcome,
                                     const std::string& reply, const signin_callback& callback) {
  if (outcome.code != 200) {
    callback(outcome, {}, false);
    return;
  }
  result delivered = outcome;
  token tokens;
  bool flag = false;
  try {
    const token_reply accepted = read_token_reply(reply);
    if (how.flag == SignInFlag::EmailVerified) flag = accepted.document.at("email_verified").get<bool>();
    if (!cache_tokens_of_session(session, accepted)) {
      CIDP_TRACE("%s session ended while signing in", how.name);
      callback(kSessionEnded, {}, false);
      return;
    }
    if (how.flag == SignInFlag::EmailVerified) cache_email_verified(flag);
    if (how.flag == SignInFlag::ResetPassword) {
      const auto reset = accepted.document.find("resetPassword");
      flag = reset != accepted.document.end() && reset->is_boolean() && reset->get<bool>();
    }
    persist_refresh_token();
    tokens = cached_tokens();
  } catch (const nlohmann::json::exception& error) {
    CIDP_TRACE("%s exception", how.name);
    delivered = {600, how.prefix + std::string(error.what())};
    flag = false;
  }
  callback(delivered, tokens, flag);
}

void cidp_impl::with_fresh_access_token(const char* name, std::function<void(const std::string&)> active,
                                        std::function<void(const result&)> failed) {
  if (!is_expired()) {
    active(cached_access_token());
    return;
  }
  refresh([this, name, active, failed](const result& outcome, const token& tokens) {
    if (outcome.code == 200) {
      active(tokens.access_token);
      return;
    }
    CIDP_TRACE("%s callback code=%d message=%s", name, outcome.code, redacted(outcome.message).c_str());
    failed(outcome);
  });
}

void cidp_impl::get_userinfo(userinfo_callback callback) {
  CIDP_TRACE("enter");
  with_fresh_access_token(
      "get_userinfo", [this, callback](const std::string& access) { get_userinfo_active(access, callback); },
      [callback](const result& outcome) { callback(outcome, {}, false, {}); });
}

void cidp_impl::get_userinfo_active(const std::string& access_token, userinfo_callback callback) {
  CIDP_TRACE("enter");
  if (is_userinfo_fetched() && is_email_verified()) {
    CIDP_TRACE("get_userinfo_active callback4 code=200");
    callback({200, {}}, cached_tokens(), true, cached_userinfo());
    return;
  }
  lib.perform_cidp_request(
      CIDP_USERINFO, nullptr,
      [this, callback](const result& outcome, const std::string& reply) {
        CIDP_TRACE("get_userinfo_active callback1 code=%d message=%s", outcome.code,
                   redacted(outcome.message).c_str());
        if (outcome.code != 200) {
          callback(outcome, {}, false, {});
          return;
        }
        try {
          const nlohmann::json document = parse_json_text(reply);
          const bool verified = document.at("email_verified").get<bool>();
          userinfo info;
          info.email = optional_string(document, "email");
          info.given_name = optional_string(document, "given_name");
          info.family_name = optional_string(document, "family_name");
          info.sub = optional_string(document, "sub");
          if (info.given_name.empty() && info.family_name.empty()) {
            CIDP_TRACE("given/family were empty, using first/last");
            info.given_name = optional_string(document, "firstname");
            info.family_name = optional_string(document, "lastname");
          }
          cache_userinfo(verified, info);
        } catch (const nlohmann::json::exception& error) {
          CIDP_TRACE("get_userinfo_active exception");
          callback({600, std::string("CIDP023 response json exception, ") + error.what()}, {}, false, {});
          return;
        }
        callback(outcome, cached_tokens(), is_email_verified(), cached_userinfo());
      },
      access_token);
}

void cidp_impl::resend(result_callback callback) {
  CIDP_TRACE("enter");
  with_fresh_access_token(
      "resend", [this, callback](const std::string& access) { resend_active(access, callback); }, callback);
}

void cidp_impl::resend_active(const std::string& access_token, result_callback callback) {
  CIDP_TRACE("enter");
  get_userinfo_active(access_token, [this, access_token, callback](const result& outcome, const token&, bool,
                                                                   const userinfo& info) {
    if (outcome.code != 200) {
      callback(outcome);
      return;
    }
    lib.perform_cidp_request(
        CIDP_RESEND_VERIFICATION, {{"id", info.sub}},
        [this, callback](const result& sent, const std::string&) {
          CIDP_TRACE("resend_active callback code=%d message=%s", sent.code, redacted(sent.message).c_str());
          callback(sent);
        },
        access_token);
  });
}

void cidp_impl::delete_account(result_callback callback) {
  CIDP_TRACE("enter");
  with_fresh_access_token(
      "delete_account", [this, callback](const std::string& access) { delete_account_active(access, callback); },
      callback);
}

// The caller hears of a deletion once the signed-in state is gone and the service has
// answered the sign-out.
void cidp_impl::delete_account_active(const std::string& access_token, result_callback callback) {
  CIDP_TRACE("enter");
  get_userinfo_active(access_token, [this, access_token, callback](const result& outcome, const token&, bool,
                                                                   const userinfo& info) {
    if (outcome.code != 200) {
      callback(outcome);
      return;
    }
    lib.perform_cidp_request(
        CIDP_DELETE_ACCOUNT, {{"sub", info.sub}},
        [this, callback](const result& deleted, const std::string&) {
          CIDP_TRACE("delete_account_active callback code=%d message=%s", deleted.code,
                     redacted(deleted.message).c_str());
          if (deleted.code != 200) {
            callback(deleted);
            return;
          }
          logout([callback, message = deleted.message] { callback({200, message}); });
        },
        access_token);
  });
}

void cidp_impl::forgot(const std::string& email, result_callback callback) {
  CIDP_TRACE("enter, username=%s", email.c_str());
  lib.perform_cidp_request(
      CIDP_FORGOT_PASSWORD, {{"email", email}},
      [this, callback](const result& outcome, const std::string&) {
        CIDP_TRACE("forgot callback code=%d message=%s", outcome.code, redacted(outcome.message).c_str());
        callback(outcome);
      },
      std::string());
}

}  // namespace corv::sso
