// The mount table as text: parsing and classification, with no system look-up.
#include "MountTable.h"

#include <gtest/gtest.h>

namespace {

// Sets the three fields that the tests of place and order depend on; the others stay as a new
// Mount has them.
platform::posix::Mount MountOf(const char* point, const char* type, const char* source) {
    platform::posix::Mount m;
    m.MountPoint = point;
    m.FsType = type;
    m.Source = source;
    return m;
}

TEST(Volumes, CaseFlagsFollowTheFileSystemType) {
    struct Row {
        const char* type;
        const char* options;
        bool preserving, sensitive;
    };
    // The type usually settles both flags, but ntfs3 is listed twice because its options matter:
    // with nocase it still preserves case and is no longer sensitive. msdos and iso9660 do
    // neither.
    const Row rows[] = {
        {"ext4", "rw", true, true},        {"btrfs", "rw", true, true},
        {"vfat", "rw", true, false},       {"exfat", "rw", true, false},
        {"msdos", "rw", false, false},     {"iso9660", "ro", false, false},
        {"ntfs3", "rw,uid=0", true, true}, {"ntfs3", "rw,nocase", true, false},
        {"nfs4", "rw,vers=4", true, true}, {"tmpfs", "rw", true, true},
    };
    for (const Row& row : rows) {
        platform::posix::Mount m;
        m.FsType = row.type;
        m.SuperOptions = row.options;
        const auto flags = platform::posix::CaseFlagsOf(m);
        EXPECT_EQ(flags.Preserving, row.preserving) << row.type << " " << row.options;
        EXPECT_EQ(flags.Sensitive, row.sensitive) << row.type << " " << row.options;
    }
}

TEST(MountTable, UndoesTheKernelsEscapesAndSkipsLinesOfAnotherShape) {
    // In the text, \040 is a space, \011 a tab and \134 a backslash, in octal. The number of
    // fields before the lone dash varies (shared:1 and master:2 are optional), so the dash marks
    // where type, source and super options begin. The last line has no newline and must still be
    // read.
    const auto mounts = platform::posix::ParseMountInfo(
        "36 25 0:41 / /mnt/a\\040b\\011c\\134d rw shared:1 master:2 - cifs //srv/x\\040y rw\n"
        "garbage\n"
        "37 25 0:42 / /mnt/no-dash rw ext4 /dev/sda1 rw\n"
        "38 25 8:1 / /mnt/short rw - ext4 /dev/sdb1\n"
        "39 25 8:2 / /mnt/odd\\04 rw - ext4 /dev/sdb2 rw");
    // Two of the five lines are dropped: the garbage and the one without a dash. A line that
    // merely lacks its super options is kept, with that field empty.
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[0].MountPoint, "/mnt/a b\tc\\d");
    EXPECT_EQ(mounts[0].FsType, "cifs");
    EXPECT_EQ(mounts[0].Source, "//srv/x y");
    EXPECT_EQ(mounts[0].Device, "0:41");
    EXPECT_EQ(mounts[1].MountPoint, "/mnt/short");
    EXPECT_EQ(mounts[1].SuperOptions, "");
    // Two digits after the backslash make no full escape, so the text stays as it was.
    EXPECT_EQ(mounts[2].MountPoint, "/mnt/odd\\04");
}

// Labels use hexadecimal escapes, \x and two digits, unlike the octal ones of the mount table.
// \x2g has a digit that is not hexadecimal and the final \x has none, so both stay as written;
// bytes outside ASCII pass through unchanged.
TEST(MountTable, LabelLinkNamesAreUnescaped) {
    EXPECT_EQ(platform::posix::UnescapeLabel("MY\\x20STICK"), "MY STICK");
    EXPECT_EQ(platform::posix::UnescapeLabel("a\\x2fb\\x5c"), "a/b\\");
    EXPECT_EQ(platform::posix::UnescapeLabel("Музыка"), "Музыка");
    EXPECT_EQ(platform::posix::UnescapeLabel("bad\\x2g\\x"), "bad\\x2g\\x");
}

TEST(MountTable, AMountMayBeAVolumeByItsTypeSourceAndPlace) {
    struct Row {
        const char *point, *type, *source;
        bool mayBe;
    };
    // The type alone does not decide: an overlay counts at / but not at /var/lib/inner, and a
    // tmpfs counts at /tmp but not at /run/user/1000. /mediafiles begins with the same letters as
    // /media without lying below it, so a comparison of places has to respect whole path
    // components.
    const Row rows[] = {
        {"/", "overlay", "overlay", true},
        {"/home", "ext4", "/dev/sda3", true},
        {"/mnt/nas", "nfs4", "nas:/music", true},
        {"/mnt/win", "cifs", "//srv/Music", true},
        {"/media/cd", "iso9660", "/dev/sr0", true},
        {"/mnt/dvd", "udf", "/dev/sr1", true},
        {"/tmp", "tmpfs", "tmpfs", true},
        {"/run/user/1000", "tmpfs", "tmpfs", false},
        {"/dev/shm", "tmpfs", "shm", false},
        {"/sys/fs/x", "ramfs", "none", false},
        {"/proc", "proc", "proc", false},
        {"/sys", "sysfs", "sysfs", false},
        {"/snap/core/1", "squashfs", "/dev/loop1", false},
        {"/var/lib/inner", "overlay", "overlay", false},
        {"/media/anna/phone", "fuse.jmtpfs", "jmtpfs", true},
        {"/run/media/anna/key", "fuseblk", "portal", true},
        {"/mediafiles", "fuse.x", "x", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::posix::MayBeVolume(MountOf(row.point, row.type, row.source)), row.mayBe)
            << row.point << " " << row.type;
}

// The second mount on /mnt/b covers the first, so four mounts give three. The input is
// deliberately out of order, with / in second place, to show the sorting.
TEST(MountTable, OfSeveralMountsOnOnePointTheLastIsSeenAndTheSeenAreSortedByPoint) {
    const auto visible = platform::posix::VisibleMounts(
        {MountOf("/mnt/b", "ext4", "/dev/sdb1"), MountOf("/", "ext4", "/dev/sda1"),
         MountOf("/mnt/b", "vfat", "/dev/sdc1"), MountOf("/mnt/a", "ext4", "/dev/sdd1")});
    ASSERT_EQ(visible.size(), 3u);
    EXPECT_EQ(visible[0].MountPoint, "/");
    EXPECT_EQ(visible[1].MountPoint, "/mnt/a");
    EXPECT_EQ(visible[2].MountPoint, "/mnt/b");
    // Both mounts on /mnt/b share their point, so only the source tells that the later one was
    // kept.
    EXPECT_EQ(visible[2].Source, "/dev/sdc1");
}

TEST(MountTable, TheMountsHoldingAPathGoFromTheLongestPointDownTheLaterOfTwoOnOnePointFirst) {
    // For /mnt/b/c/d the order is /mnt/b/c, then /mnt/b twice with the later sdd1 ahead of sdb1,
    // then /mnt and /. Unlike in VisibleMounts, the covered mount stays in the result. /mnt/bc is
    // a sibling of /mnt/b and does not hold the path.
    const std::vector<platform::posix::Mount> mounts = {
        MountOf("/mnt/b", "ext4", "/dev/sdb1"), MountOf("/mnt/b/c", "proc", "proc"),
        MountOf("/", "ext4", "/dev/sda1"),      MountOf("/mnt/bc", "ext4", "/dev/sdc1"),
        MountOf("/mnt/b", "vfat", "/dev/sdd1"), MountOf("/mnt", "tmpfs", "tmpfs"),
    };
    std::vector<std::string> sources;
    for (const auto* m : platform::posix::MountsHolding(mounts, "/mnt/b/c/d"))
        sources.push_back(m->Source);
    EXPECT_EQ(sources,
              (std::vector<std::string>{"proc", "/dev/sdd1", "/dev/sdb1", "tmpfs", "/dev/sda1"}));
    // A relative path lies under no mount point, not even under /.
    EXPECT_TRUE(platform::posix::MountsHolding(mounts, "mnt/b").empty());
}

// An option counts only whole: one of a list's items, not a part of one.
TEST(MountTable, AnOptionIsAWholeItemOfTheList) {
    struct Row {
        const char* options;
        const char* option;
        bool has;
    };
    // nocasefold starts with nocase, and rw with r, yet neither counts as a match. An empty option
    // is found only where the list has an empty item, as between the two commas of "rw,,x"; "rw,x"
    // has none.
    const Row rows[] = {
        {"rw,nocase", "nocase", true},
        {"nocase,rw", "nocase", true},
        {"rw,nocasefold", "nocase", false},
        {"rw", "r", false},
        {"", "memory", false},
        {"rw,,x", "", true},
        {"rw,x", "", false},
    };
    // The options are printed in quotes so that an empty list can be seen in a failure message.
    for (const Row& row : rows)
        EXPECT_EQ(platform::posix::HasOption(row.options, row.option), row.has)
            << '"' << row.options << "\" " << row.option;
}

} // namespace
