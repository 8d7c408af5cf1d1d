#pragma once
// One data row of the record grid 高级表格1: eight text cells, row 0 being the header. A row is
// pending while its 状态 is empty.
#include <windows.h>

struct ImageRecord {
    enum Column : int { 编号, 文件路径, 文件名, 状态, 分辨率, 结果, 失败原因, 验证时间, kColumnCount };
};

// The text colour of a failed row's 失败原因 (a COLORREF: red).
constexpr COLORREF kFailureTextColor = 0x0000FF;
