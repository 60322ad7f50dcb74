#include "platform/memory.h"

#if defined(__linux__) && defined(__GLIBC__)

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr size_t MiB = size_t{1} << 20;
constexpr uintptr_t LargePage = 2 * MiB;
constexpr int DefaultTopPad = 128 * 1024; // the allocator's own

} // namespace

void UseLargePagesForTheHeap() {
    size_t reserve = 1024 * MiB;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) {
        reserve = std::min(reserve, static_cast<size_t>(pages) * static_cast<size_t>(pageSize) / 2);
    }
    // A limit on the process's data or address space keeps most of its room for real use.
    for (const int resource : {RLIMIT_DATA, RLIMIT_AS}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            reserve = std::min(reserve, static_cast<size_t>(limit.rlim_cur / 4));
        }
    }
    if (reserve < HeapSmallPart + 4 * LargePage) {
        return;
    }
    // Buffers up to 32 MiB (a file's content) come from the heap too, not from a mapping of
    // their own with new pages every time; the free end of the heap is kept, not given back
    // and taken again.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(32 * MiB));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(reserve));
    // The heap grows once by the whole reserve; later growth is as usual.
    mallopt(M_TOP_PAD, static_cast<int>(reserve));
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    void* volatile grow = std::malloc(MiB); // volatile: an unused block would be left out
    std::free(grow);
    mallopt(M_TOP_PAD, DefaultTopPad);
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t from = (before + HeapSmallPart + LargePage - 1) & ~(LargePage - 1);
    const uintptr_t to = after & ~(LargePage - 1);
    if (before == UINTPTR_MAX || after == UINTPTR_MAX || to <= from) {
        return; // the heap did not grow where asked (no room, or another allocator)
    }
    // Advice only: where the system has no large pages to give, the heap stays as it is.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

#else

void UseLargePagesForTheHeap() {}

#endif
