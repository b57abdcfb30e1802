/*
 * Turns manifest XML into a ManifestFile: readFile() loads the bytes under a size limit,
 * readText() parses them and fromDocument() picks out the values. Each failure yields a default
 * object instead of null, so callers can use the result unchecked but cannot tell a broken
 * manifest from an empty one.
 */
#include "CorvMgrUpdater/ManifestFile.h"

#include <pugixml.hpp>

#include "Platform/plist/File.h"

namespace purvek {
namespace {

// A manifest is a few lines; a larger file is none.
constexpr std::size_t kMaxManifestSize = 1024 * 1024;

std::unique_ptr<ManifestFile> fromDocument(const pugi::xml_document& document) {
  auto manifest = std::make_unique<ManifestFile>();
  const pugi::xml_node package = document.document_element();
  if (std::string_view(package.name()) != "package") return manifest;
  // pugixml answers a missing attribute with false and a missing child with empty text, so absent
  // parts need no checks here.
  manifest->elevated = package.attribute("elevated").as_bool();
  manifest->force = package.attribute("force").as_bool();
  manifest->payloadClearsPendingStatus = package.attribute("payloadClearsPendingStatus").as_bool();
  manifest->name = package.child("name").text().get();
  manifest->arguments = package.child("arguments").text().get();
  return manifest;
}

}  // namespace

std::unique_ptr<ManifestFile> ManifestFileReader::readText(const std::string& text) {
  pugi::xml_document document;
  if (!document.load_buffer(text.data(), text.size())) return std::make_unique<ManifestFile>();
  return fromDocument(document);
}

std::unique_ptr<ManifestFile> ManifestFileReader::readFile(const std::filesystem::path& path) {
  const auto bytes = plist::readFile(path, kMaxManifestSize);
  if (!bytes) return std::make_unique<ManifestFile>();
  return readText(std::string(bytes->begin(), bytes->end()));
}

}  // namespace purvek
