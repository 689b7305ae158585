#include "control/link_buffers.h"

namespace zib {

void RxBuffer::Append(std::string_view text) {
  if (pos_ > 0 && text_.size() + text.size() > kCapacity) {
    text_.erase(0, pos_);
    pos_ = 0;
  }
  if (text.size() >= kCapacity) {
    dropped_ += text_.size() + (text.size() - kCapacity);
    text_.assign(text.substr(text.size() - kCapacity));
    return;
  }
  const std::size_t total = text_.size() + text.size();
  if (total > kCapacity) {
    const std::size_t drop = total - kCapacity;
    text_.erase(0, drop);
    dropped_ += drop;
  }
  text_.append(text);
}

void RxBuffer::Consume(std::size_t n) {
  pos_ += n;
  if (pos_ >= text_.size()) {
    text_.clear();
    pos_ = 0;
  }
}

void RxBuffer::Clear() {
  text_.clear();
  pos_ = 0;
}

bool ReplyQueue::Push(const ReplyEntry& e) {
  if (count_ >= kCapacity) return false;
  entries_[static_cast<std::size_t>((head_ + count_) % kCapacity)] = e;
  ++count_;
  return true;
}

void ReplyQueue::Pop() {
  if (count_ == 0) return;
  head_ = (head_ + 1) % kCapacity;
  --count_;
}

}  // namespace zib
