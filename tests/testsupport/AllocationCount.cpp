/*
 * Sends the plain, array and nothrow forms of operator new through one function that counts
 * requests while counting is on and takes the memory from malloc, which is why the matching
 * deletes call free.
 */
#include "AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so both are ready for allocations made by other files' static
// constructors.
std::atomic<bool> counting{false};
std::atomic<long> requests{0};

void* take(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        requests.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing forms would report as bad_alloc, so zero bytes
    // become one.
    return std::malloc(size ? size : 1);
}
} // namespace

namespace TovTest {
void countAllocations(bool on) { counting = on; }
long allocationsCounted() { return requests.load(); }
void resetAllocationCount() { requests = 0; }
} // namespace TovTest

void* operator new(std::size_t size)
{
    if (void* p = take(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* p = take(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return take(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
