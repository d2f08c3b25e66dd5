// The file-browsing controls: drive selector, directory list and file list, with their links.
// The process's current directory always equals the directory the lists show.
#pragma once

#include "Controls.h"
#include "DirectorySearch.h"
#include "Volumes.h"

#include <optional>
#include <string>
#include <vector>

// The files of one directory that match a mask, by bare name, sorted without regard to case.
class TFileListBox : public TCustomListBox {
public:
    // Takes the process's current directory as its directory (asked for with its window).
    explicit TFileListBox(TComponent* AOwner);

    // Where the list reports the selected name (or the mask when none is selected).
    TEdit* FileEdit = nullptr;
    // Raised after each report of the selection: a new one chosen, or the entries read again.
    TNotifyEvent OnChange;

    const std::string& Mask() const { return mask_; }
    void SetMask(const std::string& mask);
    const std::string& Directory() const { return directory_; }
    // Moves the list to path, unless that is its directory already (compared as the volume
    // compares names); the list then stays untouched, its selection included.
    void SetDirectory(const std::string& path);

    void CreateWnd() override;

protected:
    // A selection by the user is reported unless it is the entry last reported.
    void DoUserSelect(int index) override;

private:
    friend class TDirectoryListBox;
    // The entries of a directory its directory list has just read, for the next reading of the
    // file list only: a reading of that directory takes them instead of asking the system again.
    struct Listing {
        std::string Directory;
        std::vector<platform::FoundEntry> Entries;
    };

    void TakeDirectory();
    void MoveTo(const std::string& path, Listing* listed);
    void ReadFileNames(Listing* listed);
    void Report();

    std::optional<Listing> lent_; // lent before the window is made, for its first reading
    bool tookDirectory_ = false;
    std::string directory_;
    std::string mask_ = "*.*";
    bool hasWindow_ = false;
    int lastReported_ = -1;
};

// The root, the directories on the path down to the chosen one, the chosen one, then its
// subdirectories. Opening an entry (double click, Enter) changes to its directory.
class TDirectoryListBox : public TCustomListBox {
public:
    // Takes the process's current directory as the chosen one (asked for with its window).
    explicit TDirectoryListBox(TComponent* AOwner);

    TFileListBox* FileList = nullptr;
    // Raised at the end of every directory change, a refused one included.
    TNotifyEvent OnChange;

    // The chosen directory, as the system reports the current directory.
    const std::string& Directory() const { return directory_; }
    // Changes the current directory to path (a refusal leaves it), then reads the entries
    // again, passes the directory to the file list and raises OnChange.
    void ChangeDirectory(const std::string& path);
    // A drive chosen in the drive selector (none: the start in a directory on no volume):
    // changes to its root unless the chosen directory lies on it.
    void SetDrive(const std::optional<std::string>& root);

    void CreateWnd() override;
    void UserOpen() override;

private:
    void TakeDirectory();
    void Change(const std::string* target);
    // Reads the entries for directory, which then becomes the chosen one; the reading's other
    // entries are handed back, for the file list.
    std::vector<platform::FoundEntry> ReadDirectories(std::string directory);
    // The directory an entry stands for.
    std::string EntryPath(int index) const;

    bool tookDirectory_ = false;
    std::string directory_;
    std::string root_;                   // where the chosen directory's path starts
    platform::CaseFlags case_;           // of the volume holding the chosen directory, as last read
    std::vector<std::string> pathNames_; // the directories from the root down to the chosen one
    std::vector<std::string> subdirectories_; // as stored, in the order listed
};

// One entry per volume, built when its window is created; choosing one changes to it.
class TDriveComboBox : public TCustomListControl {
public:
    // Takes the volume of the process's current directory as its drive (none when no volume
    // holds it), asked for with its window.
    explicit TDriveComboBox(TComponent* AOwner);
    TControlKind Kind() const override { return TControlKind::DropDownList; }

    TDirectoryListBox* DirList = nullptr;

    const std::optional<std::string>& Drive() const { return drive_; }
    // The drive change: a new drive becomes the selector's and the directory list goes to it.
    void SetDrive(const std::string& root);

    void CreateWnd() override;

protected:
    void DoUserSelect(int index) override;

private:
    void TakeDrive();
    int IndexOfRoot(const std::optional<std::string>& root) const;

    bool tookDrive_ = false;
    std::optional<std::string> drive_;
    std::vector<std::string> roots_;
};

// The text of a volume's entry in the drive selector.
std::string VolumeEntryText(const platform::Volume& volume);
