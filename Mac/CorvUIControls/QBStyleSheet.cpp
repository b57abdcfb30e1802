#include "Mac/CorvUIControls/QBStyleSheet.h"

#include <QVariant>
#include <QWidget>
#include <mutex>

namespace {

using Builder = std::shared_ptr<QBStyleSheet> (*)();

struct BuiltIn {
  const char* name;
  Builder build;
};

// Registration order: every sheet's ancestor comes before it.
constexpr BuiltIn kBuiltIns[] = {
    {"defaultStyleSheet", &QBStyleSheet::defaultStyleSheet},
    {"ignoreStyleSheet", &QBStyleSheet::ignoreStyleSheet},
    {"travexHostViewStyleSheet", &QBStyleSheet::travexHostViewStyleSheet},
    {"buttonRowStyleSheet", &QBStyleSheet::buttonRowStyleSheet},
    {"modalSheetStyleSheet", &QBStyleSheet::modalSheetStyleSheet},
    {"popUpButtonStyleSheet", &QBStyleSheet::popUpButtonStyleSheet},
    {"applicationsButtonStyleSheet", &QBStyleSheet::applicationsButtonStyleSheet},
    {"assignmentSubPopUpStyleSheet", &QBStyleSheet::assignmentSubPopUpStyleSheet},
    {"deviceViewStyleSheet", &QBStyleSheet::deviceViewStyleSheet},
    {"onBoardingModalSheetStyleSheet", &QBStyleSheet::onBoardingModalSheetStyleSheet},
    {"mainButtonStyleSheet", &QBStyleSheet::mainButtonStyleSheet},
    {"cianoTextStyleSheet", &QBStyleSheet::cianoTextStyleSheet},
    {"secondaryButtonStyleSheet", &QBStyleSheet::secondaryButtonStyleSheet},
    {"secondaryBlackButtonStyleSheet", &QBStyleSheet::secondaryBlackButtonStyleSheet},
    {"clearBackgroundButtonStyleSheet", &QBStyleSheet::clearBackgroundButtonStyleSheet},
};

QBStyleSheet::Registry& storage() {
  static QBStyleSheet::Registry registry;
  return registry;
}

std::once_flag loadOnce;
// Set while the registry is being filled: builders read their ancestors from it then.
thread_local bool loading = false;

void load() {
  loading = true;
  QBStyleSheet::Registry& registry = storage();
  registry.clear();
  for (const BuiltIn& builtIn : kBuiltIns) registry.emplace(QString::fromLatin1(builtIn.name), builtIn.build());
  loading = false;
}

// The registry is filled when the library is loaded, before any control exists.
[[maybe_unused]] const bool kLoadedWithLibrary = (QBStyleSheet::styleSheets(), true);

}  // namespace

QBStyleSheet::QBStyleSheet(const QBStyleSheet* ancestor) {
  if (!ancestor) return;
#define CORV_SHEET_COPY(name, Name) name##_ = ancestor->name##_;
#define CORV_SHEET_STRING CORV_SHEET_COPY
#define CORV_SHEET_COLOR CORV_SHEET_COPY
#define CORV_SHEET_NUMBER CORV_SHEET_COPY
#define CORV_SHEET_ATTRS CORV_SHEET_COPY
#define CORV_SHEET_BOOL CORV_SHEET_COPY
#include "Mac/CorvUIControls/QBStyleSheetProperties.def"
#undef CORV_SHEET_STRING
#undef CORV_SHEET_COLOR
#undef CORV_SHEET_NUMBER
#undef CORV_SHEET_ATTRS
#undef CORV_SHEET_BOOL
#undef CORV_SHEET_COPY
}

bool QBStyleSheet::operator==(const QBStyleSheet& other) const {
  bool equal = true;
#define CORV_SHEET_COMPARE(name, Name) equal = equal && name##_ == other.name##_;
#define CORV_SHEET_STRING CORV_SHEET_COMPARE
#define CORV_SHEET_COLOR CORV_SHEET_COMPARE
#define CORV_SHEET_NUMBER CORV_SHEET_COMPARE
#define CORV_SHEET_ATTRS CORV_SHEET_COMPARE
#define CORV_SHEET_BOOL CORV_SHEET_COMPARE
#include "Mac/CorvUIControls/QBStyleSheetProperties.def"
#undef CORV_SHEET_STRING
#undef CORV_SHEET_COLOR
#undef CORV_SHEET_NUMBER
#undef CORV_SHEET_ATTRS
#undef CORV_SHEET_BOOL
#undef CORV_SHEET_COMPARE
  return equal;
}

namespace {
template <typename T>
QVariant boxed(const std::optional<T>& value) {
  return value ? QVariant::fromValue(*value) : QVariant();
}
QVariant boxed(bool value) { return QVariant(value); }
}  // namespace

QVariant QBStyleSheet::valueForKey(const QString& name) const {
#define CORV_SHEET_VALUE(name, Name) \
  if (key == #name) return boxed(name##_);
#define CORV_SHEET_STRING CORV_SHEET_VALUE
#define CORV_SHEET_COLOR CORV_SHEET_VALUE
#define CORV_SHEET_NUMBER CORV_SHEET_VALUE
#define CORV_SHEET_ATTRS CORV_SHEET_VALUE
#define CORV_SHEET_BOOL CORV_SHEET_VALUE
  const QByteArray key = name.toLatin1();
#include "Mac/CorvUIControls/QBStyleSheetProperties.def"
#undef CORV_SHEET_STRING
#undef CORV_SHEET_COLOR
#undef CORV_SHEET_NUMBER
#undef CORV_SHEET_ATTRS
#undef CORV_SHEET_BOOL
#undef CORV_SHEET_VALUE
  return QVariant();
}

std::set<QString> QBStyleSheet::propertyNames() {
  return {
#define CORV_SHEET_NAME(name, Name) QStringLiteral(#name),
#define CORV_SHEET_STRING CORV_SHEET_NAME
#define CORV_SHEET_COLOR CORV_SHEET_NAME
#define CORV_SHEET_NUMBER CORV_SHEET_NAME
#define CORV_SHEET_ATTRS CORV_SHEET_NAME
#define CORV_SHEET_BOOL CORV_SHEET_NAME
#include "Mac/CorvUIControls/QBStyleSheetProperties.def"
#undef CORV_SHEET_STRING
#undef CORV_SHEET_COLOR
#undef CORV_SHEET_NUMBER
#undef CORV_SHEET_ATTRS
#undef CORV_SHEET_BOOL
#undef CORV_SHEET_NAME
  };
}

const QBStyleSheet::Registry& QBStyleSheet::styleSheets() {
  if (!loading) std::call_once(loadOnce, load);
  return storage();
}

std::shared_ptr<QBStyleSheet> QBStyleSheet::styleSheetForKey(const QString& name) {
  const Registry& registry = styleSheets();
  auto found = registry.find(name);
  return found == registry.end() ? nullptr : found->second;
}

std::shared_ptr<QBStyleSheet> QBStyleSheet::styleSheetForView(const QWidget* view,
                                                             const std::optional<QString>& defaultName) {
  static const QString kDefault = QStringLiteral("defaultStyleSheet");
  if (!view) return defaultName ? styleSheetForKey(*defaultName) : styleSheetForKey(kDefault);
  bool climbed = false;
  for (const QWidget* current = view; current; current = current->parentWidget()) {
    const QVariant key = current->property(kStyleSheetKeyProperty);
    if (key.isValid() && !key.isNull()) {
      if (auto sheet = styleSheetForKey(key.toString())) return sheet;
    }
    if (current->parentWidget()) climbed = true;
  }
  if (climbed || !defaultName) return styleSheetForKey(kDefault);
  return styleSheetForKey(*defaultName);
}
