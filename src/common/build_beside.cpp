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
std::string entryName(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

BuildBeside::BuildBeside(std::string nativeTarget, std::string markName)
    : m_target(entryName(std::move(nativeTarget))), m_mark(std::move(markName))
{
    const std::filesystem::path target(m_target);
    const std::string parent = target.parent_path().string() + "/";
    const std::string prefix = "." + target.filename().string() + ".new-";
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    removeLeftovers(parent, prefix);
    m_path = MakeUniqueFolder(parent, prefix);
    if (m_path.empty())
        return;
    AtomicFileWriter mark(m_path + m_mark, 0644);
    if (!mark.IsOpen() || !mark.Commit()) {
        RemoveTree(m_path);
        m_path.clear();
    }
}

BuildBeside::~BuildBeside()
{
    if (!m_path.empty() && !m_swapped)
        RemoveTree(m_path);
}

// What a killed build left beside the target: only folders it marked.
void BuildBeside::removeLeftovers(const std::string& parent, const std::string& prefix) const
{
    for (const std::string& name : ListFolder(parent)) {
        const std::string path = parent + name;
        if (name.size() == prefix.size() + kSuffixSize && name.starts_with(prefix)
            && KindOfLink(path) == EntryKind::Folder && KindOfLink(path + "/" + m_mark) == EntryKind::File)
            RemoveTree(path);
    }
}

BuildBeside::Swap BuildBeside::SwapIn(const std::function<bool(const std::string& nativeOld)>& isReplaceable)
{
    RemoveFile(m_path + m_mark);
    if (!ExchangeOrMove(m_path, m_target)) {
        RemoveTree(m_path);
        m_path.clear();
        return Swap::NotMoved;
    }
    m_swapped = true;
    // What is now under the new folder's name is what was at the target.
    const std::string old = entryName(m_path);
    const EntryKind kind = KindOfLink(old);
    if (kind == EntryKind::Missing)
        return Swap::Replaced;
    if (kind != EntryKind::Folder || !isReplaceable(old)) {
        // Put back; the new folder is removed only once it is ours again.
        if (ExchangeOrMove(m_path, m_target))
            RemoveTree(m_path);
        return Swap::TargetChanged;
    }
    return RemoveTree(old) ? Swap::Replaced : Swap::OldLeft;
}

} // namespace vantor::fs
