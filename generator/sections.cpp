#include "generator/sections.h"

namespace quarlin {

void Sections::Show() {
  if (pendingShown_) output_.Delete(output_.Count() - 1);
  pendingShown_ = false;
  int at = 0;
  for (std::size_t p = 0; p < parts_.size(); ++p) {
    const Section& part = parts_[p];
    at += shown_[p];
    for (int i = shown_[p]; i < part.Count(); ++i, ++at) {
      if (at == output_.Count()) output_.Add(std::string(part.Line(i)));
      else output_.Insert(at, std::string(part.Line(i)));
    }
    shown_[p] = part.Count();
  }
  if (hasPending_) {
    output_.Add(pending_);
    pendingShown_ = true;
  }
}

}  // namespace quarlin
