#include "Waiting.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(Waiting, RunsTheCallWhereItIsAskedForAndGivesItsResultOrError) {
    const std::thread::id here = std::this_thread::get_id();
    EXPECT_EQ(platform::Waited([&] { return std::this_thread::get_id(); }), here);
    EXPECT_THROW(platform::Waited([]() -> int { throw std::runtime_error("no"); }),
                 std::runtime_error);
}

// A call that does not end keeps only itself waiting: its caller goes on, is told once it ended,
// and gets what it raised.
TEST(BackgroundCall, RunsOnAThreadOfItsOwnAndTellsWhenItEnded) {
    std::atomic<bool> release = false, told = false;
    std::thread::id ranOn;
    platform::BackgroundCall call(
        [&] {
            ranOn = std::this_thread::get_id();
            while (!release)
                std::this_thread::sleep_for(1ms);
            throw std::runtime_error("late");
        },
        [&] { told = true; });
    EXPECT_FALSE(call.WaitFor(20ms));
    EXPECT_FALSE(call.Ended());
    EXPECT_FALSE(told);
    release = true;
    EXPECT_TRUE(call.WaitFor(60s));
    EXPECT_TRUE(call.Ended());
    EXPECT_TRUE(told);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_THROW(call.Result(), std::runtime_error);
}

} // namespace
