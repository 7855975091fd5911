#include "platform/base/block_pool.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/routines/routine_scheduler.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace tt {
namespace {

TEST(BlockPoolTest, a_released_block_is_handed_out_again_for_any_request_of_its_class) {
    void* first = block_pool::Allocate(100);
    block_pool::Release(first, 100);
    void* again = block_pool::Allocate(block_pool::BlockSize(100));  // same class, other size
    EXPECT_EQ(again, first);
    void* other = block_pool::Allocate(block_pool::BlockSize(100) + 1);  // the next class
    EXPECT_NE(other, first);
    block_pool::Release(other, block_pool::BlockSize(100) + 1);
    block_pool::Release(again, block_pool::BlockSize(100));
}

TEST(BlockPoolTest, blocks_too_large_to_pool_go_back_to_the_heap) {
    const size_t large = 1 << 20;
    EXPECT_EQ(block_pool::BlockSize(large), large);
    const size_t before = block_pool::freeBlocks();
    void* block = block_pool::Allocate(large);
    block_pool::Release(block, large);
    EXPECT_EQ(block_pool::freeBlocks(), before);
}

// Routines whose frames differ in size: each keeps `N` numbers across its waits
// and checks them after every wait, so a frame handed to two routines at once
// or one of the wrong size shows as a changed number.
class Sizes : public ComponentOf<Sizes> {
public:
    TT_COMPONENT(Sizes);
    int finished = 0;
    int damaged = 0;

    template <size_t N>
    Routine Keep(int seed, int frames) {
        std::array<int, N> numbers;
        for (size_t i = 0; i < N; ++i) numbers[i] = seed * 1000 + static_cast<int>(i);
        for (int f = 0; f < frames; ++f) {
            co_await NextFrame();
            for (size_t i = 0; i < N; ++i)
                if (numbers[i] != seed * 1000 + static_cast<int>(i)) ++damaged;
            for (size_t i = 0; i < N; ++i) numbers[i] = seed * 1000 + static_cast<int>(i);
        }
        ++finished;
    }
    Routine WaitForever(std::string* wrote) {
        std::string text = "kept in the frame, long enough to live on the heap";
        co_await WaitUntil([] { return false; });
        *wrote = text;  // never reached: the routine is stopped in its wait
    }
};

class BlockPoolRoutineTest : public ::testing::Test {
protected:
    Engine engine;
    Sizes* sizes = engine.scene().CreateObject("Sizes")->AddComponent<Sizes>();

    // Starts routines of four frame sizes over a dozen frames, stops every
    // third one mid-wait and runs the rest to their end.
    void PlayRound(int round) {
        std::vector<RoutineHandle> handles;
        for (int i = 0; i < 24; ++i) {
            const int seed = round * 100 + i;
            const int frames = 13 + i % 4;  // none ends before the stops
            switch (i % 4) {
                case 0:
                    handles.push_back(sizes->StartRoutine(sizes->Keep<1>(seed, frames)));
                    break;
                case 1:
                    handles.push_back(sizes->StartRoutine(sizes->Keep<40>(seed, frames)));
                    break;
                case 2:
                    handles.push_back(sizes->StartRoutine(sizes->Keep<200>(seed, frames)));
                    break;
                default:
                    handles.push_back(sizes->StartRoutine(sizes->Keep<700>(seed, frames)));
                    break;
            }
            if (i % 2) engine.Step();
        }
        for (size_t i = 0; i < handles.size(); i += 3) sizes->StopRoutine(handles[i]);
        engine.StepFrames(20);
    }
};

TEST_F(BlockPoolRoutineTest, routines_of_many_frame_sizes_keep_their_own_locals_as_frames_recycle) {
    PlayRound(0);
    EXPECT_EQ(engine.routines().liveCount(), 0u);
    const size_t pooled = block_pool::freeBlocks();
    for (int round = 1; round <= 3; ++round) PlayRound(round);
    EXPECT_EQ(sizes->damaged, 0);
    EXPECT_EQ(sizes->finished, 4 * (24 - 8));  // four rounds, eight stopped in each
    // Later rounds of the same shape took every frame from the pool: a frame
    // newly taken from the heap would have joined the free blocks at the end.
    EXPECT_EQ(block_pool::freeBlocks(), pooled);
}

TEST_F(BlockPoolRoutineTest, a_frame_of_a_routine_stopped_mid_wait_serves_the_next_routine) {
    std::string wrote;
    RoutineHandle waiting = sizes->StartRoutine(sizes->WaitForever(&wrote));
    engine.Step();
    const size_t before = block_pool::freeBlocks();
    sizes->StopRoutine(waiting);  // its locals are destroyed with its frame
    EXPECT_EQ(block_pool::freeBlocks(), before + 1);
    RoutineHandle next = sizes->StartRoutine(sizes->WaitForever(&wrote));
    EXPECT_EQ(block_pool::freeBlocks(), before);
    engine.StepFrames(3);
    EXPECT_TRUE(next.isRunning());
    EXPECT_FALSE(waiting.isRunning());
    EXPECT_TRUE(wrote.empty());
    sizes->object().SetActive(false);  // ends it in its wait as well
    EXPECT_EQ(block_pool::freeBlocks(), before + 1);
}

}  // namespace
}  // namespace tt
