/*
 * Feeds DriveTable a hand-made mount list, compares the rows with the expected texts, then asks
 * ChosenDrive which volume to walk.
 */
#include "cleaner/drive_table.h"
#include "core/charsets.h"

#include <gtest/gtest.h>

using namespace vantor;

TEST(DriveTable, SystemDriveFirstChoiceAndKindsOfTheOthers)
{
    const std::vector<Volume> volumes = {
        {NativePath("/boot/efi/"), "/dev/sda1", "vfat", false},
        {NativePath("/"), "/dev/sda2", "ext4", false},
        {NativePath("/proc/"), "proc", "proc", false},
        {NativePath("/sys/fs/cgroup/"), "cgroup2", "cgroup2", false},
        {NativePath("/dev/shm/"), "tmpfs", "tmpfs", false},
        {NativePath("/mnt/share/"), "server:/share", "nfs4", false},
        {NativePath("/media/cd/"), "/dev/sr0", "iso9660", true},
        {NativePath("/media/stick/"), "/dev/sdb1", "vfat", true},
        {NativePath("/snap/x/"), "overlay", "overlay", false},
    };
    const std::vector<DriveRow> rows = DriveTable(volumes);
    struct Want {
        const char* clean;
        const char* root;
        const char* state;
    };
    // Rows keep the order of the volumes. The proc and cgroup2 entries get no row, so nine volumes
    // give seven rows, while tmpfs is kept as a RAM disk.
    const Want want[] = {
        {"不清理", "/boot/efi/", "一般磁盘"},
        {"需清理", "/", "系统盘"},
        {"不清理", "/dev/shm/", "RAM磁盘"},
        {"不清理", "/mnt/share/", "网络磁盘"},
        {"不清理", "/media/cd/", "光驱"},
        {"不清理", "/media/stick/", "可移出磁盘"},
        {"不清理", "/snap/x/", "未知磁盘"},
    };
    // A fatal check, because the loop below indexes want with the row number and a longer result
    // would read past its end.
    ASSERT_EQ(rows.size(), std::size(want)) << "the virtual file systems are left out";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].clean, Gbk(want[i].clean)) << i;
        EXPECT_EQ(rows[i].root.Bytes(), want[i].root) << i;
        EXPECT_EQ(rows[i].state, Gbk(want[i].state)) << i;
    }
    // Just "/" is marked for cleaning above, so it is the root chosen; the lone /data/ volume
    // below yields an empty path.
    EXPECT_EQ(ChosenDrive(rows), NativePath("/"));
    EXPECT_TRUE(ChosenDrive(DriveTable({{NativePath("/data/"), "/dev/sdc1", "ext4", false}})).empty())
        << "no system drive: nothing is walked";
}
