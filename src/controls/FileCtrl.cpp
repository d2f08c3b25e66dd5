#include "FileCtrl.h"

#include "CurrentDirectory.h"
#include "DirectorySearch.h"
#include "Paths.h"
#include "Service.h"
#include "TextCase.h"

#include <algorithm>

// A question to the file system may wait long (the window is served meanwhile, CallAwaiter.h):
// each reading is asked before the control's entries change, so a window drawn during the wait
// shows the entries as they were.

namespace {

platform::CurrentDirectory& Cwd() {
    return platform::Service<platform::CurrentDirectory>::Get();
}

bool ChangeCwd(const std::string& path) {
    return Cwd().Change(path);
}

std::string GetCwd() {
    return Cwd().Get();
}

platform::PathVolume VolumeOf(const std::string& path) {
    return platform::VolumeOfPath(path);
}

std::vector<platform::FoundEntry> List(const std::string& directory) {
    return platform::Service<platform::DirectorySearch>::Get().List(directory);
}

// Whether two paths name the same directory, compared as the volume holding a compares names.
bool SamePath(const std::string& a, const std::string& b, const platform::CaseFlags& flags) {
    return flags.Sensitive ? a == b : SameText(a, b);
}

} // namespace

// --- file list -------------------------------------------------------------------------------

// Each control takes the working directory when it is created, and asks the system for it when
// its window is made: nothing waits on the system before the window is on the screen, and nothing
// changes the working directory in between.

TFileListBox::TFileListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

void TFileListBox::TakeDirectory() {
    if (tookDirectory_) return;
    tookDirectory_ = true;
    directory_ = GetCwd();
}

void TFileListBox::SetMask(const std::string& mask) {
    if (mask == mask_) return;
    mask_ = mask;
    if (hasWindow_) ReadFileNames(nullptr);
}

void TFileListBox::SetDirectory(const std::string& path) {
    MoveTo(path, nullptr);
}

void TFileListBox::MoveTo(const std::string& path, Listing* listed) {
    TakeDirectory();
    // Where the system ignores letter case, without regard to it; elsewhere as the volume compares
    // names, lest a directory that differs only in case keep the other one's files listed.
    if (platform::NamesIgnoreCase ? SameText(path, directory_)
                                  : SamePath(path, directory_, VolumeOf(path).Case))
        return;
    ChangeCwd(path);
    if (std::string now = GetCwd(); !now.empty()) directory_ = std::move(now);
    if (hasWindow_) ReadFileNames(listed);
}

void TFileListBox::CreateWnd() {
    TakeDirectory();
    hasWindow_ = true;
    ReadFileNames(lent_ ? &*lent_ : nullptr);
}

void TFileListBox::ReadFileNames(Listing* listed) {
    ChangeCwd(directory_);
    std::vector<platform::FoundEntry> entries =
        listed && listed->Directory == directory_ ? std::move(listed->Entries) : List(directory_);
    lent_.reset();
    const platform::NamePattern pattern(mask_);
    std::vector<std::string> names;
    for (auto& entry : entries)
        if (entry.Kind == platform::EntryKind::File && pattern.Matches(entry))
            names.push_back(std::move(entry.Name));
    std::sort(names.begin(), names.end(), TextLess);
    // The new entries replace the old ones at once.
    Items().Assign(std::move(names));
    Report();
}

void TFileListBox::DoUserSelect(int index) {
    SetItemIndex(index);
    if (ItemIndex() != lastReported_) Report();
}

void TFileListBox::Report() {
    lastReported_ = ItemIndex();
    if (FileEdit) {
        FileEdit->SetText(ItemIndex() >= 0 ? Items()[ItemIndex()] : mask_);
        FileEdit->SelectAll();
    }
    if (OnChange) OnChange(this);
}

// --- directory list --------------------------------------------------------------------------

TDirectoryListBox::TDirectoryListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

void TDirectoryListBox::TakeDirectory() {
    if (tookDirectory_) return;
    tookDirectory_ = true;
    directory_ = GetCwd();
}

void TDirectoryListBox::CreateWnd() {
    TakeDirectory();
    auto others = ReadDirectories(directory_);
    // The file list, whose window is made next, reads the same directory first.
    if (FileList && !FileList->hasWindow_)
        FileList->lent_ = TFileListBox::Listing{directory_, std::move(others)};
}

void TDirectoryListBox::ChangeDirectory(const std::string& path) {
    TakeDirectory();
    Change(&path);
}

void TDirectoryListBox::SetDrive(const std::optional<std::string>& root) {
    TakeDirectory();
    if (root && VolumeOf(directory_).Root == root) return;
    // No drive at all differs from any directory's: the lists are read again where they are.
    Change(root ? &*root : nullptr);
}

void TDirectoryListBox::Change(const std::string* target) {
    std::string directory = directory_;
    if (target) {
        ChangeCwd(*target); // a refusal leaves the current directory as it was
        if (std::string now = GetCwd(); !now.empty()) directory = std::move(now);
    }
    auto others = ReadDirectories(std::move(directory));
    if (FileList) {
        TFileListBox::Listing listed{directory_, std::move(others)};
        FileList->MoveTo(directory_, &listed);
    }
    if (OnChange) OnChange(this);
}

std::vector<platform::FoundEntry> TDirectoryListBox::ReadDirectories(std::string directory) {
    // What the system says comes first; the list then changes all at once.
    const platform::CaseFlags flags = VolumeOf(directory).Case;
    auto entries = List(directory);
    const auto files = std::partition(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.Kind == platform::EntryKind::Directory;
    });
    std::vector<std::string> subdirectories;
    subdirectories.reserve(static_cast<std::size_t>(files - entries.begin()));
    for (auto it = entries.begin(); it != files; ++it)
        subdirectories.push_back(std::move(it->Name));
    entries.erase(entries.begin(), files);
    std::sort(subdirectories.begin(), subdirectories.end(), TextLess);
    // Names that differ only in case are one directory, where the system or the volume says so;
    // on a case-sensitive POSIX volume both are real and both are listed.
    if (platform::NamesIgnoreCase || !flags.Sensitive)
        subdirectories.erase(
            std::unique(subdirectories.begin(), subdirectories.end(),
                        [](const auto& a, const auto& b) { return SameText(a, b); }),
            subdirectories.end());
    std::string root = platform::PathRoot(directory);
    std::vector<std::string> pathNames;
    for (std::size_t start = std::min(root.size(), directory.size()); start < directory.size();) {
        std::size_t end = start;
        while (end < directory.size() && !platform::IsPathDelimiter(directory[end]))
            ++end;
        if (end > start) pathNames.push_back(directory.substr(start, end - start));
        start = end + 1;
    }

    const auto shown = [&](const std::string& name) {
        return flags.Preserving ? name : LowerCase(name);
    };
    std::vector<std::string> shownEntries;
    shownEntries.reserve(1 + pathNames.size() + subdirectories.size());
    shownEntries.push_back(root);
    for (const auto& name : pathNames)
        shownEntries.push_back(shown(name));
    for (const auto& name : subdirectories)
        shownEntries.push_back(shown(name));
    directory_ = std::move(directory);
    root_ = std::move(root);
    case_ = flags;
    pathNames_ = std::move(pathNames);
    subdirectories_ = std::move(subdirectories);
    Items().Assign(std::move(shownEntries));
    SetItemIndex(static_cast<int>(pathNames_.size()));
    return entries;
}

std::string TDirectoryListBox::EntryPath(int index) const {
    // The root entry opens the root (on POSIX also when the system could not tell the chosen
    // directory: every path there starts from the one root).
    if (index == 0) return root_;
    const int chosen = static_cast<int>(pathNames_.size());
    if (index == chosen) return directory_;
    if (index < chosen) {
        std::string path = root_;
        for (int i = 0; i < index; ++i)
            path += (i ? std::string(1, platform::PathDelim) : std::string()) + pathNames_[i];
        return path;
    }
    return platform::IncludeTrailingPathDelimiter(directory_) +
           subdirectories_.at(static_cast<std::size_t>(index - chosen - 1));
}

void TDirectoryListBox::UserOpen() {
    if (ItemIndex() < 0) return;
    const std::string path = EntryPath(ItemIndex());
    if (SamePath(path, directory_, case_)) return;
    Change(&path);
}

// --- drive selector --------------------------------------------------------------------------

std::string VolumeEntryText(const platform::Volume& volume) {
    using platform::VolumeKind;
    // The entries are in lower case. Where the letters of a path are part of what it names, the
    // root and the network name keep theirs, and only the label is lowered.
    std::string text;
    if (volume.Kind == VolumeKind::Removable)
        text = volume.Root;
    else if (volume.Kind == VolumeKind::Remote && !volume.RemoteName.empty())
        text = volume.Root + " " + volume.RemoteName;
    else
        text = volume.Root + " [" + LowerCase(volume.Label) + "]";
    return platform::NamesIgnoreCase ? LowerCase(text) : text;
}

TDriveComboBox::TDriveComboBox(TComponent* AOwner) : TCustomListControl(AOwner) {}

void TDriveComboBox::TakeDrive() {
    if (tookDrive_) return;
    tookDrive_ = true;
    drive_ = VolumeOf(GetCwd()).Root;
}

void TDriveComboBox::CreateWnd() {
    TakeDrive();
    std::vector<std::string> texts;
    roots_.clear();
    for (const auto& volume : platform::ListVolumes()) {
        roots_.push_back(volume.Root);
        texts.push_back(VolumeEntryText(volume));
    }
    Items().Assign(std::move(texts));
    SetItemIndex(IndexOfRoot(drive_));
    if (DirList) DirList->SetDrive(drive_);
}

void TDriveComboBox::DoUserSelect(int index) {
    if (index < static_cast<int>(roots_.size())) SetDrive(roots_[static_cast<std::size_t>(index)]);
}

void TDriveComboBox::SetDrive(const std::string& root) {
    TakeDrive();
    if (drive_ == root) return;
    drive_ = root;
    SetItemIndex(IndexOfRoot(drive_));
    if (DirList) DirList->SetDrive(drive_);
}

int TDriveComboBox::IndexOfRoot(const std::optional<std::string>& root) const {
    const auto it = root ? std::find(roots_.begin(), roots_.end(), *root) : roots_.end();
    return it == roots_.end() ? -1 : static_cast<int>(it - roots_.begin());
}
