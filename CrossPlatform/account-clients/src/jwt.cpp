#include "CrossPlatform/account-clients/src/jwt.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "CrossPlatform/account-clients/src/Base64Encode.h"
#include "CrossPlatform/account-clients/src/json_text.h"

namespace corv::sso {
namespace {

const nlohmann::json& memberOrNull(const nlohmann::json& object, const char* key) {
  static const nlohmann::json null;
  if (!object.is_object()) return null;
  const auto found = object.find(key);
  return found == object.end() ? null : *found;
}

// "exp" as a signed 64-bit count: booleans give 0 or 1, floating numbers are truncated (and
// held within the range), anything else raises the JSON type error.
std::int64_t expiryOf(const nlohmann::json& exp) {
  if (exp.is_boolean()) return exp.get<bool>() ? 1 : 0;
  if (exp.is_number_float()) {
    const double value = exp.get<double>();
    if (value >= 9.2e18) return INT64_MAX;
    if (!(value > -9.2e18)) return INT64_MIN;
  }
  return exp.get<std::int64_t>();
}

}  // namespace

std::pair<nlohmann::json, nlohmann::json> decode(const std::string& token) {
  if (token.empty()) throw TokenFormatError("Invalid token format.");
  std::size_t separators = 0;
  std::size_t firstDot = 0;
  std::size_t secondDot = 0;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const char c = token[i];
    if (c == '.') {
      if (++separators == 1) firstDot = i;
      if (separators == 2) secondDot = i;
      if (separators == 3) break;
      continue;
    }
    if (Base64Encode::valueOf(static_cast<unsigned char>(c)) == Base64Encode::kInvalid) {
      throw TokenFormatError("Token contains invalid char.");
    }
  }
  if (separators != 2) throw TokenFormatError("Invalid token format.");
  nlohmann::json header = extract_claim(token.data(), firstDot);
  nlohmann::json claims = extract_claim(token.data() + firstDot + 1, secondDot - firstDot - 1);
  return {std::move(header), std::move(claims)};
}

nlohmann::json extract_claim(const char* text, std::size_t length) {
  std::size_t decodedLength = Base64Encode::decodedCapacity(length);
  std::vector<unsigned char> buffer(decodedLength + 1);
  if (Base64Encode::DecodeUrl(text, length, buffer.data(), &decodedLength) != 0) {
    throw InvalidTokenError("Token contains invalid char.");
  }
  buffer[decodedLength] = '\0';
  const char* json = reinterpret_cast<const char*>(buffer.data());
  return parse_json_text(std::string_view(json, std::strlen(json)));
}

bool exp_validate(const std::string& token, double margin) {
  return exp_validate(token, margin, std::chrono::system_clock::now());
}

bool exp_validate(const std::string& token, double margin, std::chrono::system_clock::time_point now) {
  const auto [header, claims] = decode(token);
  const std::int64_t exp = expiryOf(memberOrNull(claims, "exp"));
  const double nowSeconds = std::chrono::duration<double>(now.time_since_epoch()).count();
  return margin <= static_cast<double>(exp) - nowSeconds;
}

bool client_id_validate(const std::string& token, std::string client) {
  const auto [header, claims] = decode(token);
  return memberOrNull(claims, "aud").get<std::string>() == client;
}

}  // namespace corv::sso
