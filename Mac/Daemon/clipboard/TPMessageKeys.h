#pragma once
// The keys and kinds of the clipboard messages that the agents of two computers exchange,
// and the table of the seven kinds: the keys each carries besides "message_type" and
// whether it has a data part.

#include <string_view>
#include <vector>

namespace tp {

inline constexpr const char* kTPWhatIsThis = "message_type";
inline constexpr const char* kTPPasteboardHint = "pasteboard_hint";
inline constexpr const char* kTPPasteboardRequestHeader = "pasteboard_request_header";
inline constexpr const char* kTPPasteboardHeader = "pasteboard_header";
inline constexpr const char* kTPPasteboardHeaderProgress = "pasteboard_header_progress";
inline constexpr const char* kTPPasteboardRequestData = "pasteboard_request_data";
inline constexpr const char* kTPPasteboardData = "pasteboard_data";
inline constexpr const char* kTPPasteboardProblem = "problem";

inline constexpr const char* kTPCommonSourceHostId = "source_host_id";
inline constexpr const char* kTPCommonSourceHostName = "source_host_name";
inline constexpr const char* kTPCommonPasteboardId = "pasteboard_id";
inline constexpr const char* kTPCommonTargetHostId = "target_host_id";
inline constexpr const char* kTPCommonTransferId = "transfer_id";
inline constexpr const char* kTPProblemMessage = "message";

inline constexpr const char* kTPHintItems = "items";
inline constexpr const char* kTPHeaderItems = "items";
inline constexpr const char* kTPHintItemIndex = "item_index";
inline constexpr const char* kTPHeaderItemIndex = "item_index";
inline constexpr const char* kTPDataItemIndex = "item_index";
inline constexpr const char* kTPHintTypes = "types";
inline constexpr const char* kTPHeaderTypes = "types";
inline constexpr const char* kTPHintMimeType = "mime_type";
inline constexpr const char* kTPHeaderMimeType = "mime_type";
inline constexpr const char* kTPDataMimeType = "mime_type";
inline constexpr const char* kTPHintIsFolder = "is_folder";
inline constexpr const char* kTPHeaderIsFolder = "is_folder";
inline constexpr const char* kTPHintName = "name";
inline constexpr const char* kTPHeaderName = "name";
inline constexpr const char* kTPDataName = "name";
inline constexpr const char* kTPHintSize = "size";
inline constexpr const char* kTPHeaderSize = "size";
inline constexpr const char* kTPHeaderLastModifiedDate = "last_modified";
inline constexpr const char* kTPHeaderPosixPermissions = "posix_permissions";
inline constexpr const char* kTPHeaderSymlinkDestination = "symlink_to";
inline constexpr const char* kTPHeaderFolderItems = "folder_items";
inline constexpr const char* kTPDataOffset = "offset";

// The most bytes one "pasteboard_data" carries.
inline constexpr std::size_t kTPDataChunkSize = 1048576;

struct TPMessageKind {
  const char* kind;
  // The keys besides "message_type" that a sender always sets.
  std::vector<const char*> keys;
  bool hasData;
};

// The seven kinds of message.
const std::vector<TPMessageKind>& messageKinds();
// The kind of that name; nullptr for an unknown one.
const TPMessageKind* messageKind(std::string_view kind);

}  // namespace tp
