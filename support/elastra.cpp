#include "support/elastra.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace quarlin {

namespace {
// The first block holds at least this many bytes, so that small items do not start with a
// string of tiny blocks.
constexpr std::size_t kFirstBlockBytes = 64;
}  // namespace

TElastra::TElastra(std::int32_t itemSize) {
  if (itemSize < 1 || itemSize > kMaxItemSize) throw EElastraCreateError();
  itemSize_ = itemSize;
}

TElastra::~TElastra() { std::free(data_); }

bool TElastra::Reserve(std::size_t needed) {
  const auto item = static_cast<std::size_t>(itemSize_);
  // The block doubles, so that adding item by item costs amortised constant time; it never
  // holds more whole items than ByteSize() could ever count.
  const std::size_t most = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) / item * item;
  std::size_t wanted = capacity_ == 0 ? (kFirstBlockBytes + item - 1) / item * item : 2 * capacity_;
  if (wanted > most) wanted = most;
  if (wanted < needed) wanted = needed;
  void* block = std::realloc(data_, wanted);
  if (block == nullptr && wanted > needed) {
    // Short of memory: the block just large enough may still be had.
    wanted = needed;
    block = std::realloc(data_, wanted);
  }
  if (block == nullptr) return false;  // the old block and everything in it stay as they were
  data_ = block;
  capacity_ = wanted;
  return true;
}

void* TElastra::AddGrowing(const void* item) {
  if (itemSize_ <= 0) throw EElastraAddError();
  if (byteSize_ > std::numeric_limits<std::int32_t>::max() - itemSize_) throw EElastraResources();
  const auto at = static_cast<std::size_t>(byteSize_);
  const auto newSize = at + static_cast<std::size_t>(itemSize_);
  if (newSize > capacity_ && !Reserve(newSize)) throw EElastraResources();
  std::memcpy(static_cast<char*>(data_) + at, item, static_cast<std::size_t>(itemSize_));
  ++count_;
  byteSize_ += itemSize_;
  return data_;
}

void* TElastra::AddItems(const void* items, std::int32_t count) {
  if (itemSize_ <= 0 || count < 0) throw EElastraAddError();
  if (count == 0) return data_;
  if (count > (std::numeric_limits<std::int32_t>::max() - byteSize_) / itemSize_) throw EElastraResources();
  const auto at = static_cast<std::size_t>(byteSize_);
  const auto bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(itemSize_);
  if (at + bytes > capacity_ && !Reserve(at + bytes)) throw EElastraResources();
  std::memcpy(static_cast<char*>(data_) + at, items, bytes);
  count_ += count;
  byteSize_ += static_cast<std::int32_t>(bytes);
  return data_;
}

void* TElastra::Delete(std::int32_t index) {
  if (count_ <= 0 || index < 0) throw EElastraDelError();
  char* bytes = static_cast<char*>(data_);
  if (index < count_ - 1) {
    const auto at = static_cast<std::size_t>(index) * itemSize_;
    std::memmove(bytes + at, bytes + at + itemSize_, static_cast<std::size_t>(byteSize_) - at - itemSize_);
  }
  byteSize_ -= itemSize_;
  --count_;
  const auto newSize = static_cast<std::size_t>(byteSize_);
  if (newSize == 0) {
    std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
  } else if (newSize <= capacity_ / 4) {
    // A block left mostly empty is halved; if a smaller block cannot be had, the old one
    // still serves.
    const std::size_t half = capacity_ / 2 / static_cast<std::size_t>(itemSize_) * static_cast<std::size_t>(itemSize_);
    if (void* block = std::realloc(data_, half)) {
      data_ = block;
      capacity_ = half;
    }
  }
  return data_;
}

}  // namespace quarlin
