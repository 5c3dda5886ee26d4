// The find tool's content search, side by side with grep in one run: a
// generated tree of 2 000 files totalling 1 GiB, a tenth of them holding the
// text once, walked with the find tool's file test against `grep -rlF TEXT`
// (case-sensitive) and `grep -rliF TEXT` (case-insensitive) over the same
// tree; best of three alternating rounds, the speed ratio printed
// (grep's time / ours: 1.0 means as fast as grep). Then find replace over
// 461 small files against sed -i.bak followed by sync, the time ratio printed.
#include "side_by_side.h"

#include "filetools/content_scanner.h"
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

// A tree of small text files, each holding the text a few times.
void makeReplaceTree(const std::filesystem::path& dir, int files)
{
    std::mt19937 gen(11);
    for (int i = 0; i < files; ++i) {
        const std::filesystem::path folder = dir / ("d" + std::to_string(i % 10));
        std::filesystem::create_directories(folder);
        std::string content;
        for (int line = 0; line < 60; ++line) {
            for (int w = 0; w < 8; ++w)
                content += static_cast<char>('a' + gen() % 26);
            content += line % 10 == 0 ? std::string(" ") + kText + "\n" : std::string(" words and more words\n");
        }
        std::ofstream(folder / ("page" + std::to_string(i) + ".htm"), std::ios::binary) << content;
    }
}

// find replace against sed -i.bak followed by sync, each on a fresh copy
// of the same tree, best of three: the time ratio (ours / theirs).
int replaceSideBySide(int files)
{
    char pattern[] = "/tmp/vantor-replace-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    double ours = 1e300;
    double theirs = 1e300;
    int replaced = 0;
    for (int round = 0; round < 3; ++round) {
        std::filesystem::remove_all(dir / "sed");
        std::filesystem::remove_all(dir / "ours");
        makeReplaceTree(dir / "sed", files);
        makeReplaceTree(dir / "ours", files);
        std::system("sync");
        const std::string sed = "find '" + (dir / "sed").string() + "' -name '*.htm' -exec sed -i.bak 's/" + kText
            + "/SlowGreenTurtle/g' {} + && sync";
        theirs = std::min(theirs, bench::Seconds([&] {
            if (std::system(sed.c_str()) != 0)
                std::exit(1);
        }));
        ours = std::min(ours, bench::Seconds([&] {
            struct Rows final : vantor::IScanSink {
                void AddRow(vantor::ListedEntry e) override { rows.push_back(std::move(e)); }
                void SetStatus(const std::string&) override {}
                std::vector<vantor::ListedEntry> rows;
            } sink;
            vantor::CFindConditions conditions;
            conditions.searchText = kText;
            conditions.caseSensitive = true;
            vantor::ScanRules rules;
            rules.fileTest = [&conditions](const vantor::WalkedEntry& entry) { return conditions.MatchesFind(entry); };
            vantor::ScanCounts counts;
            const std::atomic<bool> stop {false};
            vantor::ScanFolder(vantor::NativePath((dir / "ours").string() + "/"), rules, sink, counts, stop);
            replaced = 0;
            conditions.scanner->BeginRun();
            for (const vantor::ListedEntry& e : sink.rows)
                replaced
                    += conditions.scanner->ReplaceText(e, kText, true, "SlowGreenTurtle") == vantor::ActResult::Done;
            replaced -= static_cast<int>(conditions.scanner->FinishRun().size());
        }));
    }
    std::filesystem::remove_all(dir);
    std::printf("find replace, %d files: ours %.3f s, sed -i.bak + sync %.3f s; time ratio %.2f (goal <= 1.2)\n", files,
        ours, theirs, ours / theirs);
    return replaced == files ? 0 : 1;
}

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
        rules.fileTest = [&conditions](const vantor::WalkedEntry& entry) { return conditions.MatchesFind(entry); };
        // grep writes into a file: with its output on /dev/null GNU grep stops at the first match.
        const std::string command = std::string("grep -rl") + (caseSensitive ? "" : "i") + "F '" + conditions.searchText
            + "' '" + root + "' > '" + dir.string() + ".grep-output'";
        const bench::Times t = bench::BestOfThree(command, root, rules);
        const double ratio = t.theirs / t.ours;
        std::printf("content find (%s): ours %.3f s, grep %.3f s, %ld files listed; speed ratio %.2f (goal >= 1.5)\n",
            caseSensitive ? "case-sensitive" : "case-insensitive", t.ours, t.theirs, t.listed, ratio);
        failures += t.listed != (files + 9) / 10;
    }
    std::filesystem::remove_all(dir);
    std::filesystem::remove(dir.string() + ".grep-output");
    failures += replaceSideBySide(files >= 2000 ? 461 : files);
    return failures == 0 ? 0 : 1;
}
