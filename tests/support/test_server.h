#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace vantor::test {

// An HTTP server on 127.0.0.1 inside the test process, with the answers the
// download tests need:
//   /hello          a short body with Content-Length
//   /chunked        a body without Content-Length
//   /chunked-endless  a body without Content-Length that never ends
//   /bytes/N        N bytes of a known pattern (PatternBytes) with Content-Length
//   /missing        404 with a body
//   /zero           a 20000-byte body with zero bytes at 5 and 12000
//   /slow           a body trickling out for up to 20 seconds
//   /cut            declares 100000 bytes and closes after 30000
//   /redirect       302 to /hello
//   /moved-nowhere  302 with a body and no Location
//   /files/NAME     a file put with PutFile
//   /zeros-endless  zero bytes without a length and without an end
//   /trickle        promises 100 MB and sends a byte every half second
//   /vantor/main.asp  the manifest set with SetManifest, whatever the query
class TestServer {
public:
    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;
    void PutFile(const std::string& name, std::string bytes);
    void SetManifest(std::string bytes);
    // The HTTP status the manifest is served with (200 unless set).
    void SetManifestStatus(int status);
    // Serves the manifest gzip-compressed to clients that accept it.
    void SetManifestGzip(bool gzip);
    // How many connections the requests so far came over.
    std::size_t Connections() const;
    // The Content-Encoding header the manifest is served with (none when empty).
    void SetManifestEncoding(std::string encoding);
    // Serves `bytes` at exactly `path` (any path the fixed routes do not take).
    void PutPage(const std::string& path, std::string bytes);

    struct Request {
        std::string path;
        std::string target; // path and query
        std::string userAgent;
        std::string cacheControl;
        int remotePort = 0; // one per connection the client opened
        std::string acceptEncoding;
    };
    std::vector<Request> Requests() const;

    // A port on which nothing listens.
    static int ClosedPort();

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    std::string m_manifest;
    std::string m_manifestEncoding;
    int m_manifestStatus = 200;
    bool m_gzipManifest = false;
    std::map<std::string, std::string> m_pages;
    std::vector<Request> m_requests;
    std::atomic<bool> m_stopping {false};
};

// gzip's format of `bytes`.
std::string Gzip(const std::string& bytes);

// A port on 127.0.0.1 that takes connections and never answers: the kernel
// completes the handshakes, nobody reads or writes. Closed on destruction.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;

private:
    int m_fd = -1;
    int m_port = 0;
};

// Byte i of the pattern is (i * 7 + 3) mod 256.
std::string PatternBytes(std::size_t n);

} // namespace vantor::test
