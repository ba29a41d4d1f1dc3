// TElastra: a growable array of fixed-size items in one contiguous block; every Add and Delete
// adds or removes exactly one item. Items are raw bytes of the item size; the array does not
// know what they mean. The block has room for more items than it holds, so that adding item by
// item takes amortised constant time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace quarlin {

class EElastraException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class EElastraCreateError : public EElastraException {
 public:
  EElastraCreateError() : EElastraException("Dynamic Array: Invalid Item Size") {}
};
class EElastraResources : public EElastraException {
 public:
  EElastraResources() : EElastraException("Dynamic Array: Out of resources during Add.") {}
};
class EElastraAddError : public EElastraException {
 public:
  EElastraAddError() : EElastraException("Dynamic Array: Unable to add element.") {}
};
class EElastraDelError : public EElastraException {
 public:
  EElastraDelError() : EElastraException("Dynamic Array: Unable to delete element.") {}
};

class TElastra {
 public:
  static constexpr std::int32_t kMaxItemSize = 65519;

  // EElastraCreateError unless 1 <= itemSize <= 65519.
  explicit TElastra(std::int32_t itemSize);
  ~TElastra();
  TElastra(const TElastra&) = delete;
  TElastra& operator=(const TElastra&) = delete;

  // Appends a copy of ItemSize() bytes from `item`; returns the block's new address.
  // EElastraResources when no block can be had; Count() and ByteSize() are then unchanged.
  void* Add(const void* item) {
    // While the block has room: a copy and nothing else.
    if (static_cast<std::size_t>(byteSize_) + static_cast<std::size_t>(itemSize_) <= capacity_) {
      char* at = static_cast<char*>(data_) + byteSize_;
      if (itemSize_ == 1) {
        *at = *static_cast<const char*>(item);
      } else {
        std::memcpy(at, item, static_cast<std::size_t>(itemSize_));
      }
      ++count_;
      byteSize_ += itemSize_;
      return data_;
    }
    return AddGrowing(item);
  }
  // Appends copies of `count` items, back to back at `items`, as `count` Adds would; returns
  // the block's new address. EElastraAddError for a negative count; EElastraResources when no
  // block can be had, and then nothing is added.
  void* AddItems(const void* items, std::int32_t count);
  // Removes item `index` (an index past the last removes the last); returns the block's new
  // address, nullptr when the array became empty. EElastraDelError on an empty array or a
  // negative index, which remove nothing.
  void* Delete(std::int32_t index);

  // The items, back to back; nullptr exactly when Count() is 0. May move on every Add and
  // Delete.
  void* Data() const { return data_; }
  std::int32_t ItemSize() const { return itemSize_; }
  std::int32_t Count() const { return count_; }
  std::int32_t ByteSize() const { return byteSize_; }

 private:
  // Add when the block is full (or not there yet).
  void* AddGrowing(const void* item);
  // Makes the block hold at least `needed` bytes; false, with nothing changed, when no such
  // block can be had.
  bool Reserve(std::size_t needed);

  void* data_ = nullptr;
  std::size_t capacity_ = 0;  // bytes the block has room for
  std::int32_t itemSize_ = 0;
  std::int32_t count_ = 0;
  std::int32_t byteSize_ = 0;
};

}  // namespace quarlin
