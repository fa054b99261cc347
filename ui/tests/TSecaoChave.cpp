/*
 * Shows whether the device uses the default key, the known password's key or another one, and
 * offers the matching action. Activation, a key change and an entered password all lead to
 * AtualizarCaixaChave, which probes the device and turns the result into a Situacao for mostrar.
 * mostrar keeps that value in m_atual, so Retraduzir can draw it again without asking the device.
 * The button's "tag" property links display and action: 0 means the next press protects, 1 that it
 * unprotects, and proteger reads it back.
 */
#include "ui/tests/TSecaoChave.h"

#include "app/ChaveEquipamento.h"
#include "app/RegistroDriver.h"
#include "protocol/TConectorVTR1.h"
#include "ui/common/Mensagens.h"
#include "ui/main/TFormEntrarSenha.h"
#include "ui/main/TFormProtegerChave.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace zeda {

namespace {

// The button's glyph: a padlock, shut (the device can be protected) or open
// (it can be unprotected).
QIcon cadeado(bool fechado)
{
    QPixmap imagem(16, 16);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(Qt::NoBrush);
    // The shackle; an open one is lifted and swung to the side.
    if (fechado) {
        // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is a half circle, here the
        // upper one.
        p.drawArc(QRectF(4, 1, 8, 10), 0, 180 * 16);
        p.drawLine(QPointF(4, 6), QPointF(4, 8));
        p.drawLine(QPointF(12, 6), QPointF(12, 8));
    } else {
        // This arc ends at y = 4.5 and its one leg at y = 6, above the body's top edge at y = 7,
        // which leaves the visible gap of an open lock.
        p.drawArc(QRectF(8, 0, 7, 9), 0, 180 * 16);
        p.drawLine(QPointF(15, 4.5), QPointF(15, 6));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fechado ? QColor(200, 150, 30) : QColor(120, 170, 60));
    // Drawn after the shackle so that it covers the legs' lower ends: they run down to y = 8 and
    // the body begins at y = 7.
    p.drawRoundedRect(QRectF(2, 7, 12, 8), 1.5, 1.5);
    return QIcon(imagem);
}

}  // namespace

TSecaoChave::TSecaoChave(TContextoTestes& contexto, QWidget* parent) : TSecaoTestes(contexto, parent)
{
    setObjectName(QStringLiteral("secChave"));
    m_grupo = new QGroupBox(this);
    m_grupo->setObjectName(QStringLiteral("grpChaveCriptografia"));
    m_rotulo = new QLabel(m_grupo);
    m_situacao = new QLabel(m_grupo);
    m_situacao->setObjectName(QStringLiteral("lblSituacaoCripto"));
    m_proteger = new QPushButton(m_grupo);
    m_proteger->setObjectName(QStringLiteral("btnProteger"));
    // Set before Retraduzir runs, because the state Desconhecida picks the caption from the tag
    // and does not set it.
    m_proteger->setProperty("tag", 0);
    m_proteger->setIcon(cadeado(true));
    m_entrarSenha = new QPushButton(m_grupo);
    m_entrarSenha->setObjectName(QStringLiteral("btnEntrarSenha"));
    // Stays hidden until mostrar meets ChaveDiferente, the one state that needs a password from
    // the user.
    m_entrarSenha->hide();

    auto* grade = new QGridLayout(m_grupo);
    grade->addWidget(m_rotulo, 0, 0);
    grade->addWidget(m_situacao, 0, 1);
    grade->addWidget(m_proteger, 1, 0, 1, 2);
    grade->addWidget(m_entrarSenha, 2, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grupo);

    connect(m_proteger, &QPushButton::clicked, this, guarded([this] { proteger(); }));
    connect(m_entrarSenha, &QPushButton::clicked, this, guarded([this] { entrarSenha(); }));
    Retraduzir();
}

void TSecaoChave::Retraduzir()
{
    m_grupo->setTitle(tr("Chave criptografia"));
    m_rotulo->setText(tr("Situação:"));
    m_entrarSenha->setText(tr("Entrar senha..."));
    // Draws the last known state again in the new language, with no traffic to the device.
    mostrar(m_atual);
}

void TSecaoChave::AoAtivar()
{
    const TEstadoTestes& estado = m_contexto.Estado();
    // When activation read nothing, there is no fresh answer about the device and the box stays as
    // it was.
    if (estado.leuAoAtivar) AtualizarCaixaChave(estado.respondeuAoAtivar);
}

// Checks in order of cost and need: reachability first, then whether model and version support a
// key, and just then the probe, which talks to the device.
void TSecaoChave::AtualizarCaixaChave(bool alcancavel)
{
    if (!alcancavel) {
        mostrar(Situacao::ErroComunicacao);
        return;
    }
    const TEstadoTestes& estado = m_contexto.Estado();
    if (!ChaveSuportada(estado.modelo, estado.versao)) {
        mostrar(Situacao::NaoSuportada);
        return;
    }
    const ResultadoSonda resultado = SondarChave(m_contexto.Conector(), ChaveSenhaEquipamento());
    // Hidden for each probe result; mostrar brings it back if the key turns out to be a different
    // one.
    m_entrarSenha->hide();
    switch (resultado) {
    case ResultadoSonda::ChavePadrao:
        mostrar(Situacao::Desprotegido);
        break;
    case ResultadoSonda::ChaveSenha:
        mostrar(Situacao::Protegido);
        break;
    case ResultadoSonda::OutraChave:
        mostrar(Situacao::ChaveDiferente);
        break;
    }
}

// Records the state and applies its text and button settings.
void TSecaoChave::mostrar(Situacao situacao)
{
    m_atual = situacao;
    // Changes tag, caption and icon together, so that what the button says matches what proteger
    // will ask for.
    const auto botao = [this](int tag) {
        m_proteger->setProperty("tag", tag);
        m_proteger->setText(tag == 0 ? tr("Proteger...") : tr("Desproteger..."));
        m_proteger->setIcon(cadeado(tag == 0));
    };
    switch (situacao) {
    case Situacao::Desconhecida:
        m_situacao->setText(tr("desconhecida"));
        // Keeps the tag as it is and renews the caption alone.
        m_proteger->setText(m_proteger->property("tag").toInt() == 0 ? tr("Proteger...") : tr("Desproteger..."));
        break;
    case Situacao::ErroComunicacao:
        m_situacao->setText(tr("Erro comunic."));
        botao(0);
        break;
    case Situacao::NaoSuportada:
        m_situacao->setText(tr("N/A\r\n(versão não suporta)"));
        botao(0);
        // Must follow botao(0), which has just set the padlock icon again.
        m_proteger->setIcon(QIcon());
        m_proteger->setEnabled(false);
        break;
    case Situacao::Desprotegido:
        m_situacao->setText(tr("Desprotegido"));
        botao(0);
        break;
    case Situacao::Protegido:
        m_situacao->setText(tr("PROTEGIDO"));
        botao(1);
        m_proteger->setEnabled(true);
        break;
    case Situacao::ChaveDiferente:
        m_situacao->setText(tr("PROTEGIDO\n(chave diferente)"));
        botao(1);
        // The password button takes over here: the known key does not fit this device.
        m_proteger->setEnabled(false);
        m_entrarSenha->show();
        break;
    }
}

// Asks for the action and the password, changes the key and probes again. Leaving the dialog
// without confirming changes nothing.
void TSecaoChave::proteger()
{
    if (!m_contexto.VerificarComunicacao()) return;
    bool desproteger = false;
    std::string senha;
    if (!TFormProtegerChave::run(m_contexto.Janela(), m_proteger->property("tag").toInt() == 0, desproteger, senha))
        return;
    // A failure reaches the user through the handler's guard, and the box
    // keeps what it showed: the key did not change.
    TrocarChaveEquipamento(m_contexto.Conector(), desproteger ? std::string_view() : std::string_view(senha));
    // Reached if the change did not throw. The new state is read from the device instead of being
    // assumed.
    AtualizarCaixaChave(true);
}

void TSecaoChave::entrarSenha()
{
    if (!m_contexto.VerificarComunicacao()) return;
    std::string senha;
    if (!TFormEntrarSenha::run(m_contexto.Janela(), senha)) return;
    // Has to precede the refresh, whose probe takes its key from ChaveSenhaEquipamento. If the
    // device still answers to another key, the box shows ChaveDiferente again and the user can
    // retry.
    DefinirSenhaEquipamento(senha);
    AtualizarCaixaChave(true);
}

}  // namespace zeda
