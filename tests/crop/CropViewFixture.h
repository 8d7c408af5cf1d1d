#pragma once
// The real main window on its crop page with its real crop view: message boxes answered and
// recorded, OLE on the thread as the program has it, and helpers that read the view's pixels.
#include "CropPageFixture.h"

#include "crop/view/CropView.h"
#include "crop/CropPage.h"
#include "ui/MessageBoxSeam.h"

#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <functional>

namespace croptest {

using testsupport::ShownMessage;

// A rendered region read back: the BMP's pixels as 0xRRGGBB, row 0 at the top.
struct Rendered {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

inline uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

inline uint16_t Le16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// Reads a RenderRegion result, trusting nothing: a malformed image gives width 0.
inline Rendered ReadRendered(const std::string& bmp) {
    Rendered out;
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M') return out;
    const int width = static_cast<int>(Le32(bmp, 18));
    const int height = static_cast<int>(Le32(bmp, 22));
    if (width <= 0 || height <= 0 || bmp.size() != 54 + size_t(width) * height * 4) return out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out.pixels[size_t(y) * width + x] = Le32(bmp, 54 + (size_t(height - 1 - y) * width + x) * 4);
        }
    }
    return out;
}

// A COLORREF as the rendered pixels hold it.
inline uint32_t Px(COLORREF color) {
    return (uint32_t{GetRValue(color)} << 16) | (uint32_t{GetGValue(color)} << 8) | GetBValue(color);
}
constexpr uint32_t kWhite = 0xFFFFFF;

// A data object as the shell hands one over: a CF_HDROP file list (ANSI paths), or, with no
// paths, only text.
class FileListData final : public IDataObject {
public:
    explicit FileListData(std::vector<std::string> paths) : paths_(std::move(paths)) {}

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
        size_t bytes = sizeof(DROPFILES) + 1;
        for (const std::string& path : paths_) bytes += path.size() + 1;
        HGLOBAL block = GlobalAlloc(GHND, bytes);
        char* at = static_cast<char*>(GlobalLock(block));
        reinterpret_cast<DROPFILES*>(at)->pFiles = sizeof(DROPFILES);
        reinterpret_cast<DROPFILES*>(at)->fWide = FALSE;
        at += sizeof(DROPFILES);
        for (const std::string& path : paths_) {
            memcpy(at, path.c_str(), path.size() + 1);
            at += path.size() + 1;
        }
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        medium->pUnkForRelease = nullptr;
        ++handedOut;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        const bool files = !paths_.empty() && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL);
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
    std::vector<std::string> paths_;
    ULONG references_ = 1;
};

class CropViewTest : public CropPageTest {
protected:
    // The program initialises OLE on its window thread before making the window.
    static void SetUpTestSuite() { OleInitialize(nullptr); }
    static void TearDownTestSuite() { OleUninitialize(); }

    HWND ViewWindow() const { return C(动画框1); }
    CropView& View() const { return *CropView::FromWindow(ViewWindow()); }
    const CropViewState& State() const { return window->Crop().ViewState(); }
    int Sprite() const { return window->Crop().ViewState().spriteId; }
    CropView::SpriteState SpriteNow() const { return View().State(Sprite()); }
    Rendered RenderAll(COLORREF background = kNoColor) const {
        return ReadRendered(View().RenderRegion(0, 0, 316, 372, background));
    }

    // A row for the file at the end of the source list, then a real left click on it.
    void ClickNewRow(const std::string& path) {
        window->Crop().AppendSourceRow(path, LastPathPart(path), "");
        ClickRow(Rows() - 1);
    }
    void ClickRow(int row) {
        RECT item = {};
        item.left = LVIR_LABEL;
        SendMessageA(List(), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
        const LPARAM at = MAKELPARAM(item.left + 4, (item.top + item.bottom) / 2);
        // The release waits in the queue, as after a real click, while the list tracks the press.
        PostMessageA(List(), WM_LBUTTONUP, 0, at);
        SendMessageA(List(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        Pump();
    }
    IDropTarget* RegisteredTarget() const {
        return static_cast<IDropTarget*>(GetPropA(ViewWindow(), "OleDropTargetInterface"));
    }
    // The files dropped onto the view through its real drop target, as the shell drops them.
    void DropOnView(std::vector<std::string> paths) {
        IDropTarget* target = RegisteredTarget();
        ASSERT_NE(target, nullptr);
        FileListData data(std::move(paths));
        DWORD effect = DROPEFFECT_COPY;
        target->DragEnter(&data, MK_LBUTTON, POINTL{100, 100}, &effect);
        effect = DROPEFFECT_COPY;
        ASSERT_EQ(target->Drop(&data, MK_LBUTTON, POINTL{100, 100}, &effect), S_OK);
        Pump();
    }
    // A picture file of its own in the test's folder.
    std::string PictureFile(const std::string& name, const std::string& bytes) { return folder.File(name, bytes); }

    TempFolder folder{"cropview"};
};

}  // namespace croptest
