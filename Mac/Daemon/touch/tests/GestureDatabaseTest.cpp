// Gesture logs summed into histograms and compared.
#include <gtest/gtest.h>

#include <cmath>

#include "Mac/Daemon/touch/QBGestureDatabase.h"

namespace {

// Wraps the events in a minimal document so that the tests spell out just the events. A parse
// error is reported with its text but does not stop the test here, so some callers also assert on
// the pointer they get.
std::unique_ptr<touch::QBGestureDatabase> database(const std::string& body) {
  const auto log = touch::parseGestureLog("<?xml version=\"1.0\"?><source>" + body + "</source>");
  EXPECT_TRUE(log->ok()) << log->error;
  return touch::QBGestureDatabase::fromDocument(*log);
}

// A missing key reads as an empty histogram, so tests can ask for keys that were never created.
// The static vector gives the returned reference something to refer to in that case. Otherwise it
// refers into the database, which must outlive it.
const std::vector<double>& histogram(const touch::QBGestureDatabase& db, const std::string& key) {
  static const std::vector<double> none;
  const auto it = db.getDictionary().find(key);
  return it == db.getDictionary().end() ? none : it->second;
}

// A key ends in its bin width, and a value lands in bin floor((time - first time) / width). The
// first time is 1.0 here, so 1.25 falls in bin 2 of the 0.1 s histogram. Vectors reach just as far
// as their last used bin, which is why sizes are checked too.
TEST(GestureDatabase, ActionsAndFingersFallIntoTheirBins) {
  const auto db = database(
      "<event sec=\"1.0\"><action type=\"wheel\" wpdy=\"-3\" wpdx=\"0\" /></event>"
      "<event sec=\"1.25\"><action type=\"leftMouseDown\" /></event>"
      "<event sec=\"9\"><fingers sec=\"2.0\"><finger id=\"1\" x=\"0.5\" y=\"0.5\" range=\"1\"/>"
      "<finger id=\"2\" x=\"0.1\" y=\"0.1\" range=\"0\"/></fingers>"
      "<fingers sec=\"2.0005\"><finger id=\"1\" x=\"0.5\" y=\"0.5\"/></fingers>"
      "<fingers sec=\"2.0025\"><finger id=\"1\" x=\"0.75\" y=\"0.25\"/></fingers>"
      "<fingers sec=\"2.0035\"></fingers><action type=\"dock\" gesture=\"dockswipe\" dir=\"up\" /></event>"
      "<event sec=\"200\"><action type=\"mouseMoved\" mdx=\"4\" /></event>");
  ASSERT_TRUE(db);
  // The sign goes into the key and the magnitude into the bin: -3 adds 3 under "negative".
  EXPECT_EQ(histogram(*db, "/type=wheel/wpdy=negative/0.100000"), (std::vector<double>{3}));
  EXPECT_TRUE(histogram(*db, "/type=wheel/wpdx=positive/0.100000").empty());  // 0 adds nothing
  EXPECT_EQ(histogram(*db, "/type=leftMouseDown/none/0.100000"), (std::vector<double>{0, 0, 1}));
  // The finger list's own time of 2.0 counts, not the event's 9: (2.0 - 1.0) / 0.001 is bin 1000,
  // so the size is 1001.
  EXPECT_EQ(histogram(*db, "/zfinger=depress/0.001000").size(), 1001u);
  EXPECT_EQ(histogram(*db, "/zfinger=depress/0.001000")[1000], 1);  // finger 2 is out of range
  // Finger 1 moves from x 0.5 to 0.75 at 2.0025, which adds 0.25 to bin 1002. Its y falls by the
  // same amount and lands under "negative".
  EXPECT_EQ(histogram(*db, "/zfingerx=positive/0.001000").back(), 0.25);
  EXPECT_EQ(histogram(*db, "/zfingerx=positive/0.001000").size(), 1003u);  // the unmoved list adds nothing
  EXPECT_EQ(histogram(*db, "/zfingery=negative/0.001000")[1002], 0.25);
  EXPECT_EQ(histogram(*db, "/zfinger=lift/0.001000").size(), 1004u);
  // The dock action has no time of its own and takes that of the finger list before it, 2.0035,
  // giving bin 1003 rather than one derived from the event's 9.
  EXPECT_EQ(histogram(*db, "/type=dock/gesture=dockswipe/dir=up/0.001000")[1003], 1);
  // 199 s after the first element: in the 10 s and 0.1 s bins only.
  EXPECT_EQ(histogram(*db, "/type=mouseMoved/mdx=positive/10.000000"), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}));
  EXPECT_FALSE(histogram(*db, "/type=mouseMoved/mdx=positive/0.100000").empty());
  EXPECT_TRUE(histogram(*db, "/type=mouseMoved/mdx=positive/0.001000").empty());
}

// Both comparisons below add to the same totals, which is what the summary and the table are then
// built from.
TEST(GestureDatabase, ComparisonsAndTotals) {
  const std::string body = "<event sec=\"0\"><action type=\"wheel\" wpdy=\"4\" /></event>"
                           "<event sec=\"0.55\"><action type=\"wheel\" wpdy=\"2\" /></event>";
  const auto a = database(body), same = database(body);
  touch::GestureTotals totals;
  const std::string text = a->compareToResult(*same, &totals, "one.xml.gz");
  // Searching backwards from position 0 and expecting 0 is a "starts with" check: the averages
  // must open the text.
  EXPECT_EQ(text.rfind("Total average similarity for bins>=0.1 is 1.000000\n\n"
                       "Action bin 10.000000, average similarity is 1.000000\n\n"
                       "Action bin 0.100000, average similarity is 1.000000\n\n"
                       "Action bin 0.001000, average similarity is 1.000000\n\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("Action /type=wheel/wpdy=positive/0.100000, similarity is 1.000000\n"
                      "0.000000: 4.000000 -> 4.000000 (1.000000)\n"
                      "0.500000: 2.000000 -> 2.000000 (1.000000)\n"),
            std::string::npos)
      << text;
  ASSERT_EQ(totals.at("/type=wheel/wpdy=positive/10.000000").size(), 1u);
  // The 10 s bin joins both wheel events: 4 + 2 = 6.
  EXPECT_EQ(totals.at("/type=wheel/wpdy=positive/10.000000")[0].second.smv, 6);

  // A key in one file only compares against zeros; half the values give 0.5.
  const auto other = database("<event sec=\"0\"><action type=\"wheel\" wpdy=\"2\" /></event>"
                              "<event sec=\"0.55\"><action type=\"leftMouseUp\" /></event>");
  const std::string diff = a->compareToResult(*other, &totals, "two.xml.gz");
  EXPECT_NE(diff.find("Action /type=leftMouseUp/none/0.100000, similarity is 0.000000\n"
                      "0.500000: 0.000000 -> 1.000000 (0.000000)\n"),
            std::string::npos)
      << diff;
  // 6 against 2 in the one 10 s bin: 2 / 6 = 0.333333.
  EXPECT_NE(diff.find("Action /type=wheel/wpdy=positive/10.000000, similarity is 0.333333\n"), std::string::npos);

  const auto summary = touch::gestureSummaryText(totals);
  // The key's figure is the mean over both files, (1 + 0.333333) / 2 = 0.666667, with the files
  // listed in the order they were compared.
  EXPECT_NE(summary.find("Action /type=wheel/wpdy=positive/10.000000, similarity is 0.666667\n"
                         "  Similarity 1.000000 for 6.000000 in one.xml.gz\n"
                         "  Similarity 0.333333 for 6.000000 in two.xml.gz\n"),
            std::string::npos)
      << summary;
  const auto table = touch::gestureTable(totals);
  // tap1 holds leftMouseUp (0 of 1); updown2 the wheel keys; the rest never occurred.
  EXPECT_EQ(table.table,
            "updown,,0.666667,,\nrightleft,,,,\ntap,0.000000,,,\ndoubletap,,,,\ndrag,,,,\nrotate,,,,\nzoom,,,,\n"
            "edge,,,,\naverage,0.333333\n");
  // A gesture that never occurred is still listed in the details, as similarity 1 for an amount of
  // 0, though its table cell stays blank.
  EXPECT_NE(table.details.find("edge2\n  (1.000000 for 0.000000) - cell edge2\n"), std::string::npos);
}

// Values no double holds, or sums that outgrow one, still leave a log alike to itself.
TEST(GestureDatabase, ALogWithValuesOutOfRangeIsAlikeToItself) {
  // Finger 2 has an unusable coordinate in both lists, first x and then y. The two wheel values
  // are finite, but their sum is not.
  const std::string body =
      "<event><fingers sec=\"0.1\"><finger id=\"1\" x=\"1e300\" y=\"0.5\"/><finger id=\"2\" x=\"nan\" y=\"0\"/>"
      "</fingers><action type=\"wheel\" wdy=\"1e308\" /><action type=\"wheel\" wdy=\"1e308\" /></event>"
      "<event><fingers sec=\"0.2\"><finger id=\"1\" x=\"-1e300\" y=\"0.5\"/><finger id=\"2\" x=\"0.5\" y=\"inf\"/>"
      "</fingers></event>";
  const auto db = database(body);
  ASSERT_TRUE(db);
  EXPECT_EQ(histogram(*db, "/zfinger=depress/0.100000"), (std::vector<double>{1}));  // finger 2 never has a position
  EXPECT_EQ(histogram(*db, "/type=wheel/wdy=positive/0.100000"), (std::vector<double>{HUGE_VAL}));  // past the largest double
  // The totals are optional: with a null pointer the comparison just returns its text.
  const std::string text = db->compareToResult(*database(body), nullptr, "self.xml.gz");
  // Dividing or subtracting two infinities gives NaN, so equal infinite bins have to count as
  // alike without that arithmetic. The check after this one looks for the prefix "similarity is
  // 0", which catches every value below 1.
  EXPECT_EQ(text.find("nan"), std::string::npos) << text;
  EXPECT_EQ(text.find("similarity is 0"), std::string::npos) << text;
  EXPECT_NE(text.find("Action /type=wheel/wdy=positive/0.100000, similarity is 1.000000\n"), std::string::npos) << text;
}

}  // namespace
