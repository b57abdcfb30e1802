/*
 * Turns the events of a gesture log into sums per time bin, then scores two such sets against each
 * other. read walks the events in document order, relative sets their times against the first one
 * met, and saveValueToArrayTime adds values under keys that end in the printed bin width.
 * compareToResult pairs the keys of both sides, and the totals it gathers over many files feed
 * gestureSummaryText and gestureTable. These steps find their data by key text alone, so the
 * spelling used in addAction, binName and cells must stay in agreement.
 */
#include "Mac/Daemon/touch/QBGestureDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/touch/GestureLogFiles.h"

namespace touch {
namespace {

constexpr const char* kTag = "QBGestureTester";

std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf returns the length the whole text would have had, which can exceed the buffer, so the
// length is capped at 1023 characters and longer text is cut. similarityText therefore appends the
// long per-bin lines with + and does not pass them through here.
std::string format(const char* f, ...) {
  char text[1024];
  va_list args;
  va_start(args, f);
  const int n = std::vsnprintf(text, sizeof text, f, args);
  va_end(args);
  return n < 0 ? std::string() : std::string(text, std::min<size_t>(static_cast<size_t>(n), sizeof text - 1));
}

// The tail of each histogram key: "10.000000", "0.100000" or "0.001000". Keys are stored, filtered
// and looked up by this exact text.
std::string binName(float width) { return format("%f", static_cast<double>(width)); }
// The float width is widened before scaling, so 0.1f becomes 100000001 ns and not 100000000, while
// 0.001f is cut to 1000000 ns.
uint64_t binNanoseconds(float width) { return static_cast<uint64_t>(static_cast<double>(width) * 1e9); }

bool endsWith(const std::string& s, const std::string& tail) { return s.size() >= tail.size() && s.ends_with(tail); }

// Two sides with nothing in them count as equal, which also avoids a division by zero. Otherwise a
// difference of 2 against maxima of 8 gives 0.75.
double similarity(double sad, double smv) { return smv == 0 ? 1.0 : 1.0 - sad / smv; }

constexpr const char* kKeyAttributes[] = {"type", "gesture", "motion", "keycode", "button"};
constexpr const char* kFlagAttributes[] = {"what", "dir"};
constexpr const char* kSignedAttributes[] = {"dx",   "dy",  "vx",  "vy",   "sX",   "sY",   "progress", "mdx", "mdy",
                                             "wdx",  "wdy", "wfdx", "wfdy", "wpdx", "wpdy", "scale",   "angle"};

template <size_t N>
bool among(const char* name, const char* const (&list)[N]) {
  for (const char* n : list)
    if (std::string_view(n) == name) return true;
  return false;
}

// The gesture cells: name and base keys (each used with the 10 s and 0.1 s bins).
struct Cell {
  // A row name from kRows followed by a digit from 1 to 4; gestureTable builds the same text to
  // find the cell's result.
  std::string name;
  // Full histogram keys once cells() has added the widths; empty for a cell that has no score.
  std::vector<std::string> keys;
};

std::vector<std::string> withEach(const std::string& prefix, std::initializer_list<const char*> tails) {
  std::vector<std::string> out;
  for (const char* t : tails) out.push_back(prefix + t);
  return out;
}

// The table is built on the first call and shared afterwards, so the returned reference stays
// valid.
const std::vector<Cell>& cells() {
  static const std::vector<Cell> table = [] {
    const auto eight = {"dir=up", "dir=down", "progress=positive", "progress=negative",
                        "sX=positive", "sX=negative", "sY=positive", "sY=negative"};
    const auto sideways = {"dir=left", "dir=right", "progress=positive", "progress=negative",
                           "sX=positive", "sX=negative", "sY=positive", "sY=negative"};
    std::vector<Cell> c = {
        {"updown1", {"/type=mouseMoved/none", "/type=mouseMoved/mdy=positive", "/type=mouseMoved/mdy=negative"}},
        {"updown2",
         {"/type=wheel/none", "/type=wheel/wdy=positive", "/type=wheel/wdy=negative", "/type=wheel/wfdy=positive",
          "/type=wheel/wfdy=negative", "/type=wheel/wpdy=positive", "/type=wheel/wpdy=negative",
          "/type=gesture/gesture=scroll/none", "/type=gesture/gesture=scroll/dy=positive",
          "/type=gesture/gesture=scroll/dy=negative", "/type=gesture/gesture=begin/what=scroll",
          "/type=gesture/gesture=end/what=scroll"}},
        {"updown4", withEach("/type=dock/gesture=dockswipe/motion=vertical/", eight)},
        {"rightleft1", {"/type=mouseMoved/none", "/type=mouseMoved/mdx=positive", "/type=mouseMoved/mdx=negative"}},
        {"rightleft2",
         {"/type=wheel/none", "/type=wheel/wdx=positive", "/type=wheel/wdx=negative", "/type=wheel/wfdx=positive",
          "/type=wheel/wfdx=negative", "/type=wheel/wpdx=positive", "/type=wheel/wpdx=negative",
          "/type=gesture/gesture=scroll/none", "/type=gesture/gesture=scroll/dx=positive",
          "/type=gesture/gesture=scroll/dx=negative", "/type=gesture/gesture=begin/what=scroll",
          "/type=gesture/gesture=end/what=scroll"}},
        {"rightleft3", withEach("/type=gesture/gesture=navswipe/motion=horizontal/", sideways)},
        {"rightleft4", withEach("/type=dock/gesture=dockswipe/motion=horizontal/", sideways)},
        {"tap1", {"/type=leftMouseDown/none", "/type=leftMouseUp/none"}},
        {"tap2",
         {"/type=rightMouseDown/none", "/type=rightMouseDown/button=2/none", "/type=rightMouseUp/none",
          "/type=rightMouseUp/button=2/none"}},
        {"doubletap1", {"/type=dock/gesture=dockswipe/motion=tap/none"}},
        {"doubletap2", {"/type=gesture/gesture=zoomtoggle/none"}},
        {"doubletap3", {"/type=gesture/gesture=hotkey/none"}},
        {"drag3",
         {"/type=leftMouseDragged/none", "/type=leftMouseDragged/mdx=positive", "/type=leftMouseDragged/mdx=negative",
          "/type=leftMouseDragged/mdy=positive", "/type=leftMouseDragged/mdy=negative"}},
        {"rotate2",
         {"/type=gesture/gesture=rotation/angle=positive", "/type=gesture/gesture=rotation/angle=negative",
          "/type=gesture/gesture=begin/what=rotation", "/type=gesture/gesture=end/what=rotation"}},
        {"zoom2",
         {"/type=gesture/gesture=zoom/scale=positive", "/type=gesture/gesture=zoom/scale=negative",
          "/type=gesture/gesture=end/what=zoom"}},
        {"zoom4", withEach("/type=dock/gesture=dockswipe/motion=scale/",
                           {"dir=expand", "dir=contract", "progress=positive", "progress=negative"})},
        {"edge2", {}},
    };
    // Each base key becomes two, for example "/type=mouseMoved/none/10.000000" and
    // "/type=mouseMoved/none/0.100000". The 1 ms width is left out, so it has no influence on the
    // cell scores.
    for (auto& cell : c) {
      std::vector<std::string> keys;
      for (const auto& k : cell.keys) {
        keys.push_back(k + "/" + binName(kGestureBins[0]));
        keys.push_back(k + "/" + binName(kGestureBins[1]));
      }
      cell.keys = std::move(keys);
    }
    return c;
  }();
  return table;
}

constexpr const char* kRows[] = {"updown", "rightleft", "tap", "doubletap", "drag", "rotate", "zoom", "edge"};

// The structure shared by the difference and summary texts: a heading per width, per key
// its lines and similarity, per width the average of the "/type" keys.
struct KeyResult {
  std::string key;
  double similarity;
  std::string lines;
};

// perWidth must hold one list for each entry of kGestureBins, in the same order, since it is
// indexed by the bin's position.
std::string similarityText(const std::vector<std::vector<KeyResult>>& perWidth) {
  std::string summary, details;
  double total = 0;
  int totalCount = 0;
  for (size_t w = 0; w < kGestureBins.size(); ++w) {
    const double b = kGestureBins[w];
    details += format("------------------------------------ bin %f ------------------------------------\n\n", b);
    double sum = 0;
    int count = 0;
    for (const auto& r : perWidth[w]) {
      details += format("Action %s, similarity is %f\n", r.key.c_str(), r.similarity) + r.lines + "\n";
      // Finger keys start with "/zfinger": they are listed in the details but stay out of the
      // averages.
      if (r.key.rfind("/type", 0) == 0) sum += r.similarity, ++count;
    }
    const double average = count ? sum / count : 0;
    summary += format("Action bin %f, average similarity is %f\n\n", b, average);
    // Takes in the 10 s and 0.1 s widths. Averages of 0.9 and 0.7 give a total of 0.8; a width
    // without "/type" keys still counts, with 0.
    if (kGestureBins[w] >= 0.1f) total += average, ++totalCount;
  }
  return format("Total average similarity for bins>=0.1 is %f\n\n", totalCount ? total / totalCount : 0) + summary +
         details;
}

}  // namespace

std::unique_ptr<QBGestureDatabase> QBGestureDatabase::initFromFile(const std::string& path,
                                                                   const std::filesystem::path& home) {
  const auto log = readGestureLog(expandHome(path, home));
  if (!log->ok()) {
    corv::trace(kTag, 3, "%s %s", "Could not read gesture log", log->error.c_str());
    return nullptr;
  }
  return fromDocument(*log);
}

std::unique_ptr<QBGestureDatabase> QBGestureDatabase::fromDocument(const GestureLogDocument& log) {
  if (!log.ok() || !log.root()) return nullptr;
  auto database = std::make_unique<QBGestureDatabase>();
  database->read(log.root());
  return database;
}

// The first time passed in becomes zero for the whole log. Later times that lie before it are
// raised to it, because the unsigned subtraction would otherwise wrap: with a base of 5000, 7000
// gives 2000 and 4000 gives 0.
uint64_t QBGestureDatabase::relative(uint64_t time) {
  if (!basetime_obtained) {
    basetime_obtained = true;
    basetime = time;
  }
  return std::max(time, basetime) - basetime;
}

// With several fingers groups in one event, r ends up as the time of the last one, and the event's
// actions are filed under it. An event without such groups uses its own time.
void QBGestureDatabase::read(const pugi::xml_node& root) {
  for (auto event = root.child("event"); event; event = event.next_sibling("event")) {
    uint64_t r = 0;
    if (event.child("fingers")) {
      for (auto fingers = event.child("fingers"); fingers; fingers = fingers.next_sibling("fingers")) {
        r = relative(gestureLogElementTime(fingers));
        // Starts as the ids known from earlier frames; those still in range are taken out below,
        // so the rest have lifted. With 1 and 2 known and a frame listing 2 and 3, finger 2 gives
        // movement, 3 a depress and 1 a lift.
        std::set<std::string> toSee;
        for (const auto& [id, position] : lastPosition) toSee.insert(id);
        for (auto finger = fingers.child("finger"); finger; finger = finger.next_sibling("finger")) {
          // A skipped finger keeps its id in toSee and so is counted as lifted if it was known.
          if (std::string_view(finger.attribute("range").value()) == "0") continue;
          const std::string id = finger.attribute("id").value();
          const double x = finger.attribute("x").as_double(), y = finger.attribute("y").as_double();
          if (!std::isfinite(x) || !std::isfinite(y)) continue;  // no position: as a finger out of range
          if (const auto known = lastPosition.find(id); known != lastPosition.end()) {
            saveValueToArrayTime("/zfingerx=sign", r, x - known->second.first);
            saveValueToArrayTime("/zfingery=sign", r, y - known->second.second);
          } else {
            saveValueToArrayTime("/zfinger=depress", r, 1);
          }
          lastPosition[id] = {x, y};
          toSee.erase(id);
        }
        // toSee holds copies of the ids, so erasing from lastPosition does not disturb this loop.
        // A finger that comes back later is a new depress, not a jump from its old place.
        for (const auto& id : toSee) {
          saveValueToArrayTime("/zfinger=lift", r, 1);
          lastPosition.erase(id);
        }
      }
    } else {
      r = relative(gestureLogElementTime(event));
    }
    for (auto action = event.child("action"); action; action = action.next_sibling("action")) addAction(action, r);
  }
}

// Two passes are needed because the key part must be complete before a value is stored under it.
// The part follows the attribute order of the log, which the keys in cells() must match. A wheel
// action with wdx -3 and wdy 0 adds 3 to "/type=wheel/wdx=negative" and nothing for wdy; having
// value attributes at all, it gets no "/none" entry.
void QBGestureDatabase::addAction(const pugi::xml_node& action, uint64_t time) {
  std::string part;
  for (auto a = action.first_attribute(); a; a = a.next_attribute())
    if (among(a.name(), kKeyAttributes)) part += std::string("/") + a.name() + "=" + a.value();
  bool valued = false;
  for (auto a = action.first_attribute(); a; a = a.next_attribute()) {
    if (among(a.name(), kFlagAttributes)) {
      valued = true;
      saveValueToArrayTime(part + "/" + a.name() + "=" + a.value(), time, 1);
    } else if (among(a.name(), kSignedAttributes)) {
      valued = true;
      const double v = std::strtod(a.value(), nullptr);
      if (std::isfinite(v)) saveValueToArrayTime(part + "/" + a.name() + "=sign", time, v);
    }
  }
  if (!valued) saveValueToArrayTime(part + "/none", time, 1);
}

// Adds one value to its bin at every width. At 250 ms it lands in bin 0 of 10 s, bin 2 of 0.1 s
// and bin 250 of 1 ms.
void QBGestureDatabase::saveValueToArrayTime(const std::string& key, uint64_t time, double value) {
  if (!std::isfinite(value)) return;
  std::string name = key;
  // A key ending in "sign" is split by direction and the magnitude is stored, so opposite
  // movements in one bin do not cancel out and the sums stay non-negative. Zero has no direction
  // and is dropped.
  if (endsWith(name, "sign")) {
    if (value == 0) return;
    name.replace(name.size() - 4, 4, value < 0 ? "negative" : "positive");
    value = std::fabs(value);
  }
  for (const float width : kGestureBins) {
    auto& list = db[name + "/" + binName(width)];
    const uint64_t i = time / binNanoseconds(width);
    // Limits how far a list can grow. The 1 ms lists end at about 180 s, while a later value still
    // enters the wider bins.
    if (i > kGestureMaxBin) continue;
    // Bins skipped over are filled with zeros, so a list's length tells the last bin that was
    // written.
    if (list.size() <= i) list.resize(i + 1, 0.0);
    list[i] += value;
  }
}

// Scores the union of both key sets, so a kind of event found on one side alone is measured
// against zeros and pulls the score down. Source bins 4, 0 against result bins 3, 1 differ by 2 in
// all, with maxima adding up to 5, which gives 0.6.
std::string QBGestureDatabase::compareToResult(const QBGestureDatabase& result, GestureTotals* totals,
                                               const std::string& file) const {
  std::set<std::string> keys;
  for (const auto& [k, v] : db) keys.insert(k);
  for (const auto& [k, v] : result.db) keys.insert(k);
  // Static because E and R below are references: a missing key then needs no copy and no entry in
  // either map.
  static const std::vector<double> kEmpty;
  std::vector<std::vector<KeyResult>> perWidth(kGestureBins.size());
  for (size_t w = 0; w < kGestureBins.size(); ++w) {
    const float b = kGestureBins[w];
    const std::string tail = binName(b);
    for (const auto& key : keys) {
      if (!endsWith(key, tail)) continue;
      const auto e = db.find(key), r = result.db.find(key);
      const auto& E = e == db.end() ? kEmpty : e->second;
      const auto& R = r == result.db.end() ? kEmpty : r->second;
      const size_t n = std::max(E.size(), R.size());
      double sad = 0, smv = 0;
      std::string lines;
      for (size_t i = 0; i < n; ++i) {
        const double ev = i < E.size() ? E[i] : 0, rv = i < R.size() ? R[i] : 0;
        // Equal bins do not differ, even where a sum grew past the largest double.
        const double d = ev == rv ? 0.0 : std::fabs(rv - ev);
        const double m = std::isnan(rv) ? ev : std::max(ev, rv);
        const double s = m == 0 ? 1.0 : 1.0 - d / m;
        // Bins that are zero on both sides are left out of the text; they add nothing to the sums
        // either.
        if (ev != 0 || rv != 0) {
          lines += format("%f: %f -> %f", static_cast<double>(static_cast<float>(i) * b), ev, rv);
          if (w > 0) lines += format(" (%f)", s);
          lines += "\n";
        }
        sad += d;
        smv += m;
      }
      // Each call appends one entry per key, so comparing the same file twice into one totals map
      // counts it twice.
      if (totals) (*totals)[key].push_back({file, {sad, smv}});
      perWidth[w].push_back({key, similarity(sad, smv), lines});
    }
  }
  return similarityText(perWidth);
}

// The totals are updated while the text is made, so they keep this file's numbers even when the
// write fails, which is just traced.
void QBGestureDatabase::compareToResultOutputToTotalFile(const QBGestureDatabase& result,
                                                         const std::filesystem::path& difference,
                                                         GestureTotals* totals, const std::string& file) const {
  if (!writePrivateFile(difference, compareToResult(result, totals, file)))
    corv::trace(kTag, 3, "Could not write %s", difference.c_str());
}

// Differences and maxima are added up over the files before dividing, so files weigh by how much
// they contain. One file with 0 of 90 and another with 10 of 10 give 0.9, not the mean of 0.5.
std::string gestureSummaryText(const GestureTotals& totals) {
  std::vector<std::vector<KeyResult>> perWidth(kGestureBins.size());
  for (size_t w = 0; w < kGestureBins.size(); ++w) {
    const std::string tail = binName(kGestureBins[w]);
    for (const auto& [key, files] : totals) {
      if (!endsWith(key, tail)) continue;
      std::string lines;
      double sad = 0, smv = 0;
      for (const auto& [file, d] : files) {
        if (d.smv != 0) lines += format("  Similarity %f for %f in %s\n", similarity(d.sad, d.smv), d.smv, file.c_str());
        sad += d.sad, smv += d.smv;
      }
      perWidth[w].push_back({key, similarity(sad, smv), lines});
    }
  }
  return similarityText(perWidth);
}

GestureTable gestureTable(const GestureTotals& totals) {
  GestureTable out;
  std::map<std::string, double> results;
  for (const auto& cell : cells()) {
    out.details += cell.name + "\n";
    if (cell.keys.empty()) {
      out.details += format("  (%f for %f) - cell %s\n", 1.0, 0.0, cell.name.c_str());
      // -1 marks a cell without data. It cannot clash with a score, since the sums are
      // non-negative and a difference is then no larger than its maximum.
      results[cell.name] = -1;
      continue;
    }
    double sadSum = 0, smvSum = 0;
    for (const auto& key : cell.keys) {
      const double w = 1;
      double sad = 0, smv = 0;
      // A key that no file contained adds zero to both sums and leaves the cell's score as it is.
      if (const auto t = totals.find(key); t != totals.end()) {
        for (const auto& [file, d] : t->second) {
          out.details += format("      (%f for %f) in file %s\n", similarity(d.sad, d.smv), d.smv, file.c_str());
          sad += d.sad, smv += d.smv;
        }
      }
      out.details += format("    (%f for %f) weighted %f - gesture %s\n", similarity(sad, smv), smv, w, key.c_str());
      smvSum += w * smv;
      sadSum += w * sad;
    }
    const double c = similarity(sadSum, smvSum);
    out.details += format("  (%f for %f) - cell %s\n", c, smvSum, cell.name.c_str());
    // Without this test a cell with no events would score 1.0 through similarity and raise the
    // average.
    results[cell.name] = smvSum > 0 ? c : -1;
  }
  double sum = 0;
  int count = 0;
  for (const char* row : kRows) {
    out.table += row;
    for (int n = 1; n <= 4; ++n) {
      // Every row gets four columns, blank where there is no cell or no data, as in
      // "tap,0.900000,0.800000,,". Blank cells do not enter the average in the last line.
      const auto r = results.find(row + std::to_string(n));
      if (r == results.end() || r->second < 0) {
        out.table += ",";
      } else {
        out.table += format(",%f", r->second);
        sum += r->second, ++count;
      }
    }
    out.table += "\n";
  }
  out.table += format("average,%f\n", count ? sum / count : 0);
  return out;
}

}  // namespace touch
