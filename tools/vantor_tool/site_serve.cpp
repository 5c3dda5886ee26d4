#include "vantor_tool/site_serve.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/request_path.h"
#include "vantor_tool/site_layout.h"
#include "vantor_tool/tool_paths.h"

#include <httplib.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <thread>

#include <pthread.h>

namespace vantor::tool {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSetupService = "/setup/getinfo.asp";

// Whether the file a request path names is the site's own: reached from the
// site's folder one name at a time, no folder on the way a link and the
// file itself none (a link put into a built site would give a file from
// elsewhere). A folder's address names its index.html.
bool isTheSitesOwn(const fs::path& site, std::string_view path)
{
    std::string relative(path.substr(std::min(path.find_first_not_of('/'), path.size())));
    if (relative.empty() || relative.back() == '/')
        relative += "index.html";
    vantor::fs::Folder parent;
    std::string name;
    return vantor::fs::ReachEntry(NativePath(site.string()), relative, parent, name)
        && parent.StatusOf(name).kind != vantor::fs::EntryKind::Link;
}

// The answers of the site's server: its files as a web server gives them,
// and the two addresses the launcher asks that are no plain files.
void route(httplib::Server& server, const fs::path& site, std::ostream& err)
{
    // A client's run of files goes over one connection, each answer sent at once.
    server.set_keep_alive_max_count(100000);
    server.set_tcp_nodelay(true);
    server.set_file_extension_and_mimetype_mapping("swf", "application/x-shockwave-flash");
    server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    server.set_file_extension_and_mimetype_mapping("asp", "text/html; charset=gb2312");
    // As Debian's table of types has it, so a site served by nginx reads alike.
    server.set_file_extension_and_mimetype_mapping("js", "application/javascript");
    // The manifest answers whatever the query.
    server.Get(std::string("/") + kSiteManifest, [site](const httplib::Request&, httplib::Response& res) {
        std::string body;
        if (!ReadFileBytes(ProgramPath((site / kSiteManifest).string()), body)) {
            res.status = 404;
            return;
        }
        res.set_content(body, "text/html; charset=gb2312");
    });
    // The setup service: the reply prepared for a companion's id; an unknown
    // id gets a page without the end marker, which sends the user to the website.
    server.Get(kSetupService, [site](const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.get_param_value("id");
        std::string body;
        if (!IsCompanionId(id) || !ReadFileBytes(ProgramPath((site / SetupReplyPath(id)).string()), body))
            body = "no such program\r\n";
        res.set_content(body, "text/html; charset=gb2312");
    });
    server.set_pre_routing_handler([site](const httplib::Request& req, httplib::Response& res) {
        if (!IsCleanRequestPath(req.path)) {
            res.status = 400;
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path == kSetupService || isTheSitesOwn(site, req.path))
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = 404;
        return httplib::Server::HandlerResponse::Handled;
    });
    server.set_mount_point("/", site.string());
    server.set_logger([&err](const httplib::Request& req, const httplib::Response& res) {
        err << req.method << " " << req.target << " " << res.status << std::endl;
    });
}

// Runs the bound server until SIGINT or SIGTERM; a thread of its own waits
// for them.
void listenUntilSignalled(httplib::Server& server)
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        server.stop();
    });
    server.listen_after_bind();
    // The server may also stop without a signal; wake the waiter then.
    if (waiter.joinable()) {
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
    }
}

} // namespace

int ServeSite(const ServeOptions& o, std::ostream& out, std::ostream& err)
{
    const fs::path site(o.site);
    std::error_code ec;
    if (!fs::is_regular_file(site / kSiteManifest, ec)) {
        err << "vantor-tool: no built site in " << site.string() << "\n";
        return 1;
    }
    httplib::Server server;
    route(server, site, err);
    const int bound
        = o.port == 0 ? server.bind_to_any_port(o.host) : (server.bind_to_port(o.host, o.port) ? o.port : -1);
    if (bound <= 0) {
        err << "vantor-tool: cannot listen on " << o.host << ":" << o.port << "\n";
        return 1;
    }
    if (o.portFile && !WriteFileAtomic(ProgramPath(*o.portFile), std::to_string(bound) + "\n")) {
        err << "vantor-tool: cannot write " << *o.portFile << "\n";
        return 1;
    }
    out << "serving " << site.string() << " at http://" << o.host << ":" << bound << "/" << std::endl;
    listenUntilSignalled(server);
    return 0;
}

} // namespace vantor::tool
