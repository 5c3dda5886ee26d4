#include "common/md5.h"
#include "net/transfer.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "support/zip_maker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace vantor;
using vantor::test::TempDir;
using vantor::test::TestServer;

namespace {

// An installation folder with data/.
class TransferTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory((dir / "data").Bytes()); }

    TransferOutcome run(
        TransferMode mode, const std::string& url, const std::string& digest = {}, const std::string& destination = {})
    {
        return HeadlessTransferRunner().Run(TransferRequest {
            {}, mode, url, digest, destination.empty() ? NativePath() : dir / destination, dir / "data/"});
    }

    // Members are destroyed in reverse order, so the server goes before the folder.
    TempDir dir;
    TestServer server;
};

std::string md5Of(const std::string& data) { return CMd5::HexOf(data.data(), data.size()); }

} // namespace

TEST(BusyLine, CyclesThroughOneToSixDots)
{
    // The caller keeps both values between steps. Thirteen steps cover two full rounds of six and
    // the return to a single dot.
    int counter = 0;
    std::string dots;
    std::vector<std::string> seen;
    for (int i = 0; i < 13; ++i) {
        BusyLineStep(counter, dots);
        seen.push_back(dots);
    }
    EXPECT_EQ(seen,
        (std::vector<std::string> {
            ".", "..", "...", "....", ".....", "......", ".", "..", "...", "....", ".....", "......", "."}));
}

TEST_F(TransferTest, TextModesFetchTheBody)
{
    // Both text modes must come back unchanged in the outcome, unlike Archive, which turns into
    // ArchiveDone.
    for (TransferMode mode : {TransferMode::Text, TransferMode::TextAlt}) {
        const auto s = run(mode, server.Url("/hello"));
        EXPECT_FALSE(s.stopped);
        EXPECT_EQ(s.text, "hello world");
        EXPECT_EQ(s.mode, mode);
    }
}

TEST_F(TransferTest, ArchiveModeInstallsACheckedEntry)
{
    const std::string payload = test::PatternBytes(30000);
    ASSERT_TRUE(test::MakeZip(dir / "pkg.zip", {{.name = "game.exe", .data = payload}}));
    server.PutFile("pkg.zip", test::ReadFile(dir / "pkg.zip"));

    // The archives are numbered per program run; find where this run's count is.
    const NativePath first = NextArchiveName(dir / "data/");
    const int base = std::stoi(first.Bytes().substr(first.Bytes().rfind('_') + 1));

    const auto right = run(TransferMode::Archive, server.Url("/files/pkg.zip"), md5Of(payload), "data/game_1/game.exe");
    EXPECT_EQ(right.mode, TransferMode::ArchiveDone) << "the game_1 folder does not exist yet";
    std::filesystem::create_directory((dir / "data/game_1").Bytes());
    const auto again = run(TransferMode::Archive, server.Url("/files/pkg.zip"), md5Of(payload), "data/game_1/game.exe");
    EXPECT_EQ(again.mode, TransferMode::ArchiveDone);
    EXPECT_EQ(test::ReadFile(dir / "data/game_1/game.exe"), payload);
    EXPECT_FALSE(test::Exists(dir / "data/game.exe")) << "the extracted file is deleted";
    EXPECT_TRUE(test::Exists(dir / ("data/test_" + std::to_string(base + 1) + ".zip")));
    EXPECT_TRUE(test::Exists(dir / ("data/test_" + std::to_string(base + 2) + ".zip"))) << "each transfer counts on";

    test::WriteFile(dir / "data/keep.exe", "previous");
    const auto wrong = run(TransferMode::Archive, server.Url("/files/pkg.zip"), md5Of("other"), "data/keep.exe");
    EXPECT_EQ(wrong.mode, TransferMode::ArchiveDone) << "it ran to its end";
    EXPECT_EQ(test::ReadFile(dir / "data/keep.exe"), "previous") << "but installed nothing";

    // An entry named like a file of the installation never touches it, right digest or not.
    test::WriteFile(dir / "data/myfavo.ini", "the user's favourites");
    ASSERT_TRUE(test::MakeZip(dir / "evil.zip", {{.name = "myfavo.ini", .data = "evil"}}));
    server.PutFile("evil.zip", test::ReadFile(dir / "evil.zip"));
    for (const std::string& digest : {md5Of("other"), md5Of("evil")}) {
        const auto named = run(TransferMode::Archive, server.Url("/files/evil.zip"), digest, "data/game_2.exe");
        EXPECT_EQ(named.mode, TransferMode::ArchiveDone);
        EXPECT_EQ(test::ReadFile(dir / "data/myfavo.ini"), "the user's favourites");
    }
    EXPECT_EQ(test::ReadFile(dir / "data/game_2.exe"), "evil") << "the right digest installs at the destination";
    for (const auto& entry : std::filesystem::directory_iterator((dir / "data").Bytes()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".unpack-")) << "the private folder is removed";

    const auto missing = run(TransferMode::Archive, server.Url("/files/none.zip"), md5Of(payload), "data/new.exe");
    EXPECT_EQ(missing.mode, TransferMode::Archive) << "an error page is no archive";
    EXPECT_FALSE(test::Exists(dir / "data/new.exe"));
}

TEST_F(TransferTest, FileModeReplacesTheDestinationOnlyWhenWhole)
{
    std::filesystem::create_directory((dir / "data/game").Bytes());
    test::WriteFile(dir / "data/game/g.swf", "old game");
    const auto ok = run(TransferMode::File, server.Url("/bytes/50000"), {}, "data/game/g.swf");
    EXPECT_EQ(ok.downloadResult, DownloadResult::Ok);
    EXPECT_EQ(test::ReadFile(dir / "data/game/g.swf"), test::PatternBytes(50000));

    for (const char* path : {"/cut", "/missing"}) {
        test::WriteFile(dir / "data/game/g.swf", "old game");
        const auto failed = run(TransferMode::File, server.Url(path), {}, "data/game/g.swf");
        EXPECT_EQ(failed.downloadResult, DownloadResult::Incomplete) << path;
        EXPECT_EQ(test::ReadFile(dir / "data/game/g.swf"), "old game") << path;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator((dir / "data/game").Bytes()), {}), 1)
        << "no temporary file is left behind";
}

// A transfer cancelled mid-way ends soon with its cancel result: nothing of
// the body, and its thread gone.
TEST_F(TransferTest, ACancelledTransferEndsWithItsCancelResult)
{
    TransferJob job(TransferWork({.mode = TransferMode::Text, .url = server.Url("/slow")}));
    // Atomic because the wake callback may run on the transfer's thread while the test reads the
    // flag.
    std::atomic<bool> woken {false};
    job.Start(kTransferThreadName, [&] { woken.store(true); });
    // Gives the transfer time to get into its slow read, so that the cancel meets work in progress
    // rather than a job that has barely started.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    job.Cancel();
    // Polls for at most 200 × 25 ms = 5 seconds, so a transfer that ignores the cancel fails the
    // test instead of hanging it. The outcome is taken only after Ended() is true.
    for (int i = 0; i < 200 && !job.Ended(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(job.Ended()) << "the transfer ended soon after the cancel";
    EXPECT_TRUE(woken.load()) << "its owner was told";
    const JobOutcome<TransferOutcome> outcome = job.TakeOutcome();
    EXPECT_EQ(outcome.end, JobEnd::Cancelled);
    EXPECT_TRUE(outcome.result.stopped);
    EXPECT_EQ(outcome.result.text, "");
}

// Transfers whose windows let them go (a stop closes the window at once) are
// still inside their reads when the program ends: they are stopped and waited
// for, no thread is left running, none outlives what it shares.
TEST_F(TransferTest, ReleasedTransfersAreStoppedAndJoinedAtTheEnd)
{
    StopBackgroundJobs(); // what earlier tests left
    std::vector<std::weak_ptr<JobControl>> controls;
    for (int i = 0; i < 3; ++i) {
        TransferJob job(TransferWork({.mode = TransferMode::Text, .url = server.Url("/slow")}));
        job.Start(kTransferThreadName, [] {});
        controls.push_back(job.SharedControl());
        job.Release(false);
    }
    // Each names itself as it starts.
    for (int i = 0; i < 400 && test::ThreadsNamed(kTransferThreadName) < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(test::ThreadsNamed(kTransferThreadName), 3);
    StopBackgroundJobs();
    // A joined thread leaves the process's task list a moment after the join
    // returns (its exit is reported before the kernel lets it go); one still
    // reading the slow body would stay for seconds.
    for (int i = 0; i < 400 && test::ThreadsNamed(kTransferThreadName) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(test::ThreadsNamed(kTransferThreadName), 0);
    for (const auto& c : controls)
        EXPECT_TRUE(c.expired()) << "the work has let go of what it shared";
}

namespace {

// The bytes this process has written to the disk so far, or -1.
std::int64_t bytesWrittenToDisk()
{
    // Linux lists this process's I/O counters here as lines of a key and a number. Without the
    // file the answer is -1, which the caller treats as "cannot measure".
    std::FILE* io = std::fopen("/proc/self/io", "r");
    if (io == nullptr)
        return -1;
    char key[64];
    long long value = 0;
    std::int64_t written = -1;
    // The width 63 leaves room for the terminating null in key. Comparing the whole key keeps
    // "cancelled_write_bytes:" from being taken for the wanted line.
    while (std::fscanf(io, "%63s %lld", key, &value) == 2)
        if (std::string(key) == "write_bytes:")
            written = value;
    std::fclose(io);
    return written;
}

} // namespace

// An archive's entry goes straight into its destination: the archive is
// written once and the entry once, nothing more (a game archive, a companion
// package).
TEST_F(TransferTest, AnArchiveAndItsEntryAreEachWrittenOnce)
{
    const std::string payload = test::PatternBytes(8 << 20);
    // Stored without compression, the archive is about as large as its entry, so each copy written
    // adds roughly one payload to the count.
    ASSERT_TRUE(test::MakeZip(dir / "big.zip", {{.name = "big.bin", .data = payload, .deflate = false}}));
    server.PutFile("big.zip", test::ReadFile(dir / "big.zip"));
    // Read after the zip has been made and handed to the server, so the test's own preparation is
    // not counted.
    const std::int64_t before = bytesWrittenToDisk();
    const auto s = run(TransferMode::Archive, server.Url("/files/big.zip"), md5Of(payload), "data/big.bin");
    const std::int64_t written = bytesWrittenToDisk() - before;
    ASSERT_EQ(test::ReadFile(dir / "data/big.bin"), payload);
    const auto size = static_cast<std::int64_t>(payload.size());
    // At least the archive must have reached the disk, so a smaller figure means the counter is of
    // no use here, as on a file system held in memory. The content has already been checked by
    // then, so a skip leaves out only the measurement.
    if (before < 0 || written < size)
        GTEST_SKIP() << "this file system does not count the bytes written to it";
    // The payload is 8388608 bytes: two copies make 16777216, the limit is 20971520, and a third
    // copy would reach 25165824. Multiplying before dividing matters, since 5 / 2 alone would be 2
    // in integers and leave no room for zip headers.
    EXPECT_LE(written, size * 5 / 2) << "the archive and the entry, each once";
}
