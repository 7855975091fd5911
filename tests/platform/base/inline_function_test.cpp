/*
 * Checks that InlineFunction owns exactly one copy of its callable, whether that is stored inside
 * the object or on the heap. CheckLifetime runs the same sequence of moves, calls and resets for a
 * small and a large capture, watching a shared_ptr's use count to see copies appear and go. The
 * other tests cover empty sources and callables with state.
 */
#include "platform/base/inline_function.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>

namespace tt {
namespace {

using Action = InlineFunction<int()>;

// A capture of about `Bytes` bytes whose probe counts the copies alive.
template <size_t Bytes>
struct Padded {
    // With the test's own pointer counted, 2 means one stored copy is alive and 1 means none is.
    std::shared_ptr<int> probe;
    std::array<char, Bytes> pad{};
    int operator()() const { return pad.size() > 0 ? pad[0] + 7 : 7; }
};

TEST(InlineFunctionTest, small_callables_are_kept_in_place_and_large_ones_on_the_heap) {
    // These are settled at compile time, so a change of the in-place size shows up as a build
    // error.
    static_assert(Action::kInPlace<Padded<16>>);
    static_assert(Action::kInPlace<std::function<int()>>);
    static_assert(!Action::kInPlace<Padded<64>>);
}

// Both kinds of storage: the call, moves and the end of the last copy.
template <size_t Bytes>
void CheckLifetime() {
    auto probe = std::make_shared<int>(0);
    {
        Action a = Padded<Bytes>{probe, {}};
        EXPECT_EQ(probe.use_count(), 2);
        Action b = std::move(a);
        EXPECT_FALSE(a);
        ASSERT_TRUE(b);
        EXPECT_EQ(b(), 7);
        EXPECT_EQ(probe.use_count(), 2);
        Action c;
        c = std::move(b);
        EXPECT_EQ(c(), 7);
        Action& same = c;
        c = std::move(same);  // moving onto itself keeps it
        EXPECT_EQ(c(), 7);
        EXPECT_EQ(probe.use_count(), 2);
        c = nullptr;
        EXPECT_FALSE(c);
        EXPECT_EQ(probe.use_count(), 1);
        // Left filled on purpose: the end of the block must release it through the destructor, not
        // through an assignment.
        Action d = Padded<Bytes>{probe, {}};
        EXPECT_EQ(probe.use_count(), 2);
    }
    EXPECT_EQ(probe.use_count(), 1);
}

TEST(InlineFunctionTest, a_callable_is_called_moved_and_destroyed_once_wherever_it_is_kept) {
    CheckLifetime<16>();
    CheckLifetime<200>();
}

TEST(InlineFunctionTest, an_empty_std_function_or_null_pointer_makes_an_empty_one) {
    std::function<int()> empty;
    int (*none)() = nullptr;
    // An empty std::function is still an object, so storing it blindly would give an Action that
    // tests true but throws when called.
    EXPECT_FALSE(Action(empty));
    EXPECT_FALSE(Action(none));
    EXPECT_FALSE(Action(nullptr));
    std::function<int()> full = [] { return 3; };
    Action wrapped(full);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped(), 3);
}

TEST(InlineFunctionTest, a_mutable_callable_keeps_its_state_between_calls) {
    Action counter = [n = 0]() mutable { return ++n; };
    counter();
    // The first call gives 1; a second result of 1 would mean the call ran on a fresh copy.
    EXPECT_EQ(counter(), 2);
}

}  // namespace
}  // namespace tt
