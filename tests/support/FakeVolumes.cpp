/*
 * Answers label lookups from the map a test fills in, and builds the text lines of a mount table.
 */
#include "FakeVolumes.h"

namespace testsupport {

std::string FakeVolumes::Label(const platform::posix::Mount& m) {
    const auto it = Labels.find(m.Source);
    return it == Labels.end() ? std::string() : it->second;
}

std::string MountLine(const std::string& mountPoint, const std::string& fsType,
                      const std::string& source, const std::string& superOptions) {
    // Shared by all calls, so each line gets its own id.
    static int id = 100;
    ++id;
    return std::to_string(id) + " 1 0:" + std::to_string(id) + " / " + mountPoint +
           " rw,relatime shared:1 - " + fsType + " " + source + " " + superOptions + "\n";
}

} // namespace testsupport
