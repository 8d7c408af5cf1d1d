#include "ui/ModalScope.h"

namespace {
int g_open = 0;

std::function<void()>& Listener() {
    static std::function<void()> listener;
    return listener;
}
}  // namespace

ModalScope::ModalScope() { ++g_open; }

ModalScope::~ModalScope() {
    if (--g_open == 0 && Listener()) Listener()();
}

bool ModalUiOpen() { return g_open > 0; }

void SetModalsClosedListener(std::function<void()> closed) { Listener() = std::move(closed); }
