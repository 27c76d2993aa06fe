/*
 * Helpers that run test code inside a blocking dialog or message box and pump events until a
 * condition holds, all driven by Qt timers on the calling thread.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "framework_test_support.h"

#include "platform/framework/dialog.h"

namespace support {

namespace {

QMessageBox* visibleMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

} // namespace

int runWhileOpen(platform::CDialog& dialog, std::function<void()> action)
{
    // Queued before DoModal blocks, so the action fires once the dialog's event loop runs.
    QTimer::singleShot(0, action);
    return dialog.DoModal();
}

bool waitUntil(const std::function<bool()>& condition)
{
    // Ticks every 10 ms so WaitForMoreEvents cannot block forever when nothing else happens.
    QTimer wake;
    wake.start(10);
    for (int round = 0; round < 3000; ++round) {
        if (condition())
            return true;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return condition();
}

void answerNextMessageBox(std::function<void(QMessageBox*)> check)
{
    auto* watcher = new QTimer;
    QObject::connect(watcher, &QTimer::timeout, [watcher, check] {
        if (QMessageBox* box = visibleMessageBox()) {
            // Stopped before check, so events handled there cannot fire it again.
            watcher->stop();
            watcher->deleteLater();
            check(box);
            box->button(QMessageBox::Ok)->click();
        }
    });
    watcher->start(10);
}

} // namespace support
