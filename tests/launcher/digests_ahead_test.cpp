#include "common/md5.h"
#include "launcher/digests_ahead.h"
#include "support/test_server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace vantor;
using vantor::test::TempDir;

TEST(DigestsAhead, GivesWhatFileDigestGivesForEachFileInAnyOrder)
{
    TempDir dir;
    std::vector<NativePath> paths;
    std::vector<std::string> expected;
    for (int i = 0; i < 30; ++i) {
        const NativePath path = dir / ("f" + std::to_string(i));
        if (i % 7 != 3)
            test::WriteFile(path, test::PatternBytes(static_cast<std::size_t>(i) * 5000));
        paths.push_back(path);
        std::string digest;
        (void)FileDigest(path, digest); // a missing file's digest is empty, as the run takes it
        expected.push_back(digest); // empty for the files that are missing
    }
    for (const unsigned workers : {1U, 3U, 0U}) {
        DigestsAhead digests(paths, workers);
        for (std::size_t i = paths.size(); i-- > 0;)
            EXPECT_EQ(digests.Take(i), expected[i]) << i << " with " << workers << " workers";
    }
    // Left before all were taken: the workers stop.
    {
        DigestsAhead unused(paths);
    }
    {
        DigestsAhead none({});
    }
}
