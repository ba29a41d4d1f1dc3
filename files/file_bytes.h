// The bytes of a file read whole, held either in a string or, for a large file read on several
// threads, in room that only the reading wrote: a string is written once when it is sized and
// again when it is read into, the first time on one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quarlin {

class FileBytes {
 public:
  FileBytes() = default;
  explicit FileBytes(std::string text) : text_(std::move(text)) {}
  // Room for `size` bytes, not written yet.
  static FileBytes Room(std::size_t size) {
    FileBytes bytes;
    bytes.room_.reset(new char[size]);
    bytes.size_ = size;
    return bytes;
  }

  char* RoomData() { return room_.get(); }
  std::string_view View() const { return room_ ? std::string_view(room_.get(), size_) : std::string_view(text_); }
  std::size_t size() const { return room_ ? size_ : text_.size(); }
  // Lets go of the bytes, and of the memory they took.
  void Release() {
    room_.reset();
    size_ = 0;
    std::string().swap(text_);
  }

 private:
  std::string text_;
  std::unique_ptr<char[]> room_;
  std::size_t size_ = 0;
};

}  // namespace quarlin
