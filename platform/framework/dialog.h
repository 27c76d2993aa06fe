// A dialog built from a template, run modally. Its controls are Qt widgets
// created from the template; their notifications and the window's events
// arrive as messages at windowProc, which routes them through the dialog's
// message map (message_map.h) and otherwise to the default processing.
#pragma once

#include "platform/framework/dialog_template.h"
#include "platform/framework/dialog_units.h"
#include "platform/framework/icons.h"
#include "platform/framework/message_map.h"
#include "platform/framework/window_registry.h"

#include <map>
#include <memory>

class QEventLoop;
class QFont;

namespace platform {

class CDialog : public WindowObject {
public:
    // The class of every dialog, as other processes see it in WM_CLASS.
    static constexpr const char* dialogClassName = "#32770";

    explicit CDialog(const DialogTemplate& dialogTemplate);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Creates the window and its controls, runs OnInitDialog, shows the
    // window at the template's place and handles events until EndDialog.
    // Then the window is destroyed. Returns the EndDialog result.
    int DoModal();

    // Ends DoModal with result: at once when called during OnInitDialog (the
    // window is then never shown), else once the current message is handled.
    void EndDialog(int result);

    HWND GetSafeHwnd() const { return m_hWnd; }
    LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) { return windowProc(message, wParam, lParam); }
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam);
    // WM_SETICON with ICON_BIG or ICON_SMALL; returns the icon it replaces.
    HICON SetIcon(HICON icon, BOOL bigIcon);
    BOOL IsIconic() const;
    void GetClientRect(RECT* rect) const;
    // The base units of the dialog font (valid from OnInitDialog on).
    DialogBaseUnits baseUnits() const { return baseUnits_; }

    // WindowObject.
    QWidget* widget() override;
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    QWidget* dialogItem(int id) override;
    const char* windowClassName() const override { return dialogClassName; }

protected:
    // Runs after the controls exist and before the window is shown. TRUE
    // gives the focus to the first control that takes it by Tab.
    virtual BOOL OnInitDialog();
    // The OK command (Enter while no push button has the focus) and the
    // Cancel command (Escape, closing the window) end the dialog.
    virtual void OnOK();
    virtual void OnCancel();
    // The derived dialog's table; the base has none.
    virtual const MessageMap& GetMessageMap() const;

    // The default processing of a message.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Default handlers for derived handlers to hand on to.
    void OnPaint();
    void OnSysCommand(UINT command, LPARAM lParam);
    void OnTimer(UINT_PTR id);

    HWND m_hWnd = 0;

private:
    class DialogWidget;
    friend class DialogWidget;

    void createWindow();
    void createControls();
    void focusFirstTabStop();
    void destroyWindow();

    const DialogTemplate& template_;
    std::unique_ptr<DialogWidget> widget_;
    std::map<int, QWidget*> items_;
    DialogBaseUnits baseUnits_{};
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    QEventLoop* loop_ = nullptr;
    bool ended_ = false;
    int result_ = IDCANCEL;
};

// The base units that a dialog made from the template has on this display,
// from the font it chooses for the template. Needs the Qt application.
DialogBaseUnits templateBaseUnits(const DialogTemplate& dialogTemplate);

// Painting on a dialog while it handles WM_PAINT.
class CPaintDC {
public:
    explicit CPaintDC(CDialog& dialog);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    // Draws the icon at its large size with its top-left corner at (x, y).
    void DrawIcon(int x, int y, HICON icon);
    // Fills the whole window with its background.
    void EraseBackground();
    // What WM_ICONERASEBKGND carries as its wParam.
    WPARAM handle() { return reinterpret_cast<WPARAM>(this); }

private:
    struct Painter;
    std::unique_ptr<Painter> painter_;
};

} // namespace platform
