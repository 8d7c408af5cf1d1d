#include "ui/PopupMenu.h"

#include "ui/ModalScope.h"

PopupMenu::PopupMenu(std::initializer_list<Item> items) : menu_(CreatePopupMenu()) {
    for (const Item& item : items) AppendMenuA(menu_, MF_STRING, static_cast<UINT_PTR>(item.command), item.text);
}

PopupMenu::~PopupMenu() {
    if (menu_ != nullptr) DestroyMenu(menu_);
}

void PopupMenu::Enable(int command, bool enabled) {
    EnableMenuItem(menu_, static_cast<UINT>(command), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void PopupMenu::ShowAtCursor(HWND owner) const {
    POINT cursor = {};
    GetCursorPos(&cursor);
    const ModalScope modal;
    TrackPopupMenu(menu_, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, owner, nullptr);
}
