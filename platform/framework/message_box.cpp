/*
 * Shows message boxes on the user-interface thread. The two blocking calls wait in runOnUiThread
 * while showMessageBox runs, whereas postMessageBox queues a box that nobody waits for. The main
 * window is looked up inside the work handed over, because widgets may be touched on that thread
 * only.
 */
#include "platform/framework/message_box.h"

#include "platform/framework/ui_thread.h"
#include "platform/framework/app_object.h"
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
    // Runs a nested event loop, so other handlers can run before this returns. However the box is
    // closed, the answer is IDOK.
    box.exec();
    return IDOK;
}

// The main window when it shows, for a framework message box to stand over.
QWidget* visibleMainWindow()
{
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) {
        QWidget* main = app->m_pMainWnd->widget();
        if (main && main->isVisible())
            return main;
    }
    return nullptr;
}

} // namespace

int AfxMessageBox(const char* text, UINT, UINT)
{
    int result = IDOK;
    runOnUiThread([&] { result = showMessageBox(visibleMainWindow(), QMessageBox::Warning, text, AfxGetAppName()); });
    return result;
}

bool postMessageBox(const char* text)
{
    // The text is converted before queuing, so the caller's buffer need not outlive the call.
    return postToUiThread([message = QString::fromUtf8(text ? text : "")] {
        auto* box = new QMessageBox(QMessageBox::Warning, QString::fromUtf8(AfxGetAppName()), message,
                                    QMessageBox::Ok, visibleMainWindow());
        // Nobody keeps the pointer: closing the box deletes it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
    });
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
