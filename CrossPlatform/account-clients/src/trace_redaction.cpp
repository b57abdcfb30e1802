#include "CrossPlatform/account-clients/src/trace_redaction.h"

#include <array>
#include <cctype>

namespace corv::sso {
namespace {

void maskJsonMember(std::string& text, std::string_view name) {
  const std::string quoted = "\"" + std::string(name) + "\"";
  for (std::size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + quoted.size())) {
    std::size_t i = at + quoted.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    if (i >= text.size() || text[i] != ':') continue;
    ++i;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    if (i >= text.size() || text[i] != '"') continue;
    // The string value up to its closing quote (or the end of a cut-off text).
    std::size_t end = i + 1;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    end = std::min(end, text.size());
    text.replace(i + 1, end - (i + 1), kMasked);
  }
}

}  // namespace

bool is_secret_header(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string_view part : std::array<std::string_view, 3>{"cookie", "auth", "token"}) {
    if (lower.find(part) != std::string::npos) return true;
  }
  return false;
}

std::string_view traced_header_value(std::string_view name, std::string_view value) {
  return is_secret_header(name) ? kMasked : value;
}

std::string redact_secrets(std::string text, const std::string& client) {
  for (const std::string_view name : std::array<std::string_view, 3>{"access_token", "refresh_token", "id_token"}) {
    maskJsonMember(text, name);
  }
  if (!client.empty()) {
    for (std::size_t at = text.find(client); at != std::string::npos; at = text.find(client, at + kMasked.size())) {
      text.replace(at, client.size(), kMasked);
    }
  }
  return text;
}

}  // namespace corv::sso
