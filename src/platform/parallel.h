// Work spread over the processor's cores: the one place of the core that starts threads. The
// work handed over must not change what another piece reads (the areas are read, never edited,
// on several threads; see TSharedNodeWords for the node words).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// The threads a piece of work may use, the caller's among them (1: the caller's alone).
size_t WorkThreads();
// Sets it (at least 1): the tests run the same work on one thread and on several.
void SetWorkThreads(size_t threads);

// Calls body(begin, end) for contiguous ranges that together cover [0, count), each of at least
// minRange items (but the last), on up to WorkThreads() threads, the caller's first (it does the
// first range, then any range no other thread has taken yet); returns when every range is done.
// An exception thrown by a range is thrown again here, after all of them have ended (the first
// range's first).
//
// The other threads are workers kept for the life of the process, at most one fewer than the
// processor's cores (or than WorkThreads(), where that is more) however much work asks for them
// at once: pieces no worker is free for are done by the thread that waits for them.
void ParallelRanges(size_t count, size_t minRange,
                    const std::function<void(size_t begin, size_t end)>& body);

// Runs every task, each on a thread of its own where WorkThreads() and the free workers allow
// (the first on the caller's), and returns when all have ended. Every task runs to its end
// whatever another throws; the exception of the first task (in the order given) that threw is
// thrown again.
void RunTogether(const std::vector<std::function<void()>>& tasks);

// Ranges of work done on other threads while the caller goes on: as ParallelRanges, but in up
// to WorkThreads() - 1 ranges handed to the workers. Wait() does the ranges no worker has taken
// yet on the caller's thread, returns when every range has ended and throws the first range's
// exception again (once). With one work thread the ranges are done on the caller's thread
// before the constructor returns, their error kept for Wait(). The destructor waits too; an
// error then goes unheard.
class TBackgroundRanges {
public:
    // ranges: into how many ranges at most the work is cut (0: WorkThreads() - 1). More ranges
    // than workers are taken by whichever worker is free first, and those no worker has taken
    // when the caller waits are done by the caller.
    TBackgroundRanges(size_t count, size_t minRange,
                      std::function<void(size_t begin, size_t end)> body, size_t ranges = 0);
    ~TBackgroundRanges();
    TBackgroundRanges(const TBackgroundRanges&) = delete;
    TBackgroundRanges& operator=(const TBackgroundRanges&) = delete;
    void Wait();

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};
