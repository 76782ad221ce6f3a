#pragma once

namespace Orzola::BackgroundTasks {

/// Puts the background agents (the tile and reminder tasks, the voice-command service) into
/// the task registry under their entry points.
class TaskFactories
{
public:
    TaskFactories() = delete;

    static void RegisterAll();
};

} // namespace Orzola::BackgroundTasks
