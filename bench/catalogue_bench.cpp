// A generated catalogue of 1 000 000 games (about 83 MB, scrambled): loading it
// against `wc -l` over the unscrambled file, and SearchGames for a two-word
// keyword against `grep -c` of one of the words over the same file; side by
// side in one run, best of several alternating rounds.
#include "core/charsets.h"
#include "core/section_file.h"
#include "games/search.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace {

double seconds(const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(const char* what, double ours, double theirs, const char* tool, double goal)
{
    std::printf("%s\n  %-22s %8.2f ms\n  %-22s %8.2f ms\n  time ratio (vantor / %s): %.3f (goal <= %.2f)\n", what, tool,
        theirs * 1000, "vantor", ours * 1000, tool, ours / theirs, goal);
}

} // namespace

int main(int argc, char* argv[])
{
    const int games = argc > 1 ? std::atoi(argv[1]) : 1000000;
    char pattern[] = "/tmp/vantor-catalogue-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    const std::string key = "k3v9q2m7x1p8w4z6";

    // Names from a vocabulary of Chinese words, long page addresses: about 100 bytes a game.
    const char* words[] = {"美女", "赛车", "射击", "公主", "换装", "冒险", "小鸟", "坦克", "足球", "消除", "连连看",
        "僵尸", "忍者", "飞机", "宝石", "跑酷", "钓鱼", "篮球", "拼图", "迷宫"};
    const char* categories[] = {"休闲", "益智", "动作", "射击", "体育", "赛车", "女生", "经典"};
    std::mt19937 gen(11);
    std::string plain;
    plain.reserve(static_cast<std::size_t>(games) * 110);
    for (int i = 0; i < games; ++i) {
        std::string name = std::string(words[gen() % 20]) + words[gen() % 20] + words[gen() % 20] + std::to_string(i);
        plain += vantor::Gbk(categories[gen() % 8]) + "\t" + vantor::Gbk(name)
            + "\thttp://www.portc.example/games/2026/" + std::to_string(gen() % 100000) + "/play-" + std::to_string(i)
            + ".htm\r\n";
    }
    std::string scrambled = plain;
    vantor::CTextReader::XorWithKey(scrambled.data(), scrambled.size(), key);
    std::ofstream(dir / "plain.txt", std::ios::binary).write(plain.data(), static_cast<std::streamsize>(plain.size()));
    std::ofstream(dir / "gamelist.dat", std::ios::binary)
        .write(scrambled.data(), static_cast<std::streamsize>(scrambled.size()));

    const std::string word1 = vantor::Gbk("美女");
    const std::string word2 = vantor::Gbk("赛车");
    // grep reads the GBK word from a file, so the command line stays ASCII.
    std::ofstream(dir / "word.txt", std::ios::binary) << word1;
    // The tools write into a file: GNU grep stops at the first match when its
    // output is /dev/null, which would time something else than a count.
    const std::string out = "'" + (dir / "tool-output.txt").string() + "'";
    const std::string wc = "wc -l '" + (dir / "plain.txt").string() + "' > " + out;
    const std::string grep = "LC_ALL=C grep -c -F -f '" + (dir / "word.txt").string() + "' '"
        + (dir / "plain.txt").string() + "' > " + out;

    vantor::GameCatalogue catalogue;
    double load = 1e300, wcTime = 1e300, search = 1e300, grepTime = 1e300;
    std::size_t rows = 0;
    for (int round = 0; round < 9; ++round) {
        wcTime = std::min(wcTime, seconds([&] { std::system(wc.c_str()); }));
        load = std::min(load, seconds([&] {
            catalogue.categories.Clear();
            catalogue.LoadMainCatalogue(vantor::NativePath((dir / "gamelist.dat").string()), key);
        }));
        grepTime = std::min(grepTime, seconds([&] { std::system(grep.c_str()); }));
        search = std::min(search, seconds([&] {
            rows = vantor::SearchGames(catalogue, word1 + " " + word2, vantor::Gbk("所有")).rows.size();
        }));
    }
    std::printf("catalogue of %d games, %.1f MB; the search found %zu rows\n", catalogue.mainCatalogue.Count(),
        double(plain.size()) / 1e6, rows);
    report("loading the scrambled catalogue", load, wcTime, "wc -l", 1.0);
    report("SearchGames, two words", search, grepTime, "grep -c", 0.2);
    std::filesystem::remove_all(dir);
    return 0;
}
