#pragma once
// Bytes the process holds from its allocator (the address sanitizer's when it runs): a measure
// of memory that does not depend on timing or on what the system lends the process.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define CORVANELLA_COUNTS_SANITIZER_BYTES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANELLA_COUNTS_SANITIZER_BYTES 1
#endif
#endif

#if defined(CORVANELLA_COUNTS_SANITIZER_BYTES)
// The sanitizer runtime's own count (its header is not installed with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace corvanella::test {

inline std::size_t allocatedBytes() {
#if defined(CORVANELLA_COUNTS_SANITIZER_BYTES)
    return __sanitizer_get_current_allocated_bytes();
#else
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

}  // namespace corvanella::test
