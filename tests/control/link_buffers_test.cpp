#include "control/link_buffers.h"

#include <gtest/gtest.h>

#include <string>

namespace zib {
namespace {

TEST(RxBuffer, JoinsBurstsAndConsumes) {
  RxBuffer rx;
  rx.Append("GP#0000");
  rx.Append("1234#");
  EXPECT_EQ(rx.Waiting(), "GP#00001234#");
  rx.Consume(3);
  EXPECT_EQ(rx.Waiting(), "00001234#");
  rx.Consume(9);
  EXPECT_EQ(rx.Waiting(), "");
  rx.Append("OK\r");
  EXPECT_EQ(rx.Waiting(), "OK\r");
  rx.Clear();
  EXPECT_EQ(rx.Waiting(), "");
}

TEST(RxBuffer, OverflowDropsTheOldestUnparsedText) {
  struct C {
    const char* name;
    std::size_t before, parsed, add;
  };
  const C cases[] = {
      {"fits after the parsed text is let go", 1000, 600, 500},
      {"oldest unparsed text dropped", 1000, 0, 100},
      {"one burst larger than the buffer", 10, 0, 5000},
      {"exactly full", 1000, 0, 23},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    RxBuffer rx;
    std::string old(c.before, 'a');
    rx.Append(old);
    rx.Consume(c.parsed);
    std::string add;
    for (std::size_t i = 0; i < c.add; ++i) add += static_cast<char>('0' + i % 10);
    rx.Append(add);
    const std::size_t unparsed = c.before - c.parsed + c.add;
    const std::size_t kept = unparsed < RxBuffer::kCapacity ? unparsed : RxBuffer::kCapacity;
    EXPECT_EQ(rx.Waiting().size(), kept);
    EXPECT_EQ(rx.Dropped(), unparsed - kept);
    // The newest text is always kept whole, at the end.
    const std::string tail = add.size() <= kept ? add : add.substr(add.size() - kept);
    EXPECT_EQ(rx.Waiting().substr(rx.Waiting().size() - tail.size()), tail);
  }
}

TEST(ReplyQueue, BoundedAtThirtyTwoWaitingEntriesInSendOrder) {
  ReplyQueue q;
  for (int i = 0; i < ReplyQueue::kCapacity; ++i) ASSERT_TRUE(q.Push({i, 3, ReplyFraming::Fixed, 0}));
  EXPECT_FALSE(q.Room(1));
  EXPECT_FALSE(q.Push({99, 3, ReplyFraming::Fixed, 0}));
  EXPECT_EQ(q.Size(), ReplyQueue::kCapacity);
  EXPECT_EQ(q.Head().code, 0);
  q.Pop();
  EXPECT_EQ(q.Head().code, 1);
  // A consumed reply frees its slot; order is kept across the wrap.
  EXPECT_TRUE(q.Room(1));
  EXPECT_FALSE(q.Room(2));
  ASSERT_TRUE(q.Push({100, 3, ReplyFraming::Fixed, 0}));
  for (int i = 1; i < ReplyQueue::kCapacity; ++i) {
    ASSERT_EQ(q.Head().code, i);
    q.Pop();
  }
  EXPECT_EQ(q.Head().code, 100);
  q.Pop();
  EXPECT_TRUE(q.Empty());
  q.Pop();  // popping an empty queue changes nothing
  EXPECT_EQ(q.Size(), 0);
  q.Push({7, 3, ReplyFraming::Fixed, 0});
  q.Clear();
  EXPECT_TRUE(q.Empty());
  EXPECT_TRUE(q.Room(ReplyQueue::kCapacity));
  EXPECT_FALSE(q.Room(ReplyQueue::kCapacity + 1));
}

}  // namespace
}  // namespace zib
