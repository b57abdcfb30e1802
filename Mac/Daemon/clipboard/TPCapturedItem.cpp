#include "Mac/Daemon/clipboard/TPCapturedItem.h"

#include <algorithm>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/clipboard/TPMessageKeys.h"
#include "Platform/clipboard/Clipboard.h"

namespace tp {

bool TPCapturedItem::freeze(clipboard::Clipboard& board, TPStagingFolders& staging) {
  if (file_) return file_->freeze(staging);
  return freezeData(board);
}

bool TPCapturedItem::freezeFileInto(const std::string& folder, TPFreezeProgress* progress) {
  return !file_ || file_->freezeInto(folder, progress);
}

bool TPCapturedItem::freezeData(clipboard::Clipboard& board) {
  for (TPCapturedFormat& format : formats_) {
    if (format.data) continue;
    format.data = board.read(format.target);
    if (!format.data) {
      corv::trace("Pasteboard", 0, "Could not read %s (%s) from the clipboard", format.mimeType.c_str(),
                  format.target.c_str());
      return false;
    }
  }
  return true;
}

Json TPCapturedItem::hintEntry() const {
  Json types = Json::array();
  if (file_) {
    Json type{{kTPHintMimeType, "file"}};
    file_->addHintFields(type);
    types.push_back(std::move(type));
  }
  for (const TPCapturedFormat& format : formats_) types.push_back(Json{{kTPHintMimeType, format.mimeType}});
  return Json{{kTPHintItemIndex, index_}, {kTPHintTypes, std::move(types)}};
}

Json TPCapturedItem::headerEntry() const {
  Json types = Json::array();
  if (file_) {
    Json type{{kTPHeaderMimeType, "file"}, {kTPHeaderSize, file_->sizeInBytes()}};
    file_->addHeaderFields(type);
    types.push_back(std::move(type));
  }
  for (const TPCapturedFormat& format : formats_)
    types.push_back(Json{{kTPHeaderMimeType, format.mimeType}, {kTPHeaderSize, format.sizeInBytes()}});
  return Json{{kTPHeaderItemIndex, index_}, {kTPHeaderTypes, std::move(types)}};
}

std::shared_ptr<TPMessage> TPCapturedItem::pasteboardDataForRequest(const TPMessage& request) const {
  const std::string mimeType = request.text(kTPDataMimeType);
  if (file_ && mimeType == "file") return file_->dataForRequest(request);
  auto format = std::find_if(formats_.begin(), formats_.end(),
                             [&](const TPCapturedFormat& f) { return f.mimeType == mimeType && f.data; });
  if (format == formats_.end()) {
    corv::trace("Pasteboard", 0, "Asked for %s, which item %llu does not hold", mimeType.c_str(),
                static_cast<unsigned long long>(index_));
    return nullptr;
  }
  const std::uint64_t offset = request.number(kTPDataOffset);
  if (offset > format->data->size()) return nullptr;
  const std::size_t length = std::min<std::size_t>(kTPDataChunkSize, format->data->size() - offset);
  return TPMessage::messageWithJson(
      Json{{kTPWhatIsThis, kTPPasteboardData}, {kTPDataItemIndex, index_}, {kTPDataMimeType, mimeType}, {kTPDataOffset, offset}},
      format->data->substr(offset, length));
}

}  // namespace tp
