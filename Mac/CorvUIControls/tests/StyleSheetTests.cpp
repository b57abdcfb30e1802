// The sheet registry, the lookup along a widget's parents, derivation and the built-in
// sheets compared with a fixture written out by hand.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <QWidget>

#include "Mac/CorvUIControls/QBStyleSheet.h"
#include "generated/CorvTreePaths.h"

namespace {

// Comparing whole sets makes both a missing and an additional name fail, so a new built-in sheet
// has to be listed here too.
TEST(StyleSheetRegistry, HoldsExactlyTheBuiltInNamesAndHandsOutOneInstance) {
  const std::set<QString> expected = {
      "defaultStyleSheet",        "ignoreStyleSheet",           "travexHostViewStyleSheet",
      "buttonRowStyleSheet",      "modalSheetStyleSheet",       "popUpButtonStyleSheet",
      "applicationsButtonStyleSheet", "assignmentSubPopUpStyleSheet", "deviceViewStyleSheet",
      "onBoardingModalSheetStyleSheet", "mainButtonStyleSheet", "cianoTextStyleSheet",
      "secondaryButtonStyleSheet", "secondaryBlackButtonStyleSheet", "clearBackgroundButtonStyleSheet"};
  std::set<QString> names;
  for (const auto& [name, sheet] : QBStyleSheet::styleSheets()) {
    names.insert(name);
    ASSERT_NE(sheet, nullptr);
    // Compares addresses, not values: a lookup must return the very sheet the registry holds, so
    // changing a registered sheet would affect its other users.
    EXPECT_EQ(QBStyleSheet::styleSheetForKey(name).get(), sheet.get()) << name.toStdString();
  }
  EXPECT_EQ(names, expected);
  // A null name and an unknown one both give null instead of the default sheet; falling back is
  // the job of styleSheetForView.
  EXPECT_EQ(QBStyleSheet::styleSheetForKey(QString()), nullptr);
  EXPECT_EQ(QBStyleSheet::styleSheetForKey("neverRegisteredSheet"), nullptr);
}

TEST(StyleSheetRegistry, PropertyNamesAreTheSeventySixProperties) {
  const auto names = QBStyleSheet::propertyNames();
  EXPECT_EQ(names.size(), 76u);
  auto sheet = QBStyleSheet::styleSheetForKey("defaultStyleSheet");
  for (const QString& name : names) {
    // Every name reads a value of the default sheet, except the three it leaves unset.
    const bool unset = name == "buttonHighlightBackground" || name == "buttonDisabledBackground" ||
                       name == "buttonBorderColor";
    // An invalid QVariant stands for an unset value, and also for an unknown property name, as the
    // last check shows.
    EXPECT_EQ(sheet->valueForKey(name).isValid(), !unset) << name.toStdString();
  }
  EXPECT_FALSE(sheet->valueForKey("noSuchProperty").isValid());
}

// A widget tree: window > content > section(key) > inner(key) > leaf.
struct Tree {
  QWidget window;
  // Each initialiser uses the member before it, so the declaration order matters. The window owns
  // the whole chain and deletes it when the Tree goes away.
  QWidget* content = new QWidget(&window);
  QWidget* section = new QWidget(content);
  QWidget* inner = new QWidget(section);
  QWidget* leaf = new QWidget(inner);
};

// The search climbs from the leaf and skips keys that name no sheet: with "noSuchSheet" on inner
// and "modalSheetStyleSheet" on section, the section's sheet is used. When nothing is found the
// result is defaultStyleSheet, even if the caller passed another default, because the leaf has
// parents.
TEST(StyleSheetLookup, FollowsTheNearestNamedContainer) {
  struct Case {
    const char* name;
    const char* sectionKey;   // nullptr: no property
    const char* innerKey;
    const char* leafDefault;  // nullptr: no default
    const char* expected;     // registry name, nullptr: no sheet
  };
  const Case cases[] = {
      {"no keys anywhere", nullptr, nullptr, "mainButtonStyleSheet", "defaultStyleSheet"},
      {"container names a sheet", "modalSheetStyleSheet", nullptr, nullptr, "modalSheetStyleSheet"},
      {"nearer container wins", "modalSheetStyleSheet", "popUpButtonStyleSheet", nullptr, "popUpButtonStyleSheet"},
      {"unknown nearer key skipped", "modalSheetStyleSheet", "noSuchSheet", "mainButtonStyleSheet",
       "modalSheetStyleSheet"},
      {"unknown key, nothing above", nullptr, "noSuchSheet", "noSuchSheet", "defaultStyleSheet"},
  };
  for (const Case& c : cases) {
    Tree tree;
    if (c.sectionKey) tree.section->setProperty(QBStyleSheet::kStyleSheetKeyProperty, QString(c.sectionKey));
    if (c.innerKey) tree.inner->setProperty(QBStyleSheet::kStyleSheetKeyProperty, QString(c.innerKey));
    // An empty optional means the caller gave no default, which is kept apart from a default
    // naming an unknown sheet.
    std::optional<QString> defaultName;
    if (c.leafDefault) defaultName = QString(c.leafDefault);
    auto sheet = QBStyleSheet::styleSheetForView(tree.leaf, defaultName);
    EXPECT_EQ(sheet, QBStyleSheet::styleSheetForKey(c.expected)) << c.name;
  }
}

// Without a parent, the widget's own valid key comes first, then the caller's default, and
// defaultStyleSheet when none was given. A default that names no sheet gives null here, so callers
// must be ready for that.
TEST(StyleSheetLookup, AWidgetWithoutParentTakesItsCallersDefault) {
  struct Case {
    const char* key;
    const char* defaultName;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, "mainButtonStyleSheet", "mainButtonStyleSheet"},
      {nullptr, nullptr, "defaultStyleSheet"},
      {nullptr, "noSuchSheet", nullptr},
      {"cianoTextStyleSheet", "mainButtonStyleSheet", "cianoTextStyleSheet"},
      {"noSuchSheet", "mainButtonStyleSheet", "mainButtonStyleSheet"},
  };
  for (const Case& c : cases) {
    QWidget lonely;
    if (c.key) lonely.setProperty(QBStyleSheet::kStyleSheetKeyProperty, QString(c.key));
    std::optional<QString> defaultName;
    if (c.defaultName) defaultName = QString(c.defaultName);
    auto sheet = QBStyleSheet::styleSheetForView(&lonely, defaultName);
    if (c.expected) {
      EXPECT_EQ(sheet, QBStyleSheet::styleSheetForKey(c.expected)) << c.expected;
    } else {
      EXPECT_EQ(sheet, nullptr) << c.defaultName;
    }
  }
}

TEST(StyleSheetDerivation, CopiesEveryValueAsASnapshot) {
  auto registered = QBStyleSheet::styleSheetForKey("defaultStyleSheet");
  QBStyleSheet derived(registered.get());
  EXPECT_TRUE(derived == *registered);
  // Reading the values one by one names the property that differs, and checks the lookup by name
  // along with the copy.
  for (const QString& name : QBStyleSheet::propertyNames())
    EXPECT_EQ(derived.valueForKey(name), registered->valueForKey(name)) << name.toStdString();

  // The change is made on the derived copy, since the registered sheet is shared with the other
  // tests in this process.
  derived.setBackgroundColorMain(QColor(10, 20, 30));
  EXPECT_EQ(*registered->backgroundColorMain(), QColor(34, 36, 37));
  EXPECT_FALSE(derived == *registered);

  // A derived sheet does not follow later changes of its ancestor.
  QBStyleSheet ancestor(registered.get());
  QBStyleSheet child(&ancestor);
  // The child was built before this change, so it keeps the 14 that the ancestor had at that
  // moment.
  ancestor.setButtonFontSize(99);
  EXPECT_EQ(*child.buttonFontSize(), 14);
}

TEST(StyleSheetDerivation, FromNothingHasNoValues) {
  QBStyleSheet empty(nullptr);
  for (const QString& name : QBStyleSheet::propertyNames()) {
    const QVariant value = empty.valueForKey(name);
    // These two are plain flags without an unset state, so they report false where the other
    // properties report nothing.
    if (name == "noStyle" || name == "buttonTextUppercase") {
      EXPECT_EQ(value, QVariant(false)) << name.toStdString();
    } else {
      EXPECT_FALSE(value.isValid()) << name.toStdString();
    }
  }
}

TEST(StyleSheetBuiltIns, BuildersReturnNewSheetsWithTheRegisteredValues) {
  auto again = QBStyleSheet::mainButtonStyleSheet();
  auto registered = QBStyleSheet::styleSheetForKey("mainButtonStyleSheet");
  // A builder makes a separate sheet on each call, so changing the font size to 30 below leaves
  // the registered 14 alone.
  EXPECT_NE(again.get(), registered.get());
  EXPECT_TRUE(*again == *registered);
  again->setButtonFontSize(30);
  EXPECT_EQ(*registered->buttonFontSize(), 14);
}

// The fixture's value notation, read into what a sheet reports.
QVariant parseValue(const QString& text) {
  // The pattern allows no spaces, in keeping with the fixture, whose lines are split at spaces.
  // The fourth number is optional: rgb(34,36,37) gets alpha 255, and rgba(0,0,0,0) keeps its 0.
  static const QRegularExpression color(R"(^rgba?\((\d+),(\d+),(\d+)(?:,(\d+))?\)$)");
  if (text == "nil") return {};
  if (text == "YES" || text == "NO") return QVariant(text == "YES");
  if (text == "{}") return QVariant::fromValue(corv::ui::TextAttributes{});
  // Drops the quotes at both ends, so a quoted word of six characters in all yields the four
  // between them.
  if (text.startsWith('"')) return QVariant(text.mid(1, text.size() - 2));
  if (auto m = color.match(text); m.hasMatch()) {
    const int alpha = m.captured(4).isEmpty() ? 255 : m.captured(4).toInt();
    return QVariant::fromValue(QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), alpha));
  }
  bool ok = false;
  const double number = text.toDouble(&ok);
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns one. After a failure the number is 0 and parsing goes on.
  EXPECT_TRUE(ok) << "fixture value " << text.toStdString();
  return QVariant(number);
}

// Compares a sheet's value with the fixture's; colours to 8 bits a component.
void expectValue(const QBStyleSheet& sheet, const QString& sheetName, const QString& property, const QVariant& expected) {
  const QVariant actual = sheet.valueForKey(property);
  const std::string where = sheetName.toStdString() + "." + property.toStdString();
  // Set or unset has to agree first. An ASSERT failure leaves just this function, so the caller
  // still goes on to the next property.
  ASSERT_EQ(actual.isValid(), expected.isValid()) << where;
  if (!expected.isValid()) return;
  if (expected.metaType() == QMetaType::fromType<QColor>()) {
    // Reading a QColor out of another type could yield a default colour and a misleading message,
    // so the type is checked before the value.
    ASSERT_EQ(actual.metaType(), QMetaType::fromType<QColor>()) << where;
    EXPECT_EQ(actual.value<QColor>().rgba(), expected.value<QColor>().rgba()) << where;
  } else if (expected.metaType() == QMetaType::fromType<corv::ui::TextAttributes>()) {
    EXPECT_TRUE(actual.value<corv::ui::TextAttributes>() == expected.value<corv::ui::TextAttributes>()) << where;
  } else {
    EXPECT_EQ(actual, expected) << where;
  }
}

TEST(StyleSheetBuiltIns, EqualTheHandWrittenFixture) {
  QFile file(QStringLiteral(CORV_SOURCE_DIR "/Mac/CorvUIControls/tests/fixtures/builtin-sheets.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  // Expected values by sheet, built up from ancestors as the fixture names them.
  std::map<QString, std::map<QString, QVariant>> expected;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
    // Each line has exactly three fields, so a quoted value containing a space would be rejected
    // here.
    ASSERT_EQ(fields.size(), 3) << line.toStdString();
    if (fields[0] == "derive") {
      // The ancestor must already have appeared in the file; otherwise the map access below would
      // quietly create an empty one.
      ASSERT_TRUE(expected.count(fields[2])) << line.toStdString();
      // "derive child ancestor" copies what the ancestor holds at this point. Later lines for the
      // ancestor do not reach the child, and lines for the child must follow its derive line or
      // the copy replaces them.
      expected[fields[1]] = expected[fields[2]];
    } else {
      // For a repeated property the last line wins, which is how a derived sheet overrides a
      // copied value.
      expected[fields[0]][fields[1]] = parseValue(fields[2]);
    }
  }
  ASSERT_EQ(expected.size(), 15u);
  for (const auto& [sheetName, values] : expected) {
    auto sheet = QBStyleSheet::styleSheetForKey(sheetName);
    ASSERT_NE(sheet, nullptr) << sheetName.toStdString();
    // Requires a value for each of the 76 properties, "nil" included, so a property left out of
    // the fixture fails instead of going unchecked.
    ASSERT_EQ(values.size(), 76u) << sheetName.toStdString();
    for (const auto& [property, value] : values) expectValue(*sheet, sheetName, property, value);
  }
}

}  // namespace
