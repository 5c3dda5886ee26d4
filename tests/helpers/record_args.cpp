// Stands in for a program the system starts: appends one line per argument to
// the file named by RECORD_ARGS_FILE, then a line "--" to close the call.
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    const char* path = std::getenv("RECORD_ARGS_FILE");
    if (path == nullptr)
        return 2;
    FILE* f = std::fopen(path, "ab");
    if (f == nullptr)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    std::fprintf(f, "--\n");
    std::fclose(f);
    return 0;
}
