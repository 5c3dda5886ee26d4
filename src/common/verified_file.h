#pragma once

#include "common/byte_sink.h"
#include "common/file_system.h"
#include "common/md5.h"
#include "common/release_signature.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vantor {

// What a file must be to replace its target: each part is checked when given.
struct FileCheck {
    std::string md5; // hex digits, or empty
    bool md5ExactCase = false; // the digits must match in case too
    std::string sha256; // 64 lowercase hex digits, or empty
    std::int64_t length = -1; // the exact length, or -1
    // The most bytes the file may take: a write past them fails at once, so
    // no more is ever written. -1: no bound.
    std::int64_t maxBytes = -1;

    // Only a bound.
    static FileCheck AtMost(std::int64_t maxBytes)
    {
        FileCheck check;
        check.maxBytes = maxBytes;
        return check;
    }
};

// The one way a downloaded or unpacked file is installed: its bytes go into
// a new file beside the target (never through a link at the target's name,
// never into what is there), digested (MD5 and SHA-256, each when one is
// expected) and counted as they are written; Finish() renames it over the
// target, durably, only when every check holds, and drops it otherwise. Each
// byte is written once and read never.
class VerifiedFileWriter final : public IByteSink {
public:
    // `mode`: the new file's permission bits.
    VerifiedFileWriter(const NativePath& target, unsigned mode, FileCheck check);
    // The entry `name` of an open folder.
    VerifiedFileWriter(const fs::Folder& folder, std::string name, unsigned mode, FileCheck check);
    ~VerifiedFileWriter() override;
    VerifiedFileWriter(const VerifiedFileWriter&) = delete;
    VerifiedFileWriter& operator=(const VerifiedFileWriter&) = delete;

    bool IsOpen() const { return m_writer.IsOpen(); }
    bool Write(const char* data, std::size_t size) override;
    void SetModifiedTime(std::int64_t seconds) { m_writer.SetModifiedTime(seconds); }
    // The permission bits, when they depend on what was written (Head()).
    void SetMode(unsigned mode) { m_writer.SetMode(mode); }
    // The first bytes written (up to four): what the file says it is.
    std::string_view Head() const { return std::string_view(m_head, m_headSize); }

    enum class Result {
        Installed,
        TooLong, // more bytes came than the bound allows
        Mismatch, // a digest or the length is not the one expected
        WriteFailed, // the disk refused a write, the sync or the rename
    };
    // Ends the file: checks it and renames it into place, or drops it.
    // Not `durable`: a scratch file its caller reads at once, renamed without
    // waiting for the disk (a crash may leave it empty).
    [[nodiscard]] Result Finish(bool durable = true);
    // The same in two steps, for runs that install many files: Prepare()
    // checks the file and ends it beside the target (Installed: ready, not
    // yet on the disk); once the caller has synced the file system for all
    // of them, CommitPrepared() renames it over the target (the caller syncs
    // the folders).
    [[nodiscard]] Result Prepare();
    [[nodiscard]] bool CommitPrepared();
    // Drops the file (a stopped or failed transfer, or a prepared one).
    void Discard();

private:
    Result check();

    fs::AtomicFileWriter m_writer;
    FileCheck m_check;
    CMd5 m_md5;
    std::unique_ptr<Sha256Stream> m_sha256; // only when one is expected
    std::int64_t m_written = 0;
    char m_head[4] = {};
    std::size_t m_headSize = 0;
    bool m_tooLong = false;
    bool m_writeFailed = false;
    bool m_done = false;
};

} // namespace vantor
