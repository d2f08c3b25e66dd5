// Permission bits that hold for root too, by dropping the capabilities that override them.
// Linux only.
#include "TempTree.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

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
