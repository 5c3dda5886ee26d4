// Side-by-side speed of the download client and the ZIP extraction against the
// standard tools, in one run on this machine:
//   DownloadToFile of a 1 GiB body from a loopback server  vs  curl -o
//   ExtractFirstEntry of a deflated 200 MB entry            vs  unzip
// Each side runs several rounds; the best time counts. Sizes can be made
// smaller for a quick look: transfer_bench [DOWNLOAD_MIB] [ZIP_MB].
#include "common/web_downloader.h"
#include "common/zip_extract.h"

#include <httplib.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr int kRounds = 5;

double timeOnce(const std::function<bool()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    if (!run()) {
        std::fprintf(stderr, "a round failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Rounds alternate between the two sides, so both meet the same machine state;
// the best round of each side counts.
std::pair<double, double> bestSeconds(const std::function<bool()>& ours, const std::function<bool()>& theirs)
{
    double bestOurs = 1e300;
    double bestTheirs = 1e300;
    for (int i = 0; i < kRounds; ++i) {
        bestTheirs = std::min(bestTheirs, timeOnce(theirs));
        bestOurs = std::min(bestOurs, timeOnce(ours));
    }
    return {bestOurs, bestTheirs};
}

void report(const char* what, double bytes, double ours, double theirs, const char* tool, double goal)
{
    std::printf("%s\n", what);
    std::printf("  %-18s %8.1f MiB/s\n", tool, bytes / theirs / (1 << 20));
    std::printf("  %-18s %8.1f MiB/s\n", "vantor", bytes / ours / (1 << 20));
    std::printf("  throughput ratio (vantor / %s): %.3f (goal >= %.2f)\n", tool, theirs / ours, goal);
}

void benchDownload(const std::filesystem::path& dir, std::size_t mib)
{
    const std::size_t size = mib << 20;
    std::string block(1 << 20, '\0');
    std::mt19937 gen(1);
    for (auto& c : block)
        c = static_cast<char>(gen());
    httplib::Server server;
    server.Get("/big", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            size, "application/octet-stream", [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                const std::size_t at = offset % block.size();
                const std::size_t n = std::min(length, block.size() - at);
                return sink.write(block.data() + at, n);
            });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big";
    const std::string out = (dir / "download.bin").string();

    const auto [ours, theirs] = bestSeconds(
        [&] {
            vantor::CWebDownloader client;
            return client.DownloadToPath(url, out, nullptr) == 0 && std::filesystem::file_size(out) == size;
        },
        [&] {
            const std::string command = "curl -s -o '" + out + "' '" + url + "'";
            return std::system(command.c_str()) == 0 && std::filesystem::file_size(out) == size;
        });
    server.stop();
    thread.join();
    std::filesystem::remove(out);
    report(("DownloadToFile, " + std::to_string(mib) + " MiB over loopback").c_str(), double(size), ours, theirs,
        "curl -o", 0.9);
}

void benchUnzip(const std::filesystem::path& dir, std::size_t mb)
{
    // Text-like data: words from a small vocabulary, so deflate has real work.
    const std::size_t size = mb * 1000 * 1000;
    static const char* words[] = {"flash ", "game ", "vantor ", "update ", "catalogue ", "portal ", "tab ", "play ",
        "window ", "\xD3\xCE\xCF\xB7 ", "\xCA\xFD\xBE\xDD\r\n", "12345 "};
    std::string data;
    data.reserve(size + 16);
    std::mt19937 gen(7);
    while (data.size() < size)
        data += words[gen() % 12];
    data.resize(size);

    const std::string archive = (dir / "big.zip").string();
    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info {};
    zipOpenNewFileInZip64(zip, "payload.txt", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 1);
    zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
    data.clear();
    data.shrink_to_fit();
    const std::filesystem::path extracted = dir / "payload.txt";

    const auto [ours, theirs] = bestSeconds(
        [&] {
            std::string outPath;
            return vantor::ExtractFirstEntry(archive, outPath) == 0 && std::filesystem::file_size(extracted) == size;
        },
        [&] {
            const std::string command = "unzip -o -qq '" + archive + "' -d '" + dir.string() + "'";
            return std::system(command.c_str()) == 0 && std::filesystem::file_size(extracted) == size;
        });
    report(("ExtractFirstEntry, deflated " + std::to_string(mb) + " MB entry").c_str(), double(size), ours, theirs,
        "unzip", 0.9);
}

} // namespace

int main(int argc, char* argv[])
{
    const std::size_t downloadMib = argc > 1 ? std::stoul(argv[1]) : 1024;
    const std::size_t zipMb = argc > 2 ? std::stoul(argv[2]) : 200;
    char pattern[] = "/tmp/vantor-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    benchDownload(dir, downloadMib);
    benchUnzip(dir, zipMb);
    std::filesystem::remove_all(dir);
    return 0;
}
