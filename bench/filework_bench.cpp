// The file tools' costs, side by side with standard tools in one run:
//  - ScanFolder with the junk rules over a generated tree of 200 000 files
//    (a home folder of 200 folders) against `find ROOT -type f -printf
//    '%s %T@ %p\n'` over the same tree (best of three alternating rounds);
//  - the tick list filled with 10 000 and with 100 000 rows, all ticked and
//    inverted: the time per row at both sizes, and the memory per row.
#include "side_by_side.h"

#include "cleaner/junk_rules.h"
#include "filework/ui/tick_list.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const int files = argc > 1 ? std::atoi(argv[1]) : 200000;
    char pattern[] = "/tmp/vantor-filework-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    const std::filesystem::path home = dir / "home";
    std::printf("making %d files...\n", files);
    for (int i = 0; i < files; ++i) {
        const std::filesystem::path folder = home / ("f" + std::to_string(i % 200));
        if (i < 200)
            std::filesystem::create_directories(folder);
        std::ofstream(folder / ("file" + std::to_string(i) + (i % 10 == 0 ? ".tmp" : ".txt"))) << "x";
    }
    const vantor::JunkRoots roots {home.string() + "/", home.string() + "/.local/share/", home.string() + "/.cache/",
        {dir.string() + "/tmp/"}, {}};
    const vantor::CJunkRules rules(roots, vantor::fs::CurrentUser(), std::time(nullptr));
    const std::string command = "find '" + home.string() + "' -type f -printf '%s %T@ %p\\n' > /dev/null";
    const bench::Times t = bench::BestOfThree(command, home.string() + "/", rules.AsScanRules());
    std::printf(
        "ScanFolder with the junk rules, %d files (%ld junk)\n  find -printf %10.1f ms\n  ScanFolder   %10.1f ms\n"
        "  time ratio (ScanFolder / find): %.3f (goal <= 0.70)\n",
        files, t.listed, t.theirs * 1000, t.ours * 1000, t.ours / t.theirs);
    std::filesystem::remove_all(dir);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const int rows : {10000, 100000}) {
        vantor::CTickList list;
        list.resize(600, 400);
        list.show();
        QCoreApplication::processEvents();
        const long before = residentKiB();
        const double took = bench::Seconds([&] {
            for (int done = 0; done < rows; done += 1000) {
                std::vector<vantor::ListedEntry> batch;
                for (int i = done; i < done + 1000; ++i) {
                    vantor::ListedEntry e {
                        vantor::NativePath("/home/user/.cache/app/file" + std::to_string(i)), 12, {}};
                    e.status.size = i;
                    batch.push_back(std::move(e));
                }
                list.Model().AppendRows(std::move(batch));
                QCoreApplication::processEvents();
            }
            list.Model().SelectAll();
            list.Model().InvertSelection();
            QCoreApplication::processEvents();
        });
        std::printf("tick list, %6d rows: %.3f us per row (fill, tick all, invert), %.0f bytes per row\n", rows,
            took * 1e6 / rows, double(residentKiB() - before) * 1024 / rows);
    }
    return 0;
}
