#pragma once
// Files dropped onto a window as the shell drops them: a CF_HDROP data object handed to the
// window's registered OLE drop target.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

// A data object as the shell hands one over: a CF_HDROP file list, of ANSI paths or of wide ones
// (as the shell gives them), or, with no paths, only text.
class FileListData final : public IDataObject {
public:
    explicit FileListData(std::vector<std::string> paths) {
        for (const std::string& path : paths) ansi_ += path + '\0';
        count_ = paths.size();
    }
    explicit FileListData(const std::vector<std::wstring>& paths) : wide_(true) {
        for (const std::wstring& path : paths) {
            const std::string bytes(reinterpret_cast<const char*>(path.c_str()), (path.size() + 1) * sizeof(wchar_t));
            ansi_ += bytes;
        }
        count_ = paths.size();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
            *object = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }  // lives on the test's stack

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        // The list, then one more empty name (a zero wide character at most) ends it.
        const size_t bytes = sizeof(DROPFILES) + ansi_.size() + sizeof(wchar_t);
        HGLOBAL block = GlobalAlloc(GHND, bytes);
        char* at = static_cast<char*>(GlobalLock(block));
        reinterpret_cast<DROPFILES*>(at)->pFiles = sizeof(DROPFILES);
        reinterpret_cast<DROPFILES*>(at)->fWide = wide_ ? TRUE : FALSE;
        memcpy(at + sizeof(DROPFILES), ansi_.data(), ansi_.size());
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        medium->pUnkForRelease = nullptr;
        ++handedOut;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        const bool files = count_ > 0 && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL);
        return files ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    int handedOut = 0;

private:
    std::string ansi_;  // the names one after another, each ending in its zero
    size_t count_ = 0;
    bool wide_ = false;
    ULONG references_ = 1;
};

// The drop target a window registered (RegisterDragDrop keeps it in this property).
inline IDropTarget* RegisteredDropTarget(HWND window) {
    return static_cast<IDropTarget*>(GetPropA(window, "OleDropTargetInterface"));
}

// Enters and drops the data on the window's target; false when the window has none or the drop
// failed.
inline bool DropOnto(HWND window, IDataObject& data) {
    IDropTarget* target = RegisteredDropTarget(window);
    if (target == nullptr) return false;
    DWORD effect = DROPEFFECT_COPY;
    target->DragEnter(&data, MK_LBUTTON, POINTL{10, 10}, &effect);
    effect = DROPEFFECT_COPY;
    return target->Drop(&data, MK_LBUTTON, POINTL{10, 10}, &effect) == S_OK;
}

}  // namespace testsupport
