#include "platform/parallel.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

namespace {

size_t DefaultThreads() {
    // More than eight threads gain little on work that walks memory this fast.
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp<size_t>(cores, 1, 8);
}

size_t Threads = DefaultThreads();

// Calls run(i) for every i of [0, count): i > 0 on threads of their own, i = 0 on the caller's,
// and returns when every one has ended. Where no more threads are to be had, the rest run here.
template <typename TRun> void RunEach(size_t count, const TRun& run) {
    std::vector<std::thread> threads;
    threads.reserve(count > 0 ? count - 1 : 0);
    try {
        for (size_t i = 1; i < count; ++i) {
            threads.emplace_back([&run, i] { run(i); });
        }
    } catch (const std::system_error&) {
        // No more threads: the ones left are run on this thread.
    }
    for (size_t i = threads.size() + 1; i < count; ++i) {
        run(i);
    }
    if (count > 0) {
        run(0);
    }
    for (std::thread& t : threads) {
        t.join();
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
    std::vector<std::thread> Threads;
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
        for (std::thread& t : Threads) {
            t.join();
        }
        Threads.clear();
    }
};

TBackgroundRanges::TBackgroundRanges(size_t count, size_t minRange,
                                     std::function<void(size_t begin, size_t end)> body)
    : Impl(std::make_unique<TImpl>()) {
    TImpl& m = *Impl;
    m.Body = std::move(body);
    const size_t helpers = Threads > 1 ? Threads - 1 : 1;
    const size_t ranges =
        std::min(helpers, std::max<size_t>(count / std::max<size_t>(minRange, 1), 1));
    if (count == 0) {
        return;
    }
    m.Errors.resize(ranges);
    m.Threads.reserve(ranges);
    size_t started = 0;
    if (Threads > 1) {
        try {
            for (; started < ranges; ++started) {
                const size_t begin = count * started / ranges, end = count * (started + 1) / ranges;
                m.Threads.emplace_back([&m, started, begin, end] { m.Run(started, begin, end); });
            }
        } catch (const std::system_error&) {
            // No more threads: the ranges left are done here.
        }
    }
    for (size_t r = started; r < ranges; ++r) {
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
