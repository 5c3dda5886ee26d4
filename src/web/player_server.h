#pragma once

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace vantor {

// Serves the Flash player (Ruffle) and the downloaded games to the play pages
// from 127.0.0.1 on a free port. Every path starts with a random token of this
// run, and nothing but the player's folder and the game folder is served.
// (Pages cannot fetch the player's WebAssembly from a file or custom scheme
// here, so it comes over loopback HTTP.)
class PlayerServer {
public:
    PlayerServer();
    ~PlayerServer();
    PlayerServer(const PlayerServer&) = delete;
    PlayerServer& operator=(const PlayerServer&) = delete;

    // Starts serving; both folders are native paths. False when it cannot listen.
    bool Start(const std::string& playerFolder, const std::string& gameFolder);
    void Stop();
    bool Running() const { return m_port > 0; }

    // The page that plays a file of the game folder, by its file name.
    std::string PlayPageUrl(const std::string& gameFileName) const;
    std::string BaseUrl() const;
    const std::string& Token() const { return m_token; }

    // The play page's HTML for a game's address on this server.
    static std::string PlayPageHtml(const std::string& playerPath, const std::string& gameUrl);

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::string m_token;
    int m_port = 0;
};

// The player's folder beside the program: <program folder>player/ruffle/.
std::string DefaultPlayerFolder();

} // namespace vantor
