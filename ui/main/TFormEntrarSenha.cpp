/*
 * Collects one password in a modal dialog and hands it back as a UTF-8 string. The text field
 * drives the OK button, so an empty password cannot be accepted, and run copies the text out only
 * after acceptance, while the dialog and its field still exist.
 */
#include "ui/main/TFormEntrarSenha.h"

#include "ui/common/CampoSenha.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zeda {

TFormEntrarSenha::TFormEntrarSenha(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormEntrarSenha"));
    setWindowTitle(tr("Entrar senha de criptografia"));

    auto* label = new QLabel(tr("Informar senha de criptografia:"), this);
    label->setObjectName(QStringLiteral("lblSenha"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edtSenha"));
    makePasswordEdit(m_password);
    label->setBuddy(m_password);

    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    // Matches the field, which starts empty: textChanged fires only on a later edit, so without
    // this line OK would accept an empty password at opening.
    m_ok->setEnabled(false);
    auto* cancel = new QPushButton(tr("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btnCancelar"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_password);
    layout->addLayout(buttons);

    connect(m_password, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_ok->setEnabled(!text.isEmpty()); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_password->setFocus();
}

std::string TFormEntrarSenha::password() const
{
    return m_password->text().toStdString();
}

bool TFormEntrarSenha::run(QWidget* parent, std::string& password)
{
    TFormEntrarSenha dialog(parent);
    // On cancel the caller's string keeps its former value.
    if (dialog.exec() != QDialog::Accepted) return false;
    password = dialog.password();
    return true;
}

}  // namespace zeda
