#include "Mac/Common/OtherAdditions/QBBalloon.h"

#include <chrono>

std::unique_ptr<QBBalloon> QBBalloon::balloonWithCountdownPop(double countdown, Pop pop, runloop::RunLoop& loop) {
  if (!pop) return nullptr;
  return make(countdown, std::move(pop), {}, loop);
}

std::unique_ptr<QBBalloon> QBBalloon::make(double countdown, Pop pop, Pop targetCall, runloop::RunLoop& loop) {
  if (!(countdown > 0)) return nullptr;
  std::unique_ptr<QBBalloon> balloon(new QBBalloon(countdown, std::move(pop), std::move(targetCall), loop));
  balloon->bounce();
  if (!balloon->timer_) return nullptr;
  return balloon;
}

QBBalloon::QBBalloon(double countdown, Pop pop, Pop targetCall, runloop::RunLoop& loop)
    : countdown_(countdown),
      pop_(std::move(pop)),
      targetCall_(std::move(targetCall)),
      loop_(loop),
      self_(std::make_shared<QBBalloon*>(this)) {}

QBBalloon::~QBBalloon() {
  *self_ = nullptr;
  if (timer_) timer_->cancel();
}

void QBBalloon::bounce() {
  if (timer_) timer_->cancel();
  auto delay = std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(countdown_));
  std::weak_ptr<QBBalloon*> weak = self_;
  timer_ = loop_.addTimer(delay, [weak] {
    auto self = weak.lock();
    if (!self || !*self) return;
    QBBalloon& balloon = **self;
    if (balloon.pop_)
      balloon.fire();
    else if (balloon.targetCall_) {
      Pop call = balloon.targetCall_;
      call();
    }
  });
}

void QBBalloon::fire() {
  // A copy: the pop may free the balloon.
  Pop pop = pop_;
  if (pop) pop();
}
