#include "app/crec_app.h"

#include "app/crec_dlg.h"

CrecApp theApp;

// Runs the panel modally as the main window. Common controls, control
// containers and a registry key have no counterpart here: Qt's widgets need
// no initialisation and nothing is stored. FALSE ends the program when the
// panel has closed.
BOOL CrecApp::InitInstance()
{
    CrecDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
