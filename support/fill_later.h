// Vectors of plain records whose resize() leaves the new records unwritten. A large table that
// is sized first and then filled on several threads would otherwise be written twice, the first
// time on one thread and into fresh memory, whose pages cost more to be given than the filling
// costs; left unwritten, its pages are given to the threads that fill it.
//
// A record made without a value (resize(), emplace_back()) holds nothing until it is written;
// push_back and emplace_back with a value make it as usual.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace quarlin {

template <typename T>
class FillLater : public std::allocator<T> {
 public:
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = FillLater<U>;
  };
  FillLater() = default;
  template <typename U>
  FillLater(const FillLater<U>&) noexcept {}

  template <typename U>
  void construct(U*) noexcept {
    static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>,
                  "only plain records may be left unwritten");
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

template <typename T, typename U>
bool operator==(const FillLater<T>&, const FillLater<U>&) noexcept {
  return true;
}

template <typename T>
using FillLaterVector = std::vector<T, FillLater<T>>;

}  // namespace quarlin
