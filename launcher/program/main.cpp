// The program's entry point.
#include "launcher/launcher.h"

int main(int argc, char** argv) {
    corvane::exitProgram(corvane::launcherMain(argc, argv));
}
