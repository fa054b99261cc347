/*
 * Turns clicks on a small keypad, and keys typed in its text field, into key codes sent to the
 * device. Both routes end in tecla, which sends the code, waits, asks for a screen refresh and
 * then adjusts the field. The field is a local echo: the event filter takes its key presses before
 * QLineEdit does, and digits are inserted by hand. Refreshes come from tecla, from the refresh
 * button or from the timer, which follows the state of the check box.
 */
#include "ui/tests/TSecaoTecladoRemoto.h"

#include "app/MensagensEquipamento.h"
#include "protocol/TConectorVTR1.h"
#include "ui/common/Mensagens.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace zeda {

namespace {

constexpr int PAUSA_TECLA_MS = 100;
constexpr int INTERVALO_ATUALIZACAO_MS = 1000;

}  // namespace

TSecaoTecladoRemoto::TSecaoTecladoRemoto(TContextoTestes& contexto, QWidget* parent) : TSecaoTestes(contexto, parent)
{
    setObjectName(QStringLiteral("secTecladoRemoto"));
    m_painel = new QWidget(this);
    m_painel->setObjectName(QStringLiteral("pnlTecladoRemoto"));
    m_painel->hide();
    m_atualizar = new QPushButton(m_painel);
    m_atualizar->setObjectName(QStringLiteral("btnDebugRefresh"));
    m_digitos = new QLineEdit(m_painel);
    m_digitos->setObjectName(QStringLiteral("edtDigitos"));
    // Routes the field's key presses through eventFilter, so that they reach the device as well as
    // the echo.
    m_digitos->installEventFilter(this);
    m_auto = new QCheckBox(m_painel);
    m_auto->setObjectName(QStringLiteral("chkAutoRefresh"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrDebugRefresh"));
    m_timer->setInterval(INTERVALO_ATUALIZACAO_MS);

    auto* grade = new QGridLayout(m_painel);
    grade->addWidget(m_atualizar, 0, 0, 1, 3);
    struct Botao {
        const char* nome;
        const char* texto;
        int codigo;
        int linha;
        int coluna;
    };
    // Row and column place the arrows as a cross in a three-column grid: "^" at row 1, column 1,
    // "<" at row 2, column 0. The last row holds "*" and "#" at its two ends.
    for (const Botao& b :
         {Botao{"btnTeclaCima", "^", TECLA_CIMA, 1, 1}, Botao{"btnTeclaEsquerda", "<", TECLA_ESQUERDA, 2, 0},
          Botao{"btnTeclaDireita", ">", TECLA_DIREITA, 2, 2}, Botao{"btnTeclaBaixo", "v", TECLA_BAIXO, 3, 1},
          Botao{"btnCancela", "*", TECLA_CANCELA, 4, 0}, Botao{"btnEntra", "#", TECLA_ENTRA, 4, 2}}) {
        auto* botao = new QPushButton(QString::fromLatin1(b.texto), m_painel);
        botao->setObjectName(QString::fromLatin1(b.nome));
        grade->addWidget(botao, b.linha, b.coluna);
        // Copied because b refers to an entry of a temporary list that is gone by the time of the
        // click.
        const int codigo = b.codigo;
        connect(botao, &QPushButton::clicked, this, guarded([this, codigo] { tecla(codigo); }));
    }
    grade->addWidget(m_digitos, 5, 0, 1, 3);
    grade->addWidget(m_auto, 6, 0, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_painel);

    connect(m_atualizar, &QPushButton::clicked, this, guarded([this] { atualizar(); }));
    connect(m_auto, &QCheckBox::toggled, this, [this](bool ligado) {
        if (ligado) {
            m_timer->start();
        } else {
            m_timer->stop();
        }
    });
    connect(m_timer, &QTimer::timeout, this, [this] {
        // A tick that fails is left for the next one.
        try {
            AtualizarTecladoRemoto(m_contexto.Conector());
        } catch (const std::exception&) {
        }
    });
    Retraduzir();
}

void TSecaoTecladoRemoto::Retraduzir()
{
    m_atualizar->setText(tr("Atualizar"));
    m_auto->setText(tr("Auto"));
}

void TSecaoTecladoRemoto::AoFechar()
{
    m_timer->stop();
}

void TSecaoTecladoRemoto::tecla(int codigo)
{
    EnviarTecla(m_contexto.Conector(), codigo);
    // Gives the device time to handle the key before the refresh is requested.
    QThread::msleep(PAUSA_TECLA_MS);
    atualizar();
    m_digitos->setFocus();
    // The echo changes after the sending and the refresh, so an exception from either leaves it as
    // it was. The left and right arrows do not alter it.
    if (codigo == TECLA_CIMA || codigo == TECLA_BAIXO || codigo == TECLA_ENTRA) m_digitos->clear();
    // Drops the last character, "123" becoming "12"; an empty field chops 0, because chopped()
    // must not be asked for more than the text holds.
    if (codigo == TECLA_CANCELA) m_digitos->setText(m_digitos->text().chopped(m_digitos->text().isEmpty() ? 0 : 1));
}

void TSecaoTecladoRemoto::atualizar()
{
    AtualizarTecladoRemoto(m_contexto.Conector());
    if (m_auto->isChecked()) {
        // Starting a running timer restarts its interval, so after a manual refresh or a key the
        // next tick is a full second away.
        m_timer->start();
    } else {
        m_timer->stop();
    }
}

bool TSecaoTecladoRemoto::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto != m_digitos || evento->type() != QEvent::KeyPress) return TSecaoTestes::eventFilter(objeto, evento);
    // This local hides the method of the same name, hence the explicit this->tecla in the lambda
    // below.
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    // Stays at -1 for a key with no counterpart on the device, and then nothing is sent.
    int codigo = -1;
    switch (tecla->key()) {
    case Qt::Key_Backspace:
        codigo = TECLA_CANCELA;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        codigo = TECLA_ENTRA;
        break;
    case Qt::Key_Left:
        codigo = TECLA_ESQUERDA;
        break;
    case Qt::Key_Up:
        codigo = TECLA_CIMA;
        break;
    case Qt::Key_Right:
        codigo = TECLA_DIREITA;
        break;
    case Qt::Key_Down:
        codigo = TECLA_BAIXO;
        break;
    default: {
        const QString texto = tecla->text();
        if (texto.size() == 1 && texto.at(0) >= QLatin1Char('0') && texto.at(0) <= QLatin1Char('9')) {
            m_digitos->insert(texto);
            // A digit's key code is its character code: "7" is sent as 55.
            codigo = texto.at(0).unicode();
        }
        break;
    }
    }
    // Every other character is swallowed; the device's keys are all there is.
    if (codigo >= 0) guarded([this, codigo] { this->tecla(codigo); })();
    // Keeps the event from QLineEdit, which would otherwise insert the digit or apply the
    // backspace a second time.
    return true;
}

}  // namespace zeda
