// Work spread over threads: every item done once, errors thrown again after every piece ended.
#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Restores the number of threads a test changed.
struct TThreadsKept {
    // Declared first in each test, it is destroyed last, also when an ASSERT leaves the test
    // early, so the old count comes back after the test's own work has ended.
    size_t Before = WorkThreads();
    ~TThreadsKept() { SetWorkThreads(Before); }
};

// The split is bound by the threads in some cases and by the smallest range in others: 1000 items
// in ranges of at least 256 make three at most, even with eight threads.
TEST(ParallelRanges, EveryItemOnceInRangesOfTheSizeAsked) {
    const TThreadsKept kept;
    const struct {
        size_t Count;
        size_t MinRange;
    } cases[] = {{0, 1}, {1, 1}, {7, 1}, {100, 7}, {1000, 256}, {1000, 2000}, {5, 0}};
    for (const size_t threads : {size_t{1}, size_t{3}, size_t{8}}) {
        SetWorkThreads(threads);
        for (const auto& c : cases) {
            SCOPED_TRACE("count " + std::to_string(c.Count) + ", threads " +
                         std::to_string(threads));
            std::vector<std::atomic<int>> done(c.Count);
            std::atomic<size_t> ranges{0}, shortRanges{0};
            ParallelRanges(c.Count, c.MinRange, [&](size_t begin, size_t end) {
                // An empty range is never handed over, so a count of 0 must make no call. The
                // ASSERT leaves only this callback, not the test.
                ASSERT_LT(begin, end);
                ASSERT_LE(end, c.Count);
                ++ranges;
                if (end - begin < c.MinRange) {
                    ++shortRanges;
                }
                for (size_t i = begin; i < end; ++i) {
                    ++done[i];
                }
            });
            for (size_t i = 0; i < c.Count; ++i) {
                EXPECT_EQ(done[i].load(), 1) << i;
            }
            EXPECT_LE(ranges.load(), threads);
            // Only a count smaller than one range makes a range shorter than asked.
            EXPECT_EQ(shortRanges.load(), c.Count > 0 && c.Count < c.MinRange ? 1u : 0u);
        }
    }
}

// 400 items on four threads are cut at 100, 200 and 300. The ranges past the first throw in no
// fixed order in time, yet the error that comes out goes by the range's place.
TEST(ParallelRanges, AnErrorIsThrownAfterEveryRangeEnded) {
    const TThreadsKept kept;
    SetWorkThreads(4);
    std::vector<std::atomic<int>> done(400);
    try {
        ParallelRanges(done.size(), 100, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                ++done[i];
            }
            // Thrown only after the range has marked its items, so a count other than 1 below
            // means that one range's error dropped or repeated another range.
            if (begin >= 100) {
                throw std::runtime_error("range " + std::to_string(begin));
            }
        });
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "range 100"); // the first range that threw
    }
    for (const std::atomic<int>& d : done) {
        EXPECT_EQ(d.load(), 1);
    }
}

TEST(RunTogether, EveryTaskRunsAndTheFirstErrorInOrderIsThrown) {
    const TThreadsKept kept;
    for (const size_t threads : {size_t{1}, size_t{4}}) {
        SetWorkThreads(threads);
        SCOPED_TRACE("threads " + std::to_string(threads));
        std::vector<int> ran(4, 0);
        std::vector<std::function<void()>> tasks;
        for (size_t i = 0; i < ran.size(); ++i) {
            tasks.push_back([&ran, i] {
                ran[i] = 1;
                if (i == 1 || i == 3) {
                    throw std::runtime_error("task " + std::to_string(i));
                }
            });
        }
        try {
            // Tasks 1 and 3 throw. With one thread too, the error of task 1 must not keep tasks 2
            // and 3 from running.
            RunTogether(tasks);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "task 1");
        }
        EXPECT_EQ(ran, std::vector<int>(4, 1));
        RunTogether({}); // nothing to run
    }
}

TEST(TBackgroundRanges, EveryItemOnceOffTheCallersThreadUntilItWaits) {
    const TThreadsKept kept;
    const std::thread::id caller = std::this_thread::get_id();
    for (const size_t threads : {size_t{1}, size_t{2}, size_t{8}}) {
        SetWorkThreads(threads);
        for (const size_t count : {size_t{0}, size_t{1}, size_t{50}, size_t{1000}}) {
            SCOPED_TRACE("count " + std::to_string(count) + ", threads " + std::to_string(threads));
            std::vector<std::atomic<int>> done(count);
            // Tells work done inside the constructor from work done after it: a range on the
            // caller's thread adds 1 to onCallerBefore while this is still false.
            std::atomic<bool> returned{false};
            std::atomic<int> onCallerBefore{0}, onCaller{0};
            std::atomic<size_t> ranges{0};
            TBackgroundRanges work(count, 100, [&](size_t begin, size_t end) {
                ++ranges;
                if (std::this_thread::get_id() == caller) {
                    ++onCaller;
                    onCallerBefore += !returned.load();
                }
                for (size_t i = begin; i < end; ++i) {
                    ++done[i];
                }
            });
            returned = true;
            if (threads == 1) {
                // Done before the constructor returned.
                EXPECT_EQ(ranges.load(), count > 0 ? 1u : 0u);
            }
            work.Wait();
            for (size_t i = 0; i < count; ++i) {
                EXPECT_EQ(done[i].load(), 1) << i;
            }
            // The caller is one of the threads counted but gets no share in the cut, so eight
            // threads give at most seven ranges; a single thread still needs one.
            EXPECT_LE(ranges.load(), threads > 1 ? threads - 1 : 1);
            if (threads == 1) {
                EXPECT_EQ(onCallerBefore.load(), static_cast<int>(ranges.load()));
            } else {
                // The caller goes on at once; it takes a range only once it waits.
                EXPECT_EQ(onCallerBefore.load(), 0);
            }
        }
    }
}

// Work handed over from inside work asks for far more threads than there are workers: every
// piece still ends, done by whichever thread waits for it when no worker is free.
TEST(ParallelWork, NestedWorkBeyondTheWorkersEnds) {
    const TThreadsKept kept;
    SetWorkThreads(8);
    constexpr size_t Tasks = 8, Ranges = 8, Items = 64;
    std::vector<std::atomic<int>> done(Tasks * Ranges * Items);
    std::vector<std::function<void()>> tasks;
    for (size_t t = 0; t < Tasks; ++t) {
        tasks.push_back([&done, t] {
            ParallelRanges(Ranges, 1, [&done, t](size_t begin, size_t end) {
                for (size_t r = begin; r < end; ++r) {
                    // Gives each inner job a block of its own: task 1, range 2 starts at (1 * 8 +
                    // 2) * 64 = 640 and covers items 640 to 703. Overlapping blocks would count
                    // items twice even when the work is right.
                    const size_t base = (t * Ranges + r) * Items;
                    TBackgroundRanges inner(Items, 1, [&done, base](size_t b, size_t e) {
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                        for (size_t i = b; i < e; ++i) {
                            ++done[base + i];
                        }
                    });
                    inner.Wait();
                }
            });
        });
    }
    RunTogether(tasks);
    for (size_t i = 0; i < done.size(); ++i) {
        ASSERT_EQ(done[i].load(), 1) << i;
    }
}

// The threads that take the work are kept from one call to the next, not started anew.
TEST(ParallelWork, TheWorkersAreKeptBetweenCalls) {
    const TThreadsKept kept;
    SetWorkThreads(4);
    // One counter for each thread: the lambda uses the copy of the thread it runs on, so a worker
    // finds its earlier count again in a later call.
    thread_local int piecesHere = 0;
    std::atomic<int> most{0};
    const std::thread::id caller = std::this_thread::get_id();
    for (int call = 0; call < 50; ++call) {
        ParallelRanges(4, 1, [&](size_t, size_t) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (std::this_thread::get_id() != caller) {
                const int n = ++piecesHere;
                int seen = most.load();
                // Raises the maximum without a lock: a failed exchange loads the present value
                // into seen, and the loop ends once most is at least n.
                while (n > seen && !most.compare_exchange_weak(seen, n)) {
                }
            }
        });
    }
    // Threads started anew for each call would begin at 0 and, taking one piece each, end at 1; a
    // count of 2 needs a worker that lived on.
    EXPECT_GT(most.load(), 1);
}

// Cut into more ranges than there are workers: every range is taken once, by a worker or by
// the caller once it waits.
TEST(TBackgroundRanges, MoreRangesThanWorkersAreEachDoneOnce) {
    const TThreadsKept kept;
    for (const size_t threads : {size_t{1}, size_t{3}, size_t{8}}) {
        SetWorkThreads(threads);
        SCOPED_TRACE("threads " + std::to_string(threads));
        constexpr size_t Count = 500;
        std::vector<std::atomic<int>> done(Count);
        std::atomic<size_t> ranges{0};
        // The last argument asks for 100 ranges, five items each on average, far more than the
        // eight threads at most.
        TBackgroundRanges work(
            Count, 1,
            [&](size_t begin, size_t end) {
                ++ranges;
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                for (size_t i = begin; i < end; ++i) {
                    ++done[i];
                }
            },
            100);
        work.Wait();
        for (size_t i = 0; i < Count; ++i) {
            ASSERT_EQ(done[i].load(), 1) << i;
        }
        // One thread does the work in one range, as without the limit.
        EXPECT_EQ(ranges.load(), threads == 1 ? 1u : 100u);
    }
}

TEST(TBackgroundRanges, TheFirstRangesErrorIsThrownOnceByWait) {
    const TThreadsKept kept;
    for (const size_t threads : {size_t{1}, size_t{4}}) {
        SetWorkThreads(threads);
        SCOPED_TRACE("threads " + std::to_string(threads));
        std::vector<std::atomic<int>> done(300);
        // Every range throws, so the error at 0 must win over later ones whichever ends first.
        // With one thread the work is over within this constructor, outside the try, so the error
        // has to be kept for Wait.
        TBackgroundRanges work(done.size(), 100, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                ++done[i];
            }
            throw std::runtime_error("range at " + std::to_string(begin));
        });
        try {
            work.Wait();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "range at 0");
        }
        for (size_t i = 0; i < done.size(); ++i) {
            EXPECT_EQ(done[i].load(), 1) << i;
        }
        // The first Wait has handed the error over, so a second one has none left to throw.
        EXPECT_NO_THROW(work.Wait());
    }
    // Left without Wait, the work still ends before its destructor returns.
    SetWorkThreads(4);
    std::atomic<int> ended{0};
    {
        // Four items on four threads make three ranges, as the caller has no share. Their sleep
        // lets the scope end while they run, and their errors are dropped, since a throw out of a
        // destructor would end the program.
        const TBackgroundRanges work(4, 1, [&](size_t, size_t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++ended;
            throw std::runtime_error("unheard");
        });
    }
    EXPECT_EQ(ended.load(), 3);
}

} // namespace
