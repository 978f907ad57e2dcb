// Stands in as the pzbt: handler of a browser: appends its last argument (the address) to the file named by
// ZBT_RECORD_ARGS, then, when a program is named before it, runs that program with the arguments.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv)
{
    const char *path = std::getenv("ZBT_RECORD_ARGS");
    if (!path || argc < 2)
        return 2;
    if (FILE *f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", argv[argc - 1]);
        std::fclose(f);
    }
    if (argc > 2) {
        execv(argv[1], argv + 1);
        return 127;
    }
    return 0;
}
