/*
 * Passes bytes to an atomic file writer while counting and digesting them. Write keeps the count
 * and digests up to date; Finish and Prepare settle them through check() and go on to the writer
 * only when it passes, and CommitPrepared completes the two-step form. m_tooLong, m_writeFailed
 * and m_done are never cleared: once one is set, Write accepts nothing more.
 */
#include "common/verified_file.h"

namespace vantor {

VerifiedFileWriter::VerifiedFileWriter(const NativePath& target, unsigned mode, FileCheck check)
    : m_writer(target, mode), m_check(std::move(check))
{
    // Tests m_check, since `check` has been moved from by now.
    if (!m_check.sha256.empty())
        m_sha256 = std::make_unique<Sha256Stream>();
}

VerifiedFileWriter::VerifiedFileWriter(const fs::Folder& folder, std::string name, unsigned mode, FileCheck check)
    : m_writer(folder, std::move(name), mode), m_check(std::move(check))
{
    if (!m_check.sha256.empty())
        m_sha256 = std::make_unique<Sha256Stream>();
}

VerifiedFileWriter::~VerifiedFileWriter() { Discard(); }

bool VerifiedFileWriter::Write(const char* data, std::size_t size)
{
    if (m_done || m_tooLong || m_writeFailed)
        return false;
    const auto n = static_cast<std::int64_t>(size);
    // The smaller of the limits that are set: length 100 with maxBytes 50 gives 50, and with
    // maxBytes -1 gives 100.
    const std::int64_t bound = m_check.length >= 0 && (m_check.maxBytes < 0 || m_check.length < m_check.maxBytes)
        ? m_check.length
        : m_check.maxBytes;
    if (bound >= 0 && m_written + n > bound) {
        m_tooLong = true; // nothing past the bound is written
        return false;
    }
    if (!m_writer.Write(data, size)) {
        m_writeFailed = true;
        return false;
    }
    // Fills across calls: writes of 3 and then 5 bytes add 3 and then 1.
    for (std::size_t i = 0; i < size && m_headSize < sizeof m_head; ++i)
        m_head[m_headSize++] = data[i];
    m_written += n;
    // A digest costs as much as the write (MD5 is the slower of the two):
    // only one that is compared is taken.
    if (!m_check.md5.empty())
        m_md5.Update(data, size);
    if (m_sha256)
        m_sha256->Update(data, size);
    return true;
}

VerifiedFileWriter::Result VerifiedFileWriter::check()
{
    // The digests can be finalised only once, so a second settling is refused.
    if (m_done)
        return Result::WriteFailed;
    m_done = true;
    const bool opened = IsOpen();
    bool matches = !m_tooLong && !m_writeFailed && opened;
    if (matches && !m_check.md5.empty()) {
        std::string md5;
        m_md5.FinalHex(md5);
        matches = m_check.md5ExactCase ? md5 == m_check.md5 : DigestsEqual(md5, m_check.md5);
    }
    if (matches && m_check.length >= 0)
        matches = m_written == m_check.length;
    if (matches && m_sha256)
        matches = m_sha256->FinalHex() == m_check.sha256;
    if (matches)
        return Result::Installed;
    m_writer.Discard();
    // The bound comes first, then write failures; Mismatch is left for a file that was fully
    // written but differs from what was expected.
    return m_tooLong ? Result::TooLong : m_writeFailed || !opened ? Result::WriteFailed : Result::Mismatch;
}

VerifiedFileWriter::Result VerifiedFileWriter::Finish(bool durable)
{
    const Result checked = check();
    if (checked != Result::Installed)
        return checked;
    const bool committed = durable ? m_writer.Commit() : m_writer.CommitUnsynced();
    return committed ? Result::Installed : Result::WriteFailed;
}

VerifiedFileWriter::Result VerifiedFileWriter::Prepare()
{
    const Result checked = check();
    if (checked != Result::Installed)
        return checked;
    return m_writer.Prepare() ? Result::Installed : Result::WriteFailed;
}

bool VerifiedFileWriter::CommitPrepared() { return m_writer.CommitPrepared(); }

void VerifiedFileWriter::Discard()
{
    m_done = true;
    m_writer.Discard();
}

} // namespace vantor
