// The file-browsing controls: drive selector, directory list and file list, with their links.
#pragma once

#include "Controls.h"

#include <string>

class TFileListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
    TEdit* FileEdit = nullptr;
    std::string Mask = "*.*";
};

class TDirectoryListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
    TFileListBox* FileList = nullptr;
    TNotifyEvent OnChange;
    const std::string& Directory() const { return directory_; }

private:
    std::string directory_;
};

class TDriveComboBox : public TCustomListControl {
public:
    using TCustomListControl::TCustomListControl;
    TDirectoryListBox* DirList = nullptr;
};
