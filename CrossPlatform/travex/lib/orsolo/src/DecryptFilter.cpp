/*
 * Tells a failed decryption from other exceptions, first by the start of its message and then by
 * its OpenSSL error code.
 */
#include "CrossPlatform/travex/lib/orsolo/src/DecryptFilter.h"

#include <openssl/err.h>
#include <openssl/evperr.h>
#include <openssl/proverr.h>

#include "Platform/net/SymmetricKey.h"

namespace corvane::orsolo {

bool DecryptFilter::FilterException(const net::Exception& exception) const {
  if (exception.GetMessage().rfind(net::SymmetricKey::kDecryptFailed, 0) == 0) return false;
  auto code = static_cast<unsigned long>(static_cast<unsigned int>(exception.GetErrorCode()));
  // Reason numbers repeat across OpenSSL's libraries, so the library is checked too.
  if (exception.GetErrorCode() > 0 && ERR_GET_REASON(code) == EVP_R_BAD_DECRYPT &&
      (ERR_GET_LIB(code) == ERR_LIB_EVP || ERR_GET_LIB(code) == ERR_LIB_PROV)) {
    return false;
  }
  return true;
}

}  // namespace corvane::orsolo
