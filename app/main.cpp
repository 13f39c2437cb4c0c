// The program. Until the console exists it answers --version and --help and stops.
#include <cstring>
#include <iostream>

#include "platform/foundation/RunLoop.h"

int main(int argc, char** argv) {
    platform::fnd::RunLoop::main().makeCurrentThreadMain();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "corvanella " << CORVANELLA_VERSION << "\n";
            return 0;
        }
    }
    std::cout << "usage: corvanella [--version] [--help]\n";
    return 0;
}
