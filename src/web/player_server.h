#pragma once

#include "common/native_path.h"

#include <memory>
#include <string>
#include <thread>

class QUrl;

namespace httplib {
class Server;
}

namespace vantor {

class GameSaves;

// Serves the Flash player (Ruffle) and the downloaded games to the play pages
// from 127.0.0.1. (Pages cannot fetch the player's WebAssembly from a file or
// custom scheme here, so it comes over loopback HTTP.)
//
// Each game plays at an origin of its own that is the same in every run
// (http://g<digest of its file name>.localhost:<port>/play/<file>), so the
// player keeps its saves under the same names, and two games never share a
// page's storage. The saves themselves live in GameSaves: the play page is
// given them at its start and hands every change back, so they outlast the
// port (another program may hold it next time) and the browser's own storage.
//
// Nothing is served without this run's random key, which the program's
// browser adds to a game origin's own requests (KeyForRequest) and no page
// can read; other users, other programs and other pages get nothing.
class PlayerServer {
public:
    PlayerServer();
    ~PlayerServer();
    PlayerServer(const PlayerServer&) = delete;
    PlayerServer& operator=(const PlayerServer&) = delete;

    // Starts serving; the folders are native paths (the saves' folder is taken from `saves`). `preferredPort` is taken
    // when it is free (the port of the last run), else any free port. False
    // when it cannot listen. A missing or partial player folder still starts:
    // the play page then says so.
    [[nodiscard]] bool Start(
        const NativePath& playerFolder, const NativePath& gameFolder, const GameSaves& saves, int preferredPort = 0);
    void Stop();
    bool Running() const { return m_port > 0; }
    int Port() const { return m_port; }

    // The page that plays a file of the game folder, by its file name.
    std::string PlayPageUrl(const std::string& gameFileName) const;
    // The origin a game file plays at.
    std::string GameOrigin(const std::string& gameFileName) const;
    // A game file's host name: "g" and 24 hex digits, below "localhost".
    static std::string GameHost(const std::string& gameFileName);
    const std::string& Key() const { return m_key; }

    // The request header that carries the key.
    static constexpr char kKeyHeader[] = "X-Vantor-Player";
    // The key for a request of the browser: a running server's, when the
    // request goes to one of its game origins and that origin itself made
    // it, or the program opened it as a page (`openedPage`: a main frame it
    // navigated to, reloaded or stepped back or forth to, without
    // initiator); else empty.
    static std::string KeyForRequest(const QUrl& url, const QUrl& initiator, bool openedPage);

    // The play page of a game file, given its saves (a JSON object).
    static std::string PlayPageHtml(const std::string& gameFileName, const std::string& savesJson);
    // The page shown instead when the player's files are missing or unreadable.
    static std::string PlayerMissingHtml();
    // The page shown when the server could not start.
    static std::string PlayerNotStartedHtml();
    // Whether a player folder holds a whole, readable player.
    static bool PlayerIsComplete(const NativePath& playerFolder);

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::string m_key;
    int m_port = 0;
    int m_ipv6Holder = -1; // the port at the IPv6 loopback, kept from others
};

// The player's folder beside the program: <program folder>player/ruffle/.
NativePath DefaultPlayerFolder();

} // namespace vantor
