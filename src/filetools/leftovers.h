#pragma once

namespace vantor {

// A run of the find tool killed while it replaced files (power lost, killed
// by a signal) may leave beside them a scratch file (".vt-XXXXXX", a new
// content not yet renamed over its original) and a backup of an original it
// never replaced: the original itself under a second name, or an identical
// copy of it. Never a half-written original.

// Held by a run while it writes backups and new contents in a folder (a
// shared lock on the folder): no other run clears leftovers there meanwhile,
// so what is in flight is never taken for one.
class FolderWriteHold {
public:
    explicit FolderWriteHold(int folderHandle);
    ~FolderWriteHold();
    FolderWriteHold(const FolderWriteHold&) = delete;
    FolderWriteHold& operator=(const FolderWriteHold&) = delete;

private:
    int m_fd = -1;
};

// Removes from the folder what killed runs left there, only while no run
// holds it: scratch files of one name, the user's own (any, for root), and
// backups that are their original's second name or hold the same bytes as
// their original (of the same owner). A backup whose original is gone or
// differs is kept: it is the only copy of what was replaced. Returns how many
// entries were removed.
int ClearLeftovers(int folderHandle);

} // namespace vantor
