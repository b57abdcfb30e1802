#pragma once
// Trace texts of the account classes without secrets: token values in JSON texts, the
// client id and the values of credential headers are masked.

#include <string>
#include <string_view>

namespace corv::sso {

inline constexpr std::string_view kMasked = "***";

// `text` with the values of "access_token", "refresh_token" and "id_token" members and every
// occurrence of `client` masked.
std::string redact_secrets(std::string text, const std::string& client);

// True for a header whose value is a credential, whatever the case of its name: cookies
// ("Cookie", "Set-Cookie"), the authorization family ("Authorization", "WWW-Authenticate",
// "Proxy-Authorization", ...) and every header naming a token.
bool is_secret_header(std::string_view name);

// The value of header `name` as a trace line shows it.
std::string_view traced_header_value(std::string_view name, std::string_view value);

}  // namespace corv::sso
