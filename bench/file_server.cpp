// A loopback file server in a process of its own, for the download
// benchmarks: serves GET /big as SIZE_MIB mebibytes of fixed pseudo-random
// bytes. Prints its port on the first line of standard output and serves
// until standard input closes (the benchmark that started it ends).
// Usage: file_server SIZE_MIB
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
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return 1;
    std::printf("%d\n", port);
    std::fflush(stdout);
    std::thread watcher([&] {
        char c;
        while (std::fread(&c, 1, 1, stdin) == 1) {
        }
        server.stop();
    });
    server.listen_after_bind();
    watcher.join();
    return 0;
}
