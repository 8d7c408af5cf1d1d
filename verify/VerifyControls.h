#pragma once
// The controls and menu commands of the page "校验图片", named as the controls are, in the
// layout's order; the value is also the control's window ID.
enum VerifyControlId : int {
    图片框_背景1 = 1100,
    标签4,
    编辑框_路径,
    按钮_选择,
    标签1,
    编辑框_记录数量,
    标签11,
    标签_任务状态,
    高级表格1,
    分组框1,
    标签3,
    编辑框_线程数量,
    选择框_现在分辨率,
    标签5,
    编辑框1,
    标签6,
    编辑框2,
    按钮_清除验证,
    按钮_验证图片,
    标签_验证结果,
    分组框2,
    标签2,
    编辑框_序号,
    画板1,
    标签_标识,
    标签_分辨率,
    按钮_验证规格,
};

// The grid's pop-up menu "参数".
enum VerifyMenuId : int {
    菜单_导出超分辨率图片 = 2000,
    菜单_导出失败名单,
    菜单_导出全部结果,
    菜单_移动失败文件,
    菜单_修复不合格照片,
};
