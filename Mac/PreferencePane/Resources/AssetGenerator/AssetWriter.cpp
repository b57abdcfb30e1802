/*
 * Paints pictures and checks strings tables, then passes the bytes of both through one enciphering
 * step and one file writer. A picture is encoded in memory first, so its plain file and its twin
 * come from the same PNG bytes. A step that fails sets error_ and returns false, which stops its
 * callers; files already written stay, and a later success does not clear error_.
 */
#include "Mac/PreferencePane/Resources/AssetGenerator/AssetWriter.h"

#include <QBuffer>
#include <QImage>

#include <fstream>
#include <system_error>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/Resources/EncipheredTwin.h"
#include "Mac/Common/Resources/StringsFile.h"

namespace brivel::assets {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

AssetWriter::AssetWriter(corv::Bytes key, fs::path resourcesFolder, fs::path plainFolder)
    : key_(std::move(key)), resourcesFolder_(std::move(resourcesFolder)), plainFolder_(std::move(plainFolder)) {}

bool AssetWriter::writeImage(const BrivelImage& image) { return writePicture(image, 1) && writePicture(image, 2); }

bool AssetWriter::writePicture(const BrivelImage& image, int scale) {
  // At scale 2 a picture of 24 x 12 points gets a canvas of 48 x 24 pixels, while the painter's
  // scale lets the drawing keep its point coordinates.
  QImage canvas(image.pointSize * scale, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  {
    // The inner block ends the painter before the canvas is encoded.
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    image.paint(painter);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!canvas.save(&buffer, "PNG")) {
    error_ = image.name + ": the picture cannot be encoded as PNG";
    return false;
  }
  const std::string fileName = image.name + (scale == 2 ? "@2x.png" : ".png");
  const corv::Bytes plain(png.begin(), png.end());
  if (!writeFile(plainFolder_ / fileName, plain)) return false;
  return resourcesFolder_.empty() ||
         writeEnciphered(image.name, plain, resourcesFolder_ / corv::encipheredTwinName(fileName));
}

bool AssetWriter::writeStrings(const std::string& localization, const fs::path& stringsFile) {
  std::ifstream in(stringsFile, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that did not open has its fail bit set without the end bit; an empty one gets past this
  // and is refused below for having no texts.
  if (!in.good() && !in.eof()) {
    error_ = stringsFile.string() + ": cannot be read";
    return false;
  }
  const bool marked = text.rfind(kUtf8ByteOrderMark, 0) == 0;
  // The parser gets the text without the mark, and its table serves only as a check: the file's
  // own text is what gets enciphered.
  const auto parsed = corv::parseStringsFile(marked ? std::string_view(text).substr(kUtf8ByteOrderMark.size()) : text);
  if (!parsed.error.empty() || parsed.table.empty()) {
    error_ = stringsFile.string() + ": " + (parsed.error.empty() ? std::string("no texts") : parsed.error);
    return false;
  }
  // The table is read as UTF-8 only behind its byte-order mark.
  const std::string table = marked ? text : std::string(kUtf8ByteOrderMark) + text;
  const corv::Bytes plain(table.begin(), table.end());
  // The strings table's twin: "Loc.str" -> "XX_Loc.rtsx".
  return writeEnciphered(stringsFile.string(), plain,
                         resourcesFolder_ / (localization + ".lproj") / corv::encipheredTwinName("Loc.str"));
}

bool AssetWriter::writeEnciphered(const std::string& what, const corv::Bytes& plain, const fs::path& path) {
  VoZAdditions::CipherError cipherError;
  const auto enciphered = VoZAdditions::_process1452Error(plain, key_, &cipherError);
  if (!enciphered) {
    error_ = what + ": cannot encipher (" + cipherError.step + " " + cipherError.message + ")";
    return false;
  }
  return writeFile(path, *enciphered);
}

bool AssetWriter::writeFile(const fs::path& path, const corv::Bytes& bytes) {
  std::error_code ec;
  // A folder that cannot be made is noticed through the stream, which then fails to open.
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error still reaches the test below.
  out.close();
  if (!out) {
    error_ = path.string() + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace brivel::assets
