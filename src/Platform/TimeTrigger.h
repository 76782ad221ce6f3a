#pragma once

namespace Orzola::Platform {

/// When a background task runs: once, FreshnessTime minutes after its registration, or every
/// FreshnessTime minutes.
struct TimeTrigger
{
    unsigned int FreshnessTime = 0;
    bool OneShot = false;
};

} // namespace Orzola::Platform
