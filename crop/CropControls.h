#pragma once
// The controls and menu commands of the page "裁剪图片", named as the controls are, in the
// layout's order; the value is also the control's window ID.
enum CropControlId : int {
    // Outside the window's visible area: a drawing surface of the page, never seen.
    分组框3 = 1200,
    画板_裁剪图,
    图片框_背景2,
    按钮_清除标识,
    分组框4,
    标签12,
    编辑框_修改宽度,
    标签13,
    编辑框_修改高度,
    单选框_宽度,
    单选框_高度,
    选择框_按比例,
    标签14,
    编辑框_修改分辨率线程,
    标签8,
    编辑框_修改存储路径,
    按钮_选择分辨率修改路径,
    按钮_批量修改分辨率,
    按钮_存放路径,
    编辑框_裁剪图片存放路径,
    选择框_删除原路径图片,
    标签7,
    编辑框_裁剪文件路径,
    按钮_选择图片路径,
    按钮_单文件选择,
    超级列表框1,
    列表框_日志,
    分组框_裁剪,
    动画框1,
    动画物体1,
    外形框2,
    外形框1,
    外形框3,
    外形框4,
    透明标签1,
    超级按钮_放大,
    超级按钮_缩小,
    超级按钮_旋转,
    标签9,
    编辑框_裁剪名,
    标签10,
    编辑框_裁剪图片原路径,
    按钮_裁剪图片,
    // The output of "裁剪图片" and "修改分辨率": BMP file images, or JPEG files within a size.
    单选框_BMP格式,
    单选框_JPEG格式,
    标签_大小限制,
    编辑框_大小限制,
    标签_DPI,
    编辑框_DPI,
    组合框_照片规格,  // the photo preset, in the tab strip's free right end
    // The face placed by the finder: at a press, at every load when ticked, and for every pending
    // row of the list.
    超级按钮_自动,
    选择框_加载时自动定位,
    按钮_批量裁剪,
};

// The source list's pop-up menu "裁剪".
enum CropMenuId : int {
    菜单_删除选中 = 2100,
    菜单_删除全部,
};
