#pragma once
// Small services every dialog of the programs uses.

#include <string>

class QWidget;

// A modal message with only "OK", titled like `parent`.
void ShowMessageBox(QWidget* parent, const std::string& text);

// The wait cursor over the whole program while `on`; calls pair up.
void ShowWaitCursor(bool on);
