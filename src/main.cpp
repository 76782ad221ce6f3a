#include "App/Program.h"

int main(int argc, char *argv[])
{
    return Orzola::Program::Main(argc, argv);
}
