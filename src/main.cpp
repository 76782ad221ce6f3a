/*
 * Registers the background task factories, then hands control to Program::Main.
 */
#include "App/Program.h"
#include "BackgroundTasks/TaskFactories.h"

int main(int argc, char *argv[])
{
    Orzola::BackgroundTasks::TaskFactories::RegisterAll();
    return Orzola::Program::Main(argc, argv);
}
