/*
 * Runs the downloader against a local test server and checks result codes, received bytes,
 * progress reports, cancelling and limits. Each fixture test gets a fresh server and client, so a
 * cancel flag or limits set in one test do not reach the next. Three ways of receiving are
 * covered: into a string, into an open file, and to a path. The last keeps an existing file unless
 * a whole body arrived, while an open file may be left holding part of one.
 */
#include "common/web_downloader.h"
#include "support/test_server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace vantor;
using vantor::test::TempDir;
using vantor::test::TestServer;

namespace {

// The bytes are GBK, two to a character, written as escapes so that the comparison does not depend
// on the encoding of this source.
const std::string kBytes = "\xD7\xD6\xBD\xDA"; // 字节

// Takes the place of the progress windows: it keeps each value it is given and lets a test say
// which window is gone. The two flags are separate, so the bar can close while the label lives on.
class RecordingProgress final : public IDownloadProgress {
public:
    bool BarAlive() const override { return barAlive; }
    bool LabelAlive() const override { return labelAlive; }
    void SetBarRange(std::int64_t total) override { ranges.push_back(total); }
    void SetBarPosition(std::int64_t done) override
    {
        positions.push_back(done);
        if (closeBarAfter > 0 && done >= closeBarAfter)
            barAlive = false;
    }
    void SetLabel(const std::string& text) override { labels.push_back(text); }

    bool barAlive = true;
    bool labelAlive = true;
    // Zero keeps the bar open; otherwise it closes at the first position that reaches this many
    // bytes.
    std::int64_t closeBarAfter = 0;
    std::vector<std::int64_t> ranges;
    std::vector<std::int64_t> positions;
    std::vector<std::string> labels;
};

// The client's result by its number, as its callers print it.
int code(DownloadResult result) { return static_cast<int>(result); }

struct FileDownload {
    int result;
    std::string bytes;
};

FileDownload downloadFile(CWebDownloader& client, const std::string& url, IDownloadProgress* progress = nullptr)
{
    TempDir dir;
    std::FILE* f = std::fopen((dir / "out").c_str(), "wb");
    const int rc = code(client.DownloadToFile(url, f, progress));
    // The close comes before the read, since buffered bytes may reach the file only then.
    std::fclose(f);
    return {rc, test::ReadFile(dir / "out")};
}

class DownloaderTest : public ::testing::Test {
protected:
    // Declared before the client and so destroyed after it: the client never outlives its server.
    TestServer server;
    CWebDownloader client;
};

} // namespace

TEST_F(DownloaderTest, ResultCodesOfTextAndFileDownloads)
{
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(TestServer::ClosedPort()) + "/";
    // Text and file downloads number the same failure differently, so each has its own expected
    // code: an unreachable host is 202 as text and 201 as a file, a missing page 202 and 204.
    struct Case {
        std::string url;
        int text;
        std::string body;
        int file;
        std::string fileBytes;
    };
    const Case cases[] = {
        {server.Url("/hello"), 0, "hello world", 0, "hello world"},
        {server.Url("/redirect"), 0, "hello world", 0, "hello world"},
        {unreachable, 202, "", 201, ""},
        {"notascheme://127.0.0.1/", 202, "", 201, ""},
        // An error page is never a reply, nor a file.
        {server.Url("/missing"), 202, "", 204, ""},
        // So is the body of a redirect that leads nowhere (no Location).
        {server.Url("/moved-nowhere"), 202, "", 204, ""},
        // A body cut short: text keeps what came, a file download fails.
        {server.Url("/cut"), 0, std::string(30000, 'k'), 204, std::string(30000, 'k')},
    };
    for (const auto& c : cases) {
        // Starts filled, so an expected empty body shows that a failed download clears the
        // caller's string.
        std::string body = "old";
        EXPECT_EQ(code(client.DownloadToString(c.url, body)), c.text) << c.url;
        EXPECT_EQ(body, c.body) << c.url;
        const FileDownload f = downloadFile(client, c.url);
        EXPECT_EQ(f.result, c.file) << c.url;
        EXPECT_EQ(f.bytes, c.fileBytes) << c.url;
    }
}

TEST_F(DownloaderTest, ZeroByteCutsTheRestOfItsTenKilobyteChunk)
{
    // A zero byte ends its own chunk, not the whole text: reading goes on with the next chunk, and
    // 5 + 1760 = 1765 of the 20000 bytes are kept.
    std::string body;
    ASSERT_EQ(code(client.DownloadToString(server.Url("/zero"), body)), 0);
    // Chunk one (10240 bytes) is cut at 5, chunk two (9760 bytes) at 12000 - 10240.
    EXPECT_EQ(body, std::string(5 + 1760, 'z'));
}

TEST_F(DownloaderTest, FileProgressCountsToTheContentLength)
{
    RecordingProgress progress;
    const FileDownload f = downloadFile(client, server.Url("/bytes/40000"), &progress);
    ASSERT_EQ(f.result, 0);
    EXPECT_EQ(f.bytes, test::PatternBytes(40000));
    EXPECT_EQ(progress.ranges, std::vector<std::int64_t> {40000});
    ASSERT_FALSE(progress.labels.empty());
    EXPECT_EQ(progress.labels.front(), "0 / 40000 " + kBytes);
    EXPECT_EQ(progress.labels.back(), "40000 / 40000 " + kBytes + "(100%)");
    EXPECT_EQ(progress.positions.back(), 40000);
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
    EXPECT_EQ(client.ContentLength(), 40000);
}

TEST_F(DownloaderTest, WithoutContentLengthTheRangeIsOne)
{
    RecordingProgress progress;
    const FileDownload f = downloadFile(client, server.Url("/chunked"), &progress);
    ASSERT_EQ(f.result, 0);
    EXPECT_EQ(f.bytes, std::string(3000, 'c'));
    EXPECT_EQ(progress.ranges, std::vector<std::int64_t> {1});
    EXPECT_EQ(progress.labels.front(), "0 / 1 " + kBytes);
    // With no length the total counts as 1, so 3000 bytes give 3000 * 100 / 1 = 300000 percent,
    // while ContentLength() still answers 0.
    EXPECT_EQ(progress.labels.back(), "3000 / 1 " + kBytes + "(300000%)");
    EXPECT_EQ(client.ContentLength(), 0);
}

TEST(DownloadProgress, PercentagesOfHugeFilesDoNotOverflow)
{
    // 5 * 2^32 = 21474836480 has only zeros in its low 32 bits, so a total narrowed to 32 bits
    // would become 0.
    const std::int64_t big = std::int64_t(5) << 32; // over 4 GB
    EXPECT_EQ(ProgressPercent(big / 2, big), 50);
    EXPECT_EQ(ProgressPercent(big - 1, big), 99);
    EXPECT_EQ(ProgressPercent(big, big), 100);
    EXPECT_EQ(ProgressText(big, big), "21474836480 / 21474836480 " + kBytes + "(100%)");
    // A total of zero answers 0 instead of being divided by.
    EXPECT_EQ(ProgressPercent(5, 0), 0);
}

TEST_F(DownloaderTest, ClosedProgressWindowsAreLeftAloneAndTheTransferGoesOn)
{
    RecordingProgress progress;
    // The first position of at least one byte closes the bar. It is stored before the flag
    // changes, so that one update is still counted.
    progress.closeBarAfter = 1;
    const FileDownload f = downloadFile(client, server.Url("/bytes/300000"), &progress);
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.bytes.size(), 300000u);
    EXPECT_EQ(progress.positions.size(), 1u) << "no update after the bar is gone";

    RecordingProgress noLabel;
    noLabel.labelAlive = false;
    EXPECT_EQ(downloadFile(client, server.Url("/bytes/100"), &noLabel).result, 0);
    EXPECT_TRUE(noLabel.labels.empty());
    EXPECT_FALSE(noLabel.ranges.empty());
}

TEST_F(DownloaderTest, CancelBeforeAFileDownloadReadsNothing)
{
    client.SetCancel(1);
    // Taken before the call, so an unchanged count proves that no request went out.
    const auto before = server.Requests().size();
    const FileDownload f = downloadFile(client, server.Url("/hello"));
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.bytes, "");
    EXPECT_EQ(server.Requests().size(), before);
    EXPECT_EQ(client.IsCancelled(), 1) << "a file download does not reset the flag";
}

TEST_F(DownloaderTest, CancelDuringATransferStopsItSoon)
{
    for (bool toFile : {false, true}) {
        // The text pass leaves the flag at 1, and a file download started with it set would return
        // at once without reading.
        client.SetCancel(0);
        std::thread stopper([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            client.SetCancel(1);
        });
        const auto start = std::chrono::steady_clock::now();
        std::string body;
        const int rc = toFile ? downloadFile(client, server.Url("/slow")).result
                              : code(client.DownloadToString(server.Url("/slow"), body));
        const auto took = std::chrono::steady_clock::now() - start;
        // Joined before the checks, because a std::thread destroyed while still joinable ends the
        // program.
        stopper.join();
        EXPECT_EQ(rc, 0) << "a stop is no failure; the flag tells";
        EXPECT_EQ(client.IsCancelled(), 1);
        // The body trickles for 20 seconds; a stop ends the transfer well before.
        EXPECT_LT(took, std::chrono::seconds(10)) << (toFile ? "file" : "text");
        EXPECT_LT(body.size(), 40000u);
    }
}

TEST_F(DownloaderTest, AddressesGoOutWithGbkEscapes)
{
    // The bytes with the high bit set become % and two hex digits each, D6 giving %D6; the space,
    // & and = stay as they are.
    EXPECT_EQ(EscapeHighBytes("http://h/s?k=\xD6\xD0\xCE\xC4&x=1 2"), "http://h/s?k=%D6%D0%CE%C4&x=1 2");
    std::string body;
    ASSERT_EQ(code(client.DownloadToString(server.Url("/hello?k=\xD6\xD0\xCE\xC4"), body)), 0);
    EXPECT_EQ(server.Requests().back().target, "/hello?k=%D6%D0%CE%C4") << "never the UTF-8 escapes";
}

TEST_F(DownloaderTest, RequestsCarryTheAgentAndBypassCaches)
{
    std::string body;
    ASSERT_EQ(code(client.DownloadToString(server.Url("/hello"), body)), 0);
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().userAgent, "vivo");
    EXPECT_EQ(requests.back().cacheControl, "no-cache");
}

TEST_F(DownloaderTest, DownloadToPathCreatesTheFile)
{
    TempDir dir;
    EXPECT_EQ(code(client.DownloadToPath(server.Url("/bytes/20000"), dir / "f.bin", nullptr)), 0);
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), test::PatternBytes(20000));
    EXPECT_EQ(code(client.DownloadToPath(server.Url("/hello"), dir / "no/such/folder/f", nullptr)), 204);
}

TEST_F(DownloaderTest, ASilentServerEndsInAFailure)
{
    test::SilentServer silent;
    client.SetLimits({.connectTimeoutSeconds = 1, .stallTimeoutSeconds = 1});
    std::string body;
    EXPECT_EQ(code(client.DownloadToString(silent.Url("/vantor/main.asp"), body)), 202) << "no answer";
    EXPECT_EQ(body, "");
    TempDir dir;
    test::WriteFile(dir / "f.bin", "previous");
    EXPECT_NE(code(client.DownloadToPath(silent.Url("/g.swf"), dir / "f.bin", nullptr)), 0);
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), "previous");
}

TEST_F(DownloaderTest, BodiesPastTheirCapFail)
{
    TempDir dir;
    client.SetLimits({.maxTextBytes = 30000, .maxFileBytes = 30000});
    server.PutFile("at-cap.txt", std::string(30000, 't'));
    server.PutFile("past-cap.txt", std::string(30001, 't'));
    std::string body;
    EXPECT_EQ(code(client.DownloadToString(server.Url("/files/at-cap.txt"), body)), 0) << "up to the cap is fine";
    EXPECT_EQ(body.size(), 30000u);
    for (const char* path : {"/files/past-cap.txt", "/chunked-endless"}) {
        // On the first pass body still holds the 30000 bytes of the download before, so the empty
        // string below shows that reaching past the cap clears it.
        EXPECT_EQ(code(client.DownloadToString(server.Url(path), body)), 203) << path;
        EXPECT_EQ(body, "") << path;
    }
    EXPECT_EQ(code(client.DownloadToPath(server.Url("/bytes/30000"), dir / "f.bin", nullptr)), 0);
    // The first body is one byte too long. The second has no end to wait for, so the cap has to
    // act during the transfer.
    for (const char* path : {"/bytes/30001", "/chunked-endless"}) {
        test::WriteFile(dir / "f.bin", "previous");
        EXPECT_NE(code(client.DownloadToPath(server.Url(path), dir / "f.bin", nullptr)), 0) << path;
        EXPECT_EQ(test::ReadFile(dir / "f.bin"), "previous") << path;
    }
}

TEST_F(DownloaderTest, DownloadToPathReplacesOnlyWithAWholeBody)
{
    TempDir dir;
    // Scratch files skip only the wait for the disk: the same rules hold.
    for (const auto durability : {CWebDownloader::Durability::Durable, CWebDownloader::Durability::Scratch})
        for (const char* path : {"/cut", "/missing"}) {
            test::WriteFile(dir / "f.bin", "previous");
            EXPECT_EQ(code(client.DownloadToPath(server.Url(path), dir / "f.bin", nullptr, durability)), 204) << path;
            EXPECT_EQ(test::ReadFile(dir / "f.bin"), "previous") << path;
        }
    EXPECT_EQ(
        code(client.DownloadToPath(server.Url("/hello"), dir / "s.bin", nullptr, CWebDownloader::Durability::Scratch)),
        0);
    EXPECT_EQ(test::ReadFile(dir / "s.bin"), "hello world");
    // Removed so that f.bin is the one entry left for the count below, which would also see a
    // temporary file.
    std::filesystem::remove((dir / "s.bin").Bytes());
    client.SetCancel(1);
    // A stopped download answers 0 like a finished one, so the result alone does not tell whether
    // the file was replaced; IsCancelled() does.
    EXPECT_EQ(code(client.DownloadToPath(server.Url("/hello"), dir / "f.bin", nullptr)), 0);
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), "previous") << "a stopped download replaces nothing";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file is left";
}

// Bytes a zero byte cuts from a text count against its cap too: an endless
// run of zeros ends there.
TEST_F(DownloaderTest, AnEndlessRunOfZerosEndsAtTheTextCap)
{
    TransferLimits limits;
    // 1 MiB. Zeros add nothing to the text, so the cap has to count the bytes received, not the
    // length of the string.
    limits.maxTextBytes = 1 << 20;
    client.SetLimits(limits);
    std::string body = "old";
    EXPECT_EQ(code(client.DownloadToString(server.Url("/zeros-endless"), body)), code(DownloadResult::ReadException));
    EXPECT_EQ(body, "");
}
