/*
 * Keeps jobs in a chain of blocks with separate ends: push() writes at the tail without
 * take_mutex_, while pop() and close() take from the head under it. The two ends meet only in the
 * atomics: added_ and taken_ tell whether a job is there, next links the blocks, and spare_ passes
 * an emptied one back.
 */
#include "CrossPlatform/vurov/Source/JobList.h"

#include <utility>

namespace vurov {

job_list::job_list() : tail_(new block), head_(tail_) {}

job_list::~job_list() {
  while (head_) {
    block* next = head_->next.load(std::memory_order_relaxed);
    delete head_;
    head_ = next;
  }
  delete spare_.load(std::memory_order_relaxed);
}

job_list::block* job_list::fresh_block() {
  if (block* reused = spare_.exchange(nullptr, std::memory_order_acquire)) {
    reused->next.store(nullptr, std::memory_order_relaxed);
    return reused;
  }
  return new block;
}

void job_list::push(job j) {
  // The 33rd job, not the 32nd, chains a new block, so a full last block has a null next until
  // then.
  if (tail_slot_ == kBlockSize) {
    block* next = fresh_block();
    tail_->next.store(next, std::memory_order_release);
    tail_ = next;
    tail_slot_ = 0;
  }
  tail_->slots[tail_slot_++] = std::move(j);
  added_.fetch_add(1, std::memory_order_release);
}

job job_list::take_oldest() {
  if (head_slot_ == kBlockSize) {
    // The adder has moved on to the next block before it added the job seen here.
    block* emptied = head_;
    head_ = head_->next.load(std::memory_order_acquire);
    head_slot_ = 0;
    delete spare_.exchange(emptied, std::memory_order_acq_rel);
  }
  job taken = std::move(head_->slots[head_slot_]);
  // A moved-from job may still hold its callable; the empty one releases it before the block is
  // reused.
  head_->slots[head_slot_++] = job();
  taken_.fetch_add(1, std::memory_order_release);
  return taken;
}

bool job_list::pop(job& out) {
  std::lock_guard<std::mutex> lock(take_mutex_);
  if (closed_) return false;
  if (taken_.load(std::memory_order_relaxed) == added_.load(std::memory_order_acquire)) return false;
  out = take_oldest();
  return true;
}

std::deque<job> job_list::close() {
  std::deque<job> taken;
  std::lock_guard<std::mutex> lock(take_mutex_);
  closed_ = true;
  while (taken_.load(std::memory_order_relaxed) != added_.load(std::memory_order_acquire)) {
    taken.push_back(take_oldest());
  }
  return taken;
}

}  // namespace vurov
