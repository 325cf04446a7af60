// Objects a parse takes and gives back many times, kept for reuse instead of freed one by one.
#pragma once

#include <deque>
#include <vector>

namespace brix {

template <class T>
class SpareList {
 public:
  T* Take() {
    if (free_.empty()) return &pool_.emplace_back();
    T* t = free_.back();
    free_.pop_back();
    return t;
  }
  void Give(T* t) { free_.push_back(t); }
  void Reset() {
    pool_.clear();
    free_.clear();
  }
  void Release() {
    std::deque<T>().swap(pool_);
    std::vector<T*>().swap(free_);
  }

 private:
  std::deque<T> pool_;
  std::vector<T*> free_;
};

}  // namespace brix
