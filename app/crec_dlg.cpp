/*
 * Sets up the control panel and routes its messages. The message map leads to handlers of which
 * many are defined in other files, beside the feature they serve. OnInitDialog runs the start-up
 * checks, then sets the boxes and lists, because hotkey registration and OnStartClicked read their
 * settings back from these controls. The lists are read by position, so the fill methods must keep
 * the order that hotkey_mapping.cpp and framesPerSecondAt expect.
 */
#include "app/crec_dlg.h"

#include "app/control_panel_template.h"
#include "app/hotkeys.h"
#include "app/tray_icon.h"
#include "platform/framework/message_box.h"
#include "platform/framework/window_calls.h"
#include "region/region_frame.h"
#include "shared/resource_ids.h"
#include "text/configuration_texts.h"
#include "text/decode_text.h"

#include <cstdio>

using namespace platform;

CrecDlg::CrecDlg() : CDialog(controlPanelTemplate), m_hPanelIcon(LoadIconA(IDI_PANEL)) {}

const MessageMap& CrecDlg::GetMessageMap() const
{
    // Built on the first call and reused afterwards. Both lists of a hotkey lead to one handler,
    // since a change in either means registering the whole combination again.
    static const MessageMap map{
        mapPaint(&CrecDlg::OnPaint),
        mapQueryDragIcon(&CrecDlg::OnQueryDragIcon),
        mapCommand(BN_CLICKED, IDC_START, &CrecDlg::OnStartClicked),
        mapMessage(WM_HOTKEY, &CrecDlg::OnHotKeyMessage),
        mapMessage(WM_TRAYNOTIFY, &CrecDlg::OnTrayNotify),
        mapCommand(BN_CLICKED, IDC_STOP, &CrecDlg::OnStopClicked),
        mapCommand(BN_CLICKED, IDC_HELPBTN, &CrecDlg::OnHelpClicked),
        mapSysCommand(&CrecDlg::OnSysCommand),
        mapTimer(&CrecDlg::OnTimer),
        mapCommand(BN_CLICKED, IDC_FULL_SCREEN, &CrecDlg::OnFullScreenClicked),
        mapCommand(CBN_SELCHANGE, IDC_START_MOD, &CrecDlg::OnStartHotKeyChanged),
        mapCommand(CBN_SELCHANGE, IDC_START_KEY, &CrecDlg::OnStartHotKeyChanged),
        mapCommand(CBN_SELCHANGE, IDC_STOP_MOD, &CrecDlg::OnStopHotKeyChanged),
        mapCommand(CBN_SELCHANGE, IDC_STOP_KEY, &CrecDlg::OnStopHotKeyChanged),
        mapMessage(WM_PICTURESBEGIN, &CrecDlg::OnPicturesBegin),
        mapMessage(WM_RECORDINGENDED, &CrecDlg::OnRecordingEnded),
    };
    return map;
}

BOOL CrecDlg::OnInitDialog()
{
    // Must run while the title is still the plain caption: the check reads it, appends the version
    // and sets the result as the new title. The tray tooltip added below therefore shows the
    // versioned title.
    checkSingleInstance();
    CDialog::OnInitDialog();
    SetIcon(m_hPanelIcon, TRUE);
    SetIcon(m_hPanelIcon, FALSE);
    checkCodecLibrary();

    // Setting a check by message sends no click notice, so OnFullScreenClicked does not run here.
    SendDlgItemMessage(IDC_SHOW_CURSOR, BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessage(IDC_RECORD_SOUND, BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessage(IDC_FULL_SCREEN, BM_SETCHECK, BST_CHECKED, 0);
    // With the box checked just above, the panel starts in full-screen mode
    // and no frame exists.
    if (SendDlgItemMessage(IDC_FULL_SCREEN, BM_GETCHECK, 0, 0) != BST_CHECKED)
        createRegionFrame();

    fillModifierList(IDC_START_MOD);
    fillKeyList(IDC_START_KEY, 9);
    fillModifierList(IDC_STOP_MOD);
    fillKeyList(IDC_STOP_KEY, 10);
    fillFrameRateList();

    // Registration reads the current selections, so the lists must be filled by now. The defaults
    // give Ctrl+F9 for Start and Ctrl+F10 for Stop.
    registerStartHotKey(m_hWnd);
    registerStopHotKey(m_hWnd);
    // Start and Stop only modify the icon, so it has to be added here first.
    updateTrayIcon(m_hWnd, IDI_PANEL, NIM_ADD);

    codecHandlerText = decodeText("nbuwaorg", 0x9D04);  // "H264" (the codec's handler name)
    directDrawLibraryText = decodeText("qrrajduhghgvnivrdbglskhwnrwvktou", 0x47B9);  // "trelvik-ddraw.so" (the screen module's file name)
    directDrawEntryText = decodeText("bkkcfedbumkabouxkkggquebhqmfseut", 0xE258);  // "DirectDrawCreate" (the screen module's entry point)
    return TRUE;
}

// Position 0 is the no-choice entry: no modifier. Selected: "Ctrl".
void CrecDlg::fillModifierList(int id)
{
    // "无" (None)
    SendDlgItemMessage(id, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(decodeText("njsnpg", 0x3B85).c_str()));
    // These positions must agree with the cases of hotKeyModifiers.
    SendDlgItemMessage(id, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("Ctrl"));
    SendDlgItemMessage(id, CB_INSERTSTRING, 2, reinterpret_cast<LPARAM>("Alt"));
    SendDlgItemMessage(id, CB_INSERTSTRING, 3, reinterpret_cast<LPARAM>("Shift"));
    SendDlgItemMessage(id, CB_SETCURSEL, 1, 0);
}

// Position 0 is the no-choice entry: no key; then F1 to F12.
void CrecDlg::fillKeyList(int id, int selected)
{
    // "无" (None)
    SendDlgItemMessage(id, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(decodeText("hkpypt", 0xA4E2).c_str()));
    // A single character can only form the digits 1 to 9, so F10 to F12 are inserted separately.
    // Position 9 gives '0' + 9 = '9', hence "F9", which takes three bytes with its terminator.
    for (int position = 1; position <= 9; ++position) {
        char text[4];
        std::snprintf(text, sizeof text, "%s%c", "F", static_cast<char>('0' + position));
        SendDlgItemMessage(id, CB_INSERTSTRING, position, reinterpret_cast<LPARAM>(text));
    }
    SendDlgItemMessage(id, CB_INSERTSTRING, 10, reinterpret_cast<LPARAM>("F10"));
    SendDlgItemMessage(id, CB_INSERTSTRING, 11, reinterpret_cast<LPARAM>("F11"));
    SendDlgItemMessage(id, CB_INSERTSTRING, 12, reinterpret_cast<LPARAM>("F12"));
    SendDlgItemMessage(id, CB_SETCURSEL, selected, 0);
}

// 8, 15 and 25 frames per second; 15 selected.
void CrecDlg::fillFrameRateList()
{
    // "8帧" (8 fps)
    SendDlgItemMessage(IDC_FRAME_RATE, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(decodeText("stuiexpr", 0x51F7).c_str()));
    // "15帧" (15 fps)
    SendDlgItemMessage(IDC_FRAME_RATE, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(decodeText("eogkepgcvx", 0xC93A).c_str()));
    // "25帧" (25 fps)
    SendDlgItemMessage(IDC_FRAME_RATE, CB_INSERTSTRING, 2, reinterpret_cast<LPARAM>(decodeText("pugoouhxzm", 0x2E6B).c_str()));
    // framesPerSecondAt turns position 1 into 15, so a new order here needs the same change there.
    SendDlgItemMessage(IDC_FRAME_RATE, CB_SETCURSEL, 1, 0);
}

// The icon, centred, when the panel is iconic; otherwise the usual painting.
void CrecDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(*this);
        SendMessage(WM_ICONERASEBKGND, dc.handle(), 0);
        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        RECT rect;
        GetClientRect(&rect);
        // Adding 1 before halving rounds an odd remainder up: a 37-unit client width and a 32-unit
        // icon give (37 - 32 + 1) / 2 = 3.
        const int x = (rect.right - rect.left - cxIcon + 1) / 2;
        const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
        dc.DrawIcon(x, y, m_hPanelIcon);
    } else {
        CDialog::OnPaint();
    }
}

HCURSOR CrecDlg::OnQueryDragIcon()
{
    return m_hPanelIcon;
}

void CrecDlg::OnHelpClicked()
{
    // "If the software does not work properly, please download it again and try." (title: "Help")
    MessageBoxA(m_hWnd, "若软件工作不正常，请重新下载软件试验。", "帮助", MB_OK);
}
