#include "Mac/PreferencePane/Video/QBAVARLDelegate.h"

#include <fstream>
#include <iterator>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "VideoView";
// Movies of the device pages are short clips; anything larger is not one.
constexpr std::uintmax_t kLargestMovie = 512u << 20;
}  // namespace

QBAVARLDelegate::QBAVARLDelegate(std::optional<corv::Bytes> key) : key_(std::move(key)) {
  if (!key_) key_ = CorvaneAdditions::process7642();
}

std::optional<QByteArray> QBAVARLDelegate::decipheredMovie(const corv::Bytes& cipher) const {
  if (!key_) return std::nullopt;
  auto plain = VoZAdditions::_process2927Error(cipher, *key_);
  if (!plain) return std::nullopt;
  return QByteArray(reinterpret_cast<const char*>(plain->data()), qsizetype(plain->size()));
}

std::unique_ptr<QBuffer> QBAVARLDelegate::deviceForMovie(const std::filesystem::path& movie) {
  if (movie != loaded_ || data_.isEmpty()) {
    data_.clear();
    loaded_.clear();
    std::error_code error;
    auto size = std::filesystem::file_size(movie, error);
    std::optional<QByteArray> plain;
    if (!error && size <= kLargestMovie && key_) {
      std::ifstream in(movie, std::ios::binary);
      corv::Bytes cipher((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in.bad()) plain = decipheredMovie(cipher);
    }
    if (!plain) {
      paneLog(kTag, 3, "[VideoView setUpPlaybackOfAsset:withKeys:] error - failed status");
      return nullptr;
    }
    data_ = std::move(*plain);
    loaded_ = movie;
  }
  auto device = std::make_unique<QBuffer>();
  device->setData(data_);  // shares the bytes (implicitly shared)
  device->open(QIODevice::ReadOnly);
  return device;
}

}  // namespace prefpane
