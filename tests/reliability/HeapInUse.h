#pragma once
// Bytes the process has allocated and not freed yet: the sanitizer allocator's own count under
// AddressSanitizer, glibc's count otherwise. Flat across a loop means nothing piles up.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define KESTA_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTA_HEAP_ASAN 1
#endif
#endif

#ifdef KESTA_HEAP_ASAN
// The sanitizer runtime's public interface (GCC installs no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
inline std::size_t HeapInUse() { return __sanitizer_get_current_allocated_bytes(); }
#else
#include <malloc.h>
inline std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks and blocks of their own mapping
}
#endif
