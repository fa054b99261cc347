/*
 * Shows the turnstile's report and drives its release buttons. A read, from the button or the
 * repeating timer, runs through LerRelatorio and InterpretarRelatorio into mostrar, which fills
 * the counters, the status bits and the sensors. A click on a direction button runs through
 * clicar, where ClicarBotaoCatraca plans the commands, the timer action and the new button states.
 * Both paths, and the one-shot m_timerLimpar, end in definirBotoes, so the three buttons are the
 * state they share. The last status word and the flags m_lido and m_girando are kept so that
 * Retraduzir can rebuild the texts without a new read.
 */
#include "ui/tests/TSecaoCatraca.h"

#include "protocol/TConectorVTR1.h"
#include "ui/common/Mensagens.h"
#include "ui/tests/AspectoRotulo.h"
#include "ui/tests/RotinasTestes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zeda {

namespace {

constexpr int INTERVALO_RELATORIO_MS = 500;
// Four rows of two directions hold bits 0 to 7; bit 8 belongs to no direction and gets a row of
// its own.
constexpr int LINHAS_STATUS = 4;
constexpr int BIT_FALHA_SENSOR = 8;

// Builds one indicator label owned by pai. It keeps the neutral look until mostrar applies a bit
// from a report to it.
QLabel* rotuloBit(QWidget* pai, const QString& nome, const QString& texto)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(26);
    l->setFrameShape(QFrame::StyledPanel);
    AplicarAspecto(l, AspectoRotulo::Neutro);
    return l;
}

// Checkable, so the button stays down after a click and clicked carries its new state, which
// clicar receives as abaixado.
QPushButton* botaoDirecao(QWidget* pai, const char* nome)
{
    auto* b = new QPushButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setCheckable(true);
    return b;
}

}  // namespace

TSecaoCatraca::TSecaoCatraca(TContextoTestes& contexto, QWidget* parent) : TSecaoTestes(contexto, parent)
{
    setObjectName(QStringLiteral("secCatraca"));
    m_timerAtualizar = new QTimer(this);
    m_timerAtualizar->setObjectName(QStringLiteral("tmrAtualizarCatraca"));
    m_timerAtualizar->setInterval(INTERVALO_RELATORIO_MS);
    m_timerLimpar = new QTimer(this);
    m_timerLimpar->setObjectName(QStringLiteral("tmrLimparCatraca"));
    m_timerLimpar->setSingleShot(true);
    connect(m_timerAtualizar, &QTimer::timeout, this, guarded([this] { LerRelatorio(); }));
    // Only the button states of the result are applied here; running out of time sends nothing to
    // the device.
    connect(m_timerLimpar, &QTimer::timeout, this, [this] {
        const PassosCatraca p = ExpirarTimerCatraca();
        m_timerLimpar->stop();
        definirBotoes(p.botoes);
    });

    // The criar... methods use m_grupo as the parent of their groups, so it must exist before they
    // are called.
    m_grupo = new QGroupBox(this);
    m_grupo->setObjectName(QStringLiteral("grbRelatorioCatraca"));
    m_ler = new QPushButton(m_grupo);
    m_ler->setObjectName(QStringLiteral("btnLerRelatorio"));
    m_continuo = new QCheckBox(m_grupo);
    m_continuo->setObjectName(QStringLiteral("chkAtualizarCatraca"));
    m_erro = new QLabel(m_grupo);
    m_erro->setObjectName(QStringLiteral("lblCatracaErroAtualizar"));
    m_erro->setWordWrap(true);
    connect(m_ler, &QPushButton::clicked, this, guarded([this] { LerRelatorio(); }));
    // Listens to toggled and not clicked, so that the setChecked(false) in AoDesativar stops the
    // timer too. The first automatic read comes one interval after ticking, not at once.
    connect(m_continuo, &QCheckBox::toggled, this, [this](bool ligado) {
        if (ligado) {
            m_timerAtualizar->start();
        } else {
            m_timerAtualizar->stop();
        }
    });

    auto* alto = new QHBoxLayout;
    alto->addWidget(criarContadores());
    auto* lado = new QVBoxLayout;
    lado->addWidget(criarStatus());
    lado->addWidget(criarSensores());
    alto->addLayout(lado);
    auto* leitura = new QHBoxLayout;
    leitura->addWidget(m_ler);
    leitura->addWidget(m_continuo);
    leitura->addStretch();
    auto* v = new QVBoxLayout(m_grupo);
    v->addLayout(alto);
    v->addLayout(leitura);
    v->addWidget(m_erro);
    v->addWidget(criarAcionar());

    auto* pagina = new QVBoxLayout(this);
    pagina->addWidget(m_grupo);
    pagina->addStretch();
    // Writes to labels and buttons made by all four criar... methods, so it can only run once they
    // are done.
    Retraduzir();
}

// Builds five rows from four counters and five reset boxes. The order of m_zerar matters:
// LerRelatorio passes the boxes by index as the arguments of FlagsZerarCatraca.
QGroupBox* TSecaoCatraca::criarContadores()
{
    auto* g = new QGroupBox(m_grupo);
    g->setObjectName(QStringLiteral("grbContadoresCatraca"));
    auto* grade = new QGridLayout(g);
    const char* campos[] = {"edtPassagens1", "edtPassagens2", "edtNaoAutorizadas1", "edtNaoAutorizadas2"};
    const char* zerar[] = {"chkZerarPassagens1", "chkZerarPassagens2", "chkZerarNaoAutorizadas1",
                           "chkZerarNaoAutorizadas2", "chkZerarStatus"};
    m_rotuloZerar = new QLabel(g);
    grade->addWidget(m_rotuloZerar, 0, 2);
    for (std::size_t i = 0; i < m_zerar.size(); ++i) {
        // Row 0 holds the "Zerar" heading, so entry i goes in row i + 1.
        const int linha = static_cast<int>(i) + 1;
        m_rotulosContadores[i] = new QLabel(g);
        grade->addWidget(m_rotulosContadores[i], linha, 0);
        // The fifth row, for the status, has a label and a reset box but no counter field, because
        // m_contadores has only four entries.
        if (i < m_contadores.size()) {
            m_contadores[i] = new QLineEdit(g);
            m_contadores[i]->setObjectName(QString::fromLatin1(campos[i]));
            m_contadores[i]->setReadOnly(true);
            m_contadores[i]->setMaximumWidth(90);
            grade->addWidget(m_contadores[i], linha, 1);
        }
        m_zerar[i] = new QCheckBox(g);
        m_zerar[i]->setObjectName(QString::fromLatin1(zerar[i]));
        grade->addWidget(m_zerar[i], linha, 2, Qt::AlignCenter);
    }
    return g;
}

// Places each label at the index of its bit in m_status, which lets mostrar walk the report's bits
// with a single index.
QGroupBox* TSecaoCatraca::criarStatus()
{
    m_grbStatus = new QGroupBox(m_grupo);
    m_grbStatus->setObjectName(QStringLiteral("grbStatusCatraca"));
    auto* grade = new QGridLayout(m_grbStatus);
    grade->setSpacing(2);
    for (int c = 0; c < 2; ++c) {
        m_colunasStatus[static_cast<std::size_t>(c)] = new QLabel(m_grbStatus);
        grade->addWidget(m_colunasStatus[static_cast<std::size_t>(c)], 0, c + 1, Qt::AlignCenter);
    }
    for (int r = 0; r < LINHAS_STATUS; ++r) {
        m_linhasStatus[static_cast<std::size_t>(r)] = new QLabel(m_grbStatus);
        grade->addWidget(m_linhasStatus[static_cast<std::size_t>(r)], r + 1, 0);
        // Odd bits are direction 1, even bits direction 2, two per row.
        for (int c = 0; c < 2; ++c) {
            // For row 2, the first column gets 2 * 2 + 1 = bit 5 and the second gets bit 4, so
            // direction 1 stands on the left although its bit is the higher one.
            const int bit = 2 * r + (c == 0 ? 1 : 0);
            QLabel* l = rotuloBit(m_grbStatus, QStringLiteral("lblStatusCatraca%1").arg(bit, 2, 10, QLatin1Char('0')),
                                  QString::number(bit));
            m_status[static_cast<std::size_t>(bit)] = l;
            grade->addWidget(l, r + 1, c + 1);
        }
    }
    // The loop above fills entries 0 to 7 only. This entry must be set as well, since Retraduzir
    // and mostrar use it without checking for null. Its text comes from Retraduzir.
    m_status[BIT_FALHA_SENSOR] = rotuloBit(m_grbStatus, QStringLiteral("lblStatusCatraca08"), {});
    // Row 5, below the heading and the four rows, across all three columns.
    grade->addWidget(m_status[BIT_FALHA_SENSOR], LINHAS_STATUS + 1, 0, 1, 3);
    return m_grbStatus;
}

// The two sensor labels carry fixed digits; the direction label and the interpretation stay blank
// until Retraduzir sets them.
QGroupBox* TSecaoCatraca::criarSensores()
{
    m_grbSensores = new QGroupBox(m_grupo);
    m_grbSensores->setObjectName(QStringLiteral("grbSensoresCatraca"));
    m_sensor1 = rotuloBit(m_grbSensores, QStringLiteral("lblSensorCatraca1"), QStringLiteral("1"));
    m_sensor2 = rotuloBit(m_grbSensores, QStringLiteral("lblSensorCatraca2"), QStringLiteral("2"));
    m_sentido = rotuloBit(m_grbSensores, QStringLiteral("lblSensorCatracaSentido"), {});
    m_interpretacao = new QLabel(m_grbSensores);
    m_interpretacao->setObjectName(QStringLiteral("lblInterpretacaoSensores"));
    auto* h = new QHBoxLayout(m_grbSensores);
    h->addWidget(m_sensor1);
    h->addWidget(m_sensor2);
    h->addWidget(m_sentido);
    h->addWidget(m_interpretacao);
    h->addStretch();
    return m_grbSensores;
}

// Builds the release controls. The time starts as 1000 and is read again at each click, so editing
// it does not affect a release already counting down.
QGroupBox* TSecaoCatraca::criarAcionar()
{
    m_grbAcionar = new QGroupBox(m_grupo);
    m_grbAcionar->setObjectName(QStringLiteral("grbAcionarCatraca"));
    m_rotuloPor = new QLabel(m_grbAcionar);
    m_tempo = new QLineEdit(QStringLiteral("1000"), m_grbAcionar);
    m_tempo->setObjectName(QStringLiteral("edtTempoAcionarCatraca"));
    m_tempo->setMaximumWidth(70);
    m_sentido1 = botaoDirecao(m_grbAcionar, "btnSentido1");
    m_sentido2 = botaoDirecao(m_grbAcionar, "btnSentido2");
    m_ambos = botaoDirecao(m_grbAcionar, "btnAmbos");
    // clicked, not toggled: the buttons the page moves itself send nothing.
    connect(m_sentido1, &QPushButton::clicked, this,
            guarded([this](bool abaixado) { clicar(BotaoCatraca::Sentido1, abaixado); }));
    connect(m_sentido2, &QPushButton::clicked, this,
            guarded([this](bool abaixado) { clicar(BotaoCatraca::Sentido2, abaixado); }));
    connect(m_ambos, &QPushButton::clicked, this,
            guarded([this](bool abaixado) { clicar(BotaoCatraca::Ambos, abaixado); }));
    auto* h = new QHBoxLayout(m_grbAcionar);
    h->addWidget(m_rotuloPor);
    h->addWidget(m_tempo);
    h->addWidget(m_sentido1);
    h->addWidget(m_sentido2);
    h->addWidget(m_ambos);
    h->addStretch();
    return m_grbAcionar;
}

void TSecaoCatraca::Retraduzir()
{
    m_grupo->setTitle(tr("Relatório catraca"));
    m_rotulosContadores[0]->setText(tr("Passagens Sentido 1:"));
    m_rotulosContadores[1]->setText(tr("Passagens Sentido 2:"));
    m_rotulosContadores[2]->setText(tr("P.S.1 não autorizadas:"));
    m_rotulosContadores[3]->setText(tr("P.S.2 não autorizadas:"));
    m_rotulosContadores[4]->setText(tr("Status:"));
    m_rotuloZerar->setText(tr("Zerar"));
    // Before the first report there is no status word to show; afterwards the title is rebuilt
    // from the stored one, so a language change keeps it.
    m_grbStatus->setTitle(m_lido ? tr("Status catraca = $") + m_palavraStatus : tr("Status catraca"));
    m_colunasStatus[0]->setText(tr("Sentido 1"));
    m_colunasStatus[1]->setText(tr("Sentido 2"));
    m_linhasStatus[0]->setText(tr("Permitida:"));
    m_linhasStatus[1]->setText(tr("Registrada:"));
    m_linhasStatus[2]->setText(tr("Reg.não autoriz.:"));
    m_linhasStatus[3]->setText(tr("Falha mecânica:"));
    m_status[BIT_FALHA_SENSOR]->setText(tr("Falha sensor"));
    m_grbSensores->setTitle(tr("Sensores"));
    m_sentido->setText(tr("Sentido"));
    // Three cases: nothing read yet, turning, or at rest. Without m_lido, the starting value of
    // m_girando would be shown as "at rest" before any report.
    if (!m_lido) {
        m_interpretacao->setText(tr("(?)"));
    } else {
        m_interpretacao->setText(m_girando ? tr("(girando)") : tr("(repouso)"));
    }
    m_ler->setText(tr("Ler relatório"));
    m_continuo->setText(tr("Atualizar continuamente"));
    m_grbAcionar->setTitle(tr("Acionar catraca para teste"));
    m_rotuloPor->setText(tr("por:"));
    m_sentido1->setText(tr("Sentido 1"));
    m_sentido1->setToolTip(tr("Aciona no Sentido 1 (dispositivo 5)"));
    m_sentido2->setText(tr("Sentido 2"));
    m_sentido2->setToolTip(tr("Aciona no Sentido 2 (dispositivo 6)"));
    m_ambos->setText(tr("Ambos"));
}

// Serves both the button and the repeating timer. If the guard refuses, the display stays as it
// was.
void TSecaoCatraca::LerRelatorio()
{
    if (!m_contexto.VerificarComunicacao()) return;
    // The boxes are read at each call and are not unticked afterwards, so a ticked box goes along
    // with every read, in continuous mode too.
    const std::uint16_t flags =
        FlagsZerarCatraca(m_zerar[0]->isChecked(), m_zerar[1]->isChecked(), m_zerar[2]->isChecked(),
                          m_zerar[3]->isChecked(), m_zerar[4]->isChecked());
    RelatorioCatraca r;
    try {
        // A failure ends in the m_erro label instead of leaving the method. The values of the last
        // good report stay on screen, and a continuous reading goes on with its next tick.
        r = m_contexto.Conector().LerRelatorioCatraca(flags);
    } catch (const std::exception& e) {
        m_erro->setText(tr("ERRO: ") + QString::fromUtf8(e.what()));
        return;
    }
    m_erro->clear();
    mostrar(InterpretarRelatorio(r));
}

// Shows a whole report. m_lido turns true here and is not reset, so from now on Retraduzir uses
// the stored values.
void TSecaoCatraca::mostrar(const VisaoCatraca& v)
{
    m_lido = true;
    for (std::size_t i = 0; i < m_contadores.size(); ++i)
        m_contadores[i]->setText(QString::number(v.contadores[i]));
    m_palavraStatus = QString::fromStdString(v.status);
    m_grbStatus->setTitle(tr("Status catraca = $") + m_palavraStatus);
    // n is the bit number, so bitsStatus must be ordered as m_status is.
    for (std::size_t n = 0; n < m_status.size(); ++n)
        AplicarBit(m_status[n], v.bitsStatus[n]);
    // The new button states depend on the present ones as well as on the report, so the buttons
    // are read before they are set.
    definirBotoes(BotoesAposRelatorio(botoes(), v));
    AplicarBit(m_sensor1, v.sensor1);
    AplicarBit(m_sensor2, v.sensor2);
    AplicarBit(m_sentido, v.sentido);
    m_girando = v.girando;
    m_interpretacao->setText(m_girando ? tr("(girando)") : tr("(repouso)"));
}

BotoesCatraca TSecaoCatraca::botoes() const
{
    return {m_sentido1->isChecked(), m_sentido2->isChecked(), m_ambos->isChecked()};
}

// setChecked does not emit clicked, the signal the buttons are connected to, so moving them here
// sends no command.
void TSecaoCatraca::definirBotoes(const BotoesCatraca& b)
{
    m_sentido1->setChecked(b.sentido1);
    m_sentido2->setChecked(b.sentido2);
    m_ambos->setChecked(b.ambos);
}

// Rebuilds the state before the click, because ClicarBotaoCatraca plans from that state. With all
// three up, a click on Sentido 1 makes botoes() return {true, false, false}; abaixado is true, so
// that entry becomes false and antes is {false, false, false}. The same value is what the buttons
// return to on refusal or failure.
void TSecaoCatraca::clicar(BotaoCatraca botao, bool abaixado)
{
    // The click already moved the button; the state before it is the other way.
    BotoesCatraca antes = botoes();
    (botao == BotaoCatraca::Sentido1   ? antes.sentido1
     : botao == BotaoCatraca::Sentido2 ? antes.sentido2
                                       : antes.ambos) = !abaixado;
    try {
        if (!m_contexto.VerificarComunicacao()) {
            // The click has already moved the button, so a refusal must put it back.
            definirBotoes(antes);
            return;
        }
        // The limits 0 and 0xFFFF are the range of uint16_t, so a number within them passes the
        // cast unchanged.
        const auto tempo = static_cast<std::uint16_t>(LerNumeroCampo(m_tempo->text().toStdString(), 0, 0xFFFF));
        const PassosCatraca p = ClicarBotaoCatraca(antes, botao, abaixado, tempo);
        for (const Acionamento& a : p.comandos)
            Enviar(m_contexto.Conector(), a);
        // The timer and the buttons change only after every command was sent; an exception in the
        // loop above skips both.
        aplicarTimer(p.timer, tempo);
        definirBotoes(p.botoes);
    } catch (...) {
        // What the device did not take is not shown as done.
        definirBotoes(antes);
        throw;
    }
}

// Any value other than Reiniciar and Parar leaves a countdown in progress untouched. tempo is
// converted to the milliseconds that QTimer expects.
void TSecaoCatraca::aplicarTimer(TimerCatraca timer, std::uint16_t tempo)
{
    if (timer == TimerCatraca::Reiniciar) {
        m_timerLimpar->stop();
        m_timerLimpar->start(MS_POR_CENTESIMO * tempo);
    } else if (timer == TimerCatraca::Parar) {
        m_timerLimpar->stop();
    }
}

// Ends continuous reading but leaves m_timerLimpar running, so that buttons still down come up
// when their time is over.
void TSecaoCatraca::AoDesativar()
{
    m_continuo->setChecked(false);
    m_timerAtualizar->stop();
}

// On closing, the countdown for the buttons is stopped too, since there is no page left to update.
void TSecaoCatraca::AoFechar()
{
    AoDesativar();
    m_timerLimpar->stop();
}

}  // namespace zeda
