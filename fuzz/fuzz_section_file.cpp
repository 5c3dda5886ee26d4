// The section-file reader over hostile text: every lookup a program makes.
#include "core/section_file.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    vantor::CSectionFile file;
    file.Reader().SetText(text);
    file.GetValue("[MAIN_URL_V3]");
    file.Reader().Rewind();
    std::vector<std::string> items;
    file.GetList("[GAME_D_LIST_BEGIN]", "[GAME_D_LIST_END]", items, 20);
    file.Reader().Rewind();
    std::string line;
    while (file.Reader().ReadValueLine(line) == vantor::TextRead::Read) {}
    file.Reader().LineCount();

    // The same bytes scrambled with the catalogue's repeating key, and back.
    std::string copy = text;
    vantor::CTextReader::XorWithKey(copy.data(), copy.size(), "k3v9q2m7x1p8w4z6");
    vantor::CTextReader::XorWithKey(copy.data(), copy.size(), "k3v9q2m7x1p8w4z6");
    if (copy != text)
        __builtin_trap();
    return 0;
}
