/*
 * Lets the user choose between setting a new password, typed twice, and removing the protection.
 * The two radio buttons decide which path confirm takes, and updateEdits keeps the password fields
 * enabled only on the first. confirm stores the outcome in m_unprotect and m_password, which run
 * copies to the caller after acceptance.
 */
#include "ui/main/TFormProtegerChave.h"

#include "ui/common/CampoSenha.h"
#include "ui/common/Mensagens.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zeda {

TFormProtegerChave::TFormProtegerChave(bool protect, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FormProtegerChave"));
    setWindowTitle(tr("Definir chave de criptografia"));

    m_protect = new QRadioButton(tr("Proteger com nova senha de criptografia:"), this);
    m_protect->setObjectName(QStringLiteral("rdbProteger"));
    m_password1 = new QLineEdit(this);
    m_password1->setObjectName(QStringLiteral("edtSenha"));
    makePasswordEdit(m_password1);
    auto* confirmLabel = new QLabel(tr("Confirme a senha:"), this);
    confirmLabel->setObjectName(QStringLiteral("lblConfirme"));
    m_password2 = new QLineEdit(this);
    m_password2->setObjectName(QStringLiteral("edtConfirmacao"));
    makePasswordEdit(m_password2);
    m_unprotectOption = new QRadioButton(tr("Desproteger"), this);
    m_unprotectOption->setObjectName(QStringLiteral("rdbDesproteger"));

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btnCancelar"));

    auto* fields = new QGridLayout;
    fields->addWidget(m_protect, 0, 0, 1, 2);
    fields->addWidget(m_password1, 1, 1);
    fields->addWidget(confirmLabel, 2, 0, Qt::AlignRight);
    fields->addWidget(m_password2, 2, 1);
    fields->addWidget(m_unprotectOption, 3, 0, 1, 2);
    fields->setColumnMinimumWidth(0, 24);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // The radio buttons share a parent and so exclude each other; this one toggles whenever the
    // choice changes in either direction, so a single connection is enough.
    connect(m_protect, &QRadioButton::toggled, this, &TFormProtegerChave::updateEdits);
    connect(ok, &QPushButton::clicked, this, &TFormProtegerChave::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    (protect ? m_protect : m_unprotectOption)->setChecked(true);
    // Needed when the dialog opens on "Desproteger": m_protect then stays unchecked and emits no
    // signal, so the password fields would remain enabled.
    updateEdits();
}

void TFormProtegerChave::updateEdits()
{
    const bool on = m_protect->isChecked();
    m_password1->setEnabled(on);
    m_password2->setEnabled(on);
}

void TFormProtegerChave::confirm()
{
    // Removing the protection skips the password checks and leaves m_password alone, so password()
    // has a meaning only when unprotect() is false.
    if (m_unprotectOption->isChecked()) {
        m_unprotect = true;
        accept();
        return;
    }
    m_unprotect = false;
    // Stored before the checks, so the member may hold a refused password while the dialog is
    // still open; it counts only once accept has run.
    m_password = m_password1->text().toStdString();
    if (m_password.empty()) {
        showMessage(this, tr("Informe a senha."));
        m_password1->setFocus();
        return;
    }
    // An exact comparison, with case and spaces counting: "Abc" and "abc " both differ from "abc".
    if (m_password2->text() != m_password1->text()) {
        showMessage(this, tr("Senhas não conferem."));
        m_password2->setFocus();
        return;
    }
    accept();
}

bool TFormProtegerChave::run(QWidget* parent, bool protect, bool& unprotect, std::string& password)
{
    TFormProtegerChave dialog(protect, parent);
    // On cancel neither output is written, so the caller must test the return value before using
    // them.
    if (dialog.exec() != QDialog::Accepted) return false;
    unprotect = dialog.unprotect();
    password = dialog.password();
    return true;
}

}  // namespace zeda
