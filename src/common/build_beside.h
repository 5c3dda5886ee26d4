#pragma once

#include "common/native_path.h"

#include <functional>
#include <string>

namespace vantor::fs {

// A folder built beside the one it replaces and put in its place whole: a
// reader of the target sees the old folder or the new one, never a mix, and a
// build that fails leaves the target as it was. The new folder is
// ".NAME.new-XXXXXX" in the target's parent and holds a mark file while it is
// built, so what a killed build left is told from anything else of that shape
// and removed by the next build.
class BuildBeside {
public:
    // `target`: the folder to replace (it may be missing), named
    // without a final separator; its parent is made when missing.
    // `markName`: the mark file's name.
    BuildBeside(const NativePath& target, std::string markName);
    // Removes the new folder unless it was put in place.
    ~BuildBeside();
    BuildBeside(const BuildBeside&) = delete;
    BuildBeside& operator=(const BuildBeside&) = delete;

    // False when no folder could be made beside the target.
    bool IsOpen() const { return !m_path.empty(); }
    // The new folder, ending with a separator; after the swap, where the old
    // one lay.
    const NativePath& Path() const { return m_path; }

    enum class Swap {
        Replaced, // the new folder is at the target; what was there is gone
        OldLeft, // the new folder is at the target; the old one could not be removed from Path()
        NotMoved, // nothing moved; the new folder is removed
        TargetChanged, // what was at the target is not what the caller replaces: put back, the new folder removed
    };
    // Exchanges the new folder with the target in one step, then removes what
    // was at the target if it is a folder (never a link) that
    // `isReplaceable` accepts (given its native path at its new name).
    [[nodiscard]] Swap SwapIn(const std::function<bool(const NativePath& old)>& isReplaceable);

private:
    void removeLeftovers(const NativePath& parent, const std::string& prefix) const;

    NativePath m_target;
    std::string m_mark;
    NativePath m_path;
    bool m_swapped = false;
};

} // namespace vantor::fs
