#pragma once
#include <windows.h>

#include <initializer_list>
#include <utility>

// A pop-up menu a page owns, never shown in a menu bar. Window thread only.
class PopupMenu {
public:
    struct Item {
        int command;
        const char* text;
    };
    explicit PopupMenu(std::initializer_list<Item> items);
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    HMENU Handle() const { return menu_; }
    void Enable(int command, bool enabled);
    // Pops the menu up with its top-left corner at the mouse cursor (TPM_RIGHTBUTTON); the chosen
    // command reaches the owner window as WM_COMMAND.
    void ShowAtCursor(HWND owner) const;

private:
    HMENU menu_;
};
