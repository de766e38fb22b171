/*
 * Maps and unmaps private anonymous pages, and on glibc asks malloc to release free heap memory;
 * elsewhere trim() does nothing.
 */
#include "platform/core/SystemBlocks.hpp"

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace llyfr::system_blocks {

void* map(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap signals failure with MAP_FAILED, not null.
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}

void unmap(void* p, size_t bytes) noexcept {
    if (p) munmap(p, bytes);
}

void trim() noexcept {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace llyfr::system_blocks
