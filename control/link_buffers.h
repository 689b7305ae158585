#pragma once
// The received text waiting to be parsed, and the replies the link waits
// for. Both are bounded: they are never written past, whatever arrives.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zib {

// How a reply's end is found.
enum class ReplyFraming {
  Fixed,       // exactly `length` characters
  Terminated,  // up to and including `terminator`, at most `length` characters
  MoveResult,  // LX200 ":MS#": "0" alone, or '1'/'2' and a text ended by '#' (at most `length`)
};

struct ReplyEntry {
  int code = 0;
  int length = 0;
  ReplyFraming framing = ReplyFraming::Fixed;
  char terminator = 0;
  // The reply to the last command of a text that holds several: only it
  // moves a chain on (the handshake, the close after the stop).
  bool last = true;
};

// Received, not yet parsed text. Holds at most kCapacity characters: when a
// hand-over would overflow it the oldest unparsed text is dropped (the reply
// it belonged to then fails to parse and the queue is cleared).
class RxBuffer {
 public:
  static constexpr std::size_t kCapacity = 1023;

  void Append(std::string_view text);
  // The text from the parse position on.
  std::string_view Waiting() const { return std::string_view(text_).substr(pos_); }
  void Consume(std::size_t n);
  void Clear();
  std::size_t Dropped() const { return dropped_; }  // characters dropped so far

 private:
  std::string text_;
  std::size_t pos_ = 0;
  std::size_t dropped_ = 0;
};

// Replies expected, in send order: a ring of at most kCapacity waiting
// entries (a consumed entry frees its slot, so a link that is never cleared,
// as the LX200's and the Temma's, keeps working). A command whose replies do
// not all fit is not written (Room tells first).
class ReplyQueue {
 public:
  static constexpr int kCapacity = 32;

  bool Room(int n) const { return count_ + n <= kCapacity; }
  bool Push(const ReplyEntry& e);
  bool Empty() const { return count_ == 0; }
  const ReplyEntry& Head() const { return entries_[static_cast<std::size_t>(head_)]; }
  void Pop();
  int Size() const { return count_; }
  void Clear() { head_ = count_ = 0; }

 private:
  std::array<ReplyEntry, kCapacity> entries_{};
  int head_ = 0;
  int count_ = 0;
};

}  // namespace zib
