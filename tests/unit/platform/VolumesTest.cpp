/*
 * Checks how a mount table becomes a list of volumes, and which volume and which case rule a path
 * gets. All tests but the last put a written table in place through a fake that must exist before
 * the platform is asked and stay alive while it is; the last one reads the table of the running
 * system. Whole lists go through one helper that compares them entry by entry, while path lookups
 * are checked directly.
 */
#include "Volumes.h"

#include "FakeVolumes.h"
#include "FileCtrl.h"
#include "VolumeInfo.h"

#include <gtest/gtest.h>

namespace {

using platform::VolumeKind;

// A desktop: system disk, home, EFI partition, a USB stick with a blank in its label, an NFS
// and a CIFS share, an audio CD, memory and pseudo file systems, a snap image.
constexpr const char* Desktop =
    R"(25 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro
26 25 8:3 / /home rw,relatime shared:2 - ext4 /dev/sda3 rw
27 25 0:5 / /dev rw,nosuid shared:3 - devtmpfs udev rw,size=8000000k
28 25 0:22 / /proc rw shared:4 - proc proc rw
29 25 0:23 / /sys rw shared:5 - sysfs sysfs rw
30 25 0:25 / /run rw,nosuid shared:6 - tmpfs tmpfs rw,size=1600000k,mode=755
31 30 0:26 / /run/user/1000 rw shared:7 - tmpfs tmpfs rw,size=1600000k,mode=700,uid=1000
32 25 7:1 / /snap/core/123 ro shared:8 - squashfs /dev/loop1 ro
33 25 8:1 / /boot/efi rw shared:9 - vfat /dev/sda1 rw,fmask=0077
34 30 8:17 / /run/media/anna/MY\040STICK rw,nosuid shared:10 - vfat /dev/sdb1 rw,uid=1000
35 25 0:40 / /mnt/nas rw shared:11 - nfs4 nas.local:/export/music rw,vers=4.2
36 25 0:41 / /mnt/win rw shared:12 - cifs //fileserver/Music\040Share rw,vers=3.1.1
37 30 11:0 / /media/anna/AUDIO_CD ro shared:13 - iso9660 /dev/sr0 ro
38 25 0:42 / /tmp rw shared:14 - tmpfs tmpfs rw
39 29 0:43 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw
40 25 8:4 / /data rw - ext4 /dev/sdc1 rw
)";

// A container: overlay root, files bound in from the host, a data volume, pseudo mounts.
constexpr const char* Container =
    R"(1000 900 0:50 / / rw,relatime master:1 - overlay overlay rw,lowerdir=/l,upperdir=/u,workdir=/w
1001 1000 0:53 / /proc rw,nosuid,nodev,noexec,relatime - proc proc rw
1002 1000 0:54 / /dev rw,nosuid - tmpfs tmpfs rw,size=65536k,mode=755
1003 1002 0:55 / /dev/pts rw - devpts devpts rw
1004 1000 0:56 / /sys ro - sysfs sysfs ro
1005 1000 254:1 /docker/volumes/music/_data /music rw - ext4 /dev/vda1 rw
1006 1000 254:1 /docker/containers/abc/resolv.conf /etc/resolv.conf rw - ext4 /dev/vda1 rw
1007 1002 0:57 / /dev/shm rw - tmpfs shm rw,size=65536k
1008 1000 0:58 / /var/lib/inner rw - overlay overlay rw,lowerdir=/a
)";

// A plain chroot: its root is no mount point, and only what was mounted into it is listed.
constexpr const char* Chroot =
    R"(50 32 0:44 / /proc rw,relatime - proc proc rw
51 32 0:45 / /dev rw,nosuid - devtmpfs udev rw,size=8000000k
52 51 0:46 / /dev/pts rw - devpts devpts rw
53 32 0:47 / /tmp rw - tmpfs tmpfs rw
)";

struct Expected {
    const char* root;
    VolumeKind kind;
    bool sensitive;
    // The tables below show the forms: a root with its label in lower case between brackets, empty
    // brackets where there is no label, the root alone for a removable volume, and the root with
    // the remote name for a share.
    const char* text;
};

// Compares by position, so the order of the list is part of what is expected.
void ExpectVolumes(const std::vector<Expected>& expected) {
    const auto volumes = platform::ListVolumes();
    // Ends this helper before the loop could index past a shorter list; the calling test itself
    // goes on.
    ASSERT_EQ(volumes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].root);
        EXPECT_EQ(volumes[i].Root, expected[i].root);
        EXPECT_EQ(volumes[i].Kind, expected[i].kind);
        EXPECT_EQ(volumes[i].Case.Sensitive, expected[i].sensitive);
        EXPECT_EQ(VolumeEntryText(volumes[i]), expected[i].text);
    }
}

// Nine of the sixteen mounts remain. The file system type alone does not decide: the tmpfs on /tmp
// is listed as memory, while those on /run and /run/user/1000 are left out along with the snap
// image.
TEST(Volumes, ADesktopListsItsDisksMediaSharesAndMemoryButNoPseudoFileSystems) {
    testsupport::FakeVolumes fake(Desktop);
    // Labels are given by device. The stick's label never shows in the expected text, because a
    // removable volume is listed by its root alone.
    fake.Labels = {{"/dev/sda2", "System"}, {"/dev/sdb1", "MY STICK"}, {"/dev/sr0", "AUDIO_CD"}};
    fake.Removable = {"/dev/sdb1"};
    // The list is in order of path, not of the table, where /data comes last. The \040 of the
    // table has become a blank in both the stick's root and the share's name. Names on vfat and
    // iso9660 ignore case; the others here, the cifs share included, do not.
    ExpectVolumes({
        {"/", VolumeKind::Fixed, true, "/ [system]"},
        {"/boot/efi", VolumeKind::Fixed, false, "/boot/efi []"},
        {"/data", VolumeKind::Fixed, true, "/data []"},
        {"/home", VolumeKind::Fixed, true, "/home []"},
        {"/media/anna/AUDIO_CD", VolumeKind::CDRom, false, "/media/anna/AUDIO_CD [audio_cd]"},
        {"/mnt/nas", VolumeKind::Remote, true, "/mnt/nas nas.local:/export/music"},
        {"/mnt/win", VolumeKind::Remote, true, "/mnt/win //fileserver/Music Share"},
        {"/run/media/anna/MY STICK", VolumeKind::Removable, false, "/run/media/anna/MY STICK"},
        {"/tmp", VolumeKind::Ram, true, "/tmp []"},
    });
}

TEST(Volumes, AContainerListsItsOverlayRootAndDataVolumesButNoFilesBoundIn) {
    testsupport::FakeVolumes fake(Container);
    // The bound file and /music come from the same device with the same type, so only this entry,
    // naming the mount point as a file, sets them apart. The inner overlay is left out too,
    // although the overlay on / is listed.
    fake.Files = {"/etc/resolv.conf"};
    ExpectVolumes({
        {"/", VolumeKind::Fixed, true, "/ []"},
        {"/music", VolumeKind::Fixed, true, "/music []"},
    });
}

// Neither table has a line for /, yet the list must start with it, fixed and case-sensitive.
TEST(Volumes, ARootThatIsNoMountPointIsListedAsAFixedVolumeAndHoldsWhatLiesOnNoOther) {
    const std::pair<const char*, std::vector<Expected>> tables[] = {
        {Chroot,
         {{"/", VolumeKind::Fixed, true, "/ []"}, {"/tmp", VolumeKind::Ram, true, "/tmp []"}}},
        {"", {{"/", VolumeKind::Fixed, true, "/ []"}}}, // no /proc there: no table to read
    };
    for (const auto& [table, volumes] : tables) {
        SCOPED_TRACE(table);
        testsupport::FakeVolumes fake(table);
        ExpectVolumes(volumes);
        // /tmpfiles begins with the letters of /tmp but does not lie below it. The last two paths
        // lie on pseudo mounts in the first table and on no mount at all in the second, and belong
        // to the root either way.
        for (const char* path :
             {"/", "/home/anna/Music", "/tmpfiles", "/proc/self", "/dev/pts/0"}) {
            const auto volume = platform::VolumeOfPath(path);
            EXPECT_EQ(volume.Root, "/") << path;
            EXPECT_TRUE(volume.Case.Sensitive && volume.Case.Preserving) << path;
        }
    }
}

TEST(Volumes, TheLaterOfTwoMountsOnOnePointCoversTheEarlier) {
    testsupport::FakeVolumes fake(testsupport::MountLine("/", "ext4", "/dev/sda1") +
                                  testsupport::MountLine("/mnt/x", "ext4", "/dev/sdb1") +
                                  testsupport::MountLine("/mnt/x", "nfs", "srv:/x") +
                                  testsupport::MountLine("/mnt/y", "ext4", "/dev/sdc1") +
                                  testsupport::MountLine("/mnt/y", "proc", "proc"));
    const auto volumes = platform::ListVolumes();
    // Five lines leave two volumes: / and /mnt/x. The proc mount hides the disk on /mnt/y and is
    // no volume itself, so that point drops out altogether.
    ASSERT_EQ(volumes.size(), 2u);
    // The remote name shows that the nfs mount, the later line, won over the ext4 one.
    EXPECT_EQ(volumes[1].RemoteName, "srv:/x");
    EXPECT_EQ(platform::VolumeOfPath("/mnt/x/a").Root, "/mnt/x");
    // A volume covered by a pseudo file system is no longer there to hold a path.
    EXPECT_EQ(platform::VolumeOfPath("/mnt/y/a").Root, "/");
}

// A match has to end at a path separator, so /homework belongs to / and not to /home. A path on a
// mount that is not listed falls to the nearest listed volume above it: /run/user/1000/doc passes
// two tmpfs mounts and ends at /. Empty and relative paths have no root at all.
TEST(Volumes, APathLiesOnTheVolumeWithTheLongestLeadingPathBelowAnyPseudoMount) {
    testsupport::FakeVolumes fake(Desktop);
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/", "/"},
        {"/home/anna/Music", "/home"},
        {"/homework", "/"},
        {"/run/media/anna/MY STICK/Songs", "/run/media/anna/MY STICK"},
        {"/run/user/1000/doc", "/"},
        {"/proc/self", "/"},
        {"/sys/fs/cgroup/user", "/"},
        {"/snap/core/123/usr", "/"},
        {"/mnt/nas/x", "/mnt/nas"},
        {"", std::nullopt},
        {"Music", std::nullopt},
    };
    for (const auto& [path, root] : cases)
        EXPECT_EQ(platform::VolumeOfPath(path).Root, root) << '"' << path << '"';
    // The EFI partition is vfat, so its case rule holds for paths below it although the root
    // volume is case-sensitive.
    EXPECT_FALSE(platform::VolumeOfPath("/boot/efi/EFI").Case.Sensitive);
}

// Names are compared as the file system that holds them does, not as the volume below it.
TEST(Volumes, APathOnAMountThatIsNoVolumeKeepsThatMountsCase) {
    // Three mounts are nested, and the innermost is not listed as a volume. A path in the vault
    // therefore gets its root from the stick but its case rule from the vault:
    // /mnt/stick/vault/Songs is case-sensitive, /mnt/stick/Songs is not.
    testsupport::FakeVolumes fake(
        testsupport::MountLine("/", "ext4", "/dev/sda1") +
        testsupport::MountLine("/mnt/stick", "vfat", "/dev/sdb1") +
        testsupport::MountLine("/mnt/stick/vault", "fuse.gocryptfs", "gocryptfs"));
    struct Case {
        const char* path;
        const char* root;
        bool sensitive;
    };
    const Case cases[] = {
        {"/mnt/stick/Songs", "/mnt/stick", false},
        {"/mnt/stick/vault/Songs", "/mnt/stick", true},
        {"/mnt/sticker", "/", true},
    };
    for (const Case& c : cases) {
        const auto volume = platform::VolumeOfPath(c.path);
        EXPECT_EQ(volume.Root, c.root) << c.path;
        EXPECT_EQ(volume.Case.Sensitive, c.sensitive) << c.path;
    }
}

// Runs on the real mount table, which differs between machines, so it checks only the root's place
// at the front and that /proc is not listed but belongs to the root.
TEST(MountTable, ThisSystemListsItsRootAndPutsTheProcessFileSystemOnIt) {
    const auto volumes = platform::ListVolumes();
    // Calling front() on an empty list would be undefined, so the test has to stop here in that
    // case.
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().Root, "/");
    for (const auto& volume : volumes)
        EXPECT_NE(volume.Root, "/proc");
    EXPECT_EQ(platform::VolumeOfPath("/proc/self").Root, "/");
    EXPECT_EQ(platform::VolumeOfPath("/").Root, "/");
}

} // namespace
