#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace vantor::tool {

struct ServeOptions {
    std::string site; // a folder that `site build` wrote
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    std::optional<std::string> portFile {}; // where the port taken is written
};

// Serves a built site over HTTP until SIGINT or SIGTERM: its files, the
// manifest whatever the query, and the setup service's replies. Every
// request is logged to `err`. 0, or 1 when the site or the port cannot be had.
[[nodiscard]] int ServeSite(const ServeOptions& options, std::ostream& out, std::ostream& err);

} // namespace vantor::tool
