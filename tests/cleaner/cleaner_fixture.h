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
    JunkRoots roots {dir / "home/", dir / "home/.local/share/", dir / "home/.cache/", {dir / "tmp/"}, {}};
    CJunkRules rules {roots, vantor::fs::CurrentUser(), std::time(nullptr)};
    RecordingPlatform platform {dir / "registry.ini"};
    RecordingPrompter prompter;

    CleanerFixture()
    {
        std::filesystem::create_directories(dir / "home/.cache/app");
        std::filesystem::create_directories(dir / "home/docs");
    }
};

} // namespace vantor::test
