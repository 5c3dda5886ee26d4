#pragma once

#include "cleaner/junk_rules.h"
#include "support/fakes.h"
#include "support/test_support.h"

#include <ctime>
#include <filesystem>

namespace vantor::test {

// A home folder with junk, every root of the rules inside a temporary folder:
// no cleaning window under test looks anywhere else.
struct CleanerFixture {
    TempDir dir;
    JunkRoots roots {(dir / "home/").Bytes(), (dir / "home/.local/share/").Bytes(), (dir / "home/.cache/").Bytes(),
        {(dir / "tmp/").Bytes()}, {}};
    CJunkRules rules {roots, vantor::fs::CurrentUser(), std::time(nullptr)};
    RecordingPlatform platform {dir / "registry.ini"};
    RecordingPrompter prompter;

    CleanerFixture()
    {
        std::filesystem::create_directories((dir / "home/.cache/app").Bytes());
        std::filesystem::create_directories((dir / "home/docs").Bytes());
    }
};

} // namespace vantor::test
