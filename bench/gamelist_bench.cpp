// Opening the list of every game (offscreen) for a catalogue of 10 000 games
// and one of 1 000 000: the time until the list is shown and the memory the
// process adds for it, and the ratios of the large to the small. Each size
// runs in a process of its own, so neither counts the other's memory. At the
// end of the large list (scrolled there), a click on "打开游戏" must choose that
// game.
// Usage: gamelist_bench [SMALL LARGE]
#include "core/charsets.h"
#include "games/search.h"
#include "games/ui/game_list_view.h"

#include <QApplication>
#include <QScrollBar>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// The process's resident memory, in bytes.
long long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

void writeCatalogue(const std::filesystem::path& file, int games)
{
    const char* words[] = {"美女", "赛车", "射击", "公主", "换装", "冒险", "小鸟", "坦克", "足球", "消除"};
    const char* categories[] = {"休闲", "益智", "动作", "射击", "体育", "赛车", "女生", "经典"};
    std::mt19937 gen(5);
    std::string plain;
    plain.reserve(static_cast<std::size_t>(games) * 90);
    for (int i = 0; i < games; ++i)
        plain += vantor::Gbk(categories[gen() % 8]) + "\t"
            + vantor::Gbk(std::string(words[gen() % 10]) + words[gen() % 10] + std::to_string(i))
            + "\thttp://www.portc.example/games/" + std::to_string(i) + ".htm\r\n";
    std::ofstream(file, std::ios::binary).write(plain.data(), static_cast<std::streamsize>(plain.size()));
}

// One size, in this process: prints "TIME_MS MEMORY_BYTES" on its last line.
int runOne(int argc, char* argv[], int games)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    char pattern[] = "/tmp/vantor-gamelist-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    writeCatalogue(dir / "gamelist.dat", games);
    vantor::GameCatalogue catalogue;
    catalogue.LoadMainCatalogue(vantor::NativePath((dir / "gamelist.dat").string()), "");
    std::filesystem::remove_all(dir);
    if (catalogue.mainCatalogue.Count() != games) {
        std::fprintf(stderr, "the catalogue holds %d games, not %d\n", catalogue.mainCatalogue.Count(), games);
        return 1;
    }

    QWidget window;
    window.resize(800, 600);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QApplication::processEvents();

    // The first opening: time and memory. Then the best of a few more for the time.
    double best = 1e300;
    long long added = 0;
    for (int round = 0; round < 5; ++round) {
        const long long before = residentBytes();
        const auto start = std::chrono::steady_clock::now();
        auto* games_ = new vantor::GameListView(QString::fromUtf8("加入收藏"), QString::fromUtf8("收藏"), &window);
        vantor::SearchResult result = vantor::SearchGames(catalogue, "", vantor::Gbk("所有游戏"));
        games_->Model().ShowFound(std::move(result.rows));
        games_->List().setGeometry(0, 0, 800, 600);
        games_->List().show();
        games_->List().viewport()->repaint();
        QApplication::processEvents();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (round == 0)
            added = residentBytes() - before;
        best = std::min(best, ms);
        if (games_->List().rowCount() != games) {
            std::fprintf(stderr, "the list shows %d rows\n", games_->List().rowCount());
            return 1;
        }
        if (round == 4) {
            // At the end of the list, a click on the last row's "打开游戏".
            games_->List().scrollToBottom();
            QApplication::processEvents();
            int chosenRow = -1;
            int chosenColumn = -1;
            QObject::connect(&games_->List(), &vantor::CStyledView::CellChosen, [&](int row, int column) {
                chosenRow = row;
                chosenColumn = column;
            });
            const QModelIndex last = games_->Model().index(games - 1, static_cast<int>(vantor::GameListColumn::Play));
            QTest::mouseClick(games_->List().viewport(), Qt::LeftButton, {}, games_->List().visualRect(last).center());
            const std::string expected(catalogue.mainCatalogue.Record(games - 1).PageUrl());
            if (chosenRow != games - 1 || chosenColumn != static_cast<int>(vantor::GameListColumn::Play)
                || games_->PageUrl(chosenRow) != expected) {
                std::fprintf(stderr, "the click at the end chose row %d, column %d\n", chosenRow, chosenColumn);
                return 1;
            }
            std::printf("  the last game's \"打开游戏\" opens %s\n", expected.c_str());
        }
        delete &games_->List();
    }
    std::printf("%.3f %lld\n", best, added);
    return 0;
}

struct Measured {
    double ms = 0;
    long long bytes = 0;
};

Measured runChild(const char* self, int games)
{
    const std::string command = std::string("'") + self + "' --one " + std::to_string(games);
    FILE* out = ::popen(command.c_str(), "r");
    Measured m;
    char line[512];
    std::string last;
    while (out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
        last = line;
        if (last.starts_with("  "))
            std::fputs(line, stdout);
    }
    if (out == nullptr || ::pclose(out) != 0 || std::sscanf(last.c_str(), "%lf %lld", &m.ms, &m.bytes) != 2) {
        std::fprintf(stderr, "the run of %d games failed\n", games);
        std::exit(1);
    }
    return m;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && std::string(argv[1]) == "--one")
        return runOne(argc, argv, std::atoi(argv[2]));
    const int small = argc > 2 ? std::atoi(argv[1]) : 10000;
    const int large = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const Measured a = runChild(argv[0], small);
    const Measured b = runChild(argv[0], large);
    // Memory is compared from a floor of 1 MiB: below that the process's own
    // noise decides.
    const double floor = 1 << 20;
    std::printf("the list of every game, offscreen\n");
    std::printf("  %7d games: shown in %8.2f ms, memory added %8.2f MiB\n", small, a.ms, double(a.bytes) / (1 << 20));
    std::printf("  %7d games: shown in %8.2f ms, memory added %8.2f MiB\n", large, b.ms, double(b.bytes) / (1 << 20));
    std::printf("  time ratio (%d / %d games): %.3f (goal <= 1.50)\n", large, small, b.ms / a.ms);
    std::printf("  memory added ratio (%d / %d games): %.3f (goal <= 1.50)\n", large, small,
        std::max(double(b.bytes), floor) / std::max(double(a.bytes), floor));
    return 0;
}
