// Starts a program with a file system that never answers mounted at FOLDER, as a network share
// whose server has gone:
//   lx40k-stalledstart FOLDER PROGRAM [ARGUMENT...]
// The program takes this process's place (its id, its output, its exit) and is the only one that
// sees the mount. Exit code 5 when no such file system can be mounted here, 6 when PROGRAM
// cannot be run.
#include "stalledmount.h"

#include <cstdio>

#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fputs("usage: lx40k-stalledstart FOLDER PROGRAM [ARGUMENT...]\n", stderr);
        return 6;
    }
    if (!mountStalledFileSystem(argv[1]))
        return 5;
    ::execv(argv[2], argv + 2);
    std::perror(argv[2]);
    return 6;
}
