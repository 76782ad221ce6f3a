#include "Platform/ProcessHeap.h"

// Any C library header tells whether it is glibc.
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Orzola::Platform {

void ProcessHeap::KeepLargeBlocksMapped()
{
#ifdef __GLIBC__
    // glibc's own starting threshold, held there: by default it rises after the first large
    // block is freed, and the next ones come from the heap, where freed pages stay resident.
    constexpr int largeBlockBytes = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
#endif
}

} // namespace Orzola::Platform
