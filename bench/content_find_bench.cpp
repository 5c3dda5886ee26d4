// The find tool's content search, side by side with grep in one run: a
// generated tree of 2 000 files totalling 1 GiB, a tenth of them holding the
// text once, walked with the find tool's file test against `grep -rlF TEXT`
// (case-sensitive) and `grep -rliF TEXT` (case-insensitive) over the same
// tree; best of three alternating rounds, the speed ratio printed
// (grep's time / ours: 1.0 means as fast as grep).
#include "side_by_side.h"

#include "filetools/find_tool.h"
#include "filework/folder_walk.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace {

constexpr const char* kText = "QuickBrownFox";

} // namespace

int main(int argc, char* argv[])
{
    const int files = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::size_t total = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : (std::size_t {1} << 30);
    const std::size_t fileSize = total / static_cast<std::size_t>(files);
    char pattern[] = "/tmp/vantor-find-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    std::printf("making %d files of %zu KiB...\n", files, fileSize / 1024);
    // Lower-case words and line ends; the text's capitals never occur by chance.
    std::string block(fileSize + 65536, ' ');
    std::mt19937 gen(7);
    for (char& c : block) {
        const unsigned r = gen() % 32;
        c = r < 26 ? static_cast<char>('a' + r) : (r < 31 ? ' ' : '\n');
    }
    for (int i = 0; i < files; ++i) {
        const std::filesystem::path folder = dir / ("d" + std::to_string(i % 40));
        if (i < 40)
            std::filesystem::create_directories(folder);
        std::string content = block.substr(static_cast<std::size_t>(i * 31) % 65536, fileSize);
        if (i % 10 == 0)
            content.replace(static_cast<std::size_t>(gen()) % (fileSize - 20), std::strlen(kText), kText);
        std::ofstream(folder / ("page" + std::to_string(i) + ".htm"), std::ios::binary) << content;
    }

    const std::string root = dir.string() + "/";
    int failures = 0;
    for (const bool caseSensitive : {true, false}) {
        vantor::CFindConditions conditions;
        conditions.searchText = caseSensitive ? kText : "quickbrownfox";
        conditions.caseSensitive = caseSensitive;
        vantor::ScanRules rules;
        rules.fileTest = [&conditions](const std::string& path, const vantor::EntryInfo& entry) {
            return conditions.MatchesFind(path, entry);
        };
        // grep writes into a file: with its output on /dev/null GNU grep stops at the first match.
        const std::string command = std::string("grep -rl") + (caseSensitive ? "" : "i") + "F '"
                                    + conditions.searchText + "' '" + root + "' > '" + dir.string() + ".grep-output'";
        const bench::Times t = bench::BestOfThree(command, root, rules);
        const double ratio = t.theirs / t.ours;
        std::printf("content find (%s): ours %.3f s, grep %.3f s, %ld files listed; speed ratio %.2f (goal >= 0.8)\n",
            caseSensitive ? "case-sensitive" : "case-insensitive", t.ours, t.theirs, t.listed, ratio);
        failures += t.listed != (files + 9) / 10;
    }
    std::filesystem::remove_all(dir);
    std::filesystem::remove(dir.string() + ".grep-output");
    return failures == 0 ? 0 : 1;
}
