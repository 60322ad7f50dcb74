// The heap on large pages: the part past its first HeapSmallPart bytes is marked for them, the
// part before it is not, and the memory works as before.
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool OwnAllocator = false; // a sanitizer's allocator takes the place of the C library's
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool OwnAllocator = false;
#else
constexpr bool OwnAllocator = true;
#endif
#else
constexpr bool OwnAllocator = true;
#endif

// Whether the system gives large pages to memory that asks for them.
bool LargePagesOnRequest() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    return std::getline(in, modes) && modes.find("[never]") == std::string::npos;
}

// Whether the mapping that holds address is marked for large pages ("hg" among its flags).
bool MarkedForLargePages(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= at && at < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return (line + " ").find(" hg ") != std::string::npos;
        }
    }
    return false;
}

TEST(UseLargePagesForTheHeap, ThePartPastTheFirstBytesIsMarked) {
#if !defined(__linux__) || !defined(__GLIBC__)
    GTEST_SKIP() << "the heap is left as it is here";
#endif
    if (!OwnAllocator || !LargePagesOnRequest()) {
        GTEST_SKIP() << "no large pages on request, or another allocator";
    }
    UseLargePagesForTheHeap();
    // Blocks of 1 MiB, well below the size the allocator maps on its own, until the heap
    // has grown past its small part by several large pages.
    constexpr size_t block = size_t{1} << 20;
    std::vector<char*> blocks;
    for (size_t total = 0; total < HeapSmallPart + 12 * block; total += block) {
        blocks.push_back(static_cast<char*>(std::malloc(block)));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), static_cast<int>(blocks.size()), block);
    }
    EXPECT_FALSE(MarkedForLargePages(blocks.front()));
    EXPECT_TRUE(MarkedForLargePages(blocks.back()));
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i][block - 1], static_cast<char>(i + 1));
        std::free(blocks[i]);
    }
}

} // namespace
