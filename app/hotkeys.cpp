#include "app/hotkeys.h"

#include "app/crec_dlg.h"
#include "app/hotkey_mapping.h"
#include "platform/desktop/hotkey_messages.h"
#include "platform/framework/message_box.h"
#include "platform/framework/window_calls.h"
#include "platform/x11/global_atoms.h"
#include "shared/resource_ids.h"
#include "text/decode_text.h"

using namespace platform;

namespace {

constexpr const char* startHotKeyName = "hotkeyqovrab";
constexpr const char* stopHotKeyName = "hotkeyqovrab2";

// Where hotkeys work only while the panel has the keyboard focus, the user
// is told so once a run, with the first hotkey that is registered.
void warnOnceIfFocusNeeded()
{
    static bool warned = false;
    if (warned || !hotKeysNeedFocus())
        return;
    warned = true;
    // "这个桌面没有全局快捷键服务：只有当 Trelvik 面板拥有键盘焦点时，热键才有效。"
    // (This desktop has no global shortcut service: the hotkeys work only while the Trelvik panel
    // has the keyboard focus.)
    AfxMessageBox(decodeText("bxtbdgtojajacfpqusdxedcoyrssxgbwmoieraydodoltdgncqxxtfpsidxqnghxaiiuizzpycohcnjnmvndzzatqtytjidrqqtncxtfeugqimemleabamdkuqcmetbxovqzhhtbrpidfzjglheoqhcccfxjhumygxjbdsigrfbfnuzfikzvloxovtwfjmvmkxxjdanljnbsreafjignlvqe", 0x5B2E).c_str(), MB_OK);
}

void registerHotKey(HWND panel, const char* name, int modifierList, int keyList)
{
    const ATOM id = x11::GlobalAddAtomA(name);
    UnregisterHotKey(panel, id);
    const LRESULT modifierPosition = SendDlgItemMessageA(panel, modifierList, CB_GETCURSEL, 0, 0);
    const LRESULT keyPosition = SendDlgItemMessageA(panel, keyList, CB_GETCURSEL, 0, 0);
    // No key, or no choice made in a list: no hotkey, and nothing to say.
    const auto key = hotKeyVirtualKey(keyPosition);
    const auto modifiers = hotKeyModifiers(modifierPosition);
    if (!key || !modifiers)
        return;
    if (!RegisterHotKey(panel, id, *modifiers, *key)) {
        // Selecting by message raises no change notice, so this does not
        // come back here.
        SendDlgItemMessageA(panel, keyList, CB_SETCURSEL, 0, 0);
        // "热键无法注册：这个组合键已被占用，请另选一个。"
        // (The hotkey cannot be registered: this key combination is already taken, please choose
        // another.)
        AfxMessageBox(decodeText("utioeuqnkdvwtngquwdhndrlnozjjfjtijummhoecrigfmrtelsnnxswsemikrqfeaguwvbgwttekdwromoehwugwfkrcurzptovjurbdnzbtpvgcqgpeyaetwqvqjrarhsarmgnyh", 0x7A31).c_str(), MB_OK);
        return;
    }
    warnOnceIfFocusNeeded();
}

} // namespace

void registerStartHotKey(HWND panel)
{
    registerHotKey(panel, startHotKeyName, IDC_START_MOD, IDC_START_KEY);
}

void registerStopHotKey(HWND panel)
{
    registerHotKey(panel, stopHotKeyName, IDC_STOP_MOD, IDC_STOP_KEY);
}

// A hotkey press does what a click on its button does.
LRESULT CrecDlg::OnHotKeyMessage(WPARAM wParam, LPARAM)
{
    if (wParam == x11::GlobalAddAtomA(startHotKeyName))
        OnStartClicked();
    if (wParam == x11::GlobalAddAtomA(stopHotKeyName))
        OnStopClicked();
    return 0;
}

void CrecDlg::OnStartHotKeyChanged()
{
    registerStartHotKey(m_hWnd);
}

void CrecDlg::OnStopHotKeyChanged()
{
    registerStopHotKey(m_hWnd);
}
