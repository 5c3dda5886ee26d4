/*
 * Turns the process arguments into one RunTool call and its result into the exit status.
 */
#include "vantor_tool/commands.h"

#include <iostream>

int main(int argc, char* argv[])
{
    // Must come before any stream output to take effect reliably.
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int rc = vantor::tool::RunTool(args, std::cout, std::cerr);
    std::cout.flush();
    return rc;
}
