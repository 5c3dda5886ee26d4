/*
 * Turns mounted volumes into the rows of a drive table and picks from them the root to clean.
 * DriveTable drops the kernel's file systems and writes a mark into the matching row's text;
 * ChosenDrive finds that row again by comparing the same text. Both get the mark from
 * MarkedForCleaning, so the rows alone carry the choice.
 */
#include "cleaner/drive_table.h"

#include "core/charsets.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vantor {

namespace {

// Compares whole names, letter case included: "nfs4" needs its own entry beside "nfs".
template <std::size_t N> bool oneOf(const std::string& value, const std::array<std::string_view, N>& list)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

bool IsVirtualFileSystem(const std::string& fs)
{
    static constexpr std::array<std::string_view, 20> kVirtual = {"proc", "sysfs", "devtmpfs", "devpts", "cgroup",
        "cgroup2", "securityfs", "pstore", "bpf", "debugfs", "tracefs", "mqueue", "hugetlbfs", "fusectl", "configfs",
        "autofs", "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs"};
    return oneOf(fs, kVirtual);
}

std::string DriveKindText(const Volume& v)
{
    static constexpr std::array<std::string_view, 2> kRam = {"tmpfs", "ramfs"};
    static constexpr std::array<std::string_view, 11> kNetwork
        = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "ceph", "glusterfs", "afs", "davfs"};
    static constexpr std::array<std::string_view, 2> kOptical = {"iso9660", "udf"};
    // The file system is tested before the removable flag, so a removable volume with iso9660 is
    // "光驱", not "可移出磁盘".
    if (oneOf(v.fileSystem, kRam))
        return Gbk("RAM磁盘");
    if (oneOf(v.fileSystem, kNetwork))
        return Gbk("网络磁盘");
    if (oneOf(v.fileSystem, kOptical))
        return Gbk("光驱");
    if (v.removable)
        return Gbk("可移出磁盘");
    if (v.device.starts_with("/dev/"))
        return Gbk("一般磁盘");
    return Gbk("未知磁盘");
}

std::string MarkedForCleaning() { return Gbk("需清理"); }

std::vector<DriveRow> DriveTable(const std::vector<Volume>& volumes, const NativePath& systemRoot)
{
    std::vector<DriveRow> rows;
    for (const Volume& v : volumes) {
        if (IsVirtualFileSystem(v.fileSystem))
            continue;
        // The paths must be equal, not merely nested. When no volume matches, no row is marked and
        // ChosenDrive returns an empty path.
        if (v.mountPoint == systemRoot)
            rows.push_back({MarkedForCleaning(), v.mountPoint, Gbk("系统盘")});
        else
            rows.push_back({Gbk("不清理"), v.mountPoint, DriveKindText(v)});
    }
    return rows;
}

NativePath ChosenDrive(const std::vector<DriveRow>& rows)
{
    for (const DriveRow& row : rows)
        if (row.clean == MarkedForCleaning())
            return row.root;
    return {};
}

} // namespace vantor
