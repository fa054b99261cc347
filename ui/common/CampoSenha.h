#pragma once

// Password edits of the dialogs: the text is hidden behind "#" characters.
// User-interface thread only.

class QLineEdit;

namespace zeda {

void makePasswordEdit(QLineEdit* edit);

}  // namespace zeda
