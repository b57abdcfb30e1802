#pragma once
// The event queue between the reading thread and the background thread, the events file
// the background thread appends it to, and the background thread itself: batch writes,
// the idle upload, phone home.
//
// The events file is shared with the other clients of the user: every batch is appended
// under an exclusive lock on the file, so lines of two clients never interleave. It is
// kept 0600 in the 0700 data folder.

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ulsclient/ClientSettings.h"

namespace uls {

// Compact JSON text (invalid UTF-8 in strings replaced).
std::string compactJson(const nlohmann::json& value);

bool addDocToQueue(const nlohmann::json& record);
void addToQueue(const std::string& text);
// Asks the background thread to write the queue (level 0 or 1), or to write it and upload
// (level 2).
void flushToFile(int level);

// After the background-run flag is cleared: sets the pending flush level to `level`
// (unless 0) and wakes the background thread for its last passes.
void finishBackground(int level);

// Writes the queue to the events file and, at level 2, uploads to the host of `settings`.
// On the background thread.
void checkQueue(int level, const ClientSettings& settings);
// Whether the idle-upload rule started an upload; otherwise phones home when it is time.
bool checkIdleUpload(const ClientSettings& settings);

// The background thread's body; runs while the background-run flag is set, uploading and
// phoning home to the host of `settings` (which outlive it).
void bgthread(const ClientSettings& settings);

// The records queued now, oldest first.
std::vector<std::string> queuedRecords();
// The level the next pass of the background thread will take.
int pendingFlushLevel();

// The upload check: sends, and records the upload time only when the upload was sent.
void checkAndUpload(bool forced, const ClientSettings& settings);

// Makes the background thread's next pass, at once, take the idle-upload interval
// (MaxLastUploadSeconds, 12 hours) as passed: the test build's trigger for that timer.
void runOutUploadTimer();

void resetQueueForTests();

}  // namespace uls
