// Driving dialogs in tests: actions inside a dialog's modal loop, waiting
// for conditions while events are handled, answering message boxes.
#pragma once

#include <functional>

class QMessageBox;

namespace platform {
class CDialog;
}

namespace support {

// Runs action inside the dialog's modal loop; returns DoModal's result.
int runWhileOpen(platform::CDialog& dialog, std::function<void()> action);

// Handles events until condition holds; false after a generous number of
// rounds (a guard against hanging, not a timing requirement).
bool waitUntil(const std::function<bool()>& condition);

// A message box runs its own loop: this looks at the next one from inside
// that loop with check, then presses its OK button.
void answerNextMessageBox(std::function<void(QMessageBox*)> check);

} // namespace support
