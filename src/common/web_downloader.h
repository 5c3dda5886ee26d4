#pragma once

#include "common/byte_sink.h"
#include "common/native_path.h"

#include "common/transfer_limits.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

typedef void CURL;

namespace vantor {

// Where a file download shows how far it is: a bar (range and position) and a
// label. Either may be gone (its window closed) while a transfer runs; the
// client asks before every update. Called on the downloading thread.
class IDownloadProgress {
public:
    virtual ~IDownloadProgress() = default;
    virtual bool BarAlive() const = 0;
    virtual bool LabelAlive() const = 0;
    virtual void SetBarRange(std::int64_t total) = 0;
    virtual void SetBarPosition(std::int64_t done) = 0;
    virtual void SetLabel(const std::string& gbkText) = 0;
};

// An address as it goes on the wire: the program's addresses are GBK, so every
// byte from 0x80 up becomes a percent escape of that byte (as the game
// centre's own templates encode), never the escape of its UTF-8 form.
std::string EscapeHighBytes(std::string_view url);

// "0 / %d 字节" and "%d / %d 字节(%d%%)" (GBK).
std::string ProgressStartText(std::int64_t total);
std::string ProgressText(std::int64_t done, std::int64_t total);
// done * 100 / total, truncated, without overflow for any 64-bit sizes.
std::int64_t ProgressPercent(std::int64_t done, std::int64_t total);

// Result codes of the download client, by its own numbers (which its
// callers' logs and vantor-tool get print).
enum class DownloadResult : int {
    Ok = 0,
    NoConnection = 201, // the client could not be set up; for files also: the URL could not be opened
    UrlNotOpened = 202, // text: bad address, no answer, refused, a status other than 2xx
    ReadException = 203, // text: the reading loop failed (out of memory, or the body passed its cap)
    // Files only: the body did not arrive whole (cut short, a failed read), the
    // server answered with an HTTP status other than 2xx, the body passed its
    // cap, or the file could not be created. What was written must not be used.
    Incomplete = 204,
};

// Why a reply the program reads as text (the manifest, a setup reply) cannot
// be read: compressed (by its Content-Encoding, or gzip's magic bytes), or
// holding control bytes no text has. Empty when it is text.
// `cutAtZero`: bytes of the reply were cut at a zero byte as it was read; a
// reply with a zero byte is no text either.
std::string UnreadableReplyReason(std::string_view reply, std::string_view contentEncoding, bool cutAtZero = false);

// Fetches one URL at a time over HTTP or HTTPS, into memory or into a file.
// Agent "vivo", proxies from the environment (never for loopback), no cache,
// redirects followed. Another thread may ask a transfer to stop with
// SetCancel(1); a stopped transfer gives Ok and the caller tells by the flag.
class CWebDownloader {
public:
    static constexpr std::size_t kTextChunk = 10240;
    // File bodies are read in large pieces (one progress update each): few
    // system calls keep a loopback download at the speed of the standard tools.
    static constexpr std::size_t kFileBuffer = 512 * 1024;
    // File downloads never wait longer than this, whatever the limits say.
    static constexpr long kFileTimeoutSeconds = 200;

    CWebDownloader();
    virtual ~CWebDownloader();
    CWebDownloader(const CWebDownloader&) = delete;
    CWebDownloader& operator=(const CWebDownloader&) = delete;

    void SetLimits(const TransferLimits& limits) { m_limits = limits; }
    const TransferLimits& Limits() const { return m_limits; }

    // The body as text (decoded when it came compressed); within each
    // 10240-byte chunk a zero byte cuts the rest of that chunk. Resets the
    // cancel flag. An answer whose HTTP status is not 2xx gives 202 and no
    // text (an error page is never a reply), as does a body compressed in a way
    // that cannot be decoded (ContentEncoding() names it); a transfer cut
    // part-way keeps what arrived and gives Ok. A body past the text cap
    // (decoded) gives 203 and no text.
    [[nodiscard]] DownloadResult DownloadToString(const std::string& url, std::string& out);
    // Writes the body to a sink. Does not reset the cancel flag.
    [[nodiscard]] DownloadResult DownloadToSink(const std::string& url, IByteSink& sink, IDownloadProgress* progress);
    // Writes the body to an open file. Does not reset the cancel flag.
    [[nodiscard]] DownloadResult DownloadToFile(const std::string& url, std::FILE* file, IDownloadProgress* progress);
    // Whether a downloaded file must be on the disk before it replaces `path`
    // (Durable), or is a scratch file its caller checks and copies elsewhere,
    // so that waiting for the disk would only cost time (Scratch).
    enum class Durability { Durable, Scratch };
    // Downloads into `path`: into a temporary sibling that replaces `path` only
    // when the whole body arrived and no stop was asked for; otherwise `path`
    // is left as it was.
    [[nodiscard]] DownloadResult DownloadToPath(const std::string& url, const NativePath& path,
        IDownloadProgress* progress, Durability durability = Durability::Durable);

    // The Content-Length of the last response, or 0 when there was none.
    std::int64_t ContentLength() const { return m_contentLength; }
    // The HTTP status of the last response, or 0 when none arrived.
    long HttpStatus() const { return m_status; }
    // The Content-Encoding of the last response when its body was not
    // decoded (a file, or a text in an encoding that cannot be), or empty.
    const std::string& ContentEncoding() const { return m_contentEncoding; }
    // Why the text the last DownloadToString gave cannot be read as one
    // (UnreadableReplyReason with what this client saw of it: its encoding,
    // and whether a zero byte cut it), or empty.
    std::string UnreadableReason(std::string_view reply) const
    {
        return UnreadableReplyReason(reply, m_contentEncoding, m_textHadZero);
    }

    // An end for every transfer of this client from now on (a run of many
    // transfers that must end in time, as the launcher's update): a transfer
    // still going then ends as one past its own deadline. None by default.
    void SetRunEnd(std::chrono::steady_clock::time_point end) { m_runEnd = end; }
    bool RunIsOver() const { return m_runEnd && std::chrono::steady_clock::now() >= *m_runEnd; }
    // Whether the last transfer ended because it stalled (slower than the
    // minimum rate for the stall time) or ran past its deadline or the run's end.
    bool TimedOut() const { return m_timedOut; }

    void SetCancel(int value) { m_cancel.store(value); }
    // 1 once SetCancel(1) was called or the stop flag is set.
    int IsCancelled() const { return m_stop != nullptr && m_stop->load() ? 1 : m_cancel.load(); }
    // A flag of the caller's that stops every transfer of this client while
    // it is set, whatever SetCancel says (a text download clears SetCancel's
    // flag as it starts; this one it never clears). Null for none; the flag
    // must outlive its use here.
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }
    const std::atomic<bool>* StopFlag() const { return m_stop; }
    void CloseHandles();

private:
    struct Transfer;
    friend struct Transfer;
    // The transfer's CURLcode, or nothing when no handle could be made.
    [[nodiscard]] std::optional<int> perform(Transfer& transfer, const std::string& url);

    CURL* m_curl = nullptr;
    std::atomic<int> m_cancel {0};
    const std::atomic<bool>* m_stop = nullptr;
    std::int64_t m_contentLength = 0;
    long m_status = 0;
    std::string m_contentEncoding;
    bool m_textHadZero = false;
    TransferLimits m_limits;
    std::optional<std::chrono::steady_clock::time_point> m_runEnd;
    bool m_timedOut = false;
};

} // namespace vantor
