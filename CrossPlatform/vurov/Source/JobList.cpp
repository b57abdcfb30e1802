#include "CrossPlatform/vurov/Source/JobList.h"

#include <utility>

namespace vurov {

job_list::job_list() : head_(new node), tail_(head_) {}

job_list::~job_list() {
  while (head_) {
    node* next = head_->next.load(std::memory_order_relaxed);
    delete head_;
    head_ = next;
  }
}

void job_list::push(job j) {
  node* added = new node;
  added->value = std::move(j);
  size_.fetch_add(1, std::memory_order_release);
  // The release store publishes the job to the taker that reads `next`.
  tail_->next.store(added, std::memory_order_release);
  tail_ = added;
}

bool job_list::pop(job& out) {
  node* placeholder;
  {
    std::lock_guard<std::mutex> lock(take_mutex_);
    if (closed_) return false;
    node* first = head_->next.load(std::memory_order_acquire);
    if (!first) return false;
    out = std::move(first->value);
    // The first node becomes the placeholder; its job has been moved out.
    placeholder = head_;
    head_ = first;
    size_.fetch_sub(1, std::memory_order_release);
  }
  delete placeholder;
  return true;
}

std::deque<job> job_list::close() {
  std::deque<job> taken;
  std::lock_guard<std::mutex> lock(take_mutex_);
  closed_ = true;
  for (node* first = head_->next.load(std::memory_order_acquire); first;
       first = head_->next.load(std::memory_order_acquire)) {
    taken.push_back(std::move(first->value));
    delete head_;
    head_ = first;
  }
  size_.store(0, std::memory_order_release);
  return taken;
}

}  // namespace vurov
