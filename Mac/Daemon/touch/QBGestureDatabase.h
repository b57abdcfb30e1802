#pragma once
// A gesture log summed into histograms: for every kind of action and finger event, the
// values that fall into consecutive time bins of 10 s, 0.1 s and 1 ms. Two databases
// compare bin by bin into similarities, written as a difference file and added to a
// batch's totals, from which the summary text and the table of gesture cells are made.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Mac/Daemon/touch/GestureLogReader.h"

namespace touch {

// Bin widths in seconds, single precision as the histogram keys print them.
inline constexpr std::array<float, 3> kGestureBins = {10.0f, 0.1f, 0.001f};
inline constexpr size_t kGestureMaxBin = 180000;

struct GestureDifference {
  double sad = 0;  // sum of absolute differences
  double smv = 0;  // sum of maxima
};
// Batch totals: histogram key -> source file -> its difference (files in the order added).
using GestureTotals = std::map<std::string, std::vector<std::pair<std::string, GestureDifference>>>;

class QBGestureDatabase {
 public:
  // initFromFile: (a leading "~" is the home folder); null when the file cannot be read
  // or parsed or has no root element (logged).
  static std::unique_ptr<QBGestureDatabase> initFromFile(const std::string& path, const std::filesystem::path& home);
  static std::unique_ptr<QBGestureDatabase> fromDocument(const GestureLogDocument& log);

  void saveValueToArrayTime(const std::string& key, uint64_t time, double value);
  const std::map<std::string, std::vector<double>>& getDictionary() const { return db; }

  // The comparison text of this (the source) with the result; adds to totals when given.
  std::string compareToResult(const QBGestureDatabase& result, GestureTotals* totals, const std::string& file) const;
  // compareToResult:outputTo:total:file: writes that text to the difference file.
  void compareToResultOutputToTotalFile(const QBGestureDatabase& result, const std::filesystem::path& difference,
                                        GestureTotals* totals, const std::string& file) const;

 private:
  void read(const pugi::xml_node& root);
  uint64_t relative(uint64_t time);
  void addAction(const pugi::xml_node& action, uint64_t time);

  bool basetime_obtained = false;
  uint64_t basetime = 0;
  std::map<std::string, std::vector<double>> db;
  std::map<std::string, std::pair<double, double>> lastPosition;  // finger id -> x, y
};

// The summary text of a batch's totals.
std::string gestureSummaryText(const GestureTotals& totals);
// The table of gesture cells and its detail log.
struct GestureTable {
  std::string table;
  std::string details;
};
GestureTable gestureTable(const GestureTotals& totals);

}  // namespace touch
