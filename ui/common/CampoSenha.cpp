/*
 * Puts a line edit in password echo and picks its mask character by style sheet.
 */
#include "ui/common/CampoSenha.h"

#include <QLineEdit>

namespace zeda {

void makePasswordEdit(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    // 35 is "#".
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 35; }"));
}

}  // namespace zeda
