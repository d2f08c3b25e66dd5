/*
 * Makes a folder with a random name and resolves test paths inside it. Dir, File and Enter all go
 * through Path, so they accept the same "/" form, and the destructor undoes Enter before it
 * removes the folder.
 */
#include "TempTree.h"

#include "Paths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

TempTree::TempTree() : savedCwd_(fs::current_path().string()) {
    // A name of its own: create_directory says whether this call made it.
    std::random_device seed;
    std::mt19937_64 names(seed());
    for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
        const fs::path path = fs::temp_directory_path() / ("p1-tree-" + std::to_string(names()));
        if (fs::create_directory(path)) root_ = fs::canonical(path).string();
    }
    if (root_.empty()) throw std::runtime_error("cannot make a temporary folder");
}

TempTree::~TempTree() {
    std::error_code ignored;
    // Left first, since Windows does not remove a process's current directory. The error codes
    // keep the destructor from throwing.
    fs::current_path(savedCwd_, ignored);
    fs::remove_all(root_, ignored);
}

std::string TempTree::Path(const std::string& relative) const {
    if (relative.empty()) return root_;
    // Written with "/", as paths in tests are, and given with the system's own separator.
    std::string path = root_ + platform::PathDelim + relative;
    // Starts behind root_, which stays as the system gave it; on Windows a/b is appended as \a\b.
    std::replace(path.begin() + static_cast<std::ptrdiff_t>(root_.size()), path.end(), '/',
                 platform::PathDelim);
    return path;
}

std::string TempTree::Dir(const std::string& relative) const {
    const std::string path = Path(relative);
    fs::create_directories(path);
    return path;
}

std::string TempTree::File(const std::string& relative, const std::string& content) const {
    const std::string path = Path(relative);
    fs::create_directories(fs::path(path).parent_path());
    // Binary mode keeps line ends in content as they are.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

void TempTree::Enter(const std::string& relative) const {
    fs::current_path(Path(relative));
}

} // namespace testsupport
