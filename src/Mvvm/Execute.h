#pragma once

#include <functional>

namespace Orzola::Mvvm {

/// Runs work on the UI thread: at once when called there, queued otherwise.
class Execute
{
public:
    static void OnUIThread(std::function<void()> action);
};

} // namespace Orzola::Mvvm
