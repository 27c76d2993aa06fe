// The control panel, the program's only main window.
#pragma once

#include "platform/framework/dialog.h"

class CrecDlg : public platform::CDialog {
public:
    CrecDlg();

protected:
    BOOL OnInitDialog() override;
    const platform::MessageMap& GetMessageMap() const override;

private:
    void OnPaint();
    platform::HCURSOR OnQueryDragIcon();
    void OnStartClicked();
    LRESULT OnHotKeyMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    void OnStopClicked();
    void OnHelpClicked();
    void OnSysCommand(UINT command, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnFullScreenClicked();
    void OnStartHotKeyChanged();
    void OnStopHotKeyChanged();
    LRESULT OnPicturesBegin(WPARAM wParam, LPARAM lParam);
    LRESULT OnRecordingEnded(WPARAM wParam, LPARAM lParam);

    // Start-up checks, steps of OnInitDialog; each ends the process with
    // exit code 1 when it fails.
    void checkSingleInstance();
    void checkCodecLibrary();

    void fillModifierList(int id);
    void fillKeyList(int id, int selected);
    void fillFrameRateList();

    platform::HICON m_hPanelIcon;
};
