/*
 * A checkable box commands one device output through the connector, with an optional time that
 * starts a local countdown. A click arrives in tituloMudou, which asks m_verificar, sends the
 * command and, for a timed switch-on, starts m_timer. The code's own changes to the box go through
 * marcarSemEnviar, whose m_guarda flag makes tituloMudou skip that one signal. It works because
 * toggled reaches tituloMudou inside setChecked, so the flag is used up before marcarSemEnviar
 * returns.
 */
#include "ui/tests/TFrameLigaDesliga.h"

#include "app/PainelDispositivos.h"
#include "protocol/TConectorVTR1.h"
#include "support/Format.h"
#include "ui/common/Mensagens.h"
#include "ui/tests/RotinasTestes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>

#include <utility>

namespace zeda {

TFrameLigaDesliga::TFrameLigaDesliga(TConectorVTR1& conector, Verificar verificar, int dispositivo, const char* nome,
                                     const QString& tempo, QWidget* parent)
    : QWidget(parent), m_conector(conector), m_verificar(std::move(verificar)), m_dispositivo(dispositivo), m_nome(nome)
{
    setObjectName(QStringLiteral("frmLigaDesliga%1").arg(dispositivo));
    m_titulo = new QCheckBox(this);
    m_titulo->setObjectName(QStringLiteral("chkTitulo"));
    m_comTempo = new QCheckBox(this);
    m_comTempo->setObjectName(QStringLiteral("chkTempo"));
    m_comTempo->setChecked(true);
    m_tempo = new QLineEdit(tempo, this);
    m_tempo->setObjectName(QStringLiteral("edtTempo"));
    m_tempo->setMaximumWidth(60);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrTempo"));
    m_timer->setSingleShot(true);

    auto* linha = new QHBoxLayout(this);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(m_titulo, 1);
    linha->addWidget(m_comTempo);
    linha->addWidget(m_tempo);

    connect(m_titulo, &QCheckBox::toggled, this, guarded([this](bool ligado) { tituloMudou(ligado); }));
    connect(m_comTempo, &QCheckBox::toggled, m_tempo, &QLineEdit::setEnabled);
    connect(m_timer, &QTimer::timeout, this, [this] { fimTempo(); });
    // Sets the texts of both boxes, so it must come after they are created.
    Retraduzir();
}

void TFrameLigaDesliga::Retraduzir()
{
    // m_nome is the translation key and is looked up again at each language change; only the
    // pointer is kept, so the text must outlive the frame.
    const QString nome = QCoreApplication::translate("zeda::TFrameLigaDesliga", m_nome);
    // Two digits with a leading zero: device 5 gives "05 - " and the name.
    m_titulo->setText(QStringLiteral("%1 - %2").arg(m_dispositivo, 2, 10, QLatin1Char('0')).arg(nome));
    m_comTempo->setText(tr("tempo:"));
}

void TFrameLigaDesliga::tituloMudou(bool ligado)
{
    if (m_guarda) {
        m_guarda = false;
        return;
    }
    const auto d = static_cast<std::uint8_t>(m_dispositivo);
    if (!m_verificar()) {
        // Abandoned: the box goes back to what the device was last told.
        marcarSemEnviar(!ligado);
        return;
    }
    if (!ligado) {
        m_timer->stop();
        Enviar(m_conector, DesligarSaida(d));
        return;
    }
    try {
        const Acionamento a = LigarSaida(d, m_comTempo->isChecked(), m_tempo->text().toStdString());
        Enviar(m_conector, a);
        // start would restart a running timer anyway; the stop matters when tempo1 is 0, where an
        // old countdown would uncheck an output meant to stay on.
        m_timer->stop();
        if (a.tempo1 > 0) m_timer->start(MS_POR_CENTESIMO * a.tempo1);
    } catch (...) {
        // The click had already checked the box, so a bad time or a failed send must uncheck it
        // before the error goes on.
        marcarSemEnviar(false);
        throw;
    }
}

void TFrameLigaDesliga::fimTempo()
{
    m_timer->stop();
    // The device ends the pulse by itself: only the box goes back.
    marcarSemEnviar(false);
}

void TFrameLigaDesliga::marcarSemEnviar(bool ligado)
{
    // A box already in that state emits nothing, and a guard left set would
    // swallow the user's next click.
    if (m_titulo->isChecked() == ligado) return;
    m_guarda = true;
    m_titulo->setChecked(ligado);
}

void TFrameLigaDesliga::MostrarEstado(bool ligado)
{
    marcarSemEnviar(ligado);
}

// Unlike a click, this does not ask m_verificar.
void TFrameLigaDesliga::Desligar()
{
    m_timer->stop();
    marcarSemEnviar(false);
    Enviar(m_conector, DesligarSaida(static_cast<std::uint8_t>(m_dispositivo)));
}

void TFrameLigaDesliga::Parar()
{
    m_timer->stop();
}

}  // namespace zeda
