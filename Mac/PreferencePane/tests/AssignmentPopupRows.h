#pragma once
// The task rows of an open assignment popup as the user sees them: the tasks listed, in
// order, and the radio box a click on a task's row goes to.

#include <cstdint>
#include <vector>

#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/Controls/CorvaneCategorizedRadioTableView.h"

namespace prefpane::testing {

inline std::vector<std::int64_t> listedTasks(const AssignmentPopupViewControllerProtocol* popup) {
  std::vector<std::int64_t> tasks;
  const auto* real = dynamic_cast<const assignment::AssignmentPopupViewController*>(popup);
  if (!real || !real->assignmentTable()) return tasks;
  for (const auto& row : real->assignmentTable()->contents())
    if (row.type == CorvaneCategorizedRadioTableView::kRadio) tasks.push_back(row.tag);
  return tasks;
}

// Null when the popup lists no such task.
inline CorvaneRadioboxView* rowOfTask(const AssignmentPopupViewControllerProtocol* popup, std::int64_t task) {
  const auto* real = dynamic_cast<const assignment::AssignmentPopupViewController*>(popup);
  CorvaneCategorizedRadioTableView* table = real ? real->assignmentTable() : nullptr;
  if (!table) return nullptr;
  const auto& rows = table->contents();
  for (int i = 0; i < static_cast<int>(rows.size()); ++i)
    if (rows[i].type == CorvaneCategorizedRadioTableView::kRadio && rows[i].tag == task) return table->radioAt(i);
  return nullptr;
}

}  // namespace prefpane::testing
