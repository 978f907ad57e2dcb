// Stands in for the program as the pzbt: handler of a browser: appends its arguments, one a line, to the file
// named by ZBT_RECORD_ARGS.
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const char *path = std::getenv("ZBT_RECORD_ARGS");
    if (!path)
        return 2;
    FILE *f = std::fopen(path, "a");
    if (!f)
        return 1;
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return 0;
}
