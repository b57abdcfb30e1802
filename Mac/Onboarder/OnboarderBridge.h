#pragma once
// The page's way to the host: the object a user script turns into NativeOnboarder. Its one
// method takes the page's message text; the host decides what it means.

#include <QObject>
#include <QString>
#include <functional>

namespace onboarder {

class OnboarderBridge : public QObject {
  Q_OBJECT
 public:
  explicit OnboarderBridge(std::function<void(const QString&)> receiver, QObject* parent = nullptr)
      : QObject(parent), receiver_(std::move(receiver)) {}

 public slots:
  void sendMessage(const QString& message) {
    if (receiver_) receiver_(message);
  }

 private:
  std::function<void(const QString&)> receiver_;
};

}  // namespace onboarder
