#include "support/elastra.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace quarlin {

TElastra::TElastra(std::int32_t itemSize) {
  if (itemSize < 1 || itemSize > kMaxItemSize) throw EElastraCreateError();
  itemSize_ = itemSize;
}

TElastra::~TElastra() { std::free(data_); }

void* TElastra::Add(const void* item) {
  if (itemSize_ <= 0) throw EElastraAddError();
  if (byteSize_ > std::numeric_limits<std::int32_t>::max() - itemSize_) throw EElastraResources();
  const auto newSize = static_cast<std::size_t>(byteSize_) + static_cast<std::size_t>(itemSize_);
  // realloc grows the block in place where it can, so that adding item by item does not copy
  // the whole block every time.
  void* block = count_ == 0 ? std::calloc(1, newSize) : std::realloc(data_, newSize);
  if (block == nullptr) throw EElastraResources();
  data_ = block;
  ++count_;
  byteSize_ += itemSize_;
  std::memcpy(static_cast<char*>(data_) + (static_cast<std::size_t>(count_) - 1) * itemSize_, item,
              static_cast<std::size_t>(itemSize_));
  return data_;
}

void* TElastra::Delete(std::int32_t index) {
  if (count_ <= 0 || index < 0) throw EElastraDelError();
  char* bytes = static_cast<char*>(data_);
  if (index < count_ - 1) {
    const auto at = static_cast<std::size_t>(index) * itemSize_;
    std::memmove(bytes + at, bytes + at + itemSize_, static_cast<std::size_t>(byteSize_) - at - itemSize_);
  }
  const auto newSize = static_cast<std::size_t>(byteSize_ - itemSize_);
  if (newSize == 0) {
    std::free(data_);
    data_ = nullptr;
  } else if (void* block = std::realloc(data_, newSize)) {
    // A smaller block cannot really fail to come; if it does, the old one still serves.
    data_ = block;
  }
  byteSize_ -= itemSize_;
  --count_;
  return data_;
}

}  // namespace quarlin
