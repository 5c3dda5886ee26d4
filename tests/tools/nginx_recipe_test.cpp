// The README's recipe for serving a built site with nginx, as written, gives
// every file the type `vantor-tool site serve` gives it.
#include "core/settings.h"
#include "support/child_process.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "vantor_tool/site.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <unistd.h>

using namespace vantor;

namespace {

// Returns the text between the nginx fence and the next one; 9 is the length of the opening fence
// with its newline. Without such a block the result is empty, and the test's first check on the
// recipe fails.
std::string recipeOfReadme()
{
    const std::string readme = test::ReadFile(std::string(VANTOR_SOURCE_DIR) + "/README.md");
    const std::size_t start = readme.find("```nginx\n");
    if (start == std::string::npos)
        return {};
    const std::size_t body = start + 9;
    return readme.substr(body, readme.find("```", body) - body);
}

// Replaces the first occurrence only, and returns the text unchanged when there is none.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Drops spaces and case, so "text/html; charset=UTF-8" and "text/html;charset=utf-8" compare
// equal. A request without an answer gives a text that is no type.
std::string typeOf(const httplib::Result& r)
{
    std::string type = r ? r->get_header_value("Content-Type") : "(no answer)";
    std::erase(type, ' ');
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    return type;
}

} // namespace

TEST(NginxRecipe, EveryFileHasTheTypeSiteServeGives)
{
    const std::string nginx = "/usr/sbin/nginx";
    if (!std::filesystem::exists(nginx))
        GTEST_SKIP() << "nginx is not installed";
    const std::string recipe = recipeOfReadme();
    // Both lines must be there word for word: otherwise the replacements below would silently do
    // nothing, and nginx would run with the README's port and folder.
    ASSERT_NE(recipe.find("listen 127.0.0.1:8080;"), std::string::npos) << recipe;
    ASSERT_NE(recipe.find("root /srv/vantor/site;"), std::string::npos) << recipe;

    test::TempDir work;
    std::string error;
    tool::SiteOptions options {
        std::string(VANTOR_SOURCE_DIR) + "/demo/release", (work / "site").Bytes(), "http://127.0.0.1:9", -1, {}};
    ASSERT_GT(tool::BuildSite(options, error), 0) << error;
    // A file of every type a site carries, beside the demo's own.
    std::filesystem::create_directories((work / "site/www/types").Bytes());
    // Every file holds the same single byte, so only the name can set one apart from another.
    for (const char* name : {"a.css", "a.js", "a.png", "a.gif", "a.jpg", "a.json", "a.wasm", "a.txt", "a.dat", "a.swf",
             "a.zip", "a.htm", "a.html", "a.ini"})
        test::WriteFile(work / ("site/www/types/" + std::string(name)), "x");

    const int nginxPort = test::TestServer::ClosedPort();
    std::string server
        = replaced(recipe, "listen 127.0.0.1:8080;", "listen 127.0.0.1:" + std::to_string(nginxPort) + ";");
    server = replaced(server, "root /srv/vantor/site;", "root " + (work / "site").Bytes() + ";");
    // The pid file, error log and temporary folders all go below this prefix, so nginx needs no
    // write access to the system's own folders. It already ends with a slash.
    const std::string prefix = work.Path();
    // nginx heeds the user directive only when started as root, so it is written only then.
    std::string conf = ::geteuid() == 0 ? "user root;\n" : "";
    // One process: stopping it stops the server.
    conf += "daemon off;\nmaster_process off;\npid " + prefix + "nginx.pid;\nerror_log " + prefix
        + "nginx.err;\nevents {}\nhttp {\n"
          "include /etc/nginx/mime.types;\ndefault_type application/octet-stream;\naccess_log off;\n"
          "client_body_temp_path "
        + prefix + "t1;\nproxy_temp_path " + prefix + "t2;\nfastcgi_temp_path " + prefix + "t3;\nuwsgi_temp_path "
        + prefix + "t4;\nscgi_temp_path " + prefix + "t5;\n" + server + "}\n";
    test::WriteFile(work / "nginx.conf", conf);
    // Declared after the work folder and so destroyed before it: the server is gone when its files
    // are removed. The same holds for the second server.
    test::ChildProcess web({nginx, "-p", prefix, "-c", (work / "nginx.conf").Bytes()});
    httplib::Client fromNginx("127.0.0.1", nginxPort);
    // Any answer ends the wait, even an error status; a refused connection does not. On a timeout
    // the error log tells why.
    ASSERT_TRUE(test::WaitFor([&] { return static_cast<bool>(fromNginx.Get("/vantor/main.asp")); }))
        << test::ReadFile(work / "nginx.err");

    const int servePort = test::TestServer::ClosedPort();
    test::ChildProcess serve({VANTOR_TOOL_BIN, "site", "serve", (work / "site").Bytes(), "--port",
        std::to_string(servePort), "--port-file", (work / "port").Bytes()});
    // The port file is the sign that the tool is up; no request is sent to it before.
    ASSERT_TRUE(test::WaitFor([&] { return test::Exists(work / "port"); }));
    httplib::Client fromTool("127.0.0.1", servePort);

    int compared = 0;
    std::string differing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator((work / "site").Bytes())) {
        if (!entry.is_regular_file())
            continue;
        // The path below the site is the address on both servers: site/www/types/a.css is asked
        // for as /www/types/a.css.
        const std::string path = "/" + std::filesystem::relative(entry.path(), (work / "site").Bytes()).string();
        if (path.find_first_of(" %?#") != std::string::npos)
            continue; // names an address would have to escape: not what this compares
        const auto a = fromNginx.Get(path);
        const auto b = fromTool.Get(path);
        ASSERT_TRUE(a && b) << path;
        // Differences are gathered rather than failing at once, so one run names every file that
        // differs.
        if (a->status != b->status || typeOf(a) != typeOf(b))
            differing += path + ": nginx " + std::to_string(a->status) + " " + typeOf(a) + ", site serve "
                + std::to_string(b->status) + " " + typeOf(b) + "\n";
        ++compared;
    }
    // The setup service's reply for a companion.
    std::filesystem::create_directories((work / "site/setup").Bytes());
    // Written after the walk, so the loop did not count it. The request names getinfo.asp and
    // gives ferrow only as the id in the query, so both servers must map that to this file; here
    // the body is compared too.
    test::WriteFile(work / "site/setup/ferrow.txt", "[FILE]\r\nEND_DIDIZO_INFO\r\n");
    const auto a = fromNginx.Get("/setup/getinfo.asp?v=1&id=ferrow");
    const auto b = fromTool.Get("/setup/getinfo.asp?v=1&id=ferrow");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->body, b->body);
    EXPECT_EQ(typeOf(a), typeOf(b));
    // Guards against a walk that finds too little, which would leave no differences either. The
    // test adds 14 files itself, so passing takes at least 7 of the site's own.
    EXPECT_GT(compared, 20);
    EXPECT_EQ(differing, "");
}
