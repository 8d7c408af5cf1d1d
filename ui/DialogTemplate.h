#pragma once
// A modal dialog made from a template built in memory, its items listed in code as the layout
// lists the window's controls: positions in dialog units, texts in UTF-16. The dialog takes the
// message font the main window uses, so its Chinese texts look as the window's do.
//
// Window thread only.
#include <windows.h>

#include <string>
#include <vector>

class DialogTemplate {
public:
    DialogTemplate(const std::wstring& caption, short width, short height);

    // Predefined classes: the button, edit, static, list box, scroll bar and combo box atoms.
    enum ItemClass : WORD { Button = 0x0080, Edit = 0x0081, Static = 0x0082, ComboBox = 0x0085 };
    void Add(WORD id, ItemClass itemClass, DWORD style, short x, short y, short width, short height,
             const std::wstring& text = std::wstring());

    // Runs the dialog modally over the owner; gives what EndDialog was given, -1 when it could not
    // be made.
    INT_PTR Run(HWND owner, DLGPROC procedure, LPARAM parameter) const;

private:
    void PutWord(WORD value);
    void PutString(const std::wstring& text);
    void AlignToDword();

    std::vector<WORD> words_;  // the template, built in WORDs
    size_t countAt_ = 0;       // where the item count is kept
};

// Puts a dialog over the middle of its owner, kept within the owner's monitor, so that it opens
// where the user is looking rather than at the template's corner. For WM_INITDIALOG.
void CentreOnOwner(HWND dialog);
