#pragma once

namespace Orzola::Platform {

/// The process's heap under glibc; elsewhere it is left as it is.
class ProcessHeap
{
public:
    /// Large blocks (decoded pictures, a software renderer's textures) keep mappings of their
    /// own from now on, returned to the system when they are freed.
    static void KeepLargeBlocksMapped();
};

} // namespace Orzola::Platform
