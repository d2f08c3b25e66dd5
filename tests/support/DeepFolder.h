// A chain of directories below a folder whose path is longer than the system takes at once (by
// default 20 names of 244 characters: 4,900 and more), made and removed one level at a time
// through the current directory, which it leaves in the deepest folder.
#pragma once

#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

class DeepFolder {
public:
    explicit DeepFolder(const std::string& top, int levels = 20, std::size_t nameLength = 244)
        : top_(top), path_(top), levels_(levels), nameLength_(nameLength) {
        EXPECT_EQ(::chdir(top.c_str()), 0);
        for (int i = 0; i < levels_; ++i) {
            EXPECT_EQ(::mkdir(Name(i).c_str(), 0755), 0);
            EXPECT_EQ(::chdir(Name(i).c_str()), 0);
            path_ += "/" + Name(i);
        }
    }
    // Empties the deepest folder, then removes the chain from the bottom up.
    ~DeepFolder() {
        if (::chdir(top_.c_str()) != 0) return;
        for (int i = 0; i < levels_; ++i)
            if (::chdir(Name(i).c_str()) != 0) return;
        for (const std::string& name : made_)
            ::unlinkat(AT_FDCWD, name.c_str(), 0);
        for (auto it = dirs_.rbegin(); it != dirs_.rend(); ++it)
            ::unlinkat(AT_FDCWD, it->c_str(), AT_REMOVEDIR);
        for (int i = levels_ - 1; i >= 0; --i)
            if (::chdir("..") != 0 || ::rmdir(Name(i).c_str()) != 0) return;
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    const std::string& Path() const { return path_; }
    // A file or directory in the deepest folder, made through the current directory.
    void File(const std::string& name, const std::vector<std::uint8_t>& content) {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()),
                   static_cast<std::streamsize>(content.size()));
        made_.insert(made_.begin(), name);
    }
    void Dir(const std::string& name) {
        EXPECT_EQ(::mkdir(name.c_str(), 0755), 0);
        dirs_.push_back(name);
    }
    // The name of the folder at a level (0: the one right below top).
    std::string Name(int level) const {
        return std::string(nameLength_ - 1, static_cast<char>('a' + level % 26)) + "d";
    }
    int Levels() const { return levels_; }

private:
    std::string top_, path_;
    int levels_;
    std::size_t nameLength_;
    std::vector<std::string> made_, dirs_;
};

} // namespace testsupport
