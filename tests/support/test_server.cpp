/*
 * Runs an HTTP server on a thread of its own inside the test process, and a bare listening socket
 * for clients that must meet silence. The TestServer constructor registers the routes, binds a
 * free port and returns once the server is running. Handlers run on the server's threads while the
 * test calls the setters and getters, so manifest, files, pages and the request log are shared
 * under m_mutex. The endless and slow bodies watch the atomic m_stopping instead, which lets the
 * destructor end them.
 */
#include "support/test_server.h"

#include <httplib.h>
#include <zlib.h>

#include <set>

#include <chrono>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantor::test {

// Bytes start 3, 10, 17 and wrap at 256: byte 36 is 255 and byte 37 is 6. The /bytes route
// computes the same formula, so a test can compare a download with this string.
std::string PatternBytes(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return s;
}

TestServer::TestServer() : m_server(std::make_unique<httplib::Server>())
{
    auto& s = *m_server;
    // Connections are kept for as many requests as a client sends on them.
    s.set_keep_alive_max_count(100000);
    // Recorded before the answer goes out, so a client that has its answer sees the record.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        const std::lock_guard lock(m_mutex);
        m_requests.push_back({req.path, req.target, req.get_header_value("User-Agent"),
            req.get_header_value("Cache-Control"), req.remote_port, req.get_header_value("Accept-Encoding")});
        // Unhandled passes the request on to the routes below; this handler only takes notes.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.Get("/hello",
        [](const httplib::Request&, httplib::Response& res) { res.set_content("hello world", "text/plain"); });
    s.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
            // The offset is the number of body bytes already written: pieces go out at 0, 1000 and
            // 2000, and at 3000 the body is finished.
            if (offset < 3000)
                sink.write(std::string(1000, 'c').data(), 1000);
            else
                sink.done();
            return true;
        });
    });
    // Zero bytes without a length and without an end.
    s.Get("/zeros-endless", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/html", [this](std::size_t, httplib::DataSink& sink) {
            sink.write(std::string(65536, '\0').data(), 65536);
            // Returning false makes the server give up the response, so this loop ends once the
            // destructor sets m_stopping.
            return !m_stopping.load();
        });
    });
    // Without a length and without an end (the client has to stop it).
    s.Get("/chunked-endless", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
            sink.write(std::string(4096, 'e').data(), 4096);
            return !m_stopping.load();
        });
    });
    s.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const std::size_t n = std::stoull(req.matches[1].str());
        res.set_content_provider(
            n, "application/octet-stream", [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // At most 1 MiB is built per call, so a large N is never held in memory as a
                // whole.
                const std::size_t piece = std::min<std::size_t>(length, 1 << 20);
                std::string data(piece, '\0');
                // Adding the offset carries the pattern on across pieces; starting again from 0
                // would break it at each piece boundary.
                for (std::size_t i = 0; i < piece; ++i)
                    data[i] = static_cast<char>(((offset + i) * 7 + 3) & 0xFF);
                return sink.write(data.data(), piece);
            });
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("not found page", "text/html");
    });
    s.Get("/zero", [](const httplib::Request&, httplib::Response& res) {
        std::string body(20000, 'z');
        body[5] = '\0';
        body[12000] = '\0';
        res.set_content(body, "application/octet-stream");
    });
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [this](std::size_t offset, httplib::DataSink& sink) {
            // 100 bytes every 50 ms up to 40000 bytes makes 400 pieces, about 20 seconds. On
            // stopping the body is ended properly rather than dropped.
            if (m_stopping || offset >= 400 * 100) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return sink.write(std::string(100, 's').data(), 100);
        });
    });
    s.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            100000, "application/octet-stream", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset >= 30000)
                    return false; // the connection drops
                return sink.write(std::string(10000, 'k').data(), 10000);
            });
    });
    // Promises 100 MB and sends one byte every half second.
    s.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            100 << 20, "application/octet-stream", [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                // Tested before the sleep, so a stop during the pause is noticed at the next call,
                // about half a second later at most.
                if (m_stopping.load())
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                return sink.write("t", 1);
            });
    });
    s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    // A redirect that names no place to go, with a body.
    s.Get("/moved-nowhere", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_content("not the reply", "text/html");
    });
    s.Get("/vantor/main.asp", [this](const httplib::Request& req, httplib::Response& res) {
        // Held for the whole answer, so body, encoding and status come from one consistent state
        // even while a test calls the setters.
        const std::lock_guard lock(m_mutex);
        // Compression needs both the switch and a client that names gzip in Accept-Encoding; other
        // clients get the plain bytes.
        if (m_gzipManifest && req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
            res.set_content(Gzip(m_manifest), "text/html");
            res.set_header("Content-Encoding", "gzip");
        } else {
            res.set_content(m_manifest, "text/html");
        }
        // Sets only the header and leaves the body as it is, so a test can announce an encoding
        // that the bytes do not have.
        if (!m_manifestEncoding.empty())
            res.set_header("Content-Encoding", m_manifestEncoding);
        res.status = m_manifestStatus;
    });
    s.Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::lock_guard lock(m_mutex);
        // The key is everything after /files/, so a name may itself contain slashes, as in
        // sub/a.html.
        const auto it = m_files.find(req.matches[1].str());
        if (it == m_files.end()) {
            res.status = 404;
            return;
        }
        const bool html = it->first.ends_with(".html") || it->first.ends_with(".htm");
        res.set_content(it->second, html ? "text/html; charset=utf-8" : "application/octet-stream");
    });
    // Has to stay the last route: patterns are tried in the order they were registered, and this
    // one matches nearly every path. A page put at /hello is therefore never served from m_pages.
    s.Get(R"(/.+)", [this](const httplib::Request& req, httplib::Response& res) {
        const std::lock_guard lock(m_mutex);
        const auto it = m_pages.find(req.path);
        if (it == m_pages.end()) {
            res.status = 404;
            return;
        }
        res.set_content(it->second, "text/html");
    });
    m_port = s.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // The port is known before the thread is listening. Waiting here means that a stop right after
    // construction meets a running server, and the join in the destructor can finish.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The flag comes first so that unfinished bodies give up, then the listener is stopped. The join
// comes before the members go away, because the handlers use them until the thread ends.
TestServer::~TestServer()
{
    m_stopping = true;
    m_server->stop();
    m_thread.join();
}

// The path is appended as it stands, so it must begin with a slash.
std::string TestServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// A second call with the same name replaces the bytes for later requests.
void TestServer::PutFile(const std::string& name, std::string bytes)
{
    const std::lock_guard lock(m_mutex);
    m_files[name] = std::move(bytes);
}

void TestServer::PutPage(const std::string& path, std::string bytes)
{
    const std::lock_guard lock(m_mutex);
    m_pages[path] = std::move(bytes);
}

void TestServer::SetManifestStatus(int status)
{
    const std::lock_guard lock(m_mutex);
    m_manifestStatus = status;
}

void TestServer::SetManifestGzip(bool gzip)
{
    const std::lock_guard lock(m_mutex);
    m_gzipManifest = gzip;
}

// Tells connections apart by the client's port: requests from ports 50001, 50001 and 50002 count
// as 2. A connection that has sent no request is not counted.
std::size_t TestServer::Connections() const
{
    const std::lock_guard lock(m_mutex);
    std::set<int> ports;
    for (const Request& r : m_requests)
        ports.insert(r.remotePort);
    return ports.size();
}

std::string Gzip(const std::string& bytes)
{
    z_stream z {};
    // 15 is zlib's largest window, and adding 16 asks for a gzip header and trailer instead of
    // zlib's own.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Sized for the worst case, so the single deflate call with Z_FINISH can complete without a
    // loop for more room.
    std::string out(deflateBound(&z, bytes.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer to the bytes written; total_out is read while the stream still exists.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

void TestServer::SetManifestEncoding(std::string encoding)
{
    const std::lock_guard lock(m_mutex);
    m_manifestEncoding = std::move(encoding);
}

void TestServer::SetManifest(std::string bytes)
{
    const std::lock_guard lock(m_mutex);
    m_manifest = std::move(bytes);
}

// Returns a copy made under the lock, so the caller can look through it while new requests are
// being recorded.
std::vector<TestServer::Request> TestServer::Requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

SilentServer::SilentServer()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets the kernel pick a free one; getsockname then reads back which
    // it was.
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_fd, 16);
    socklen_t len = sizeof addr;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
}

SilentServer::~SilentServer() { ::close(m_fd); }

std::string SilentServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// Lets the kernel choose a port, notes its number and closes the socket without ever calling
// listen.
int TestServer::ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

} // namespace vantor::test
