#pragma once
// One item of this computer's clipboard as captured at a copy: its position and, per
// exchanged MIME type, the clipboard target it is read from. The data is read only when
// another computer asks for it (freeze()), and kept from then on.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/clipboard/TPCapturedFile.h"
#include "Mac/Daemon/clipboard/TPMessage.h"

namespace clipboard {
class Clipboard;
}

namespace tp {

class TPStagingFolders;
struct TPFreezeProgress;

struct TPCapturedFormat {
  std::string mimeType;
  std::string target;
  std::optional<std::string> data;  // once frozen
  std::uint64_t sizeInBytes() const { return data ? data->size() : 0; }
};

class TPCapturedItem {
 public:
  TPCapturedItem(std::uint64_t index, std::vector<TPCapturedFormat> formats)
      : index_(index), formats_(std::move(formats)) {}
  // A file or folder: carried as "file" only.
  TPCapturedItem(std::uint64_t index, TPCapturedFile file) : index_(index), file_(std::move(file)) {}

  std::uint64_t index() const { return index_; }
  const std::vector<TPCapturedFormat>& formats() const { return formats_; }
  bool empty() const { return formats_.empty() && !file_; }
  bool isFile() const { return file_.has_value(); }
  // Where the file's frozen copy lies; empty for data or before the freeze.
  std::string frozenFolder() const { return file_ ? file_->frozenFolder() : std::string(); }

  // Reads every format from the clipboard, or copies the file; false when one cannot be
  // read.
  bool freeze(clipboard::Clipboard& board, TPStagingFolders& staging);
  // The two halves of freeze(): the data formats read from the clipboard (main loop),
  // and a file's copy into a fresh staging folder (any thread; see TPCapturedFile).
  bool freezeData(clipboard::Clipboard& board);
  bool freezeFileInto(const std::string& folder, TPFreezeProgress* progress);
  // The hint's entry: "item_index" and the MIME types.
  Json hintEntry() const;
  // The header's entry: "item_index" and each type with its "size".
  Json headerEntry() const;
  // The "pasteboard_data" answer to a request for this item, with the chunk at the
  // request's offset; nullopt for a type the item lacks or an offset past its end.
  std::shared_ptr<TPMessage> pasteboardDataForRequest(const TPMessage& request) const;

 private:
  std::uint64_t index_;
  std::vector<TPCapturedFormat> formats_;
  std::optional<TPCapturedFile> file_;
};

}  // namespace tp
