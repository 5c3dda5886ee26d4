// Side-by-side speed of the download client and the ZIP extraction against the
// standard tools, in one run on this machine:
//   DownloadToFile of a 1 GiB body from a loopback server  vs  curl -o
//     (the server is bench/file_server, a process of its own)
//   ExtractFirstEntry of a deflated 200 MB entry            vs  unzip
// Each side runs several rounds; the best time counts. Sizes can be made
// smaller for a quick look: transfer_bench [DOWNLOAD_MIB] [ZIP_MB].
#include "bench_support.h"
#include "common/web_downloader.h"
#include "common/zip_extract.h"

#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

namespace {

using namespace bench;

void report(const char* what, double bytes, double ours, double theirs, const char* tool, double goal)
{
    std::printf("%s\n", what);
    std::printf("  %-18s %8.1f MiB/s\n", tool, bytes / theirs / (1 << 20));
    std::printf("  %-18s %8.1f MiB/s\n", "vantor", bytes / ours / (1 << 20));
    std::printf("  throughput ratio (vantor / %s): %.3f (goal >= %.2f)\n", tool, theirs / ours, goal);
}

void benchDownload(const std::filesystem::path& dir, std::size_t mib, const std::string& server)
{
    const std::size_t size = mib << 20;
    ServerProcess process(server, {std::to_string(mib)});
    const std::string url = "http://127.0.0.1:" + std::to_string(process.Port()) + "/big";
    const std::string out = (dir / "download.bin").string();

    // The launcher's download: into a scratch file it checks and then
    // installs (the install is what is made durable). The launcher removes the
    // scratch file before and after each download, so each round starts
    // without it, for both sides (renaming over an existing file makes ext4
    // flush it at once).
    const auto [ours, theirs] = bestSeconds(
        [&] {
            vantor::CWebDownloader client;
            std::filesystem::remove(out);
            return client.DownloadToPath(
                       url, vantor::NativePath(out), nullptr, vantor::CWebDownloader::Durability::Scratch)
                == vantor::DownloadResult::Ok
                && std::filesystem::file_size(out) == size;
        },
        [&] {
            std::filesystem::remove(out);
            const std::string command = "curl -s -o '" + out + "' '" + url + "'";
            return std::system(command.c_str()) == 0 && std::filesystem::file_size(out) == size;
        });
    std::filesystem::remove(out);
    report(("DownloadToFile, " + std::to_string(mib) + " MiB over loopback").c_str(), double(size), ours, theirs,
        "curl -o", 0.9);
    // A download that replaces a file for good waits for the disk: against curl and a sync.
    const double durable = timeOnce([&] {
        vantor::CWebDownloader client;
        return client.DownloadToPath(url, vantor::NativePath(out), nullptr) == vantor::DownloadResult::Ok;
    });
    std::printf("  %-18s %8.1f MiB/s (synced to the disk before it replaces the target)\n", "vantor, durable",
        double(size) / durable / (1 << 20));
    // The same against curl followed by a sync of everything.
    std::filesystem::remove(out);
    const double curlDurable = timeOnce([&] {
        const std::string command = "curl -s -o '" + out + "' '" + url + "' && sync";
        return std::system(command.c_str()) == 0;
    });
    std::printf("  %-18s %8.1f MiB/s\n", "curl -o && sync", double(size) / curlDurable / (1 << 20));
    std::printf("  throughput ratio (vantor durable / curl -o && sync): %.3f (goal >= 0.90)\n", curlDurable / durable);
    std::filesystem::remove(out);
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
            vantor::NativePath outPath;
            return vantor::ExtractFirstEntry(vantor::NativePath(archive), outPath) == 0
                && std::filesystem::file_size(extracted) == size;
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
    benchDownload(dir, downloadMib, serverProgram());
    benchUnzip(dir, zipMb);
    std::filesystem::remove_all(dir);
    return 0;
}
