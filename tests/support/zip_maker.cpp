/*
 * Builds a ZIP file for tests with minizip, writing the given entries one after another from
 * memory. After the first failure the remaining writes are skipped, but the archive is still
 * closed.
 */
#include "support/zip_maker.h"

#include <zip.h>

namespace vantor::test {

bool MakeZip(const std::string& nativePath, const std::vector<ZipEntry>& entries)
{
    zipFile zip = zipOpen64(nativePath.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
        return false;
    bool ok = true;
    for (const auto& e : entries) {
        zip_fileinfo info {};
        info.tmz_date.tm_year = static_cast<uInt>(e.year);
        // minizip counts months from 0, so March, given as 3, is stored as 2.
        info.tmz_date.tm_mon = static_cast<uInt>(e.month - 1);
        info.tmz_date.tm_mday = static_cast<uInt>(e.day);
        info.tmz_date.tm_hour = static_cast<uInt>(e.hour);
        info.tmz_date.tm_min = static_cast<uInt>(e.minute);
        info.tmz_date.tm_sec = static_cast<uInt>(e.second);
        info.external_fa = e.externalAttributes;
        // The high byte names the host system, 3 for Unix, and the low byte 20 is ZIP version 2.0:
        // (3 << 8) | 20 = 788.
        const uLong madeBy = e.madeByUnix ? (3u << 8) | 20u : 20u;
        ok = ok
            && zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                   e.deflate ? Z_DEFLATED : 0, e.deflate ? Z_DEFAULT_COMPRESSION : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                   Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0, 0)
                == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands left of && so that it runs, and releases the handle, even when ok is already
    // false.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace vantor::test
