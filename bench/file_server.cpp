// A loopback file server in a process of its own, for the download
// benchmarks: serves GET /big as SIZE_MIB mebibytes of fixed pseudo-random
// bytes; with FILES and KIB also an update site: /vantor/main.asp lists FILES
// files of KIB kibibytes each (/f/0, /f/1, ...; fixed pseudo-random bytes)
// with their MD5. Prints its port on the first line of standard output and
// serves until standard input closes (the benchmark that started it ends).
// Usage: file_server SIZE_MIB [FILES KIB]
#include "common/md5.h"

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

int main(int argc, char* argv[])
{
    const std::size_t size = (argc > 1 ? std::stoul(argv[1]) : 1024) << 20;
    std::string block(1 << 20, '\0');
    std::mt19937 gen(1);
    for (auto& c : block)
        c = static_cast<char>(gen());
    httplib::Server server;
    server.Get("/big", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            size, "application/octet-stream", [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                const std::size_t at = offset % block.size();
                return sink.write(block.data() + at, std::min(length, block.size() - at));
            });
    });
    // The update site's files: one KIB-sized window of the block each.
    const int files = argc > 3 ? std::atoi(argv[2]) : 0;
    const std::size_t fileSize = argc > 3 ? std::stoul(argv[3]) << 10 : 0;
    std::string bytes(fileSize, '\0');
    for (std::size_t i = 0; i < fileSize; ++i)
        bytes[i] = block[i % block.size()];
    const auto fileBytes = [&](int n) {
        std::string data = bytes;
        for (std::size_t i = 0; i < data.size() && i < 8; ++i)
            data[i] = static_cast<char>((n >> (8 * i)) & 0xFF); // each file its own
        return data;
    };
    std::string manifest;
    server.Get("/vantor/main.asp",
        [&](const httplib::Request&, httplib::Response& res) { res.set_content(manifest, "text/html"); });
    server.Get(R"(/f/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        res.set_content(fileBytes(std::stoi(req.matches[1].str())), "application/octet-stream");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return 1;
    manifest = "<html>\r\n[FILE_LIST_BEGIN]\r\n";
    for (int n = 0; n < files; ++n) {
        const std::string data = fileBytes(n);
        manifest += vantor::CMd5::HexOf(data.data(), data.size()) + " data\\files\\f" + std::to_string(n)
            + ".bin http://127.0.0.1:" + std::to_string(port) + "/f/" + std::to_string(n) + "\r\n";
    }
    manifest += "[FILE_LIST_END]\r\n[HTML_END]\r\n";
    std::printf("%d\n", port);
    std::fflush(stdout);
    std::thread watcher([&] {
        char c;
        while (std::fread(&c, 1, 1, stdin) == 1) {}
        server.stop();
    });
    server.listen_after_bind();
    watcher.join();
    return 0;
}
