/*
 * Acts on entries listed earlier, checking each one again first. ReachListed finds the entry from
 * its root and compares its status with the listed one; opening, deleting and trashing go on only
 * when it returns Done. They then use the reached folder's handle and the name in it, not a path
 * looked up anew.
 */
#include "filework/entry_acts.h"

#include "common/freedesktop_trash.h"

namespace vantor {

ActResult ReachListed(const ListedEntry& entry, const StillListed& still, ReachedEntry& out)
{
    if (!fs::ReachEntry(NativePath(std::string(entry.Root())), entry.Relative(), out.folder, out.name))
        return ActResult::Changed;
    out.now = out.folder.StatusOf(out.name);
    if (!fs::SameEntry(entry.status, out.now))
        return ActResult::Changed;
    if (still && !still(entry.path.Bytes(), out.now))
        return ActResult::Changed;
    return ActResult::Done;
}

ActResult OpenListedFile(const ListedEntry& entry, ReachedEntry& at, fs::InputFile& in, const StillListed& still)
{
    const ActResult reached = ReachListed(entry, still, at);
    if (reached != ActResult::Done)
        return reached;
    if (!in.OpenIn(at.folder, at.name))
        return ActResult::Failed;
    // The name may have passed to another file since the reach, so the opened file's own status is
    // compared and kept in `at`.
    at.now = in.OpenedStatus();
    return fs::SameEntry(entry.status, at.now) ? ActResult::Done : ActResult::Changed;
}

ActResult DeleteListed(const ListedEntry& entry, const StillListed& still)
{
    ReachedEntry at;
    const ActResult reached = ReachListed(entry, still, at);
    if (reached != ActResult::Done)
        return reached;
    return at.folder.Remove(at.name) ? ActResult::Done : ActResult::Failed;
}

ActResult TrashListed(const ListedEntry& entry, const NativePath& trashFolder, const StillListed& still)
{
    // What is in the Trash already stays where it is.
    std::string trash = trashFolder.Bytes();
    // The closing slash keeps siblings apart: with "/u/Trash", "/u/Trash2/a" is not taken for
    // trashed.
    if (!trash.empty() && trash.back() != '/')
        trash += '/';
    if (!trash.empty() && entry.path.Bytes().starts_with(trash))
        return ActResult::Skipped;
    ReachedEntry at;
    const ActResult reached = ReachListed(entry, still, at);
    if (reached != ActResult::Done)
        return reached;
    return fs::MoveToTrash(at.folder, at.name, entry.path, trashFolder) ? ActResult::Done : ActResult::Failed;
}

} // namespace vantor
