/*
 * Registers the sprite canvas window class and runs its window procedure. Each window owns a
 * CropView that is created at WM_NCCREATE, kept in the window's extra slot and deleted at
 * WM_NCDESTROY. Mouse, wheel and drop messages become CropViewEvent notices, sent synchronously to
 * the parent as WM_NOTIFY. Sprite edits change the sprite list and invalidate the window; WM_PAINT
 * then renders the invalid rectangle into a DIB-section back buffer, veils and outlines it around
 * the frame, and copies it to the screen. Dropped texts are queued and told later through a
 * message the view posts to itself.
 */
#include "crop/view/CropView.h"

#include "crop/view/CropViewSprite.h"
#include "crop/view/CropViewWheel.h"

#include <ole2.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>

// The class name is the layout's kind of control, a sprite canvas.
const char kCropViewClass[] = "QuillmereSpriteCanvas";

namespace {
// Zero until registration succeeds; while it is zero, FromWindow refuses every window.
ATOM g_class = 0;
// Posted to the view itself: the drops handed on are told now.
constexpr UINT kTellDropsMessage = WM_APP + 0x31;
}  // namespace

void RegisterCropViewClass(HINSTANCE instance) {
    // Registers once per process; a failed RegisterClassA leaves the atom at 0, so a later call
    // tries again.
    if (g_class != 0) return;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &CropView::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;  // every pixel comes from the paint buffer
    // One pointer-sized slot at offset 0 holds the window's CropView.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = kCropViewClass;
    g_class = RegisterClassA(&wc);
}

CropView* CropView::FromWindow(HWND window) {
    // The atom check keeps another class's extra bytes from being read as a CropView.
    if (window == nullptr || g_class == 0 || GetClassLongPtrA(window, GCW_ATOM) != g_class) return nullptr;
    return reinterpret_cast<CropView*>(GetWindowLongPtrA(window, 0));
}

CropView::CropView(HWND hwnd) : hwnd_(hwnd) {}

// The original bitmap goes back into the DC before the DC is deleted, so the DIB is no longer
// selected anywhere when it is deleted.
CropView::~CropView() {
    if (bufferDc_) {
        SelectObject(bufferDc_, bufferOriginal_);
        DeleteDC(bufferDc_);
    }
    if (buffer_) DeleteObject(buffer_);
}

LRESULT CALLBACK CropView::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_NCCREATE find slot 0 still zero and go to DefWindowProcA.
    CropView* self = reinterpret_cast<CropView*>(GetWindowLongPtrA(hwnd, 0));
    if (message == WM_NCCREATE) {
        // Created here, before the window's later messages, so WM_CREATE already reaches
        // HandleMessage.
        self = new CropView(hwnd);
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(self));
    }
    if (self == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The slot is cleared before the delete, so a message arriving later finds no view instead
        // of freed memory.
        SetWindowLongPtrA(hwnd, 0, 0);
        delete self;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT CropView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // Paired with StopRoutingWheel in WM_DESTROY.
        RouteWheelOverWindow(hwnd_);
        return 0;
    case WM_DESTROY:
        StopRoutingWheel(hwnd_);
        // The page's drop target holds this window; it must be gone before the window is.
        RevokeDragDrop(hwnd_);
        return 0;
    case WM_ERASEBKGND:
        // Reports the erase as done: OnPaint covers every pixel of the painted area, and erasing
        // first would flicker.
        return 1;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        OnButton(message, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        // lParam is the window gaining capture; when that is this view itself, nothing was lost.
        if (reinterpret_cast<HWND>(lParam) != hwnd_) OnCaptureLost();
        return 0;
    case kTellDropsMessage: {
        std::vector<std::string> texts;
        // Swapped out first: a parent handling a notice may hand on another drop, which then goes
        // into the emptied member, not into the vector being walked.
        texts.swap(droppedTexts_);
        for (const std::string& text : texts) NotifyFilesDropped(text);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        CropViewEvent event;
        event.header.code = kCropViewWheel;
        // The signed distance, positive when the wheel turns away from the user.
        event.wheelDistance = GET_WHEEL_DELTA_WPARAM(wParam);
        Notify(event);
        return 0;
    }
    }
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

void CropView::OnButton(UINT message, LPARAM lParam) {
    CropViewEvent event;
    event.x = GET_X_LPARAM(lParam);
    event.y = GET_Y_LPARAM(lParam);
    // Kept for OnCaptureLost, whose message carries no coordinates.
    lastMouse_ = {event.x, event.y};
    if (message == WM_LBUTTONDOWN) {
        // Captured, so that the release ends the drag wherever it happens.
        pressed_ = true;
        SetCapture(hwnd_);
        event.header.code = kCropViewButtonDown;
    } else if (message == WM_LBUTTONUP) {
        const bool wasPressed = pressed_;
        // Cleared before ReleaseCapture, because releasing sends WM_CAPTURECHANGED here;
        // OnCaptureLost then finds no press and sends no second button-up.
        pressed_ = false;
        // Capture is only let go after this view's own press, and only while the view still holds
        // it.
        if (wasPressed && GetCapture() == hwnd_) ReleaseCapture();
        event.header.code = kCropViewButtonUp;
    } else {
        event.header.code = kCropViewMouseMove;
    }
    Notify(event);
}

void CropView::OnCaptureLost() {
    // Another window took the mouse (a message box, a switch of windows): the release will never
    // come here, so the press ends now, where the mouse was last seen.
    if (!pressed_) return;
    pressed_ = false;
    CropViewEvent event;
    event.header.code = kCropViewButtonUp;
    event.x = lastMouse_.x;
    event.y = lastMouse_.y;
    Notify(event);
}

void CropView::Notify(CropViewEvent& event) {
    event.header.hwndFrom = hwnd_;
    // The control id goes both into the header and into wParam, as WM_NOTIFY carries it.
    event.header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd_));
    HWND parent = GetParent(hwnd_);
    // SendMessageA returns only after the parent has handled the notice, so pointers in the event,
    // such as droppedText, need only live until then.
    if (parent) SendMessageA(parent, WM_NOTIFY, event.header.idFrom, reinterpret_cast<LPARAM>(&event));
}

void CropView::NotifyFilesDropped(const std::string& text) {
    CropViewEvent event;
    event.header.code = kCropViewFilesDropped;
    // Points at the caller's string, which outlives the synchronous Notify.
    event.droppedText = &text;
    Notify(event);
}

void CropView::SetFrame(const std::optional<RECT>& frame) {
    frame_ = frame;
    Redraw();
}

void CropView::DrawFrame(const RECT& area, uint32_t* pixels, ptrdiff_t rowStride) const {
    if (!frame_) return;
    const RECT& frame = *frame_;
    constexpr uint32_t kLine = 0xFF0000;  // red, as the DIB holds 0x00RRGGBB
    for (LONG y = area.top; y < area.bottom; ++y) {
        // Offset back by area.left, so row[x] is indexed by client x while pixels starts at the
        // area's top-left pixel.
        uint32_t* row = pixels + (y - area.top) * rowStride - area.left;
        const bool inRows = y >= frame.top && y < frame.bottom;
        for (LONG x = area.left; x < area.right; ++x) {
            const bool inside = inRows && x >= frame.left && x < frame.right;
            // The line is the frame's outermost ring of pixels inside it: for a frame spanning x
            // 10 to 20, the line is at x 10 and x 19.
            const bool edge = inside && (x == frame.left || x == frame.right - 1 || y == frame.top || y == frame.bottom - 1);
            if (edge) {
                row[x] = kLine;
            } else if (!inside) {
                // Shifting drops each channel's low bit, and the mask stops one channel's bit from
                // falling into the next; adding 0x40 maps 0..255 to 64..191, so 0xFF becomes 0x7F
                // + 0x40 = 0xBF.
                row[x] = ((row[x] >> 1) & 0x7F7F7F) + 0x404040;  // halfway to grey
            }
        }
    }
}

void CropView::HandOnFilesDropped(std::string text) {
    droppedTexts_.push_back(std::move(text));
    // Each drop posts one message; the first to arrive tells every queued text, and any later one
    // finds the queue empty.
    PostMessageA(hwnd_, kTellDropsMessage, 0, 0);  // a later one finds them told already
}

void CropView::SetBackgroundColor(COLORREF color) {
    // The top byte is cleared, so the stored background is a plain RGB value and never equals
    // kNoColor.
    background_ = color & 0xFFFFFF;
    Redraw();
}

// Only invalidates, without erase; several changes in a row are drawn by a single WM_PAINT.
void CropView::Redraw() { InvalidateRect(hwnd_, nullptr, FALSE); }

CropView::Sprite* CropView::Find(int id) {
    for (auto& sprite : sprites_) {
        if (sprite->id == id) return sprite.get();
    }
    return nullptr;
}

const CropView::Sprite* CropView::Find(int id) const { return const_cast<CropView*>(this)->Find(id); }

int CropView::AddSprite(const SpriteTemplate& from, int x, int y, bool visible) {
    auto sprite = std::make_unique<Sprite>();
    // Ids count up from 1 and are never handed out again, so a removed sprite's id later finds
    // nothing.
    sprite->id = nextId_++;
    sprite->x = x;
    sprite->y = y;
    // A template scale of 0 or less falls back to 1000 thousandths, that is 1:1.
    sprite->scaleX = from.scaleX > 0 ? from.scaleX : 1000;
    sprite->scaleY = from.scaleY > 0 ? from.scaleY : 1000;
    sprite->angle = ReduceAngle(from.angle);
    sprite->visible = visible;
    // drawn, drawnWidth and drawnHeight are refreshed after every change of picture, scale or
    // angle, here and in the setters below.
    sprite->UpdateDrawnSize();
    const int id = sprite->id;
    // Appended last, so a new sprite draws over all existing ones.
    sprites_.push_back(std::move(sprite));
    Redraw();
    return id;
}

void CropView::RemoveSprite(int id) {
    auto found = std::find_if(sprites_.begin(), sprites_.end(), [id](const auto& s) { return s->id == id; });
    if (found == sprites_.end()) return;
    // The unique_ptr frees the sprite together with its picture.
    sprites_.erase(found);
    Redraw();
}

void CropView::SetSpritePicture(int id, const std::string& bytes) {
    Sprite* sprite = Find(id);
    if (sprite == nullptr) return;
    // The old picture goes before the new one is decoded, so two never take memory at once.
    sprite->picture = SpritePicture();
    // The other overload stores the decoded picture, refreshes the drawn size and redraws.
    SetSpritePicture(id, SpritePicture::Decode(bytes));
}

void CropView::SetSpritePicture(int id, SpritePicture picture) {
    Sprite* sprite = Find(id);
    if (sprite == nullptr) return;
    sprite->picture = std::move(picture);
    sprite->UpdateDrawnSize();
    Redraw();
}

void CropView::MoveSprite(int id, int x, int y) {
    Sprite* sprite = Find(id);
    if (sprite == nullptr) return;
    sprite->x = x;
    sprite->y = y;
    Redraw();
}

int CropView::GetSpriteX(int id) const {
    const Sprite* sprite = Find(id);
    // A missing sprite reads as 0, the same as a sprite placed at 0.
    return sprite ? TruncatedPosition(sprite->x) : 0;
}

int CropView::GetSpriteY(int id) const {
    const Sprite* sprite = Find(id);
    return sprite ? TruncatedPosition(sprite->y) : 0;
}

void CropView::SetSpriteAngle(int id, int degrees) {
    Sprite* sprite = Find(id);
    if (sprite == nullptr) return;
    const int angle = ReduceAngle(degrees);
    // An angle unchanged after reduction, such as 450 while the angle is 90, skips the recentring
    // and the redraw.
    if (angle == sprite->angle) return;
    const bool wasDrawn = sprite->drawn;
    // The old drawn size is kept to recentre once UpdateDrawnSize has changed it.
    const int w0 = sprite->drawnWidth, h0 = sprite->drawnHeight;
    sprite->angle = angle;
    sprite->UpdateDrawnSize();
    // Without a drawn picture both before and after, there is no centre to keep, so the position
    // stays.
    if (wasDrawn && sprite->drawn) {
        // The centre stays, to within the halves' rounding.
        sprite->x += w0 / 2 - sprite->drawnWidth / 2;
        sprite->y += h0 / 2 - sprite->drawnHeight / 2;
    }
    Redraw();
}

void CropView::SetSpriteScale(int id, int scaleX, int scaleY) {
    Sprite* sprite = Find(id);
    if (sprite == nullptr || scaleX <= 0 || scaleY <= 0) return;
    if (scaleX == sprite->scaleX && scaleY == sprite->scaleY) return;
    sprite->scaleX = scaleX;
    sprite->scaleY = scaleY;
    sprite->UpdateDrawnSize();
    Redraw();
}

void CropView::SetSpriteVisible(int id, bool visible) {
    Sprite* sprite = Find(id);
    if (sprite == nullptr || sprite->visible == visible) return;
    sprite->visible = visible;
    Redraw();
}

CropView::SpriteState CropView::State(int id) const {
    SpriteState state;
    const Sprite* sprite = Find(id);
    if (sprite == nullptr) return state;
    state.exists = true;
    state.x = sprite->x;
    state.y = sprite->y;
    state.scaleX = sprite->scaleX;
    state.scaleY = sprite->scaleY;
    state.angle = sprite->angle;
    state.visible = sprite->visible;
    state.pictureWidth = sprite->picture.Width();
    state.pictureHeight = sprite->picture.Height();
    state.drawn = sprite->drawn;
    state.drawnWidth = sprite->drawnWidth;
    state.drawnHeight = sprite->drawnHeight;
    state.pictureBytes = sprite->picture.MemoryBytes();
    return state;
}

const SpritePicture* CropView::PictureOf(int id) const {
    const Sprite* sprite = Find(id);
    return sprite ? &sprite->picture : nullptr;
}

void CropView::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd_, &paint);
    RECT client;
    GetClientRect(hwnd_, &client);
    RECT area;
    // Nothing is drawn when the invalid rectangle misses the client area, for example in a window
    // of zero size.
    if (IntersectRect(&area, &paint.rcPaint, &client)) {
        // Remade only when the client size changes; a client rectangle starts at 0, so right and
        // bottom are its size.
        if (buffer_ == nullptr || bufferSize_.cx != client.right || bufferSize_.cy != client.bottom) {
            if (bufferDc_) {
                SelectObject(bufferDc_, bufferOriginal_);
                DeleteDC(bufferDc_);
                // The DIB is selected out before the DC goes, so it can be deleted next.
                bufferDc_ = nullptr;
            }
            if (buffer_) DeleteObject(buffer_);
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = client.right;
            // A negative height makes row 0 the top, so bufferBits_ + y * stride is client row y.
            info.bmiHeader.biHeight = -client.bottom;  // top-down
            info.bmiHeader.biPlanes = 1;
            // At 32 bits a row has no padding, so the stride in pixels equals the width.
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            void* bits = nullptr;
            buffer_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            bufferBits_ = static_cast<uint32_t*>(bits);
            bufferSize_ = {client.right, client.bottom};
            // If CreateDIBSection fails, buffer_ stays null: this paint draws nothing and the next
            // paint tries again.
            if (buffer_) {
                bufferDc_ = CreateCompatibleDC(dc);
                bufferOriginal_ = SelectObject(bufferDc_, buffer_);
            }
        }
        if (buffer_ && bufferDc_) {
            const ptrdiff_t stride = bufferSize_.cx;
            // GDI may batch its own drawing into the DIB; flushing before the bits are written
            // directly keeps the order.
            GdiFlush();
            Render(area, background_, bufferBits_ + area.top * stride + area.left, stride);
            // Drawn after Render, so the veil and line lie over the sprites.
            DrawFrame(area, bufferBits_ + area.top * stride + area.left, stride);
            // Only the painted area is copied, from the same position in the buffer.
            BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, bufferDc_, area.left,
                   area.top, SRCCOPY);
        }
    }
    EndPaint(hwnd_, &paint);
}
