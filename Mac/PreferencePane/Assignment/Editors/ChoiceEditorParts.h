#pragma once
// What the small choice editors share: a column of radios built from a table of tags and
// text keys, read back as the checked tag.

#include <QButtonGroup>
#include <QRadioButton>
#include <QWidget>

#include <initializer_list>
#include <utility>

namespace prefpane {
class PaneResources;
}

namespace prefpane::choiceparts {

struct Choice {
  int tag;
  const char* key;
};

// Radios of the choices at (x, y) downwards in `parent`, in one exclusive group, their
// texts from `resources`; the bottom edge of the last.
int addRadios(const PaneResources& resources, QWidget* parent, QButtonGroup* group, std::initializer_list<Choice> choices, int x, int y);
// Checks the radio of the tag (none when no radio has it).
void selectRadioWithTag(QButtonGroup* group, std::int64_t tag);

}  // namespace prefpane::choiceparts
