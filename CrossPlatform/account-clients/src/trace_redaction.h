#pragma once
// Trace texts of the account classes without secrets: token values in JSON texts and the
// client id are masked.

#include <string>
#include <string_view>

namespace corv::sso {

inline constexpr std::string_view kMasked = "***";

// `text` with the values of "access_token", "refresh_token" and "id_token" members and every
// occurrence of `client` masked.
std::string redact_secrets(std::string text, const std::string& client);

}  // namespace corv::sso
