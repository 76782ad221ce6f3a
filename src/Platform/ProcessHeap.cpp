#include "Platform/ProcessHeap.h"

#include <chrono>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Orzola::Platform {

namespace {

// Past a page's transition and the deletion of the page it replaced.
constexpr std::chrono::milliseconds settleTime{500};

void releaseFreePages()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

ProcessHeap::ProcessHeap(QObject *parent)
    : QObject(parent)
{
#ifdef __GLIBC__
    // glibc's own starting threshold, held there: by default it rises after the first large
    // block is freed, and the next ones come from the heap, where freed pages stay resident.
    constexpr int largeBlockBytes = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
#endif
    m_release.setSingleShot(true);
    m_release.setInterval(settleTime);
    connect(&m_release, &QTimer::timeout, this, &releaseFreePages);
}

void ProcessHeap::ReleaseFreePagesSoon()
{
    m_release.start();
}

} // namespace Orzola::Platform
