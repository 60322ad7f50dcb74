#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

size_t DefaultThreads() {
    // More than eight threads gain little on work that walks memory this fast.
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp<size_t>(cores, 1, 8);
}

size_t Threads = DefaultThreads();

// Pieces of work numbered [0, Count), taken one at a time by whichever thread comes first: a
// worker of the pool, or the thread that handed them over once it waits for them. Run must
// not throw (the callers keep each piece's error themselves).
struct TBatch {
    std::function<void(size_t)> Run;
    size_t Count = 0;
    std::atomic<size_t> Next{0};
    std::atomic<size_t> Left{0}; // pieces not ended yet
    std::mutex Lock;
    std::condition_variable Ended;

    bool Exhausted() const { return Next.load(std::memory_order_relaxed) >= Count; }
    // Runs pieces not taken yet until none is left.
    void Help() {
        for (size_t i = Next.fetch_add(1); i < Count; i = Next.fetch_add(1)) {
            Run(i);
            if (Left.fetch_sub(1) == 1) {
                const std::lock_guard<std::mutex> hold(Lock);
                Ended.notify_all();
            }
        }
    }
    // Runs the pieces nobody has taken, then waits for those others took.
    void Finish() {
        Help();
        std::unique_lock<std::mutex> hold(Lock);
        Ended.wait(hold, [this] { return Left.load() == 0; });
    }
};

// The worker threads, started when work first asks for them and kept for the life of the
// process: a thread started for every piece of work would cost its start, its end and a fresh
// heap each time. A worker takes the pieces of the oldest batch that has some left. Whoever
// hands a batch over also takes its pieces when it waits, so a batch ends even when every
// worker is busy (or none could be started), and work handed over from a worker's piece never
// waits on itself.
class TWorkers {
public:
    static TWorkers& Get() {
        // Never destroyed: the workers wait for work until the process ends.
        static TWorkers* const workers = new TWorkers;
        return *workers;
    }

    // Queues batch, waking (or starting) up to helpers workers for it.
    void Offer(const std::shared_ptr<TBatch>& batch, size_t helpers) {
        std::unique_lock<std::mutex> hold(Lock);
        Queue.push_back(batch);
        const size_t most = std::max<size_t>(std::thread::hardware_concurrency(), Threads) - 1;
        while (Idle < helpers && Started < most) {
            try {
                std::thread([this] { Work(); }).detach();
            } catch (const std::system_error&) {
                break; // no more threads: the waiting thread takes the pieces left
            }
            ++Started;
            ++Idle;
        }
        const size_t wake = std::min(helpers, Idle);
        hold.unlock();
        for (size_t i = 0; i < wake; ++i) {
            Wake.notify_one();
        }
    }

    // Takes batch out of the queue once it is finished (a worker may have done so already).
    void Forget(const std::shared_ptr<TBatch>& batch) {
        const std::lock_guard<std::mutex> hold(Lock);
        const auto at = std::find(Queue.begin(), Queue.end(), batch);
        if (at != Queue.end()) {
            Queue.erase(at);
        }
    }

private:
    void Work() {
        std::unique_lock<std::mutex> hold(Lock);
        for (;;) {
            while (!Queue.empty() && Queue.front()->Exhausted()) {
                Queue.pop_front();
            }
            if (Queue.empty()) {
                Wake.wait(hold);
                continue;
            }
            const std::shared_ptr<TBatch> batch = Queue.front();
            --Idle;
            hold.unlock();
            batch->Help();
            hold.lock();
            ++Idle;
        }
    }

    std::mutex Lock;
    std::condition_variable Wake;
    std::deque<std::shared_ptr<TBatch>> Queue;
    size_t Started = 0;
    size_t Idle = 0;
};

// Hands pieces [0, count) of run to the workers (run must not throw).
std::shared_ptr<TBatch> HandOver(size_t count, std::function<void(size_t)> run) {
    auto batch = std::make_shared<TBatch>();
    batch->Run = std::move(run);
    batch->Count = count;
    batch->Left = count;
    TWorkers::Get().Offer(batch, count);
    return batch;
}

void Finish(const std::shared_ptr<TBatch>& batch) {
    batch->Finish();
    TWorkers::Get().Forget(batch);
}

// Calls run(i) for every i of [0, count): i = 0 on the caller's thread, the others on the
// workers (or here, where none is free), and returns when every one has ended.
template <typename TRun> void RunEach(size_t count, const TRun& run) {
    if (count == 0) {
        return;
    }
    std::shared_ptr<TBatch> rest;
    if (count > 1) {
        rest = HandOver(count - 1, [&run](size_t i) { run(i + 1); });
    }
    run(0);
    if (rest) {
        Finish(rest);
    }
}

void RethrowFirst(const std::vector<std::exception_ptr>& errors) {
    for (const std::exception_ptr& e : errors) {
        if (e) {
            std::rethrow_exception(e);
        }
    }
}

} // namespace

size_t WorkThreads() {
    return Threads;
}

void SetWorkThreads(size_t threads) {
    Threads = std::max<size_t>(threads, 1);
}

void ParallelRanges(size_t count, size_t minRange,
                    const std::function<void(size_t begin, size_t end)>& body) {
    const size_t ranges =
        std::min(Threads, std::max<size_t>(count / std::max<size_t>(minRange, 1), 1));
    if (ranges <= 1) {
        if (count > 0) {
            body(0, count);
        }
        return;
    }
    std::vector<std::exception_ptr> errors(ranges);
    RunEach(ranges, [&](size_t r) {
        try {
            body(count * r / ranges, count * (r + 1) / ranges);
        } catch (...) {
            errors[r] = std::current_exception();
        }
    });
    RethrowFirst(errors);
}

void RunTogether(const std::vector<std::function<void()>>& tasks) {
    std::vector<std::exception_ptr> errors(tasks.size());
    auto run = [&](size_t i) {
        try {
            tasks[i]();
        } catch (...) {
            errors[i] = std::current_exception();
        }
    };
    if (Threads <= 1) {
        for (size_t i = 0; i < tasks.size(); ++i) {
            run(i);
        }
    } else {
        RunEach(tasks.size(), run);
    }
    RethrowFirst(errors);
}

struct TBackgroundRanges::TImpl {
    std::function<void(size_t, size_t)> Body;
    std::shared_ptr<TBatch> Batch;
    std::vector<std::exception_ptr> Errors;
    bool Waited = false;

    void Run(size_t r, size_t begin, size_t end) {
        try {
            Body(begin, end);
        } catch (...) {
            Errors[r] = std::current_exception();
        }
    }
    void Join() {
        if (Batch) {
            Finish(Batch);
            Batch.reset();
        }
    }
};

TBackgroundRanges::TBackgroundRanges(size_t count, size_t minRange,
                                     std::function<void(size_t begin, size_t end)> body,
                                     size_t mostRanges)
    : Impl(std::make_unique<TImpl>()) {
    TImpl& m = *Impl;
    m.Body = std::move(body);
    const size_t most = Threads <= 1 ? 1 : mostRanges > 0 ? mostRanges : Threads - 1;
    const size_t ranges =
        std::min(most, std::max<size_t>(count / std::max<size_t>(minRange, 1), 1));
    if (count == 0) {
        return;
    }
    m.Errors.resize(ranges);
    if (Threads > 1) {
        m.Batch = HandOver(ranges, [&m, count, ranges](size_t r) {
            m.Run(r, count * r / ranges, count * (r + 1) / ranges);
        });
        return;
    }
    for (size_t r = 0; r < ranges; ++r) {
        m.Run(r, count * r / ranges, count * (r + 1) / ranges);
    }
}

TBackgroundRanges::~TBackgroundRanges() {
    Impl->Join();
}

void TBackgroundRanges::Wait() {
    TImpl& m = *Impl;
    m.Join();
    if (!m.Waited) {
        m.Waited = true;
        RethrowFirst(m.Errors);
    }
}
