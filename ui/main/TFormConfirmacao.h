#pragma once

// The yes/no confirmation behind every safety question of the windows.
//
// A process-wide hook, when set, answers in place of the dialog (GUI tests
// and scripted runs); the dialog is then not shown at all.
//
// User-interface thread only.

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace zeda {

class TFormConfirmacao : public QDialog {
    Q_OBJECT

public:
    using Hook = std::function<bool(const QString& question, bool yesIsDefault, const QString& caption)>;

    // An empty caption keeps the title "Confirmação". With yesIsDefault false
    // "&Não" has the focus, so Enter answers no.
    TFormConfirmacao(const QString& question, bool yesIsDefault, const QString& caption, QWidget* parent = nullptr);

    // Shows the dialog modally, owned by the active window and centred on the
    // screen; true when the user answers "&Sim". Every caller in the console
    // passes yesIsDefault = false.
    static bool ask(const QString& question, bool yesIsDefault = false, const QString& caption = {});
    // An empty hook brings the dialog back.
    static void setHook(Hook hook);

private:
    QLabel* m_question;
    QPushButton* m_yes;
    QPushButton* m_no;
};

}  // namespace zeda
