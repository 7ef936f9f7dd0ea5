// The program's entry point.
#include "launcher/launcher.h"

int main(int argc, char** argv) {
    return corvane::launcherMain(argc, argv);
}
