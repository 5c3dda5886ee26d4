// An update run over a manifest whose files are all current, against md5sum
// over the same files, side by side in one run (best of several rounds,
// alternating): 1000 files of 64 KiB, then 20 files of 50 MiB. md5sum reads one
// file after another; the update digests on every core.
// Usage: update_bench [FILES KIB_PER_FILE]   (one run of that size only)
#include "common/md5.h"
#include "launcher/update_run.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

namespace {

class NoView final : public vantor::IUpdateView {
public:
    bool BarAlive() const override { return false; }
    bool LabelAlive() const override { return false; }
    void SetBarRange(std::int64_t) override {}
    void SetBarPosition(std::int64_t) override {}
    void SetLabel(const std::string&) override {}
    void SetStatus(const std::string&) override {}
};

double seconds(const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void benchUpdate(int files, std::size_t kib)
{
    char pattern[] = "/tmp/vantor-update-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    std::filesystem::create_directories(dir / "data/files");

    std::string manifest = "<html>\r\n[FILE_LIST_BEGIN]\r\n";
    std::string names;
    std::mt19937 gen(3);
    std::string data(kib * 1024, '\0');
    for (int i = 0; i < files; ++i) {
        for (auto& c : data)
            c = static_cast<char>(gen());
        const std::string name = "data/files/f" + std::to_string(i) + ".bin";
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
        manifest += vantor::CMd5::HexOf(data.data(), data.size()) + " data\\files\\f" + std::to_string(i)
            + ".bin http://127.0.0.1:9/never\r\n";
        names += " " + name;
    }
    manifest += "[FILE_LIST_END]\r\n[HTML_END]\r\n";

    httplib::Server server;
    server.Get("/vantor/main.asp",
        [&](const httplib::Request&, httplib::Response& res) { res.set_content(manifest, "text/html"); });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::filesystem::current_path(dir);
    const vantor::InstallFolder folder(dir.string() + "/");
    const std::string updateServer = "http://127.0.0.1:" + std::to_string(port);
    const std::string command = "md5sum" + names + " > /dev/null";
    NoView view;
    double ours = 1e300;
    double theirs = 1e300;
    for (int round = 0; round < 5; ++round) {
        theirs = std::min(theirs, seconds([&] {
            if (std::system(command.c_str()) != 0)
                std::exit(1);
        }));
        ours = std::min(ours, seconds([&] {
            const auto report = vantor::RunUpdate(folder, updateServer, view);
            if (report.current != files)
                std::exit(1);
        }));
    }
    server.stop();
    thread.join();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);

    std::printf("update run over %d current files of %zu KiB\n", files, kib);
    std::printf("  md5sum            %8.1f ms\n", theirs * 1000);
    std::printf("  RunUpdate         %8.1f ms\n", ours * 1000);
    std::printf("  time ratio (RunUpdate / md5sum): %.3f (goal <= 0.60)\n", ours / theirs);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 2) {
        benchUpdate(std::atoi(argv[1]), std::stoul(argv[2]));
        return 0;
    }
    benchUpdate(1000, 64);
    benchUpdate(20, 50 * 1024);
    return 0;
}
