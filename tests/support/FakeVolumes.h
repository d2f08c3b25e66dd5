// Volumes for tests: a mount table given as text, labels and removable devices by mount source.
// Puts itself in place of the system's volume facts while it lives.
#pragma once

#include "Service.h"
#include "VolumeInfo.h"

#include <map>
#include <set>
#include <string>

namespace testsupport {

class FakeVolumes final : public platform::posix::VolumeInfo {
public:
    explicit FakeVolumes(std::string mountTable) : table_(std::move(mountTable)) {}

    std::map<std::string, std::string> Labels; // by mount source
    std::set<std::string> Removable;           // mount sources
    std::set<std::string> Files;               // mount points that are no directory

    std::string MountTable() override { return table_; }
    std::string Label(const platform::posix::Mount& m) override;
    bool RemovableDevice(const platform::posix::Mount& m) override {
        return Removable.contains(m.Source);
    }
    bool IsDirectory(const std::string& path) override { return !Files.contains(path); }

private:
    std::string table_;
    platform::Service<platform::posix::VolumeInfo>::Replace replace_{*this};
};

// One line of a mount table (mount point and source without blanks).
std::string MountLine(const std::string& mountPoint, const std::string& fsType,
                      const std::string& source, const std::string& superOptions = "rw");

} // namespace testsupport
