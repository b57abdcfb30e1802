/*
 * Loads a gesture log into an XML document and turns element times into nanoseconds.
 * readGestureLog joins the two halves: readGestureLogBytes reads and inflates the file, and
 * parseGestureLog parses the result, or inflates bytes handed to it directly. A failure arrives as
 * text in the document's error, not as a null pointer.
 */
#include "Mac/Daemon/touch/GestureLogReader.h"

#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace touch {
namespace {

bool isGzip(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F && static_cast<unsigned char>(bytes[1]) == 0x8B;
}

// Inflates every gzip member; nullopt when corrupt or past the limit.
std::optional<std::string> inflate(std::string_view compressed, std::string& error) {
  z_stream stream{};
  // 15 is the largest window, and adding 32 makes zlib detect a gzip or zlib header itself.
  if (inflateInit2(&stream, 15 + 32) != Z_OK) {
    error = "inflate failed";
    return std::nullopt;
  }
  std::string out;
  char piece[65536];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  int status = Z_OK;
  while (true) {
    stream.next_out = reinterpret_cast<Bytef*>(piece);
    stream.avail_out = sizeof piece;
    status = ::inflate(&stream, Z_NO_FLUSH);
    out.append(piece, sizeof piece - stream.avail_out);
    // Checked after each piece, so a small file that inflates enormously gets at most one 64 KiB
    // piece past the limit.
    if (out.size() > kGestureLogMaxSize) {
      inflateEnd(&stream);
      error = "log larger than 64 MiB inflated";
      return std::nullopt;
    }
    if (status == Z_STREAM_END) {
      if (stream.avail_in == 0) break;
      if (inflateReset(&stream) != Z_OK) break;  // another member follows
      continue;
    }
    if (status != Z_OK) {
      inflateEnd(&stream);
      error = "corrupt gzip data";
      return std::nullopt;
    }
    // All input is used and the output piece has room left, yet no end marker came: the data was
    // cut short.
    if (stream.avail_in == 0 && stream.avail_out != 0) {
      inflateEnd(&stream);
      error = "truncated gzip data";
      return std::nullopt;
    }
  }
  inflateEnd(&stream);
  return out;
}

}  // namespace

std::optional<std::string> readGestureLogBytes(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path.string();
    return std::nullopt;
  }
  std::string bytes;
  char piece[65536];
  // The last, shorter read sets the stream's fail state, so gcount() is what keeps its bytes from
  // being lost.
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    bytes.append(piece, static_cast<size_t>(in.gcount()));
    if (bytes.size() > kGestureLogMaxSize) {
      error = "log larger than 64 MiB";
      return std::nullopt;
    }
  }
  if (!isGzip(bytes)) return bytes;
  return inflate(bytes, error);
}

std::unique_ptr<GestureLogDocument> parseGestureLog(std::string_view bytes) {
  auto log = std::make_unique<GestureLogDocument>();
  std::optional<std::string> inflated;
  if (isGzip(bytes)) {
    inflated = inflate(bytes, log->error);
    if (!inflated) return log;
    // The view now points into `inflated`, which therefore has to live until load_buffer has made
    // its own copy.
    bytes = *inflated;
  } else if (bytes.size() > kGestureLogMaxSize) {
    log->error = "log larger than 64 MiB";
    return log;
  }
  const auto result = log->document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) log->error = std::string(result.description()) + " at offset " + std::to_string(result.offset);
  return log;
}

std::unique_ptr<GestureLogDocument> readGestureLog(const std::filesystem::path& path) {
  std::string error;
  const auto bytes = readGestureLogBytes(path, error);
  if (!bytes) {
    auto log = std::make_unique<GestureLogDocument>();
    log->error = error;
    return log;
  }
  return parseGestureLog(*bytes);
}

uint64_t gestureLogElementTime(const pugi::xml_node& element) {
  const auto sec = element.attribute("sec");
  uint64_t t = 0;
  if (sec) {
    const double ns = std::strtod(sec.value(), nullptr) * 1e9;
    // The bound lies under 2^64 (about 1.845e19), because converting a larger double or a NaN to
    // the integer is undefined. A sec of 1.5 gives 1500000000; with an unusable sec the result
    // stays 0 and `time` is not consulted.
    if (std::isfinite(ns) && ns > 0 && ns < 1.8e19) t = static_cast<uint64_t>(ns);
  }
  if (t == 0 && !sec) {
    const char* time = element.attribute("time").value();
    t = static_cast<uint64_t>(std::strtoll(time, nullptr, 10));
  }
  return t;
}

}  // namespace touch
