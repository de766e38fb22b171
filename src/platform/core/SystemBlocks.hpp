#pragma once
// An allocator that takes large blocks (a picture's pixels) straight from the system, so that
// freeing one gives its memory back at once. malloc keeps what it frees for reuse, and once a
// large block has been freed it serves later blocks of that size from its heap, where a freed
// block stays resident: a page's pictures, let go, would go on costing their size. Small
// blocks go through operator new as usual.

#include <cstddef>
#include <new>

namespace llyfr {

#if defined(__SANITIZE_ADDRESS__)
#define LLYFR_SYSTEM_BLOCKS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LLYFR_SYSTEM_BLOCKS_CHECKED 1
#endif
#endif

namespace system_blocks {
// Blocks of at least this many bytes are mapped. Under AddressSanitizer none is: its checks
// of overruns and use after free cover only what goes through its own allocator.
#if defined(LLYFR_SYSTEM_BLOCKS_CHECKED)
inline constexpr size_t MIN_BYTES = static_cast<size_t>(-1);
#else
inline constexpr size_t MIN_BYTES = 256 * 1024;
#endif
// Throws std::bad_alloc when the system has no memory to give.
void* map(size_t bytes);
void unmap(void* p, size_t bytes) noexcept;
// Hands the free pages inside malloc's heaps back to the system (what large, short-lived work
// such as decoding a bundle left there). A few milliseconds at most; main thread, at a calm moment.
void trim() noexcept;
}  // namespace system_blocks

template <class T>
struct SystemBlockAllocator {
    using value_type = T;

    SystemBlockAllocator() = default;
    template <class U>
    SystemBlockAllocator(const SystemBlockAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        const size_t bytes = n * sizeof(T);
        if (bytes < system_blocks::MIN_BYTES) return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(system_blocks::map(bytes));
    }
    void deallocate(T* p, size_t n) noexcept {
        const size_t bytes = n * sizeof(T);
        if (bytes < system_blocks::MIN_BYTES)
            ::operator delete(p);
        else
            system_blocks::unmap(p, bytes);
    }

    template <class U>
    bool operator==(const SystemBlockAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace llyfr
