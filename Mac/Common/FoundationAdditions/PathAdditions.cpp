#include "Mac/Common/FoundationAdditions/PathAdditions.h"

namespace corv {

std::string normalize_path(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = path.front() == '/';
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view component = path.substr(start, slash - start);
    start = slash + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (!kept.empty() && kept.back() != "..")
        kept.pop_back();
      else if (!absolute)
        kept.push_back(component);
      continue;
    }
    kept.push_back(component);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) out += '/';
    out += kept[i];
  }
  return out;
}

std::vector<std::string> split(std::string_view text, std::string_view delimiters) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of(delimiters, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

std::vector<std::string> componentsSeparatedByLastOccurrenceOfString(std::string_view text,
                                                                     std::string_view separator) {
  std::size_t at = separator.empty() ? std::string_view::npos : text.rfind(separator);
  if (at == std::string_view::npos) return {std::string(text)};
  return {std::string(text.substr(0, at)), std::string(text.substr(at + separator.size()))};
}

std::string appendingPathComponent(std::string_view path, std::string_view component) {
  std::string out(path);
  while (!component.empty() && component.front() == '/') component.remove_prefix(1);
  if (out.empty()) return std::string(component);
  if (out.back() != '/') out += '/';
  out += component;
  return out;
}

std::optional<std::string> URLRelativeToURLReattachedToNewBase(std::string_view url, std::string_view base,
                                                               std::string_view newBase) {
  if (url.empty() || base.empty() || newBase.empty()) return std::nullopt;
  if (url.substr(0, base.size()) != base) return std::nullopt;
  std::string_view rest = url.substr(base.size());
  if (rest.empty()) return std::string(newBase);
  return appendingPathComponent(newBase, rest);
}

std::string URLByReplacingLastPathComponentWithComponent(std::string_view url, std::string_view component) {
  std::string_view trimmed = url;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
  std::size_t slash = trimmed.rfind('/');
  std::string_view parent = slash == std::string_view::npos ? std::string_view() : trimmed.substr(0, slash + 1);
  return appendingPathComponent(parent, component);
}

std::string URLByRemovingSugar(std::string_view url) {
  std::size_t cut = url.find_first_of("?#;");
  return std::string(url.substr(0, cut));
}

}  // namespace corv
