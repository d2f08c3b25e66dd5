// What a search of a directory by name pattern and kind finds, as the file list asks for it.
#pragma once

#include "DirectorySearch.h"

#include <string>
#include <vector>

namespace testsupport {

// The names of directory's entries of the kind that match pattern, in the order listed.
inline std::vector<std::string> FoundNames(const std::string& directory, const std::string& pattern,
                                           platform::EntryKind kind) {
    const platform::NamePattern matcher(pattern);
    std::vector<std::string> names;
    for (auto& entry : platform::DirectorySearch::Default().List(directory))
        if (entry.Kind == kind && matcher.Matches(entry)) names.push_back(std::move(entry.Name));
    return names;
}

} // namespace testsupport
