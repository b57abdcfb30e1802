#pragma once
// Reading the account service's access tokens (JSON Web Tokens): header and claims are
// decoded, expiry and audience tested; the signature is not checked here.

#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>

namespace corv::sso {

class InvalidTokenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TokenFormatError : public InvalidTokenError {
 public:
  using InvalidTokenError::InvalidTokenError;
};

// Header and claims. Raises TokenFormatError, InvalidTokenError or the JSON parse error.
std::pair<nlohmann::json, nlohmann::json> decode(const std::string& token);
// The JSON value of one base64url segment.
nlohmann::json extract_claim(const char* text, std::size_t length);

// Whether the token's "exp" lies at least `margin` seconds after `now` (the system clock when
// not given). Token errors and a missing or non-numeric "exp" are raised to the caller.
bool exp_validate(const std::string& token, double margin);
bool exp_validate(const std::string& token, double margin, std::chrono::system_clock::time_point now);

// Whether the token's "aud" is a text equal to `client`, byte for byte. Raises like decode,
// and the JSON type error when "aud" is missing or not a text.
bool client_id_validate(const std::string& token, std::string client);

}  // namespace corv::sso
