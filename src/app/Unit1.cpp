/*
 * Builds the main window from a layout table and links its controls, so that the drive box,
 * directory list, file list and edit box work as a chain. Clicks play the selected entry of the
 * file list or of the playlist through one shared wave player, or copy the file list into the
 * playlist. AddIndex carries the copying position from one click to the next.
 */
#include "Unit1.h"

#include "Paths.h"

TForm1* Form1 = nullptr;
std::int32_t AddIndex = 0;

namespace {

// Stored order: creation order and stacking order, bottom to top.
constexpr TControlLayout Layout[] = {
    {"Button1", 0, 104, 161, 33, 0, "Play"},
    {"Button2", 160, 104, 153, 33, 1, "Stop"},
    {"Edit1", 0, 144, 537, 21, 2, "*.wav"},
    {"DirectoryListBox1", 344, 168, 193, 177, 3, ""},
    {"FileListBox1", 0, 168, 193, 177, 4, ""},
    {"DriveComboBox1", 192, 320, 153, 19, 5, ""},
    {"ListBox1", 312, 0, 225, 145, 6, ""},
    {"Button3", 0, 64, 161, 33, 7, "Очистить выбранную музыку"},
    {"Button4", 160, 64, 153, 33, 8, "Играть выбранную музыку"},
    {"Button5", 192, 168, 153, 49, 9, "Добавить выбранную музыку"},
    {"CheckBox1", 192, 0, 121, 17, 10, "Enter"},
};

} // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    Name = "Form1";
    Caption = "Мой музыкальный проигрователь";
    Left = 191;
    Top = 145;
    ClientWidth = 537;
    ClientHeight = 344;

    // The numbers are positions in Layout, so a row added or moved there must be matched here.
    Button1 = Place<TButton>(Layout[0]);
    Button2 = Place<TButton>(Layout[1]);
    Edit1 = Place<TEdit>(Layout[2]);
    DirectoryListBox1 = Place<TDirectoryListBox>(Layout[3]);
    FileListBox1 = Place<TFileListBox>(Layout[4]);
    DriveComboBox1 = Place<TDriveComboBox>(Layout[5]);
    ListBox1 = Place<TListBox>(Layout[6]);
    Button3 = Place<TButton>(Layout[7]);
    Button4 = Place<TButton>(Layout[8]);
    Button5 = Place<TButton>(Layout[9]);
    CheckBox1 = Place<TCheckBox>(Layout[10]);
    LMDWaveComp1 = new TLMDWaveComp(this);
    LMDWaveComp1->Name = "LMDWaveComp1";

    DirectoryListBox1->ItemHeight = 16;
    DirectoryListBox1->FileList = FileListBox1;
    FileListBox1->FileEdit = Edit1;
    FileListBox1->SetMask("*.wav");
    DriveComboBox1->DirList = DirectoryListBox1;

    Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
    Button2->OnClick = [this](TObject* Sender) { Button2Click(Sender); };
    Button4->OnClick = [this](TObject* Sender) { Button4Click(Sender); };
    Button5->OnClick = [this](TObject* Sender) { Button5Click(Sender); };
    DirectoryListBox1->OnChange = [this](TObject* Sender) { DirectoryListBox1Change(Sender); };
}

// With nothing selected the index is -1, and reading that entry raises EStringListError before the
// player is told to load anything.
void TForm1::Button1Click(TObject*) {
    const int index = FileListBox1->ItemIndex();
    const std::string name = FileListBox1->Items()[index];
    LMDWaveComp1->LoadFromFile(name);
    LMDWaveComp1->Play();
}

void TForm1::Button2Click(TObject*) {
    LMDWaveComp1->Stop();
}

void TForm1::Button4Click(TObject*) {
    const int index = ListBox1->ItemIndex();
    const std::string path = ListBox1->Items()[index];
    LMDWaveComp1->LoadFromFile(path);
    LMDWaveComp1->Play();
}

// Copies the entries from AddIndex on to the same positions in the playlist. With three files and
// AddIndex 0 it writes entries 0 to 2 and ends at 3, so a second click adds nothing. After a
// change of directory, writing starts at entry 0 again and replaces what stands there.
void TForm1::Button5Click(TObject*) {
    while (AddIndex < FileListBox1->Items().Count()) {
        const std::string& directory = DirectoryListBox1->Directory();
        ListBox1->Items().Put(AddIndex, platform::IncludeTrailingPathDelimiter(directory) +
                                            FileListBox1->Items()[AddIndex]);
        // Moves on only after Put has succeeded, so if Put raises, the next click tries the same
        // entry again.
        ++AddIndex;
    }
}

void TForm1::DirectoryListBox1Change(TObject*) {
    Edit1->SetText(DirectoryListBox1->Directory());
    AddIndex = 0;
}
