#pragma once

#include "core/platform.h"

#include <string>
#include <vector>

namespace vantor {

// One row of the cleaning start window's drive table (GBK texts, and the
// mount point's own bytes).
struct DriveRow {
    std::string clean; // "需清理" for the system drive, else "不清理"
    NativePath root; // the mount point
    std::string state; // "系统盘", or the kind of the volume
};

// Whether a file system is the kernel's own view of something (proc, sysfs,
// cgroups, ...), never a disk of the user's.
bool IsVirtualFileSystem(const std::string& fileSystem);

// The kind text of a volume: RAM disks, network file systems, optical discs,
// removable disks, other real devices, and "未知磁盘" for the rest.
std::string DriveKindText(const Volume& volume);

// The mark of the drive to clean, "需清理".
std::string MarkedForCleaning();

// The drive table: one row per mounted volume but the virtual ones, the system
// drive (the volume mounted at `systemRoot`, "/") marked for cleaning.
std::vector<DriveRow> DriveTable(const std::vector<Volume>& volumes, const NativePath& systemRoot = NativePath("/"));

// The root to clean: the first row marked for cleaning, or empty.
NativePath ChosenDrive(const std::vector<DriveRow>& rows);

} // namespace vantor
