#include "platform/framework/dialog.h"

#include "platform/framework/control_messages.h"
#include "platform/framework/window_calls.h"
#include "platform/framework/window_messages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QWidget>
#include <QWindow>

namespace platform {

// The dialog's window: turns Qt's events into the dialog's messages.
class CDialog::DialogWidget : public QWidget {
public:
    DialogWidget(CDialog& owner, Qt::WindowFlags flags) : QWidget(nullptr, flags), owner_(owner) {}

protected:
    // Qt paints a window only while it is exposed on the screen.
    void paintEvent(QPaintEvent*) override
    {
        exposedSinceShown_ = true;
        owner_.windowProc(WM_PAINT, 0, 0);
    }

    void showEvent(QShowEvent* event) override
    {
        if (!event->spontaneous())
            exposedSinceShown_ = false;
        QWidget::showEvent(event);
    }

    // The close box: the system menu's Close command, which the message map
    // may take before the default processing closes the dialog.
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        owner_.windowProc(WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    // Minimising by the window manager is the system menu's Minimize
    // command; minimising by the program is not. Nor is a window manager
    // that marks a window iconic before it has ever been on the screen since
    // the program showed it: mutter 48 does so while its frames client
    // builds the frame of a newly mapped window, and maps it a moment later.
    // The user can minimise only a window that has been seen.
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange && event->spontaneous() && exposedSinceShown_) {
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            if (isMinimized() && !(change->oldState() & Qt::WindowMinimized))
                owner_.windowProc(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        }
        QWidget::changeEvent(event);
    }

    // The standard dialog keys: Escape is Cancel; Enter presses the push
    // button that has the focus and is OK anywhere else.
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && event->key() == Qt::Key_Escape) {
            owner_.windowProc(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return;
        }
        if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
                button->click();
            else
                owner_.windowProc(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    CDialog& owner_;
    // Painted since the program last showed the window.
    bool exposedSinceShown_ = false;
};

namespace {

// The template's face when it is installed; otherwise the glyphs come from
// a font for simplified Chinese, the language of the dialogs' texts, rather
// than from whatever the system would pick for Latin text.
QFont dialogFont(const char* face, int points)
{
    QStringList families{QString::fromUtf8(face)};
    if (!QFontDatabase::hasFamily(families.first())) {
        const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        if (!chinese.isEmpty())
            families.append(chinese.first());
    }
    QFont font;
    font.setFamilies(families);
    font.setPointSize(points);
    return font;
}

DialogBaseUnits baseUnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return dialogBaseUnits(width, metrics.height());
}

Qt::WindowFlags windowFlagsOf(const DialogTemplate& t)
{
    // An application window has its taskbar entry; other dialogs belong to
    // their owner.
    Qt::WindowFlags flags = (t.exStyle & WS_EX_APPWINDOW) ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint;
    if ((t.style & WS_CAPTION) == WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    if (t.style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (t.style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    if (t.style & WS_MAXIMIZEBOX)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

} // namespace

DialogBaseUnits templateBaseUnits(const DialogTemplate& dialogTemplate)
{
    return baseUnitsOf(dialogFont(dialogTemplate.fontFace, dialogTemplate.fontPointSize));
}

CDialog::CDialog(const DialogTemplate& dialogTemplate) : template_(dialogTemplate) {}

CDialog::~CDialog()
{
    destroyWindow();
}

QWidget* CDialog::widget()
{
    return widget_.get();
}

QWidget* CDialog::dialogItem(int id)
{
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

void CDialog::createWindow()
{
    widget_ = std::make_unique<DialogWidget>(*this, windowFlagsOf(template_));
    const QFont font = dialogFont(template_.fontFace, template_.fontPointSize);
    widget_->setFont(font);
    baseUnits_ = baseUnitsOf(font);
    const PixelBox box = dialogBoxToPixels(template_.x, template_.y, template_.cx, template_.cy, baseUnits_);
    // No sizing border in a dialog template: the size is fixed.
    widget_->setFixedSize(box.width, box.height);
    widget_->setWindowTitle(QString::fromUtf8(template_.caption));
    createControls();
    m_hWnd = registerWindow(*this);
}

void CDialog::createControls()
{
    for (const DialogItemTemplate& item : template_.items) {
        const QString text = QString::fromUtf8(item.text ? item.text : "");
        const WPARAM command = MAKEWPARAM(static_cast<WORD>(item.id), 0);
        QWidget* control = nullptr;
        switch (item.kind) {
        case ControlKind::PushButton:
        case ControlKind::CheckBox: {
            QAbstractButton* button = item.kind == ControlKind::PushButton
                                          ? static_cast<QAbstractButton*>(new QPushButton(text, widget_.get()))
                                          : new QCheckBox(text, widget_.get());
            QObject::connect(button, &QAbstractButton::clicked, widget_.get(), [this, command] {
                windowProc(WM_COMMAND, command | MAKEWPARAM(0, BN_CLICKED), 0);
            });
            control = button;
            break;
        }
        case ControlKind::ComboBox: {
            auto* combo = new QComboBox(widget_.get());
            // Only a choice by the user notifies, as CB_SETCURSEL does not.
            QObject::connect(combo, &QComboBox::activated, widget_.get(), [this, command] {
                windowProc(WM_COMMAND, command | MAKEWPARAM(0, CBN_SELCHANGE), 0);
            });
            control = combo;
            break;
        }
        case ControlKind::Static: {
            auto* label = new QLabel(text, widget_.get());
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(true);
            control = label;
            break;
        }
        }
        const PixelBox box = dialogBoxToPixels(item.x, item.y, item.cx, item.cy, baseUnits_);
        control->setGeometry(box.x, box.y, box.width, box.height);
        if (item.kind == ControlKind::Static)
            control->setFocusPolicy(Qt::NoFocus);
        else
            control->setFocusPolicy((item.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        control->setVisible((item.style & WS_VISIBLE) != 0);
        if (item.id != -1)
            items_[item.id] = control;
    }
}

void CDialog::focusFirstTabStop()
{
    for (const DialogItemTemplate& item : template_.items) {
        if (item.kind == ControlKind::Static || !(item.style & WS_TABSTOP) || !(item.style & WS_VISIBLE))
            continue;
        if (QWidget* control = dialogItem(item.id)) {
            control->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void CDialog::destroyWindow()
{
    if (m_hWnd)
        unregisterWindow(m_hWnd);
    m_hWnd = 0;
    items_.clear();
    widget_.reset();
}

int CDialog::DoModal()
{
    ended_ = false;
    result_ = IDCANCEL;
    createWindow();
    const BOOL focusFirst = OnInitDialog();
    if (!ended_) {
        if (focusFirst)
            focusFirstTabStop();
        // Placed where the template says; a dialog is not centred.
        const PixelBox at = dialogBoxToPixels(template_.x, template_.y, 0, 0, baseUnits_);
        widget_->move(at.x, at.y);
        // The native window exists already; giving its position explicitly
        // marks it as the program's choice (USPosition), so that a window
        // manager puts the panel there instead of placing it by its own rule.
        if (QWindow* window = widget_->windowHandle())
            window->setFramePosition(QPoint(at.x, at.y));
        widget_->show();
        widget_->raise();
        widget_->activateWindow();
        QEventLoop loop;
        loop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        loop_ = nullptr;
    }
    destroyWindow();
    return result_;
}

void CDialog::EndDialog(int result)
{
    result_ = result;
    ended_ = true;
    if (widget_)
        widget_->hide();
    if (loop_)
        loop_->exit();
}

LRESULT CDialog::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    return sendControlMessage(dialogItem(id), message, wParam, lParam);
}

HICON CDialog::SetIcon(HICON icon, BOOL bigIcon)
{
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

BOOL CDialog::IsIconic() const
{
    return widget_ && widget_->isMinimized() ? TRUE : FALSE;
}

void CDialog::GetClientRect(RECT* rect) const
{
    *rect = RECT{0, 0, widget_ ? widget_->width() : 0, widget_ ? widget_->height() : 0};
}

LRESULT CDialog::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    for (const MessageMapEntry& entry : GetMessageMap()) {
        if (entry.matches(message, wParam))
            return entry.handler(*this, wParam, lParam);
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
            OnOK();
        else if (LOWORD(wParam) == IDCANCEL)
            OnCancel();
        return 0;
    case WM_CLOSE:
        OnCancel();
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            return windowProc(WM_CLOSE, 0, 0);
        case SC_MINIMIZE:
            if (widget_ && !widget_->isMinimized())
                widget_->showMinimized();
            return 0;
        case SC_RESTORE:
            if (widget_)
                widget_->showNormal();
            return 0;
        }
        return 0;
    case WM_SETICON: {
        HICON& slot = wParam == ICON_BIG ? bigIcon_ : smallIcon_;
        const HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if (widget_)
            widget_->setWindowIcon(iconImage(bigIcon_ ? bigIcon_ : smallIcon_));
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_ICONERASEBKGND:
        reinterpret_cast<CPaintDC*>(wParam)->EraseBackground();
        return 1;
    }
    return 0;
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

const MessageMap& CDialog::GetMessageMap() const
{
    static const MessageMap none;
    return none;
}

void CDialog::OnPaint()
{
    // Qt paints the background and the controls itself.
}

void CDialog::OnSysCommand(UINT command, LPARAM lParam)
{
    DefWindowProc(WM_SYSCOMMAND, command, lParam);
}

void CDialog::OnTimer(UINT_PTR id)
{
    DefWindowProc(WM_TIMER, id, 0);
}

struct CPaintDC::Painter {
    QWidget* widget;
    QPainter painter;
    explicit Painter(QWidget* w) : widget(w), painter(w) {}
};

CPaintDC::CPaintDC(CDialog& dialog) : painter_(std::make_unique<Painter>(dialog.widget())) {}

CPaintDC::~CPaintDC() = default;

void CPaintDC::DrawIcon(int x, int y, HICON icon)
{
    iconImage(icon).paint(&painter_->painter,
                          QRect(x, y, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
}

void CPaintDC::EraseBackground()
{
    painter_->painter.fillRect(painter_->widget->rect(), painter_->widget->palette().window());
}

} // namespace platform
