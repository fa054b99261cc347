#pragma once

// Protects a device with a new encryption password, or removes the
// protection. The dialog only collects the choice; the caller sets the key.
//
// User-interface thread only.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zeda {

class TFormProtegerChave : public QDialog {
    Q_OBJECT

public:
    // `protect` selects which radio button is chosen at opening.
    explicit TFormProtegerChave(bool protect, QWidget* parent = nullptr);

    // Outputs, valid after acceptance.
    bool unprotect() const { return m_unprotect; }
    // The password as typed, in UTF-8 (the caller converts it for the key).
    const std::string& password() const { return m_password; }

    // Shows the dialog modally; true when accepted, with the outputs set.
    static bool run(QWidget* parent, bool protect, bool& unprotect, std::string& password);

private:
    void updateEdits();
    void confirm();

    QRadioButton* m_protect;
    QLineEdit* m_password1;
    QLineEdit* m_password2;
    QRadioButton* m_unprotectOption;
    bool m_unprotect = false;
    std::string m_password;
};

}  // namespace zeda
