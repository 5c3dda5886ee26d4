// A fetched web page of any bytes, normalised to GBK and searched for tags.
#include "net/page_text.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vantor::CPageText page;
    page.SetText(std::string(reinterpret_cast<const char*>(data), size));
    (void)page.NormalizeToGbk(); // converted or not, the reader must survive it
    page.SetText(std::string(reinterpret_cast<const char*>(data), size));
    while (page.FindTag("meta") == vantor::TextRead::Read && page.Cursor() < page.Text().size()) {
        page.SetText(page.Text().substr(page.Cursor() + 1));
    }
    return 0;
}
