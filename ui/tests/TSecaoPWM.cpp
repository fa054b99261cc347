#include "ui/tests/TSecaoPWM.h"

#include "app/PerifericosTestes.h"
#include "protocol/TConectorVTR1.h"
#include "support/Format.h"
#include "ui/common/Mensagens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zeda {

namespace {

// The Helion's model code: the only one with PWM channels.
constexpr int MODELO_PWM = 8;

[[maybe_unused]] const char* const MENSAGENS_PWM[] = {
    QT_TRANSLATE_NOOP("zeda::TSecaoPWM", "Valor inválido"),
};

}  // namespace

TSecaoPWM::TSecaoPWM(TContextoTestes& contexto, QWidget* parent) : TSecaoTestes(contexto, parent)
{
    setObjectName(QStringLiteral("secPWM"));
    m_grupo = new QGroupBox(this);
    m_grupo->setObjectName(QStringLiteral("grpPWM"));
    // Stays hidden until AoAtivar has looked at the device's model.
    m_grupo->setVisible(false);
    auto* grade = new QGridLayout(m_grupo);
    m_canal = new QComboBox(m_grupo);
    m_canal->setObjectName(QStringLiteral("cboCanalPWM"));
    m_dispositivo = new QLabel(m_grupo);
    m_dispositivo->setObjectName(QStringLiteral("lblDispositivoPWM"));
    const auto campo = [this](const char* nome) {
        auto* e = new QLineEdit(m_grupo);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    m_rotuloValorAtaque = new QLabel(m_grupo);
    m_valorAtaque = campo("edtValorAtaquePWM");
    m_rotuloTempoAtaque = new QLabel(m_grupo);
    m_tempoAtaque = campo("edtTempoAtaquePWM");
    m_notaAtaque = new QLabel(m_grupo);
    m_rotuloSustentacao = new QLabel(m_grupo);
    m_sustentacao = campo("edtValorSustentacaoPWM");
    m_rotuloDecair = new QLabel(m_grupo);
    m_decair = campo("edtTempoDecairPWM");
    m_notaDecair = new QLabel(m_grupo);
    m_hexa = new QCheckBox(m_grupo);
    m_hexa->setObjectName(QStringLiteral("chkHexaPWM"));
    m_ler = new QPushButton(m_grupo);
    m_ler->setObjectName(QStringLiteral("btnLerPWM"));
    m_alterar = new QPushButton(m_grupo);
    m_alterar->setObjectName(QStringLiteral("btnAlterarPWM"));
    m_testar = new QPushButton(m_grupo);
    m_testar->setObjectName(QStringLiteral("btnTestarPWM"));
    m_permanente = new QCheckBox(m_grupo);
    m_permanente->setObjectName(QStringLiteral("chkPermanentePWM"));

    grade->addWidget(m_canal, 0, 0, 1, 2);
    grade->addWidget(m_dispositivo, 0, 2, 1, 3);
    grade->addWidget(m_rotuloValorAtaque, 1, 0);
    grade->addWidget(m_valorAtaque, 1, 1);
    grade->addWidget(m_rotuloTempoAtaque, 1, 2);
    grade->addWidget(m_tempoAtaque, 1, 3);
    grade->addWidget(m_notaAtaque, 1, 4);
    grade->addWidget(m_rotuloSustentacao, 2, 0);
    grade->addWidget(m_sustentacao, 2, 1);
    grade->addWidget(m_rotuloDecair, 2, 2);
    grade->addWidget(m_decair, 2, 3);
    grade->addWidget(m_notaDecair, 2, 4);
    auto* botoes = new QHBoxLayout;
    // The element type is spelled out because the list mixes check boxes and push buttons, from
    // which a common pointer type cannot be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{m_hexa, m_ler, m_alterar, m_testar, m_permanente})
        botoes->addWidget(w);
    grade->addLayout(botoes, 3, 0, 1, 5);
    auto* geral = new QVBoxLayout(this);
    geral->setContentsMargins(0, 0, 0, 0);
    geral->addWidget(m_grupo);

    Retraduzir();
    m_canal->setCurrentIndex(0);
    atualizarDispositivo();
    // The activated signal comes from the user's choice, not from setCurrentIndex, so refilling
    // the list in Retraduzir does not start a read from the device.
    connect(m_canal, &QComboBox::activated, this, guarded([this] { canalEscolhido(); }));
    connect(m_ler, &QPushButton::clicked, this, guarded([this] { ler(); }));
    connect(m_alterar, &QPushButton::clicked, this, guarded([this] { alterar(); }));
    connect(m_testar, &QPushButton::clicked, this, guarded([this] { testar(); }));
    connect(m_hexa, &QCheckBox::toggled, this, guarded([this](bool hexa) { hexaMudou(hexa); }));
}

void TSecaoPWM::Retraduzir()
{
    m_grupo->setTitle(tr("Configurações PWM"));
    // Saved before clear(), which drops the selection. On the first call the list is still empty
    // and channel 0 is taken.
    const int escolhido = m_canal->count() ? m_canal->currentIndex() : 0;
    m_canal->clear();
    m_canal->addItems({tr("0 - Solenóide 1"), tr("1 - Solenóide 2"), tr("2 - Dispositivo 7"), tr("3 - Dispositivo 8")});
    m_canal->setCurrentIndex(escolhido);
    // The device label is cut from the item's text, so it has to be refreshed once the translated
    // items are in place.
    atualizarDispositivo();
    m_rotuloValorAtaque->setText(tr("Valor ataque:"));
    m_rotuloTempoAtaque->setText(tr("Tempo ataque:"));
    m_rotuloSustentacao->setText(tr("V. sustent.:"));
    m_rotuloDecair->setText(tr("T. decair:"));
    m_notaAtaque->setText(tr("(em ms)"));
    m_notaDecair->setText(tr("(em ms)"));
    m_hexa->setText(tr("Hexa"));
    m_ler->setText(tr("Ler"));
    m_alterar->setText(tr("Alterar"));
    m_testar->setText(tr("Testar"));
    m_permanente->setText(tr("Permanente"));
}

// The top bit of the model byte is masked off before the comparison: 0x88 & 0x7F gives 8, so 0x88
// and 0x08 both show the group.
void TSecaoPWM::AoAtivar()
{
    m_grupo->setVisible((m_contexto.Estado().modelo & 0x7F) == MODELO_PWM);
    atualizarDispositivo();
}

// The label names what the channel drives: the item's text after "n - ".
void TSecaoPWM::atualizarDispositivo()
{
    // Skips four characters, so "2 - Dispositivo 7" becomes "Dispositivo 7". Translated items must
    // keep a prefix of one digit, space, dash and space, or the label is cut in the wrong place.
    m_dispositivo->setText(m_canal->currentText().mid(4));
}

// The label always follows the choice, but the device is read only when it is active and the
// configuration page is in front. Otherwise the edits keep their contents until a read is asked
// for.
void TSecaoPWM::canalEscolhido()
{
    atualizarDispositivo();
    QTabWidget* abas = m_contexto.Paginas();
    if (m_contexto.Estado().ativo && abas && abas->currentWidget() == m_contexto.Pagina(PaginaTestes::Configuracao))
        ler();
}

// The whole profile is fetched before any edit is touched, so an exception during the read leaves
// the fields as they were. The values follow the hexa box; the times are written in decimal.
void TSecaoPWM::ler()
{
    const ParametrosPWM p = m_contexto.Conector().LerPWM(static_cast<std::uint16_t>(m_canal->currentIndex()));
    const bool hexa = m_hexa->isChecked();
    m_valorAtaque->setText(QString::fromStdString(TextoValorPWM(p.ValorAtaque, hexa)));
    m_sustentacao->setText(QString::fromStdString(TextoValorPWM(p.ValorSustentacao, hexa)));
    m_tempoAtaque->setText(QString::number(p.TempoAtaque));
    m_decair->setText(QString::number(p.TempoDecaimento));
}

void TSecaoPWM::hexaMudou(bool hexa)
{
    // By the time toggled arrives the box already has its new state, while the texts are still in
    // the old base. Hence !hexa: ticking the box passes false, as the texts were decimal until
    // then. The time edits are left out because they never change base.
    for (QLineEdit* campo : {m_valorAtaque, m_sustentacao})
        campo->setText(QString::fromStdString(TrocarBaseValorPWM(campo->text().toStdString(), !hexa)));
}

std::optional<std::uint16_t> TSecaoPWM::valorDe(QLineEdit* campo)
{
    // Only input errors are handled here; another exception passes on to the caller. The focus is
    // set after the message, so the user returns to the edit that was refused.
    try {
        return LerValorPWMValidado(campo->text().toStdString(), m_hexa->isChecked());
    } catch (const EEntradaTestes& e) {
        showMessage(m_contexto.Janela(), QCoreApplication::translate("zeda::TSecaoPWM", e.what()));
        campo->setFocus();
        return std::nullopt;
    }
}

// Reads and checks the four fields before anything is sent, so a refused one leaves the device's
// profile unchanged.
void TSecaoPWM::alterar()
{
    // Returns at the first bad value, so the user gets one message at a time and the focus stays
    // on that edit.
    const auto ataque = valorDe(m_valorAtaque);
    if (!ataque) return;
    const auto sustentacao = valorDe(m_sustentacao);
    if (!sustentacao) return;
    ParametrosPWM p;
    p.ValorAtaque = *ataque;
    p.ValorSustentacao = *sustentacao;
    // The limits are exactly the range of a 16-bit unsigned number, so the cast loses nothing
    // within them. Unlike valorDe, nothing here catches an error from LerInteiroCampo.
    p.TempoAtaque = static_cast<std::uint16_t>(LerInteiroCampo(m_tempoAtaque->text().toStdString(), 0, 65535));
    p.TempoDecaimento = static_cast<std::uint16_t>(LerInteiroCampo(m_decair->text().toStdString(), 0, 65535));
    const int canal = m_canal->currentIndex();
    // Without the permanent box the profile goes straight to the channel, and success shows no
    // message.
    if (!m_permanente->isChecked()) {
        m_contexto.Conector().AlterarPWM(static_cast<std::uint16_t>(canal), p);
        return;
    }
    // The permanent route turns the same profile into a named option. The message quotes the name
    // and value written, and appears only after GravarOpcao has returned.
    const OpcaoPWM opcao = MontarOpcaoPWM(canal, p, m_hexa->isChecked());
    m_contexto.Conector().GravarOpcao(opcao.Nome, opcao.Valor, FLAG_PERMANENTE);
    showMessage(m_contexto.Janela(), formatMessage(tr("Alterou opção no CA:\r\n%s=%s"), {opcao.Nome, opcao.Valor}));
}

// Uses the two times as they stand in the edits, saved to the device or not. The attack and
// sustain values are not read, so a bad one there does not prevent a test.
void TSecaoPWM::testar()
{
    const auto ataque = static_cast<std::uint16_t>(LerInteiroCampo(m_tempoAtaque->text().toStdString(), 0, 65535));
    const auto decair = static_cast<std::uint16_t>(LerInteiroCampo(m_decair->text().toStdString(), 0, 65535));
    // The message goes in as a callback, which leaves it to TestarCanalPWM when to show it;
    // control returns there once the message is closed.
    TestarCanalPWM(m_contexto.Conector(), m_canal->currentIndex(), ataque, decair, [this] {
        showMessage(m_contexto.Janela(),
                    tr("Testando solenóide da catraca.\r\nClique OK para voltar a operação normal."));
    });
}

}  // namespace zeda
