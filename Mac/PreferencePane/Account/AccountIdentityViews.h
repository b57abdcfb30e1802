#pragma once
// The views the account's pages open with: the user's picture, name and e-mail address,
// and on the pages that ask for the address to be verified the instructions and the
// e-mail subscription box below them. Added to a page's layout, with the object names
// the pages' outlets are found by.

#include <QLabel>
#include <QVBoxLayout>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"

namespace prefpane {

class PaneResources;

struct AccountIdentityViews {
  QLabel* avatar = nullptr;
  CorvaneTextFieldView* userName = nullptr;
  CorvaneTextFieldView* userEmail = nullptr;
};
AccountIdentityViews addAccountIdentityViews(QWidget* view, QVBoxLayout* layout);

struct VerificationViews {
  CorvaneTextFieldView* instructions = nullptr;
  CorvaneCheckboxView* subscription = nullptr;
};
// Their texts from `resources`.
VerificationViews addVerificationViews(const PaneResources& resources, QWidget* view, QVBoxLayout* layout);

}  // namespace prefpane
