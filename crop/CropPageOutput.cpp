// The output choice of "裁剪图片" and "修改分辨率": the BMP file image the page makes, or a JPEG
// file within a size limit in kilobytes at a DPI.
#include "crop/CropPage.h"

#include "ui/ControlText.h"

void CropPage::ChooseOutputFormat(bool jpeg) {
    SendMessageA(bmpRadio_, BM_SETCHECK, jpeg ? BST_UNCHECKED : BST_CHECKED, 0);
    SendMessageA(jpegRadio_, BM_SETCHECK, jpeg ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(sizeLimitEdit_, jpeg);
    EnableWindow(dpiEdit_, jpeg);
}

OutputFormat CropPage::ChosenOutput() const {
    OutputFormat format;
    format.jpeg = IsChecked(jpegRadio_);
    // Empty, or no number, is no limit.
    format.maxKilobytes = ReadNumberFromControl(sizeLimitEdit_);
    format.dpi = ReadNumberFromControl(dpiEdit_);
    return format;
}
