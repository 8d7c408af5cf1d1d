#include "ui/FileDropTarget.h"

#include <ole2.h>

#include <memory>
#include <vector>

namespace {

FORMATETC FileListFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

class FileDropTarget final : public IDropTarget {
public:
    using Dropped = std::function<void(HDROP)>;
    explicit FileDropTarget(Dropped dropped) : dropped_(std::move(dropped)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
            *object = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        FORMATETC format = FileListFormat();
        accepting_ = data != nullptr && data->QueryGetData(&format) == S_OK;
        return Answer(effect);
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return Answer(effect); }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        accepting_ = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        accepting_ = false;
        if (effect == nullptr) return E_INVALIDARG;
        FORMATETC format = FileListFormat();
        STGMEDIUM medium = {};
        if (data == nullptr || data->GetData(&format, &medium) != S_OK) {
            *effect = DROPEFFECT_NONE;
            return S_OK;
        }
        const bool readable = medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr;
        *effect = readable && (*effect & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        // DragQueryFile reads the list in place; the lock keeps a movable block where it is. The
        // target may be revoked by what the drop does; it stays alive for this call.
        AddRef();
        if (readable && GlobalLock(medium.hGlobal) != nullptr) {
            if (dropped_) dropped_(static_cast<HDROP>(medium.hGlobal));
            GlobalUnlock(medium.hGlobal);
        }
        ReleaseStgMedium(&medium);
        Release();
        return S_OK;
    }

private:
    ~FileDropTarget() = default;
    HRESULT Answer(DWORD* effect) const {
        if (effect == nullptr) return E_INVALIDARG;
        *effect = accepting_ && (*effect & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }

    LONG references_ = 1;
    bool accepting_ = false;
    Dropped dropped_;
};

bool Register(HWND window, FileDropTarget::Dropped dropped) {
    FileDropTarget* target = new FileDropTarget(std::move(dropped));
    const HRESULT result = RegisterDragDrop(window, target);
    target->Release();  // the registration holds it from here
    return SUCCEEDED(result);
}

}  // namespace

bool RegisterFileDropTarget(HWND window, FilesDropped dropped) {
    return Register(window, [dropped = std::move(dropped)](HDROP drop) {
        if (dropped) dropped(DroppedFileText(drop));
    });
}

bool RegisterDropNotifier(HWND control) {
    return Register(control, [control](HDROP drop) {
        auto notification = std::make_unique<FilesDroppedNotification>();
        notification->header.hwndFrom = control;
        notification->header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
        notification->header.code = kFilesDroppedNotification;
        notification->paths = DroppedPaths(drop);
        if (PostMessageA(GetAncestor(control, GA_ROOT), kFilesDroppedMessage, 0,
                         reinterpret_cast<LPARAM>(notification.get())))
            notification.release();  // the window's now
    });
}

std::vector<std::string> DroppedPaths(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::vector<wchar_t> wide(size_t{length} + 1, L'\0');
        if (length == 0 || DragQueryFileW(drop, i, wide.data(), length + 1) != length) continue;
        BOOL lost = FALSE;
        const int bytes = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(length), nullptr,
                                              0, nullptr, &lost);
        if (bytes <= 0 || lost) continue;
        std::string path(static_cast<size_t>(bytes), '\0');
        WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(length), &path[0], bytes, nullptr,
                            nullptr);
        paths.push_back(std::move(path));
    }
    return paths;
}

std::string DroppedFileText(HDROP drop) {
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    std::string text;
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileA(drop, i, nullptr, 0);
        std::vector<char> path(size_t{length} + 1, '\0');
        DragQueryFileA(drop, i, path.data(), length + 1);
        text.append(path.data(), length);
        if (count > 1) text += "\r\n";
    }
    return text;
}
