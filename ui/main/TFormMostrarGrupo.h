#pragma once

// Shows one group box of a window enlarged, in a modal window of its own.
// The group is lent to the dialog and given back to its window, in its
// former place, when the dialog closes, also when showing fails.
//
// User-interface thread only.

#include <QDialog>

class QGroupBox;

namespace zeda {

class TFormMostrarGrupo : public QDialog {
    Q_OBJECT

public:
    // Moves the group in, shows the dialog modally and moves it back.
    static void showGroup(QGroupBox* group);

private:
    TFormMostrarGrupo(QGroupBox* group, QWidget* parent);

    QWidget* m_area;
};

}  // namespace zeda
