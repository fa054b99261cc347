#pragma once

// Asks for the encryption password of a device. The dialog only collects the
// text; the caller derives the key from it.
//
// User-interface thread only.

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

namespace zeda {

class TFormEntrarSenha : public QDialog {
    Q_OBJECT

public:
    explicit TFormEntrarSenha(QWidget* parent = nullptr);

    // The password as typed, in UTF-8.
    std::string password() const;

    // Shows the dialog modally; true when accepted, with the password set.
    static bool run(QWidget* parent, std::string& password);

private:
    QLineEdit* m_password;
    QPushButton* m_ok;
};

}  // namespace zeda
