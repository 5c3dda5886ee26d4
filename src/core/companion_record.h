#pragma once

#include <string>
#include <string_view>

namespace vantor {

// A companion program of the maker's: the name the user sees (also its
// install folder's name), its id (registry, setup service, home page) and
// its main program's file name. GBK.
struct Companion {
    std::string name;
    std::string id;
    std::string program;
};

// Whether a GBK text can be one part of a path: not empty, not "." or "..",
// no separator ('/' or '\' as characters of their own), no '%' (desktop
// entries) and no control byte. Names, ids and programs that come from
// data/main.htm are used only when they are.
bool IsPlainName(std::string_view gbk);
// All three parts of a companion are plain names.
bool IsPlainCompanion(const Companion& companion);

Companion NovelReaderCompanion(); // the "小说" button
Companion BrowserCompanion();
Companion TreasureBoxCompanion();

} // namespace vantor
