#include "common/build_beside.h"

#include "common/file_system.h"

#include <filesystem>
#include <system_error>

namespace vantor::fs {

namespace {

// The random part of a new folder's name (MakeUniqueFolder's six characters).
constexpr std::size_t kSuffixSize = 6;

// A folder's path without its final separator: the name an act on the entry
// itself takes (with the separator, a link would be followed).
NativePath entryName(const NativePath& folder)
{
    std::string path = folder.Bytes();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return NativePath(std::move(path));
}

} // namespace

BuildBeside::BuildBeside(const NativePath& target, std::string markName)
    : m_target(entryName(target)), m_mark(std::move(markName))
{
    const std::filesystem::path targetPath(m_target.Bytes());
    const NativePath parent(targetPath.parent_path().string() + "/");
    const std::string prefix = "." + targetPath.filename().string() + ".new-";
    std::error_code ec;
    std::filesystem::create_directories(parent.Bytes(), ec);
    removeLeftovers(parent, prefix);
    m_path = MakeUniqueFolder(parent, prefix);
    if (m_path.empty())
        return;
    AtomicFileWriter mark(m_path / m_mark, 0644);
    if (!mark.IsOpen() || !mark.Commit()) {
        (void)RemoveTree(m_path); // what is left is a marked leftover the next build clears
        m_path = {};
    }
}

BuildBeside::~BuildBeside()
{
    if (!m_path.empty() && !m_swapped)
        (void)RemoveTree(m_path); // a marked leftover the next build clears
}

// What a killed build left beside the target: only folders it marked.
void BuildBeside::removeLeftovers(const NativePath& parent, const std::string& prefix) const
{
    for (const std::string& name : ListFolder(parent)) {
        const NativePath path = parent / name;
        if (name.size() == prefix.size() + kSuffixSize && name.starts_with(prefix)
            && KindOfLink(path) == EntryKind::Folder && KindOfLink(path / m_mark) == EntryKind::File)
            (void)RemoveTree(path); // tried again by the next build
    }
}

BuildBeside::Swap BuildBeside::SwapIn(const std::function<bool(const NativePath& old)>& isReplaceable)
{
    (void)RemoveFile(m_path / m_mark); // a mark left in the new site is one file more, harmless
    if (!ExchangeOrMove(m_path, m_target)) {
        (void)RemoveTree(m_path); // what is left is a marked leftover the next build clears
        m_path = {};
        return Swap::NotMoved;
    }
    m_swapped = true;
    // What is now under the new folder's name is what was at the target.
    const NativePath old = entryName(m_path);
    const EntryKind kind = KindOfLink(old);
    if (kind == EntryKind::Missing)
        return Swap::Replaced;
    if (kind != EntryKind::Folder || !isReplaceable(old)) {
        // Put back; the new folder is removed only once it is ours again.
        if (ExchangeOrMove(m_path, m_target))
            (void)RemoveTree(m_path); // a marked leftover the next build clears
        return Swap::TargetChanged;
    }
    return RemoveTree(old) ? Swap::Replaced : Swap::OldLeft;
}

} // namespace vantor::fs
