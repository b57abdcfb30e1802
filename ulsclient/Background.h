#pragma once
// The background thread: it appends the event queue to the events file, makes the idle
// upload and phones home.
//
// The events file is shared with the other clients of the user: every batch is appended
// under an exclusive lock on the file, so lines of two clients never interleave. It is
// kept 0600 in the 0700 data folder.

#include "ulsclient/ClientParts.h"

namespace uls {

class Background {
 public:
  // Runs over the client's parts, uploading and phoning home to the host of its settings;
  // they outlive it.
  explicit Background(const ClientParts& client) : client_(client) {}
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // The thread's body; runs while the background-run flag is set.
  void bgthread();

  // Writes the queue to the events file and, at level 2, uploads.
  void checkQueue(int level);
  // Whether the idle-upload rule started an upload; otherwise phones home when it is time.
  bool checkIdleUpload();
  // The upload check: sends, and records the upload time only when the upload was sent.
  void checkAndUpload(bool forced);

 private:
  void passAfterWait(bool woken);
  double nowSeconds() const;

  const ClientParts client_;
  // Times of the thread, seconds since 1970.
  double startTime_ = 0;
  double lastPhoneHome_ = 0;
  bool phoneHomeTimeSet_ = false;
  // The last upload tried by this client, sent or not (0: none): an upload that was not
  // sent is tried again one interval later, not at every pass.
  double lastUploadAttempt_ = 0;
};

}  // namespace uls
