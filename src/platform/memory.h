// How the process takes its memory from the system.
#pragma once

#include <cstddef>

// Puts the heap beyond its first HeapSmallPart bytes on large memory pages where the system
// offers them on request (Linux with the C library's allocator): a large node's table of areas
// and its files then cost the kernel a page fault for every 2 MiB touched instead of every
// 4 KiB, and the processor fewer address-translation misses. The part of the heap that stays
// on small pages keeps a small node's memory as it was. Up to 1 GiB of address space (at most
// half the memory, a quarter of a limit on the process's data) is set aside for the heap at
// once and kept until exit; none of it is used before it is touched. Call once, at the start of
// main, before any thread starts. Elsewhere, or where the system says no, it does nothing.
void UseLargePagesForTheHeap();

constexpr size_t HeapSmallPart = size_t{16} << 20;
