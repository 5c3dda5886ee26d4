/*
 * A loopback HTTP server hands out a generated play page, the player's files and the game files,
 * all below a random path prefix. Start() draws the prefix, mounts both folders, binds a port and
 * runs the accept loop on its own thread; Stop() undoes this in reverse. The URL getters combine
 * port and token, so their results hold only between a successful Start() and the next Start() or
 * Stop().
 */
#include "web/player_server.h"

#include "common/request_path.h"

#include "common/file_io.h"
#include "common/program_folder.h"

#include <httplib.h>

#include <chrono>
#include <random>

namespace vantor {

namespace {

// Each digit takes the low four bits of one random value, so 43 (binary 101011) gives 11, the
// digit 'b'; 32 digits make 128 bits.
std::string randomToken()
{
    std::random_device device;
    static const char hex[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i)
        token.push_back(hex[device() & 15]);
    return token;
}

// Keeps a file name to the characters of the names the program gives game files.
bool isPlainFileName(const std::string& name)
{
    // The name goes unescaped into a script string and a path, so quotes, slashes and percent
    // signs must not pass. "a-1.swf" passes; "a..swf" fails on the double dot.
    if (name.empty() || name.size() > 255)
        return false;
    for (const char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_'
                || c == '-'))
            return false;
    return name.find("..") == std::string::npos;
}

} // namespace

std::string DefaultPlayerFolder() { return ToNativePath(GetProgramFolder()) + "player/ruffle/"; }

PlayerServer::PlayerServer() = default;

// Destroying a std::thread that is still joinable ends the program, so the thread is joined first.
PlayerServer::~PlayerServer() { Stop(); }

std::string PlayerServer::PlayPageHtml(const std::string& playerPath, const std::string& gameUrl)
{
    // The configuration must stand before ruffle.js loads. playerPath has to end in a slash,
    // because "ruffle.js" is appended directly, and both arguments are inserted without escaping.
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>player</title>"
           "<style>html,body{margin:0;height:100%;overflow:hidden;background:#000}"
           "#player{width:100%;height:100%}ruffle-player{width:100%;height:100%;display:block}</style>"
           "<script>window.RufflePlayer=window.RufflePlayer||{};window.RufflePlayer.config={autoplay:'on',"
           "unmuteOverlay:'hidden',splashScreen:false,letterbox:'on',publicPath:'"
        + playerPath + "'};</script><script src=\"" + playerPath
        + "ruffle.js\"></script></head><body><div id=\"player\"></div><script>"
          "const player=window.RufflePlayer.newest().createPlayer();"
          "document.getElementById('player').appendChild(player);player.load({url:'"
        + gameUrl + "'});</script></body></html>";
}

bool PlayerServer::Start(const std::string& playerFolder, const std::string& gameFolder)
{
    Stop();
    m_token = randomToken();
    m_server = std::make_unique<httplib::Server>();
    auto& s = *m_server;
    s.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    s.set_file_extension_and_mimetype_mapping("swf", "application/x-shockwave-flash");
    s.set_file_extension_and_mimetype_mapping("js", "text/javascript");
    const std::string prefix = "/" + m_token;
    s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (IsCleanRequestPath(req.path))
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = 400;
        return httplib::Server::HandlerResponse::Handled;
    });
    // Mounting fails when a folder does not exist. The port is still 0 then, so Running() stays
    // false.
    if (!s.set_mount_point(prefix + "/ruffle", playerFolder) || !s.set_mount_point(prefix + "/game", gameFolder))
        return false;
    // The prefix is captured by value because the handler outlives this call. The file's existence
    // is not checked here: a missing game still gets a play page.
    s.Get(prefix + "/play", [prefix](const httplib::Request& req, httplib::Response& res) {
        const std::string file = req.get_param_value("file");
        if (!isPlainFileName(file)) {
            res.status = 404;
            return;
        }
        res.set_content(PlayPageHtml(prefix + "/ruffle/", prefix + "/game/" + file), "text/html; charset=utf-8");
    });
    m_port = s.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) {
        m_port = 0;
        return false;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Returning only once the loop runs lets a request or a Stop() right after Start() meet a
    // running server.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void PlayerServer::Stop()
{
    // The thread uses m_server until listen_after_bind() returns, so the order is stop, join, then
    // reset. A repeated call finds nothing to do.
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
    m_port = 0;
}

std::string PlayerServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/" + m_token; }

std::string PlayerServer::PlayPageUrl(const std::string& gameFileName) const
{
    return BaseUrl() + "/play?file=" + gameFileName;
}

} // namespace vantor
