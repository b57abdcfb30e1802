/*
 * Turns a frame into kernel input_event records with a closing SYN_REPORT and hands them over in a
 * single write.
 */
#include "Platform/input/UinputWriter.h"

#include <errno.h>
#include <linux/input.h>
#include <unistd.h>

#include <vector>

namespace input {

bool UinputWriter::writeFrame(std::span<const InputEvent> events) {
  if (events.empty()) return true;
  // The kernel stamps the time of events written to uinput itself.
  constexpr size_t kOnStack = 16;
  input_event stack[kOnStack] = {};
  std::vector<input_event> heap;
  // One extra record for SYN_REPORT: 15 events still fit the 16 on the stack, 16 events need the
  // heap.
  const size_t count = events.size() + 1;
  input_event* records = stack;
  if (count > kOnStack) {
    heap.resize(count);
    records = heap.data();
  }
  for (size_t i = 0; i < events.size(); ++i) {
    records[i].type = events[i].type;
    records[i].code = events[i].code;
    records[i].value = events[i].value;
  }
  records[count - 1].type = EV_SYN;
  records[count - 1].code = SYN_REPORT;
  records[count - 1].value = 0;
  const size_t size = count * sizeof(input_event);
  ssize_t n;
  do {
    // An interrupted write has transferred nothing, so the whole frame is sent again.
    n = ::write(fd_, records, size);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(size);
}

}  // namespace input
