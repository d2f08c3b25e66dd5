// The main window of the player.
#pragma once

#include "FileCtrl.h"
#include "Forms.h"
#include "LMDWave.h"

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* AOwner);

    TButton* Button1;
    TButton* Button2;
    TEdit* Edit1;
    TLMDWaveComp* LMDWaveComp1;
    TDirectoryListBox* DirectoryListBox1;
    TFileListBox* FileListBox1;
    TDriveComboBox* DriveComboBox1;
    TListBox* ListBox1;
    TButton* Button3;
    TButton* Button4;
    TButton* Button5;
    TCheckBox* CheckBox1;

    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    void DirectoryListBox1Change(TObject* Sender);
};

extern TForm1* Form1;

// Next file-list entry to copy and next playlist entry to write.
extern std::int32_t AddIndex;
