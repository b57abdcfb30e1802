#include "Mac/PreferencePane/Resources/AssetGenerator/AssetWriter.h"

#include <QBuffer>
#include <QImage>

#include <fstream>
#include <system_error>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/Resources/EncipheredTwin.h"

namespace brivel::assets {

namespace fs = std::filesystem;

AssetWriter::AssetWriter(corv::Bytes key, fs::path resourcesFolder, fs::path plainFolder)
    : key_(std::move(key)), resourcesFolder_(std::move(resourcesFolder)), plainFolder_(std::move(plainFolder)) {}

bool AssetWriter::writeImage(const BrivelImage& image) { return writePicture(image, 1) && writePicture(image, 2); }

bool AssetWriter::writePicture(const BrivelImage& image, int scale) {
  QImage canvas(image.pointSize * scale, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  {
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
  VoZAdditions::CipherError cipherError;
  const auto enciphered = VoZAdditions::_process1452Error(plain, key_, &cipherError);
  if (!enciphered) {
    error_ = image.name + ": cannot encipher (" + cipherError.step + " " + cipherError.message + ")";
    return false;
  }
  return writeFile(plainFolder_ / fileName, plain) &&
         writeFile(resourcesFolder_ / corv::encipheredTwinName(fileName), *enciphered);
}

bool AssetWriter::writeFile(const fs::path& path, const corv::Bytes& bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    error_ = path.string() + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace brivel::assets
