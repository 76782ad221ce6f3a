#pragma once

namespace Orzola {

/// The process entry.
class Program
{
public:
    Program() = delete;

    /// Runs the application until it ends and returns the process's exit code.
    static int Main(int argc, char *argv[]);
};

} // namespace Orzola
