#include "app/CodePageCheck.h"

#include "ui/MessageBoxSeam.h"

#include <string>

bool WarnIfCodePageIsNot936(UINT codePage) {
    if (codePage == 936) return false;
    const std::wstring page = std::to_wstring(codePage);
    ShowWideMessage(
        L"Quillmere \u9700\u8981\u7B80\u4F53\u4E2D\u6587\u7684 ANSI \u4EE3\u7801\u9875 936\uFF0C\u672C\u673A\u4E3A " +
        page +
        L"\uFF1A\u754C\u9762\u6587\u5B57\u548C\u4E2D\u6587\u6587\u4EF6\u540D\u4F1A\u663E\u793A\u4E3A\u4E71\u7801\u3002"
        L"\n"
        L"\u8BF7\u5728\u201C\u63A7\u5236\u9762\u677F > \u533A\u57DF > \u7BA1\u7406 > "
        L"\u66F4\u6539\u7CFB\u7EDF\u533A\u57DF\u8BBE\u7F6E\u201D"
        L"\u4E2D\u9009\u62E9\u201C\u4E2D\u6587(\u7B80\u4F53\uFF0C\u4E2D\u56FD)\u201D\uFF0C"
        L"\u5E76\u53D6\u6D88\u52FE\u9009\u201CBeta \u7248: \u4F7F\u7528 Unicode UTF-8 "
        L"\u63D0\u4F9B\u5168\u7403\u8BED\u8A00\u652F\u6301\u201D\uFF0C"
        L"\u7136\u540E\u91CD\u65B0\u542F\u52A8\u7535\u8111\u3002\n\n"
        L"Quillmere needs the ANSI code page 936 (Chinese, Simplified); this computer uses " +
        page +
        L", so its captions and Chinese file names would be garbled.\n"
        L"In Control Panel > Region > Administrative > Change system locale, choose \"Chinese (Simplified, China)\" "
        L"and clear \"Beta: Use Unicode UTF-8 for worldwide language support\", then restart the computer.");
    return true;
}
