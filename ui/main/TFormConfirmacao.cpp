/*
 * Asks a yes/no question and returns the answer as a bool. The static ask consults a process-wide
 * hook first and builds the modal dialog only when none is set; "&Sim" accepts, "&Não" and Escape
 * reject, so both of these give false. setHook writes the same static object that ask reads, so a
 * hook stays in force until replaced or emptied.
 */
#include "ui/main/TFormConfirmacao.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace zeda {
namespace {

TFormConfirmacao::Hook& confirmationHook()
{
    static TFormConfirmacao::Hook hook;
    return hook;
}

constexpr int LARGURA_TEXTO = 320;

}  // namespace

// The window flags keep the title bar but leave out the close button, so the mouse can answer only
// through the two buttons.
TFormConfirmacao::TFormConfirmacao(const QString& question, bool yesIsDefault, const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FormConfirmacao"));
    setWindowTitle(caption.isEmpty() ? tr("Confirmação") : caption);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgPergunta"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);

    // A fixed text width: a longer question makes the dialog taller, not wider.
    m_question = new QLabel(question, this);
    m_question->setObjectName(QStringLiteral("lblPergunta"));
    m_question->setWordWrap(true);
    m_question->setTextFormat(Qt::PlainText);
    m_question->setFixedWidth(LARGURA_TEXTO);
    m_question->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_yes = new QPushButton(tr("&Sim"), this);
    m_yes->setObjectName(QStringLiteral("btnSim"));
    m_no = new QPushButton(tr("&Não"), this);
    m_no->setObjectName(QStringLiteral("btnNao"));
    connect(m_yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_no, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(m_question, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_yes);
    buttons->addWidget(m_no);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QPushButton* preferred = yesIsDefault ? m_yes : m_no;
    // Default and focus go to the same button, because in a dialog a focused push button takes
    // over Enter.
    preferred->setDefault(true);
    preferred->setFocus();
}

bool TFormConfirmacao::ask(const QString& question, bool yesIsDefault, const QString& caption)
{
    if (const Hook& hook = confirmationHook()) return hook(question, yesIsDefault, caption);

    TFormConfirmacao dialog(question, yesIsDefault, caption, QApplication::activeWindow());
    // The size must be settled before centring, which uses half of it: a 400x150 dialog on a
    // 1920x1040 area at the origin goes to (959-199, 519-74) = (760, 445).
    dialog.adjustSize();
    const QScreen* screen = dialog.screen();
    if (screen) dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    return dialog.exec() == QDialog::Accepted;
}

void TFormConfirmacao::setHook(Hook hook)
{
    confirmationHook() = std::move(hook);
}

}  // namespace zeda
