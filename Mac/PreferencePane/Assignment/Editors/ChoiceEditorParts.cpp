/*
 * Builds a column of radios whose group ids are the choices' tags, so that a stored tag finds its
 * radio again.
 */
#include "Mac/PreferencePane/Assignment/Editors/ChoiceEditorParts.h"

#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane::choiceparts {

namespace {
constexpr int kRow = 24;
}  // namespace

int addRadios(const PaneResources& resources, QWidget* parent, QButtonGroup* group, std::initializer_list<Choice> choices, int x, int y) {
  group->setExclusive(true);
  for (const Choice& choice : choices) {
    auto* radio = new QRadioButton(QString::fromStdString(resources.XlocalizedStringForKey(choice.key)), parent);
    radio->setObjectName(choice.key);
    radio->setGeometry(x, y, 200, kRow - 2);
    group->addButton(radio, choice.tag);
    y += kRow;
  }
  // Each radio has moved y on by 24: four choices starting at 40 return 136.
  return y;
}

void selectRadioWithTag(QButtonGroup* group, std::int64_t tag) {
  // setChecked does not emit the group's idClicked, so showing a stored value does not count as a
  // user's choice.
  if (QAbstractButton* radio = group->button(static_cast<int>(tag))) radio->setChecked(true);
}

}  // namespace prefpane::choiceparts
