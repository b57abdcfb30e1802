// Access tokens from the account service: decoding, expiry and audience.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CrossPlatform/account-clients/src/Base64Encode.h"
#include "CrossPlatform/account-clients/src/jwt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string token(reinterpret_cast<const char*>(data), size);
  // Each call has its own try, so a token that decode refuses by throwing still reaches the expiry
  // and audience checks.
  try {
    corv::sso::decode(token);
  } catch (const std::exception&) {
  }
  try {
    corv::sso::exp_validate(token, 60);
  } catch (const std::exception&) {
  }
  try {
    corv::sso::client_id_validate(token, "5d0c7a42-9e1b-4f36-8a27-c3b6e1f04d98");
  } catch (const std::exception&) {
  }
  // This call stands outside the try blocks, so an exception from it ends the run as a failure.
  corv::sso::Base64Encode::DecodeUrl(token);
  return 0;
}
