// InlineFunction: small call backs kept inside the object, large ones on the heap, both copied,
// moved and dropped exactly once.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/InlineFunction.h"

using namespace engine;

namespace {

// Counts its live copies through a shared counter, so a lost or doubled destruction shows.
template <std::size_t Pad>
struct Counted {
  // Shared by each copy of the object, so the count outlives them and the test can still read it
  // after the last one is destroyed.
  std::shared_ptr<int> live;
  std::array<char, Pad> pad{};
  explicit Counted(std::shared_ptr<int> counter) : live(std::move(counter)) { ++*live; }
  Counted(const Counted& o) : live(o.live), pad(o.pad) { ++*live; }
  // Copies the pointer instead of moving it: the moved-from object still runs its destructor,
  // which dereferences live and takes back the count that object added.
  Counted(Counted&& o) noexcept : live(o.live), pad(o.pad) { ++*live; }
  ~Counted() { --*live; }
  int operator()(int x) const { return x + static_cast<int>(Pad); }
};

template <class Target>
void copiesMovesAndDropsOnce(const char* what) {
  SCOPED_TRACE(what);
  auto live = std::make_shared<int>(0);
  {
    InlineFunction<int(int)> a(Target{live});
    EXPECT_EQ(*live, 1);
    InlineFunction<int(int)> b = a;
    EXPECT_EQ(*live, 2);
    InlineFunction<int(int)> c = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(*live, 2) << "a move leaves nothing behind";
    EXPECT_EQ(b(1), c(1));
    b = c;
    EXPECT_EQ(*live, 2) << "assignment drops the old target";
    c = nullptr;
    EXPECT_EQ(*live, 1);
    b = InlineFunction<int(int)>();
    EXPECT_EQ(*live, 0);
    b = Target{live};
    // The temporary Target adds one to the count and takes it back at the end of this statement,
    // so the check after the block still expects 0. With Pad 8 both sides give 10.
    EXPECT_EQ(b(2), Target{live}(2));
  }
  EXPECT_EQ(*live, 0);
}

TEST(InlineFunction, SmallAndLargeTargetsCopyMoveAndDropOnce) {
  copiesMovesAndDropsOnce<Counted<8>>("inline");
  copiesMovesAndDropsOnce<Counted<200>>("on the heap");
}

TEST(InlineFunction, EmptyStdFunctionStaysEmptyAndMutableTargetsKeepTheirState) {
  EXPECT_FALSE(InlineFunction<void()>(std::function<void()>()));
  EXPECT_FALSE(InlineFunction<void()>(static_cast<void (*)()>(nullptr)));
  // Captured by value, so the calls raise the lambda's own copy and this variable stays 0.
  int counter = 0;
  InlineFunction<int()> next([counter]() mutable { return ++counter; });
  EXPECT_EQ(next(), 1);
  EXPECT_EQ(next(), 2);
  InlineFunction<int()> copy = next;
  EXPECT_EQ(copy(), 3) << "a copy carries the state so far";
  EXPECT_EQ(next(), 3) << "and moves on by itself";
  const std::string text(100, 'x');
  InlineFunction<std::size_t()> big([text] { return text.size(); });
  EXPECT_EQ(big(), 100u);
}

}  // namespace
