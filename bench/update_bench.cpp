// The launcher's update run, side by side with standard tools in one run:
// - over a manifest whose files are all current, against md5sum over the same
//   files (best of several rounds, alternating): 1000 files of 64 KiB, then 20
//   of 50 MiB. md5sum reads one file after another; the update digests on
//   every core.
// - a full update (nothing installed) of 1000 files of 64 KiB from
//   bench/file_server in a process of its own, against curl fetching the same
//   addresses in one process (over one connection);
// - the bytes the run reads and writes on the disk (/proc/self/io) for a full
//   update of 20 files of 50 MiB, against the files' size.
// Usage: update_bench [FILES KIB_PER_FILE]   (runs of that size only)
#include "bench_support.h"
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
    const vantor::InstallFolder folder(vantor::NativePath(dir.string() + "/"));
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

// The bytes this process has read from and written to the disk.
std::pair<std::int64_t, std::int64_t> diskBytes()
{
    std::FILE* io = std::fopen("/proc/self/io", "r");
    std::int64_t read = -1;
    std::int64_t written = -1;
    char key[64];
    long long value = 0;
    while (io != nullptr && std::fscanf(io, "%63s %lld", key, &value) == 2) {
        if (std::string(key) == "read_bytes:")
            read = value;
        else if (std::string(key) == "write_bytes:")
            written = value;
    }
    if (io != nullptr)
        std::fclose(io);
    return {read, written};
}

// A full update against curl over the same addresses; then, for large
// files, the disk bytes of one full update.
void benchFullUpdate(int files, std::size_t kib, bool countBytes)
{
    // On the disk the programs are installed on, not in memory.
    const std::filesystem::path dir
        = std::filesystem::canonical("/proc/self/exe").parent_path() / ("full-update-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    bench::ServerProcess server(bench::serverProgram(), {"1", std::to_string(files), std::to_string(kib)});
    const std::string updateServer = "http://127.0.0.1:" + std::to_string(server.Port());
    const vantor::InstallFolder folder(vantor::NativePath(dir.string() + "/install/"));
    std::string config;
    for (int n = 0; n < files; ++n)
        config += "url = \"" + updateServer + "/f/" + std::to_string(n) + "\"\noutput = \"" + (dir / "curl").string()
            + "/f" + std::to_string(n) + ".bin\"\n";
    {
        std::FILE* f = std::fopen((dir / "curl.conf").c_str(), "w");
        std::fputs(config.c_str(), f);
        std::fclose(f);
    }
    NoView view;
    const auto fresh = [&](const char* what) {
        std::filesystem::remove_all(dir / what);
        std::filesystem::create_directories(dir / what);
    };
    const std::size_t total = static_cast<std::size_t>(files) * kib * 1024;
    if (!countBytes) {
        // Each round starts from an empty folder and a clean disk: the last
        // round's files are moved aside and everything written before is on
        // the disk, so neither side pays for the other's files.
        int aside = 0;
        const auto clean = [&](const char* what) {
            if (std::filesystem::exists(dir / what))
                std::filesystem::rename(dir / what, dir / ("old-" + std::to_string(aside++)));
            std::filesystem::create_directories(dir / what);
            ::sync();
        };
        double ours = 1e300;
        double theirs = 1e300;
        for (int round = 0; round < bench::kRounds; ++round) {
            clean("curl");
            theirs = std::min(theirs, bench::timeOnce([&] {
                const std::string command = "curl -s -K '" + (dir / "curl.conf").string() + "'";
                return std::system(command.c_str()) == 0;
            }));
            clean("install");
            ours = std::min(ours,
                bench::timeOnce([&] { return vantor::RunUpdate(folder, updateServer, view).installed == files; }));
        }
        std::printf("full update of %d files of %zu KiB from a server process\n", files, kib);
        std::printf("  curl (one process) %8.1f MiB/s\n", double(total) / theirs / (1 << 20));
        std::printf("  RunUpdate          %8.1f MiB/s\n", double(total) / ours / (1 << 20));
        std::printf("  throughput ratio (RunUpdate / curl): %.3f (goal >= 0.90)\n", theirs / ours);
    } else {
        fresh("install");
        ::sync();
        const auto before = diskBytes();
        if (vantor::RunUpdate(folder, updateServer, view).installed != files)
            std::exit(1);
        const auto after = diskBytes();
        const double read = double(after.first - before.first) / double(total);
        const double written = double(after.second - before.second) / double(total);
        std::printf("disk bytes of a full update of %d files of %zu KiB\n", files, kib);
        std::printf("  bytes written ratio (written / files' size): %.3f (goal <= 1.05)\n", written);
        std::printf("  bytes read ratio (read / files' size): %.3f (goal <= 0.05)\n", read);
    }
    std::filesystem::remove_all(dir);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 2) {
        const int files = std::atoi(argv[1]);
        const std::size_t kib = std::stoul(argv[2]);
        benchUpdate(files, kib);
        benchFullUpdate(files, kib, false);
        benchFullUpdate(files, kib, true);
        return 0;
    }
    benchUpdate(1000, 64);
    benchUpdate(20, 50 * 1024);
    benchFullUpdate(1000, 64, false);
    benchFullUpdate(20, 50 * 1024, true);
    return 0;
}
