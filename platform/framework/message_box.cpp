#include "platform/framework/message_box.h"

#include "platform/framework/ui_thread.h"
#include "platform/framework/win_app.h"
#include "platform/framework/window_messages.h"
#include "platform/framework/window_registry.h"

#include <QMessageBox>
#include <QWidget>

namespace platform {

namespace {

int showMessageBox(QWidget* parent, QMessageBox::Icon icon, const char* text, const char* caption)
{
    QMessageBox box(icon, QString::fromUtf8(caption ? caption : ""), QString::fromUtf8(text ? text : ""),
                    QMessageBox::Ok, parent);
    box.exec();
    return IDOK;
}

} // namespace

int AfxMessageBox(const char* text, UINT, UINT)
{
    int result = IDOK;
    runOnUiThread([&] {
        QWidget* parent = nullptr;
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) {
            QWidget* main = app->m_pMainWnd->widget();
            if (main && main->isVisible())
                parent = main;
        }
        result = showMessageBox(parent, QMessageBox::Warning, text, AfxGetAppName());
    });
    return result;
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT)
{
    int result = IDOK;
    runOnUiThread([&] {
        WindowObject* object = windowFromHandle(owner);
        result = showMessageBox(object ? object->widget() : nullptr, QMessageBox::NoIcon, text, caption);
    });
    return result;
}

} // namespace platform
