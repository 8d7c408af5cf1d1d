// The output choice of "裁剪图片" and "修改分辨率": the BMP file image the page makes, or a JPEG
// file within a window of kilobytes at a DPI; and the photo preset, which frames the crop view
// and fixes the size, the format, the DPI and the window both write.
#include "crop/CropPage.h"

#include "common/NumberText.h"
#include "crop/FacePlacement.h"
#include "crop/view/CropView.h"
#include "ui/ControlText.h"

void CropPage::ChooseOutputFormat(bool jpeg) {
    SendMessageA(bmpRadio_, BM_SETCHECK, jpeg ? BST_UNCHECKED : BST_CHECKED, 0);
    SendMessageA(jpegRadio_, BM_SETCHECK, jpeg ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableOutputFields();
}

bool CropPage::PresetSized() const { return preset_ != nullptr && preset_->width > 0 && preset_->height > 0; }

void CropPage::EnableOutputFields() {
    const bool jpeg = IsChecked(jpegRadio_), sized = PresetSized();
    // A sized preset writes a JPEG whatever the radio buttons say: a typed window still wins over
    // its own, and its DPI over the field's when it has one.
    EnableWindow(sizeLimitEdit_, jpeg || sized);
    EnableWindow(dpiEdit_, sized ? preset_->dpi <= 0 : jpeg);
}

KilobyteWindow CropPage::TypedKilobyteWindow() const {
    return ParseKilobyteWindow(HalfWidthText(WindowText(sizeLimitEdit_)));
}

OutputFormat CropPage::ChosenOutput() const {
    OutputFormat format;
    format.jpeg = IsChecked(jpegRadio_);
    const KilobyteWindow window = TypedKilobyteWindow();
    format.minKilobytes = window.minKb;
    format.maxKilobytes = window.maxKb;
    format.dpi = ReadNumberFromControl(dpiEdit_);
    return format;
}

std::string CropPage::SizeLimitRefusal() const {
    if (!IsChecked(jpegRadio_) && !PresetSized()) return std::string();  // BMP: the field is not read
    return KilobyteWindowRefusal(TypedKilobyteWindow().status);
}

PresetOutput CropPage::ChosenPresetOutput() const {
    return OutputOfPreset(preset_, ChosenOutput(), TypedKilobyteWindow());
}

void CropPage::ChoosePhotoPreset() {
    const LRESULT index = SendMessageA(presetCombo_, CB_GETCURSEL, 0, 0);
    const imaging::PhotoPresetTable presets = imaging::PhotoPresets();
    // Item 0 is "不限"; the others are the table's rows in its order.
    preset_ = index >= 1 && static_cast<size_t>(index) <= presets.count ? presets.first + (index - 1) : nullptr;
    EnableOutputFields();
    if (view_ == nullptr) return;
    if (!PresetSized()) {
        view_->SetFrame(std::nullopt);
        return;
    }
    const ViewRect frame = FrameOfAspect(preset_->width, preset_->height);
    view_->SetFrame(RECT{frame.left, frame.top, frame.left + frame.width, frame.top + frame.height});
}
