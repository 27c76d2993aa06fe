#include "app/crec_app.h"

#include "app/crec_dlg.h"
#include "app/recording_controls.h"
#include "platform/framework/process_end.h"
#include "platform/kernel/termination_signals.h"

CrecApp theApp;

// Runs the panel modally as the main window. Common controls, control
// containers and a registry key have no counterpart here: Qt's widgets need
// no initialisation and nothing is stored. FALSE ends the program when the
// panel has closed.
//
// The program never ends in the middle of a recording: closing the panel,
// SIGINT, SIGTERM and SIGHUP first stop it as Stop does and wait until its
// file is complete. After a signal the process ends as that signal ends it.
BOOL CrecApp::InitInstance()
{
    platform::onTerminationSignal([](int signalNumber) {
        finishRecordingFileBeforeExit();
        platform::endBySignal(signalNumber);
    });
    CrecDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    finishRecordingBeforeExit();
    return FALSE;
}
