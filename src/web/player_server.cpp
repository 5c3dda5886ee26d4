#include "web/player_server.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/program_folder.h"
#include "common/release_signature.h"
#include "common/request_path.h"
#include "web/game_saves.h"

#include <QUrl>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

namespace vantor {

namespace {

constexpr std::string_view kHostSuffix = ".localhost";
constexpr std::size_t kHostDigits = 24;

std::string randomKey()
{
    std::random_device device;
    static const char hex[] = "0123456789abcdef";
    std::string key;
    for (int i = 0; i < 64; ++i)
        key.push_back(hex[device() & 15]);
    return key;
}

// The running servers' ports and keys, for the browser's requests.
struct RunningServers {
    std::mutex lock;
    std::vector<std::pair<int, std::string>> servers;
};

RunningServers& running()
{
    static RunningServers servers;
    return servers;
}

bool isGameHost(std::string_view host)
{
    if (host.size() != 1 + kHostDigits + kHostSuffix.size() || host.front() != 'g'
        || host.substr(1 + kHostDigits) != kHostSuffix)
        return false;
    return std::all_of(host.begin() + 1, host.begin() + 1 + kHostDigits,
        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The host of a request's Host header, without its port.
std::string requestHost(const httplib::Request& req)
{
    std::string host = req.get_header_value("Host");
    const std::size_t colon = host.rfind(':');
    if (colon != std::string::npos)
        host.resize(colon);
    return host;
}

// "/play/NAME" and the like: the file name when the path has that prefix.
std::string fileAfter(const std::string& path, std::string_view prefix)
{
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return {};
    return path.substr(prefix.size());
}

// Names below "localhost" lead to the IPv6 loopback as well as to
// 127.0.0.1, and the browser may try that first: the server holds the port
// there too, bound but not listening, so the browser is refused and goes on
// to 127.0.0.1, and no other program can listen there and hear the key. The
// socket, or -1: with `noIpv6` when this machine has no IPv6 loopback (then
// nobody can listen there), else because the port is taken there. Port 0:
// one the system picks.
int holdIpv6Loopback(int port, bool& noIpv6)
{
    noIpv6 = false;
    const int s = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        noIpv6 = errno == EAFNOSUPPORT;
        return -1;
    }
    int yes = 1;
    ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
    sockaddr_in6 address {};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        noIpv6 = errno == EADDRNOTAVAIL || errno == EAFNOSUPPORT;
        ::close(s);
        return -1;
    }
    return s;
}

int boundPort(int socket)
{
    sockaddr_in6 address {};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin6_port);
}

bool readable(const NativePath& path)
{
    fs::InputFile file;
    return file.Open(path) && file.Size() > 0;
}

// JSON text inside a script element: no "</script>" can end it early. (A
// '<' is only ever inside a JSON string, where its escape means the same.)
std::string scriptSafe(const std::string& json)
{
    std::string out;
    out.reserve(json.size());
    for (const char c : json) {
        if (c == '<')
            out += "\\u003c";
        else
            out.push_back(c);
    }
    return out;
}

constexpr char kPageStyle[] = "<style>html,body{margin:0;height:100%;overflow:hidden;background:#000}"
                              "#player{width:100%;height:100%}ruffle-player{width:100%;height:100%;display:block}"
                              "</style>";

// Fills the page's storage with the game's saves before the player starts,
// and hands the whole storage back to the program at every change the player
// (or its save manager) makes, synchronously, so closing the window loses none.
// The saves come as JSON data, and go back from an object without prototype:
// in a script's object literal or a plain object, a key "__proto__" is lost.
constexpr char kSavesScript[] = R"JS(
(function (saved, file) {
  var real = window.localStorage;
  try { real.clear(); Object.keys(saved).forEach(function (k) { real.setItem(k, saved[k]); }); } catch (e) {}
  function handBack() {
    var all = Object.create(null);
    for (var i = 0; i < real.length; ++i) { var k = real.key(i); all[k] = real.getItem(k); }
    try {
      var request = new XMLHttpRequest();
      request.open('POST', '/save/' + file, false);
      request.setRequestHeader('Content-Type', 'application/json');
      request.send(JSON.stringify(all));
    } catch (e) {}
  }
  function changing(name) {
    return function () { var r = Storage.prototype[name].apply(real, arguments); handBack(); return r; };
  }
  var methods = { setItem: changing('setItem'), removeItem: changing('removeItem'), clear: changing('clear') };
  var storage = new Proxy(real, {
    get: function (t, p) {
      if (Object.prototype.hasOwnProperty.call(methods, p)) return methods[p];
      var v = Reflect.get(t, p);
      return typeof v === 'function' ? v.bind(t) : v;
    },
    set: function (t, p, v) { t.setItem(p, v); handBack(); return true; },
    deleteProperty: function (t, p) { t.removeItem(p); handBack(); return true; }
  });
  Object.defineProperty(window, 'localStorage', { value: storage, configurable: false, writable: false });
}))JS";

// The player takes the keys at once; its menu closes with Esc and when
// anything outside the page is clicked (the page loses the focus).
constexpr char kPlayerScript[] = R"JS(
var player = window.RufflePlayer.newest().createPlayer();
document.getElementById('player').appendChild(player);
player.load({ url: '/game/' + gameFile });
function closeMenu() {
  var overlay = player.shadowRoot && player.shadowRoot.getElementById('context-menu-overlay');
  if (overlay) overlay.classList.add('hidden');
}
document.addEventListener('keydown', function (e) { if (e.key === 'Escape') closeMenu(); }, true);
window.addEventListener('blur', closeMenu);
player.focus();
// The player takes keys once it has seen the focus arrive after its movie
// started, which happens a little after the movie has loaded: the focus is
// given again then (a few times, as the start takes its time) and whenever
// the window comes back, unless the user has put it elsewhere in the page.
function giveKeys() {
  if (document.activeElement !== player && document.activeElement !== document.body) return;
  var stage = player.shadowRoot && player.shadowRoot.getElementById('container');
  if (!stage) return;
  stage.blur();
  stage.focus({ preventScroll: true });
}
player.addEventListener('loadeddata', function () {
  [0, 250, 1000, 2500, 5000, 10000].forEach(function (delay) { setTimeout(giveKeys, delay); });
});
window.addEventListener('focus', giveKeys);
// The player writes what a game kept without flushing it only as it ends:
// the program ends it (and so its saves reach the program) before the page goes.
function endGame() {
  if (!player.isConnected) return 0;
  player.remove();
  return 1;
}
)JS";

} // namespace

NativePath DefaultPlayerFolder() { return GetProgramFolder() / "player/ruffle/"; }

PlayerServer::PlayerServer() = default;

// Destroying a std::thread that is still joinable ends the program, so the thread is joined first.
PlayerServer::~PlayerServer() { Stop(); }

std::string PlayerServer::GameHost(const std::string& gameFileName)
{
    return "g" + Sha256Hex(gameFileName).substr(0, kHostDigits) + std::string(kHostSuffix);
}

std::string PlayerServer::PlayPageHtml(const std::string& gameFileName, const std::string& savesJson)
{
    return std::string("<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>游戏</title>")
        + kPageStyle + "<script type=\"application/json\" id=\"saves\">"
        + scriptSafe(savesJson.empty() ? "{}" : savesJson) + "</script><script>" + kSavesScript
        + "(JSON.parse(document.getElementById('saves').textContent), '" + gameFileName
        + "');</script><script>var gameFile = '" + gameFileName
        + "';window.RufflePlayer=window.RufflePlayer||{};window.RufflePlayer.config={autoplay:'on',"
          "unmuteOverlay:'hidden',splashScreen:false,letterbox:'on',publicPath:'/ruffle/'};</script>"
          "<script src=\"/ruffle/ruffle.js\"></script></head><body><div id=\"player\"></div><script>"
        + kPlayerScript + "</script></body></html>";
}

namespace {

std::string messagePage(const std::string& text)
{
    return "<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>无法播放游戏</title>"
           "<style>body{margin:0;padding:24px;font:16px sans-serif;background:#fff;color:#333}</style></head>"
           "<body><h3>无法播放游戏</h3>"
        + text + "</body></html>";
}

} // namespace

std::string PlayerServer::PlayerMissingHtml()
{
    return messagePage("<p>Flash 播放器的文件缺失、不完整或无法读取（安装文件夹中的 player/ruffle 文件夹）。</p>"
                       "<p>请关闭游戏盒，再运行 vantorgo：它会把播放器重新下载完整。</p>");
}

std::string PlayerServer::PlayerNotStartedHtml()
{
    return messagePage("<p>Flash 播放器的本机服务未能启动（127.0.0.1 上没有可用的端口）。</p>"
                       "<p>请关闭游戏盒后重新启动。</p>");
}

namespace {

bool isHexName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// The files the player's loader names: its cores ("core.ruffle." + a
// name from the table that follows, + ".js") and its modules (a hex name +
// ".wasm"). Empty when the loader names them in no way known here.
std::vector<std::string> namedParts(const std::string& loader)
{
    std::vector<std::string> parts;
    constexpr std::string_view kCores = "\"core.ruffle.\"+{";
    if (const std::size_t table = loader.find(kCores); table != std::string::npos) {
        const std::size_t end = loader.find('}', table);
        for (std::size_t at = loader.find('"', table + kCores.size()); at < end; at = loader.find('"', at + 1)) {
            const std::size_t close = loader.find('"', at + 1);
            if (close == std::string::npos || close > end)
                break;
            const std::string_view name = std::string_view(loader).substr(at + 1, close - at - 1);
            if (isHexName(name))
                parts.push_back("core.ruffle." + std::string(name) + ".js");
            at = close;
        }
    }
    for (std::size_t at = loader.find(".wasm\""); at != std::string::npos; at = loader.find(".wasm\"", at + 1)) {
        const std::size_t open = loader.rfind('"', at);
        if (open == std::string::npos)
            continue;
        const std::string_view name = std::string_view(loader).substr(open + 1, at - open - 1);
        if (isHexName(name))
            parts.push_back(std::string(name) + ".wasm");
    }
    return parts;
}

} // namespace

bool PlayerServer::PlayerIsComplete(const NativePath& playerFolder)
{
    std::string loader;
    {
        fs::InputFile file;
        if (!file.Open(playerFolder / "ruffle.js") || file.Size() <= 0 || file.Size() > 16 * 1024 * 1024
            || !file.ReadAll(loader))
            return false;
    }
    // Every part the loader names is there and readable.
    const std::vector<std::string> parts = namedParts(loader);
    if (!parts.empty())
        return std::all_of(
            parts.begin(), parts.end(), [&](const std::string& part) { return readable(playerFolder / part); });
    // A loader of another build: at least one core and one module.
    bool core = false;
    bool wasm = false;
    for (const std::string& name : fs::ListFolder(playerFolder)) {
        const bool isCore
            = name.rfind("core.ruffle.", 0) == 0 && name.size() > 3 && name.compare(name.size() - 3, 3, ".js") == 0;
        const bool isWasm = name.size() > 5 && name.compare(name.size() - 5, 5, ".wasm") == 0;
        if ((isCore || isWasm) && !readable(playerFolder / name))
            return false;
        core = core || isCore;
        wasm = wasm || isWasm;
    }
    return core && wasm;
}

bool PlayerServer::Start(
    const NativePath& playerFolder, const NativePath& gameFolder, const GameSaves& saves, int preferredPort)
{
    Stop();
    m_key = randomKey();
    m_server = std::make_unique<httplib::Server>();
    auto& s = *m_server;
    s.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    s.set_file_extension_and_mimetype_mapping("swf", "application/x-shockwave-flash");
    s.set_file_extension_and_mimetype_mapping("js", "text/javascript");
    s.set_payload_max_length(GameSaves::kMaxBytes);
    // The port is this server's alone (the library's default would let
    // another program of the user's listen on it too and take requests).
    s.set_socket_options([](auto sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    s.set_pre_routing_handler([key = m_key](const httplib::Request& req, httplib::Response& res) {
        const std::string host = requestHost(req);
        if (!IsCleanRequestPath(req.path) || !isGameHost(host)) {
            res.status = 400;
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.get_header_value(kKeyHeader) != key) {
            res.status = 403;
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path.rfind("/ruffle/", 0) == 0)
            return httplib::Server::HandlerResponse::Unhandled;
        // A game's own files, page and saves only at the game's own origin;
        // nothing else (a mount point would also serve "/gameNAME" as NAME).
        for (const std::string_view prefix : {"/game/", "/play/", "/save/"}) {
            if (req.path.rfind(prefix, 0) != 0)
                continue;
            const std::string file = fileAfter(req.path, prefix);
            if (IsPlainGameFileName(file) && GameHost(file) == host)
                return httplib::Server::HandlerResponse::Unhandled;
            break;
        }
        res.status = 404;
        return httplib::Server::HandlerResponse::Handled;
    });
    if (fs::KindOf(playerFolder) == fs::EntryKind::Folder)
        (void)s.set_mount_point("/ruffle", playerFolder.Bytes()); // unreadable: the play page says so
    if (!s.set_mount_point("/game", gameFolder.Bytes()))
        return false;
    s.Get(R"(/play/([^/]+))", [playerFolder, saves](const httplib::Request& req, httplib::Response& res) {
        const std::string file = req.matches[1];
        res.set_header("Cache-Control", "no-store");
        if (!PlayerIsComplete(playerFolder)) {
            res.set_content(PlayerMissingHtml(), "text/html; charset=utf-8");
            return;
        }
        res.set_content(PlayPageHtml(file, saves.Load(file)), "text/html; charset=utf-8");
    });
    s.Post(R"(/save/([^/]+))", [saves](const httplib::Request& req, httplib::Response& res) {
        // Only the play page's own script sends this type; a form or a
        // no-cors request of another page cannot.
        if (req.get_header_value("Content-Type") != "application/json") {
            res.status = 415;
            return;
        }
        res.status = saves.Store(req.matches[1].str(), req.body) ? 204 : 500;
    });
    m_port = 0;
    bool noIpv6 = false;
    if (preferredPort > 0 && preferredPort < 65536) {
        const int held = holdIpv6Loopback(preferredPort, noIpv6);
        if ((held >= 0 || noIpv6) && s.bind_to_port("127.0.0.1", preferredPort)) {
            m_port = preferredPort;
            m_ipv6Holder = held;
        } else if (held >= 0) {
            ::close(held);
        }
    }
    // Else a port free at both addresses: the one the system picks for the
    // IPv6 loopback, when it is free at 127.0.0.1 too.
    for (int attempt = 0; m_port == 0 && attempt < 50; ++attempt) {
        const int held = holdIpv6Loopback(0, noIpv6);
        if (held < 0) {
            if (noIpv6)
                m_port = std::max(s.bind_to_any_port("127.0.0.1"), 0);
            break;
        }
        const int port = boundPort(held);
        if (port > 0 && s.bind_to_port("127.0.0.1", port)) {
            m_port = port;
            m_ipv6Holder = held;
        } else {
            ::close(held);
        }
    }
    if (m_port <= 0) {
        m_port = 0;
        return false;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard<std::mutex> guard(running().lock);
    running().servers.emplace_back(m_port, m_key);
    return true;
}

void PlayerServer::Stop()
{
    if (m_port > 0) {
        std::lock_guard<std::mutex> guard(running().lock);
        auto& list = running().servers;
        list.erase(std::remove(list.begin(), list.end(), std::make_pair(m_port, m_key)), list.end());
    }
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
    if (m_ipv6Holder >= 0)
        ::close(m_ipv6Holder);
    m_ipv6Holder = -1;
    m_port = 0;
}

std::string PlayerServer::GameOrigin(const std::string& gameFileName) const
{
    return "http://" + GameHost(gameFileName) + ":" + std::to_string(m_port);
}

std::string PlayerServer::PlayPageUrl(const std::string& gameFileName) const
{
    return GameOrigin(gameFileName) + "/play/" + gameFileName;
}

std::string PlayerServer::KeyForRequest(const QUrl& url, const QUrl& initiator, bool openedPage)
{
    if (url.scheme() != QLatin1String("http") || !isGameHost(url.host().toStdString()))
        return {};
    if (initiator.isEmpty() || !initiator.isValid() || initiator.host().isEmpty()) {
        if (!openedPage)
            return {};
    } else if (initiator.scheme() != url.scheme() || initiator.host() != url.host() || initiator.port() != url.port()) {
        return {};
    }
    std::lock_guard<std::mutex> guard(running().lock);
    for (const auto& [port, key] : running().servers)
        if (port == url.port())
            return key;
    return {};
}

} // namespace vantor
