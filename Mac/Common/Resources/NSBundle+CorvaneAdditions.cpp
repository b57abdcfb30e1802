#include "Mac/Common/Resources/NSBundle+CorvaneAdditions.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/Common/FoundationAdditions/Utf8.h"
#include "Mac/Common/OtherAdditions/QBLogImpl.h"
#include "Mac/Common/Resources/StringsFile.h"

namespace fs = std::filesystem;

namespace CorvaneAdditions {
namespace {

constexpr std::string_view kArchivePrefix = "Xkeyedobjects-";

struct InputSourceLanguage {
  std::string_view inputSource;
  std::string_view language;
};

constexpr InputSourceLanguage kInputSourceLanguages[] = {
    {"com.apple.inputmethod.Korean.2SetKorean", "ko"},
    {"com.apple.inputmethod.Kotoeri.Japanese", "ja"},
    {"com.apple.inputmethod.Kotoeri.Japanese.Katakana", "ja"},
    {"com.apple.inputmethod.Kotoeri.Roman", "ja"},
    {"com.apple.keylayout.ABC-QWERTZ", "de"},
    {"com.apple.keylayout.Brazilian", "pt"},
    {"com.apple.keylayout.Brazilian-ABNT2", "pt"},
    {"com.apple.keylayout.Brazilian-Pro", "pt"},
    {"com.apple.keylayout.Portuguese", "pt"},
    {"com.apple.keylayout.French", "fr"},
    {"com.apple.keylayout.Italian", "it"},
    {"com.apple.keylayout.Italian-Pro", "it"},
    {"com.apple.keylayout.Norwegian", "nb"},
    {"com.apple.keylayout.NorwegianExtended", "nb"},
    {"com.apple.keylayout.NorwegianSami-PC", "nb"},
    {"com.apple.keylayout.Russian", "ru"},
    {"com.apple.keylayout.Spanish", "es"},
    {"com.apple.keylayout.Swedish", "sv"},
    {"com.apple.keylayout.US", "en"},
    {"com.google.inputmethod.Japanese.FullWidthRoman", "ja"},
    {"com.google.inputmethod.Japanese.HalfWidthKana", "ja"},
    {"com.google.inputmethod.Japanese.Katakana", "ja"},
    {"com.google.inputmethod.Japanese.Roman", "ja"},
    {"com.google.inputmethod.Japanese.base", "ja"},
};

// The number after "Xkeyedobjects-" in an archive's file name; nullopt when there is none.
std::optional<std::uint64_t> archiveNumber(const std::string& stem) {
  if (stem.rfind(kArchivePrefix, 0) != 0) return std::nullopt;
  std::uint64_t number = 0;
  std::size_t i = kArchivePrefix.size();
  if (i >= stem.size()) return std::nullopt;
  for (; i < stem.size() && stem[i] >= '0' && stem[i] <= '9'; ++i) {
    number = number * 10 + static_cast<unsigned>(stem[i] - '0');
    if (number > 0xFFFFFFFFull) return std::nullopt;
  }
  return number;
}

std::optional<corv::Bytes> readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return corv::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::string pathForXnibDirectoryArchive(const fs::path& folder, std::uint32_t runningVersion) {
  QBLog_("Found directory nib with path: %s", folder.c_str());
  std::vector<std::pair<std::uint64_t, fs::path>> archives;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".binx") continue;
    if (auto number = archiveNumber(it->path().stem().string())) archives.emplace_back(*number, it->path());
  }
  std::sort(archives.begin(), archives.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [number, path] : archives)
    if (number <= runningVersion) return path.string();
  return {};
}

std::optional<corv::Bytes> XdataForFilenameWithExtensionForLocalization(const corv::Bundle& bundle,
                                                                        const std::string& name,
                                                                        const std::string& extension,
                                                                        const std::string& localization,
                                                                        const corv::Bytes& key,
                                                                        std::uint32_t runningVersion) {
  fs::path path = bundle.pathForResource(name, extension, localization);
  if (path.empty()) return std::nullopt;
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    if (extension != "binx") return std::nullopt;
    std::string archive = pathForXnibDirectoryArchive(path, runningVersion);
    if (archive.empty()) return std::nullopt;
    path = archive;
  }
  auto cipher = readWholeFile(path);
  if (!cipher) return std::nullopt;
  return VoZAdditions::_process2927Error(*cipher, key);
}

std::optional<corv::Bytes> basicDataForLocalizedResourceWithNameExtension(const corv::Bundle& bundle,
                                                                          const std::string& name,
                                                                          const std::string& extension,
                                                                          const corv::Bytes& key,
                                                                          std::uint32_t runningVersion) {
  std::vector<std::string> localizations;
  if (!bundle.preferredLocalizations.empty()) localizations.push_back(bundle.preferredLocalizations.front());
  localizations.push_back("Base");
  localizations.push_back("");
  for (const auto& localization : localizations) {
    if (bundle.pathForResource(name, extension, localization).empty()) continue;
    return XdataForFilenameWithExtensionForLocalization(bundle, name, extension, localization, key,
                                                        runningVersion);
  }
  return std::nullopt;
}

std::string UnicodeStringForUnicodeFileData(const corv::Bytes& data) {
  auto utf16 = [&](std::size_t start, bool bigEndian) {
    std::u16string units;
    for (std::size_t i = start; i + 1 < data.size(); i += 2) {
      units.push_back(bigEndian ? static_cast<char16_t>((data[i] << 8) | data[i + 1])
                                : static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    return corv::utf8::fromUtf16(units);
  };
  if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    std::string text(data.begin() + 3, data.end());
    return corv::utf8::isValid(text) ? text : std::string();
  }
  if (data.size() >= 2 && data[0] == 0xFE && data[1] == 0xFF) return utf16(2, true);
  if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE) return utf16(2, false);
  return utf16(0, false);
}

fs::path pathForVelmoraDevicesWithNameOfTypeInDirectory(const corv::Bundle& bundle,
                                                        const std::optional<std::string>& name,
                                                        const std::optional<std::string>& type,
                                                        const std::optional<std::string>& directory) {
  fs::path path = bundle.sharedSupportPath;
  if (directory) path /= *directory;
  if (!name) return path;
  if (!type) return path / *name;
  return path / (*name + "." + *type);
}

std::string languageIdentifierForInputSource(const std::string& inputSourceId) {
  for (const auto& row : kInputSourceLanguages)
    if (row.inputSource == inputSourceId) return std::string(row.language);
  return "en";
}

}  // namespace CorvaneAdditions

namespace corv {

std::optional<std::map<std::string, std::string>> LocalizedStrings::_readStringsTable(const Bundle& bundle) const {
  auto data = CorvaneAdditions::basicDataForLocalizedResourceWithNameExtension(bundle, "XX_Loc", "rtsx", key_,
                                                                               runningVersion_);
  if (!data || data->empty()) return std::nullopt;
  auto parsed = parseStringsFile(CorvaneAdditions::UnicodeStringForUnicodeFileData(*data));
  if (!parsed.error.empty()) {
    QBLogErr_("strings table of %s: %s", bundle.identifier.c_str(), parsed.error.c_str());
    return std::nullopt;
  }
  return std::move(parsed.table);
}

std::optional<std::string> LocalizedStrings::XlocalizedStringForKey(const Bundle& bundle, const std::string& key,
                                                                    const Locale& locale) {
  if (bundle.identifier.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto it = tables_.find(bundle.identifier);
  if (it == tables_.end()) {
    auto table = _readStringsTable(bundle);
    if (!table) return std::nullopt;  // nothing cached: the next call reads again
    it = tables_.emplace(bundle.identifier, std::move(*table)).first;
  }
  auto text = it->second.find(key);
  if (text == it->second.end()) return std::nullopt;
  return Branded::brandedString(text->second, locale, domains_);
}

}  // namespace corv
