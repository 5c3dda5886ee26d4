#include "common/web_downloader.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/verified_file.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace vantor {

namespace {

constexpr const char* kBytesWord = "\xD7\xD6\xBD\xDA"; // 字节

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Loopback is never sent through a proxy; other hosts follow the environment.
std::string noProxyList()
{
    std::string list = "127.0.0.1,localhost,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"})
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
            return std::string(value) + "," + list;
    return list;
}

} // namespace

std::int64_t ProgressPercent(std::int64_t done, std::int64_t total)
{
    if (total <= 0)
        return 0;
    return (done / total) * 100 + (done % total) * 100 / total;
}

std::string EscapeHighBytes(std::string_view url)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (const char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
            continue;
        }
        out.push_back('%');
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

std::string ProgressStartText(std::int64_t total) { return "0 / " + std::to_string(total) + " " + kBytesWord; }

std::string ProgressText(std::int64_t done, std::int64_t total)
{
    return std::to_string(done) + " / " + std::to_string(total) + " " + kBytesWord + "("
        + std::to_string(ProgressPercent(done, total)) + "%)";
}

// The state of one transfer, seen by libcurl's callbacks.
struct CWebDownloader::Transfer {
    explicit Transfer(CWebDownloader& owner) : client(owner) {}

    CWebDownloader& client;
    // text downloads
    std::string* text = nullptr;
    std::string pending;
    // file downloads
    IByteSink* sink = nullptr;
    IDownloadProgress* progress = nullptr;
    std::int64_t total = 0;
    std::int64_t done = 0;
    std::int64_t received = 0; // text bytes that came (decoded)
    bool started = false;
    // either
    bool headersDone = false;
    std::string encoding; // of the header block being read
    bool badStatus = false;
    bool writeFailed = false;
    bool outOfMemory = false;
    bool overCap = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    bool cancelled() const { return client.IsCancelled() == 1; }

    // A transfer may take its connect and stall times, and one second more
    // for each `minBytesPerSecond` of the bytes it has brought: however the
    // server paces its bytes, it must keep that rate on the whole. The length
    // a server announces gives no time (a false one would give it hours).
    bool overDeadline(std::int64_t now)
    {
        const TransferLimits& l = client.m_limits;
        const std::int64_t rate = std::max<std::int64_t>(l.minBytesPerSecond, 1);
        const std::int64_t seconds = l.connectTimeoutSeconds + l.stallTimeoutSeconds + now / rate;
        timedOut = timedOut || std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)
            || client.RunIsOver();
        return timedOut;
    }
    bool timedOut = false;

    void flushText(bool all)
    {
        // Whole 10240-byte chunks, each cut at its first zero byte.
        std::size_t pos = 0;
        while (pending.size() - pos >= kTextChunk || (all && pos < pending.size())) {
            const std::size_t len = std::min(kTextChunk, pending.size() - pos);
            const char* chunk = pending.data() + pos;
            const std::size_t kept = strnlen(chunk, len);
            client.m_textHadZero = client.m_textHadZero || kept < len;
            text->append(chunk, kept);
            pos += len;
        }
        pending.erase(0, pos);
    }

    void startFile()
    {
        started = true;
        if (cancelled() || progress == nullptr || !progress->BarAlive())
            return;
        total = client.m_contentLength > 0 ? client.m_contentLength : 1;
        progress->SetBarRange(total);
        if (progress->LabelAlive())
            progress->SetLabel(ProgressStartText(total));
    }

    std::size_t onBody(const char* data, std::size_t size)
    {
        if (cancelled())
            return 0;
        try {
            if (text != nullptr) {
                // Every byte that came counts, those a zero byte cuts too:
                // an endless run of zeros ends at the cap like any other.
                received += static_cast<std::int64_t>(size);
                if (received > client.m_limits.maxTextBytes) {
                    overCap = true;
                    return 0;
                }
                pending.append(data, size);
                flushText(false);
                return size;
            }
            if (!started) {
                if (client.m_status < 200 || client.m_status > 299) {
                    badStatus = true; // an error page is never written into a file
                    return 0;
                }
                startFile();
            }
            if (done + static_cast<std::int64_t>(size) > client.m_limits.maxFileBytes) {
                overCap = true;
                return 0;
            }
            if (!sink->Write(data, size)) {
                writeFailed = true;
                return 0;
            }
            done += static_cast<std::int64_t>(size);
            if (!cancelled() && progress != nullptr && progress->BarAlive()) {
                progress->SetBarPosition(done);
                if (progress->LabelAlive())
                    progress->SetLabel(ProgressText(done, total));
            }
            return size;
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            return 0;
        }
    }

    void onHeaderLine(const char* line, std::size_t size)
    {
        const std::string_view header(line, size);
        if (header.starts_with("HTTP/"))
            encoding.clear(); // a new block: a redirect's headers do not count
        constexpr std::string_view kEncoding = "content-encoding:";
        if (header.size() > kEncoding.size()
            && std::equal(kEncoding.begin(), kEncoding.end(), header.begin(),
                [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
            std::string_view value = header.substr(kEncoding.size());
            while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front())))
                value.remove_prefix(1);
            while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
                value.remove_suffix(1);
            encoding = value;
        }
        if (size > 2 || (size == 2 && line[0] != '\r') || (size == 1 && line[0] != '\n'))
            return;
        // The blank line that ends a header block: redirects and interim answers do not count.
        long code = 0;
        curl_easy_getinfo(client.m_curl, CURLINFO_RESPONSE_CODE, &code);
        if (code < 200 || (code >= 300 && code < 400 && code != 304))
            return;
        headersDone = true;
        client.m_status = code;
        client.m_contentEncoding = encoding;
        curl_off_t length = -1;
        curl_easy_getinfo(client.m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        client.m_contentLength = length > 0 ? static_cast<std::int64_t>(length) : 0;
    }

    static std::size_t writeCallback(char* data, std::size_t, std::size_t n, void* self)
    {
        return static_cast<Transfer*>(self)->onBody(data, n);
    }
    static std::size_t headerCallback(char* data, std::size_t, std::size_t n, void* self)
    {
        static_cast<Transfer*>(self)->onHeaderLine(data, n);
        return n;
    }
    static int progressCallback(void* self, curl_off_t, curl_off_t now, curl_off_t, curl_off_t)
    {
        auto* t = static_cast<Transfer*>(self);
        return t->cancelled() || t->overDeadline(now) ? 1 : 0;
    }
};

CWebDownloader::CWebDownloader() { globalInit(); }

CWebDownloader::~CWebDownloader() { CloseHandles(); }

void CWebDownloader::CloseHandles()
{
    if (m_curl != nullptr)
        curl_easy_cleanup(m_curl);
    m_curl = nullptr;
}

std::optional<int> CWebDownloader::perform(Transfer& t, const std::string& url)
{
    m_contentLength = 0;
    m_status = 0;
    m_contentEncoding.clear();
    m_textHadZero = false;
    m_timedOut = false;
    // One handle for all of this client's transfers: its connections stay
    // open between them, so a run of files from one server uses one.
    if (m_curl != nullptr)
        curl_easy_reset(m_curl);
    else
        m_curl = curl_easy_init();
    if (m_curl == nullptr)
        return std::nullopt;
    static const std::string noProxy = noProxyList();
    const std::string wire = EscapeHighBytes(url);
    curl_easy_setopt(m_curl, CURLOPT_URL, wire.c_str());
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, "vivo");
    curl_easy_setopt(m_curl, CURLOPT_NOPROXY, noProxy.c_str());
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &Transfer::writeCallback);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &Transfer::headerCallback);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &Transfer::progressCallback);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    // Always from the network, never from a cache on the way.
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, headers);
    // A server that does not connect, or sends no byte for the stall time,
    // ends the transfer: nothing waits for ever.
    const long cap = t.sink != nullptr ? kFileTimeoutSeconds : LONG_MAX;
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, std::clamp(m_limits.connectTimeoutSeconds, 1L, cap));
    // Slower than the minimum rate for the stall time ends it too.
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT,
        static_cast<long>(std::clamp<std::int64_t>(m_limits.minBytesPerSecond, 1, LONG_MAX)));
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, std::clamp(m_limits.stallTimeoutSeconds, 1L, cap));
    if (t.sink != nullptr) {
        curl_easy_setopt(m_curl, CURLOPT_BUFFERSIZE, static_cast<long>(kFileBuffer));
        // An announced length past the cap is refused before the body comes.
        curl_easy_setopt(m_curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_limits.maxFileBytes));
    } else {
        curl_easy_setopt(m_curl, CURLOPT_BUFFERSIZE, static_cast<long>(kTextChunk));
        // Texts may travel compressed (gzip, deflate: cheap for servers to
        // make); the limits apply to the decoded bytes.
        curl_easy_setopt(m_curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    }
    const CURLcode rc = curl_easy_perform(m_curl);
    m_timedOut = rc == CURLE_OPERATION_TIMEDOUT || t.timedOut;
    if (!t.headersDone) {
        // The last answer was a redirect that was not followed (one without
        // a Location) or an interim one: its status is kept to be reported,
        // and the body that came with it is no reply.
        long code = 0;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code);
        m_status = code;
    }
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    return static_cast<int>(rc);
}

DownloadResult CWebDownloader::DownloadToString(const std::string& url, std::string& out)
{
    m_cancel.store(0);
    out.clear();
    Transfer t(*this);
    t.text = &out;
    const std::optional<int> performed = perform(t, url);
    if (!performed)
        return DownloadResult::NoConnection;
    const int rc = *performed;
    try {
        t.flushText(true);
    } catch (const std::bad_alloc&) {
        t.outOfMemory = true;
    }
    if (t.overCap || t.outOfMemory) {
        // Decoded bytes past the cap are too many, not unreadable.
        m_contentEncoding.clear();
        out.clear();
        return DownloadResult::ReadException;
    }
    if (rc == CURLE_BAD_CONTENT_ENCODING) {
        out.clear(); // compressed in a way that cannot be decoded: m_contentEncoding names it
        return DownloadResult::UrlNotOpened;
    }
    m_contentEncoding.clear(); // decoded, when it was encoded
    if (rc != CURLE_OK && !t.headersDone && !t.cancelled())
        return DownloadResult::UrlNotOpened;
    if ((!t.headersDone && !t.cancelled()) || (t.headersDone && (m_status < 200 || m_status > 299))) {
        out.clear(); // an error page is never a reply
        return DownloadResult::UrlNotOpened;
    }
    return DownloadResult::Ok; // whole, stopped, or cut part-way: the caller checks the body
}

DownloadResult CWebDownloader::DownloadToSink(const std::string& url, IByteSink& sink, IDownloadProgress* progress)
{
    Transfer t(*this);
    t.sink = &sink;
    t.progress = progress;
    if (t.cancelled())
        return DownloadResult::Ok; // stopped before it began: nothing is read
    const std::optional<int> performed = perform(t, url);
    if (!performed)
        return DownloadResult::NoConnection;
    const int rc = *performed;
    if (rc == CURLE_OK && !t.started && !t.cancelled()) {
        // An empty body still gets its progress start, and its status checked.
        if (m_status < 200 || m_status > 299)
            t.badStatus = true;
        else
            t.startFile();
    }
    if (t.cancelled())
        return DownloadResult::Ok;
    if (t.writeFailed || t.outOfMemory)
        return DownloadResult::NoConnection;
    if (rc != CURLE_OK && !t.headersDone && !t.badStatus)
        return DownloadResult::NoConnection;
    if (rc != CURLE_OK || t.badStatus || t.overCap)
        return DownloadResult::Incomplete;
    return DownloadResult::Ok;
}

namespace {

class StdioSink final : public IByteSink {
public:
    explicit StdioSink(std::FILE* file) : m_file(file) {}
    bool Write(const char* data, std::size_t size) override { return std::fwrite(data, 1, size, m_file) == size; }

private:
    std::FILE* m_file;
};

} // namespace

DownloadResult CWebDownloader::DownloadToFile(const std::string& url, std::FILE* file, IDownloadProgress* progress)
{
    StdioSink sink(file);
    DownloadResult rc = DownloadToSink(url, sink, progress);
    if (std::fflush(file) != 0 && rc == DownloadResult::Ok && !IsCancelled())
        rc = DownloadResult::NoConnection;
    return rc;
}

DownloadResult CWebDownloader::DownloadToPath(
    const std::string& url, const NativePath& path, IDownloadProgress* progress, Durability durability)
{
    VerifiedFileWriter file(path, ReplacementMode(path), FileCheck::AtMost(m_limits.maxFileBytes));
    if (!file.IsOpen())
        return DownloadResult::Incomplete;
    const DownloadResult rc = DownloadToSink(url, file, progress);
    if (rc != DownloadResult::Ok || IsCancelled()) {
        file.Discard();
        return rc;
    }
    const bool durable = durability == Durability::Durable;
    return file.Finish(durable) == VerifiedFileWriter::Result::Installed ? DownloadResult::Ok
                                                                         : DownloadResult::Incomplete;
}

std::string UnreadableReplyReason(std::string_view reply, std::string_view contentEncoding, bool cutAtZero)
{
    if (!contentEncoding.empty() && contentEncoding != "identity")
        return "is compressed (Content-Encoding: " + std::string(contentEncoding) + ") in a way that cannot be read";
    if (reply.starts_with("\x1f\x8b"))
        return "is compressed (gzip), which is not read";
    if (cutAtZero)
        return "is not text (it holds a zero byte)";
    // Texts hold no control bytes but white space and an old editor's end
    // mark, 0x1A (a GBK text's bytes from 0x80 up are any).
    for (std::size_t i = 0; i < reply.size(); ++i) {
        const auto c = static_cast<unsigned char>(reply[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1A) {
            char text[64];
            std::snprintf(text, sizeof text, "is not text (byte 0x%02X at offset %zu)", c, i);
            return text;
        }
    }
    return {};
}

} // namespace vantor
