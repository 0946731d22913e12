#pragma once
// Every heap allocation of the process passes through these replacements, so a benchmark can read
// off how many a frame makes. Include this header from exactly one source file of a benchmark
// program: it defines the global allocation functions.
//
// They stay out of line: once a malloc-backed new is inlined, the compiler pairs the malloc with a
// delete and warns of a mismatch that is not there.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace allocation_counter_detail {
inline std::size_t count = 0;

inline void* allocate(std::size_t size) {
    ++count;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace allocation_counter_detail

// Heap allocations made so far by the whole process.
inline std::size_t heapAllocations() {
    return allocation_counter_detail::count;
}

[[gnu::noinline]] void* operator new(std::size_t size) {
    return allocation_counter_detail::allocate(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    return allocation_counter_detail::allocate(size);
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocation_counter_detail::count;
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++allocation_counter_detail::count;
    return std::malloc(size ? size : 1);
}
// Scene nodes are over-aligned, so they come through here.
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t align) {
    ++allocation_counter_detail::count;
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
