#pragma once
// Small services every dialog of the programs uses.

#include <functional>
#include <string>

class QMessageBox;
class QObject;
class QWidget;

// Widens a message box to show its whole title: a box is as wide as its
// text, so a short message under a long title would have the title cut.
void WidenForTitle(QMessageBox& box);

// A modal message with only "OK", titled like `parent`.
void ShowMessageBox(QWidget* parent, const std::string& text);

// The wait cursor over the whole program while `on`; calls pair up.
void ShowWaitCursor(bool on);

// A question with "OK" and "Cancel", titled like `parent`; true for "OK".
bool AskOkCancel(QWidget* parent, const std::string& text);

// Runs `call` on the thread of `context` and returns once it has run: at
// once on that thread, else queued to it, the calling thread waiting.
void CallOnThreadOf(QObject* context, const std::function<void()>& call);
