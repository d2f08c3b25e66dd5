#include "TempTree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

namespace fs = std::filesystem;

TempTree::TempTree() : savedCwd_(fs::current_path().string()) {
    std::string pattern = (fs::temp_directory_path() / "p1-tree-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = fs::canonical(pattern).string();
}

TempTree::~TempTree() {
    std::error_code ignored;
    fs::current_path(savedCwd_, ignored);
    fs::remove_all(root_, ignored);
}

std::string TempTree::Path(const std::string& relative) const {
    return relative.empty() ? root_ : root_ + "/" + relative;
}

std::string TempTree::Dir(const std::string& relative) const {
    const std::string path = Path(relative);
    fs::create_directories(path);
    return path;
}

std::string TempTree::File(const std::string& relative, const std::string& content) const {
    const std::string path = Path(relative);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

void TempTree::Enter(const std::string& relative) const {
    fs::current_path(Path(relative));
}

namespace {

struct Capabilities {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};

    bool Read() { return ::syscall(SYS_capget, &header, data) == 0; }
    bool Write() { return ::syscall(SYS_capset, &header, data) == 0; }
};

} // namespace

PermissionsEnforced::PermissionsEnforced() {
    Capabilities caps;
    if (!caps.Read()) return;
    saved_[0] = caps.data[0].effective;
    saved_[1] = caps.data[1].effective;
    caps.data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    changed_ = caps.Write();
}

PermissionsEnforced::~PermissionsEnforced() {
    Capabilities caps;
    if (!changed_ || !caps.Read()) return;
    caps.data[0].effective = saved_[0];
    caps.data[1].effective = saved_[1];
    caps.Write();
}

} // namespace testsupport
