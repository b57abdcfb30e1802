#pragma once
// What an upload carries: the parts of its multipart form and the gzip stream of its
// events part, read back as the analytics host reads them.

#include <zlib.h>

#include <string>
#include <vector>

#include "testing/https/MockHttpsServer.h"

namespace uls::testing {

struct FormPart {
  std::string headers;
  std::string content;
};

// The parts of a multipart form body, in order.
inline std::vector<FormPart> formParts(const corv::testing::RecordedRequest& request) {
  std::vector<FormPart> parts;
  const std::string* type = request.header("Content-Type");
  if (!type || type->find("boundary=") == std::string::npos) return parts;
  const std::string delimiter = "--" + type->substr(type->find("boundary=") + 9);
  size_t at = request.body.find(delimiter);
  while (at != std::string::npos) {
    const size_t start = at + delimiter.size();
    if (request.body.compare(start, 2, "--") == 0) break;
    const size_t next = request.body.find("\r\n" + delimiter, start);
    if (next == std::string::npos) break;
    const std::string part = request.body.substr(start + 2, next - start - 2);
    const size_t blank = part.find("\r\n\r\n");
    parts.push_back({part.substr(0, blank), part.substr(blank + 4)});
    at = next + 2;
  }
  return parts;
}

inline std::string gunzip(const std::string& compressed) {
  z_stream zs{};
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return {};
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  zs.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  char buffer[65536];
  int result = Z_OK;
  while (result == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    result = inflate(&zs, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - zs.avail_out);
  }
  inflateEnd(&zs);
  return result == Z_STREAM_END ? out : "<not a whole gzip stream>";
}

}  // namespace uls::testing
