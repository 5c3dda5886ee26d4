/*
 * Decides whether companion texts can serve as single path parts, and supplies the built-in
 * companions, whose names are converted from UTF-8 source text to GBK.
 */
#include "core/companion_record.h"

#include "core/charsets.h"

namespace vantor {

bool IsPlainName(std::string_view gbk)
{
    if (gbk.empty() || gbk == "." || gbk == "..")
        return false;
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        // Skipping the pair matters because a second byte can be 0x5C: the bytes 0x95 0x5C are one
        // character, not a backslash.
        if (c >= 0x81 && c <= 0xFE && i + 1 < gbk.size()) {
            ++i; // a double-byte character: its second byte may be any
            continue;
        }
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '%')
            return false;
    }
    return true;
}

bool IsPlainCompanion(const Companion& companion)
{
    return IsPlainName(companion.name) && IsPlainName(companion.id) && IsPlainName(companion.program);
}

Companion NovelReaderCompanion() { return {Gbk("Scrollnook小说阅读器"), "scrollnook", "scrollnook.exe"}; }
Companion BrowserCompanion() { return {Gbk("Ferrow浏览器"), "ferrow", "ferrow.exe"}; }
Companion TreasureBoxCompanion() { return {Gbk("Pellam百宝箱"), "vaultkit", "boxrun.exe"}; }

} // namespace vantor
