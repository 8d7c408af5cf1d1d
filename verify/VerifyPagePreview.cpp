// The preview: a data row's number in 编辑框_序号, its file squeezed into 画板1, its name and
// resolution in 标签_标识 and 标签_分辨率. No lock is taken beyond the probes' own.
#include "verify/VerifyPage.h"

#include "common/FileBytes.h"
#include "common/ProgramFolder.h"
#include "common/ProgramResource.h"
#include "imaging/ImageProbe.h"
#include "imaging/decode/Orientation.h"
#include "imaging/decode/PictureDecoder.h"
#include "imaging/decode/UprightDecode.h"
#include "ui/Controls.h"
#include "verify/ImageRecord.h"
#include "verify/RecordGrid.h"

#include <utility>

namespace {
constexpr int kPanelWidth = 183, kPanelHeight = 208;

// The decoders and signatures of the decodability test.
imaging::DecodedPicture DecodeBytes(const std::string& bytes) {
    return imaging::DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Whether the file holds these bytes; a file of another size is not read.
bool HoldsExactly(const std::string& path, const std::string& bytes) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return size == bytes.size() && ReadWholeFile(path) == bytes;
}

void DrawSqueezed(HWND panel, const imaging::DecodedPicture& picture) {
    HDC dc = DrawingPanelDC(panel);
    if (dc == nullptr || picture.status != imaging::DecodeStatus::Ok) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(picture.width);
    info.bmiHeader.biHeight = -static_cast<LONG>(picture.height);  // rows are top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Averaging keeps a large picture recognisable when squeezed to the panel.
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, 0, 0, kPanelWidth, kPanelHeight, 0, 0, static_cast<int>(picture.width),
                  static_cast<int>(picture.height), picture.bgra.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    InvalidateRect(panel, nullptr, FALSE);
}
}  // namespace

std::string PlaceholderPictureBytes() { return ProgramResourceBytes("PLACEHOLDER"); }

std::string PlaceholderFilePath() { return ProgramFolder() + "\\tmp.jpg"; }

void VerifyPage::ShowSelectedRecord() {
    const int row = grid_->CurrentRow();
    if (row < 1) return;
    const std::string path = grid_->CellText(row, ImageRecord::文件路径);
    SetWindowTextA(numberEdit_, grid_->CellText(row, ImageRecord::编号).c_str());
    PreviewPicture(path, grid_->CellText(row, ImageRecord::文件名));
}

void VerifyPage::PreviewPicture(const std::string& path, const std::string& name) {
    imaging::DecodedPicture picture;
    ImageSize size;  // stored, as GDI+ measures it
    int orientation = 1;
    {
        const std::string bytes = ReadWholeFile(path);  // once, for the picture and its measure
        picture = DecodeBytes(bytes);
        size = ProbeImageSize(bytes);
        orientation = imaging::ViewerOrientation(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    const std::string resolution = std::to_string(size.width) + "*" + std::to_string(size.height);
    if (picture.status != imaging::DecodeStatus::Ok) {
        // The file is written where it always was, when the program's folder allows it and the
        // name is free or holds the placeholder already: a tmp.jpg of the user's is never
        // replaced. The placeholder is shown from the program's own bytes either way, so a
        // program installed in a read-only folder (Program Files, a share) still shows it.
        const std::string placeholder = PlaceholderPictureBytes();
        const std::string file = PlaceholderFilePath();
        if (!FileExists(file) || HoldsExactly(file, placeholder)) WriteWholeFile(file, placeholder);
        DrawSqueezed(previewPanel_, DecodeBytes(placeholder));
        SetColoredText(nameLabel_, "[ " + name + " ]非图片文件", kTextRed);
        SetWindowTextA(resolutionLabel_, resolution.c_str());
        return;
    }
    SetColoredText(nameLabel_, "[ " + name + " ]显示正常", kTextGreen);
    SetWindowTextA(resolutionLabel_, resolution.c_str());
    // Drawn as a viewer shows it: a phone's photo stored sideways stands upright. The picture
    // decoded either way; a turn without memory for it draws nothing.
    DrawSqueezed(previewPanel_, imaging::OrientUpright(std::move(picture), orientation));
}
