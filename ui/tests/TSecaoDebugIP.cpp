#include "ui/tests/TSecaoDebugIP.h"

#include "app/GanchoDepuracao.h"
#include "ui/common/Mensagens.h"
#include "ui/common/TNotificador.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>

namespace zeda {

TSecaoDebugIP::TSecaoDebugIP(TContextoTestes& contexto, QWidget* parent) : TSecaoTestes(contexto, parent)
{
    setObjectName(QStringLiteral("secaoDebugIP"));
    m_debug = new QCheckBox(this);
    m_debug->setObjectName(QStringLiteral("chkDebugIP"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_debug);
    layout->addStretch();
    connect(m_debug, &QCheckBox::toggled, this, guarded([this](bool ligado) { ligar(ligado); }));
    Retraduzir();
}

// Covers a section destroyed without AoFechar having run.
TSecaoDebugIP::~TSecaoDebugIP()
{
    GanchoDepuracao::Remover(&m_contexto);
}

void TSecaoDebugIP::Retraduzir()
{
    m_debug->setText(tr("Debug IP (pág.Notificações)"));
}

void TSecaoDebugIP::AoFechar()
{
    GanchoDepuracao::Remover(&m_contexto);
    // The hook is already released, so the signal is blocked to keep the unchecking from running
    // ligar(false).
    const QSignalBlocker bloqueio(m_debug);
    m_debug->setChecked(false);
}

void TSecaoDebugIP::ligar(bool ligado)
{
    if (!ligado) {
        GanchoDepuracao::Remover(&m_contexto);
        return;
    }
    // The queue outlives the window: a datagram seen while it closes is
    // dropped, not posted to a freed notifier.
    std::shared_ptr<INotificador> fila = m_contexto.NotificadorCompartilhado();
    // A QPointer turns null when the box is destroyed, so the second callback can find it gone and
    // do nothing.
    QPointer<QCheckBox> caixa = m_debug;
    GanchoDepuracao::Instalar(
        &m_contexto,
        [fila](const DatagramaDepuracao& d) {
            fila->notify(std::make_unique<TNotificacao>(KIND_DEPURACAO, nullptr, TextoDepuracao(d)));
        },
        [caixa] {
            if (!caixa) return;
            const QSignalBlocker bloqueio(caixa.data());
            caixa->setChecked(false);
        });
}

}  // namespace zeda
