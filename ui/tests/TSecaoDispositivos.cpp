/*
 * Shows the device's sensors as numbered labels, switches its outputs one by one and fires pulse
 * trains at a chosen output. LerSensores is the single reading path: the button asks for a
 * complete reading that also refreshes the output frames, while the timer refreshes the sensors
 * alone. The continuous checkbox is the switch for that timer, so leaving the page, closing the
 * window or a device notification stops the polling by unchecking it. Commands started by the user
 * first pass VerificarComunicacao and then go through the context's connector.
 */
#include "ui/tests/TSecaoDispositivos.h"

#include "app/PainelDispositivos.h"
#include "protocol/TConectorVTR1.h"
#include "protocol/TNotificacaoVTR1.h"
#include "ui/common/Mensagens.h"
#include "ui/common/TNotificador.h"
#include "ui/main/TFormMostrarGrupo.h"
#include "ui/tests/AspectoRotulo.h"
#include "ui/tests/TFrameLigaDesliga.h"

#include <QCheckBox>
#include <QCoreApplication>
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

// Polling periods of the timer; each tick is one sensor reading, so the short period means up to
// 20 readings a second instead of 2.
constexpr int INTERVALO_NORMAL_MS = 500;
constexpr int INTERVALO_RAPIDO_MS = 50;
constexpr int SENSORES_POR_LINHA = 8;
constexpr int SENSORES_NEUTROS_NA_FALHA = 16;  // the device's own inputs; 16..23 keep their look
constexpr int BOTOES_TREM = 16;

// Starting values of one output frame. nome is the untranslated source text, looked up only when
// shown; tempo is the initial text of the time field, in hundredths of a second.
struct SaidaPadrao {
    const char* nome;
    const char* tempo;
};

// The position sets the device number: entry i belongs to device i + 1, so device 4 is "Buzzer"
// with 30, or 0.3 s. Reordering the entries would attach names and times to other outputs. The
// names are marked under the TFrameLigaDesliga context, and dica must look them up under that same
// context to find the translation.
constexpr std::array<SaidaPadrao, NUM_SAIDAS_PAINEL> SAIDAS = {{
    {QT_TRANSLATE_NOOP("zeda::TFrameLigaDesliga", "Led verde"), "100"},
    {QT_TRANSLATE_NOOP("zeda::TFrameLigaDesliga", "Led vermelho"), "100"},
    {QT_TRANSLATE_NOOP("zeda::TFrameLigaDesliga", "Backlight"), "100"},
    {QT_TRANSLATE_NOOP("zeda::TFrameLigaDesliga", "Buzzer"), "30"},
    {QT_TRANSLATE_NOOP("zeda::TFrameLigaDesliga", "Acionamento1"), "100"},
    {QT_TRANSLATE_NOOP("zeda::TFrameLigaDesliga", "Acionamento2"), "100"},
    {QT_TRANSLATE_NOOP("zeda::TFrameLigaDesliga", "Acionamento3"), "100"},
    {QT_TRANSLATE_NOOP("zeda::TFrameLigaDesliga", "Acionamento4"), "100"},
}};

// Tooltip of a numbered pulse train button, for devices 1 to 16. Devices 5 to 12 subtract 4 and 13
// to 16 subtract 8, so 5 gives relay 1, while 9 and 13 both give relay 5, shown as
// "A05-Acionamento 5".
QString dica(int dispositivo)
{
    // 1..4 are the first output frames' own devices, named as they are.
    if (dispositivo >= 1 && dispositivo <= 4)
        return QCoreApplication::translate("zeda::TFrameLigaDesliga",
                                           SAIDAS[static_cast<std::size_t>(dispositivo - 1)].nome);
    // 13..16 name the same relays as 9..12.
    const int rele = dispositivo <= 12 ? dispositivo - 4 : dispositivo - 8;
    return TSecaoDispositivos::tr("A%1-Acionamento %2").arg(rele, 2, 10, QLatin1Char('0')).arg(rele);
}

// Inputs with a known wiring get their own text, the others below 16 just their number. From 16 on
// the result is empty, so those labels show no tooltip.
QString dicaSensor(int n)
{
    switch (n) {
    case 8:
        return TSecaoDispositivos::tr("Sensor 8 (catraca entrada)");
    case 9:
        return TSecaoDispositivos::tr("Sensor 9 (catraca saída)");
    case 12:
        return TSecaoDispositivos::tr("Sensor 12 (GIO IN1)");
    case 13:
        return TSecaoDispositivos::tr("Sensor 13 (GIO IN2)");
    case 14:
        return TSecaoDispositivos::tr("Sensor 14 (GIO IN3)");
    case 15:
        return TSecaoDispositivos::tr("Sensor 15 (GIO IN4)");
    default:
        break;
    }
    if (n < 16) return TSecaoDispositivos::tr("Sensor %1").arg(n);
    return {};
}

QLineEdit* campo(QWidget* pai, const char* nome, const char* texto)
{
    auto* e = new QLineEdit(QString::fromLatin1(texto), pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaximumWidth(70);
    return e;
}

}  // namespace

TSecaoDispositivos::TSecaoDispositivos(TContextoTestes& contexto, QWidget* parent) : TSecaoTestes(contexto, parent)
{
    setObjectName(QStringLiteral("secDispositivos"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrAtualizarSensores"));
    m_timer->setInterval(INTERVALO_NORMAL_MS);
    // The tick needs no guarded wrapper for a failed reading: LerSensores catches std::exception
    // itself and shows it in the page, without a message for each tick.
    connect(m_timer, &QTimer::timeout, this, [this] { LerSensores(false); });

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(criarSensores());
    esquerda->addWidget(criarSaidas());
    esquerda->addStretch();
    auto* direita = new QVBoxLayout;
    direita->addWidget(criarTremPulso());
    direita->addStretch();
    auto* pagina = new QHBoxLayout(this);
    pagina->addLayout(esquerda, 3);
    pagina->addLayout(direita, 2);
    // Has to come last, since it sets texts on the widgets that the three criar methods create.
    Retraduzir();
}

QGroupBox* TSecaoDispositivos::criarSensores()
{
    m_grbSensores = new QGroupBox(this);
    m_grbSensores->setObjectName(QStringLiteral("grbSensores"));
    auto* grade = new QGridLayout;
    grade->setSpacing(2);
    // The index n is at once the label's number, its place in m_sensores and the bit LerSensores
    // tests for it. Sensor 17 lands in row 2, column 1, both counted from 0.
    for (int n = 0; n < NUM_SENSORES; ++n) {
        auto* l = new QLabel(QString::number(n), m_grbSensores);
        l->setObjectName(QStringLiteral("lblSensor%1").arg(n, 2, 10, QLatin1Char('0')));
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(26);
        l->setFrameShape(QFrame::StyledPanel);
        AplicarAspecto(l, AspectoRotulo::Neutro);
        grade->addWidget(l, n / SENSORES_POR_LINHA, n % SENSORES_POR_LINHA);
        m_sensores[static_cast<std::size_t>(n)] = l;
    }
    m_erroLeitura = new QLabel(QStringLiteral("---"), m_grbSensores);
    m_erroLeitura->setObjectName(QStringLiteral("lblErroLeitura"));
    m_erroLeitura->setWordWrap(true);
    m_ler = new QPushButton(m_grbSensores);
    m_ler->setObjectName(QStringLiteral("btnLerSensores"));
    m_continuo = new QCheckBox(m_grbSensores);
    m_continuo->setObjectName(QStringLiteral("chkAtualizarSensoresContinuamente"));
    m_agressivo = new QCheckBox(m_grbSensores);
    m_agressivo->setObjectName(QStringLiteral("chkAgressivo"));
    // Speed only matters while polling, so continuo enables this box together with the timer.
    m_agressivo->setEnabled(false);

    // The argument true makes this a complete reading, which also brings the output frames in line
    // with the device.
    connect(m_ler, &QPushButton::clicked, this, guarded([this] {
                if (!m_contexto.VerificarComunicacao()) return;
                LerSensores(true);
            }));
    connect(m_continuo, &QCheckBox::toggled, this, [this](bool ligado) { continuo(ligado); });
    // setInterval on a running QTimer takes effect at once, and on a stopped one it is kept for
    // the next start. The box keeps its tick while disabled, so polling switched on again resumes
    // at the speed last chosen.
    connect(m_agressivo, &QCheckBox::toggled, this,
            [this](bool rapido) { m_timer->setInterval(rapido ? INTERVALO_RAPIDO_MS : INTERVALO_NORMAL_MS); });

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(m_ler);
    botoes->addWidget(m_continuo);
    botoes->addWidget(m_agressivo);
    botoes->addStretch();
    auto* v = new QVBoxLayout(m_grbSensores);
    v->addLayout(grade);
    v->addWidget(m_erroLeitura);
    v->addLayout(botoes);
    return m_grbSensores;
}

QGroupBox* TSecaoDispositivos::criarSaidas()
{
    m_grbSaidas = new QGroupBox(this);
    m_grbSaidas->setObjectName(QStringLiteral("grbDispositivos"));
    auto* v = new QVBoxLayout(m_grbSaidas);
    v->setSpacing(2);
    // Starts at 1 because d is the device number handed to the frame; only the lookup in SAIDAS
    // counts from 0. The group box owns the frames as their parent, and m_saidas just refers to
    // them.
    for (int d = 1; d <= NUM_SAIDAS_PAINEL; ++d) {
        const SaidaPadrao& s = SAIDAS[static_cast<std::size_t>(d - 1)];
        // The communication check is passed as a function, so the frame gets the answer at the
        // moment it asks and not the one valid when the page was built.
        auto* f = new TFrameLigaDesliga(
            m_contexto.Conector(), [this] { return m_contexto.VerificarComunicacao(); }, d, s.nome,
            QString::fromLatin1(s.tempo), m_grbSaidas);
        m_saidas.push_back(f);
        v->addWidget(f);
    }
    m_tempos = new QLabel(m_grbSaidas);
    m_tempos->setObjectName(QStringLiteral("lblTempos"));
    v->addWidget(m_tempos);
    m_desligarTodos = new QPushButton(m_grbSaidas);
    m_desligarTodos->setObjectName(QStringLiteral("btnDesligarTodos"));
    m_catraca = new QPushButton(m_grbSaidas);
    m_catraca->setObjectName(QStringLiteral("btnCatraca"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(m_desligarTodos);
    botoes->addWidget(m_catraca);
    botoes->addStretch();
    v->addLayout(botoes);
    connect(m_desligarTodos, &QPushButton::clicked, this, guarded([this] { desligarTodos(); }));
    connect(m_catraca, &QPushButton::clicked, this, guarded([this] { mostrarCatraca(); }));
    return m_grbSaidas;
}

QGroupBox* TSecaoDispositivos::criarTremPulso()
{
    m_grbTrem = new QGroupBox(this);
    m_grbTrem->setObjectName(QStringLiteral("grbTremPulso"));
    m_tempo1 = campo(m_grbTrem, "edtTempo1", "100");
    m_tempo2 = campo(m_grbTrem, "edtTempo2", "100");
    m_ciclos = campo(m_grbTrem, "edtCiclos", "1");
    m_iniciaLigado = new QCheckBox(m_grbTrem);
    m_iniciaLigado->setObjectName(QStringLiteral("chkIniciaLigado"));
    m_iniciaLigado->setChecked(true);
    m_dispositivo = campo(m_grbTrem, "edtDispositivo", "");
    m_tremGenerico = new QPushButton(m_grbTrem);
    m_tremGenerico->setObjectName(QStringLiteral("btnTremGenerico"));

    auto* campos = new QGridLayout;
    QLineEdit* edits[] = {m_tempo1, m_tempo2, m_ciclos};
    for (int i = 0; i < 3; ++i) {
        m_rotulosTrem[static_cast<std::size_t>(i)] = new QLabel(m_grbTrem);
        campos->addWidget(m_rotulosTrem[static_cast<std::size_t>(i)], i, 0);
        campos->addWidget(edits[i], i, 1);
    }
    campos->addWidget(m_iniciaLigado, 3, 0, 1, 2);

    auto* grade = new QGridLayout;
    grade->setSpacing(2);
    for (int d = 1; d <= BOTOES_TREM; ++d) {
        auto* b = new QPushButton(QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')), m_grbTrem);
        b->setObjectName(QStringLiteral("btnTrem%1").arg(d, 2, 10, QLatin1Char('0')));
        // The tag is the device number, read back by the click handler and by Retraduzir for the
        // tooltip. The button's caption is only its two-digit form.
        b->setProperty("tag", d);
        b->setMaximumWidth(40);
        // Four buttons to a row: device 6 goes to row 1, column 1, counted from 0.
        grade->addWidget(b, (d - 1) / 4, (d - 1) % 4);
        connect(b, &QPushButton::clicked, this,
                guarded([this, b] { acionarTrem(QString::number(b->property("tag").toInt())); }));
        m_botoesTrem.push_back(b);
    }
    // Sends the typed text as it stands, where the numbered buttons send their tag; both share the
    // times, cycles and initial state above.
    connect(m_tremGenerico, &QPushButton::clicked, this, guarded([this] { acionarTrem(m_dispositivo->text()); }));

    // The fourth label is made outside the loop because it sits in the row of the generic button,
    // not in the grid of the times.
    m_rotulosTrem[3] = new QLabel(m_grbTrem);
    auto* generico = new QHBoxLayout;
    generico->addWidget(m_rotulosTrem[3]);
    generico->addWidget(m_dispositivo);
    generico->addWidget(m_tremGenerico);
    generico->addStretch();
    auto* v = new QVBoxLayout(m_grbTrem);
    v->addLayout(campos);
    v->addLayout(grade);
    v->addLayout(generico);
    return m_grbTrem;
}

void TSecaoDispositivos::Retraduzir()
{
    m_grbSensores->setTitle(tr("Sensores"));
    for (int n = 0; n < NUM_SENSORES; ++n)
        m_sensores[static_cast<std::size_t>(n)]->setToolTip(dicaSensor(n));
    m_ler->setText(tr("Ler"));
    m_continuo->setText(tr("Atualizar automaticamente"));
    m_agressivo->setText(tr("mais rapidamente"));
    m_grbSaidas->setTitle(tr("Dispositivos"));
    for (TFrameLigaDesliga* f : m_saidas)
        f->Retraduzir();
    m_tempos->setText(tr("tempos em centésimos de seg."));
    m_desligarTodos->setText(tr("Desligar todos"));
    m_catraca->setText(tr("Catraca..."));
    m_grbTrem->setTitle(tr("Acionamento / Trem de pulso"));
    m_rotulosTrem[0]->setText(tr("Tempo 1:"));
    m_rotulosTrem[1]->setText(tr("Tempo 2:"));
    m_rotulosTrem[2]->setText(tr("Ciclos:"));
    m_rotulosTrem[3]->setText(tr("Dispositivo:"));
    m_iniciaLigado->setText(tr("Inicia ligado"));
    m_tremGenerico->setText(tr("Acionar"));
    for (QPushButton* b : m_botoesTrem)
        b->setToolTip(dica(b->property("tag").toInt()));
}

// One reading carries inputs and outputs as bit masks. With Entradas equal to 8, only sensor 3
// shows as on, since (8 >> 3) & 1 is 1. A timed reading passes false and leaves the output frames
// as they are.
void TSecaoDispositivos::LerSensores(bool completo)
{
    try {
        const LeituraSensores s = m_contexto.Conector().LerSensores();
        for (int n = 0; n < NUM_SENSORES; ++n)
            AplicarBit(m_sensores[static_cast<std::size_t>(n)], (s.Entradas >> n) & 1);
        // A successful reading clears the error of an earlier one, so the text lasts only as long
        // as the failure.
        m_erroLeitura->clear();
        if (completo) {
            // The bit is the device number itself, not the number minus 1: Saidas equal to 18 has
            // bits 1 and 4 set, so devices 1 and 4 show as on. Bit 0 belongs to no frame.
            for (TFrameLigaDesliga* f : m_saidas)
                f->MostrarEstado((s.Saidas >> f->Dispositivo()) & 1);
        }
    } catch (const std::exception& e) {
        // The error ends here and the timer is left running, so polling recovers by itself when
        // the device answers again. The output frames keep their last state.
        m_erroLeitura->setText(tr("ERRO: ") + QString::fromUtf8(e.what()));
        for (int n = 0; n < SENSORES_NEUTROS_NA_FALHA; ++n)
            AplicarAspecto(m_sensores[static_cast<std::size_t>(n)], AspectoRotulo::Neutro);
    }
}

// Runs from the checkbox's toggled signal, so code that wants to stop the polling unchecks the
// box, and box and timer stay in agreement.
void TSecaoDispositivos::continuo(bool ligado)
{
    m_agressivo->setEnabled(ligado);
    if (ligado) {
        m_timer->start();
    } else {
        m_timer->stop();
    }
}

void TSecaoDispositivos::acionarTrem(const QString& dispositivo)
{
    if (!m_contexto.VerificarComunicacao()) return;
    // All the texts become one Acionamento before Enviar is reached, so the device gets the whole
    // train as a single command built from the form's current values.
    const Acionamento a =
        LerTremPulso(dispositivo.toStdString(), m_iniciaLigado->isChecked(), m_tempo1->text().toStdString(),
                     m_tempo2->text().toStdString(), m_ciclos->text().toStdString());
    Enviar(m_contexto.Conector(), a);
}

// Communication is checked once for the whole sequence; then the frames are switched off in device
// order, and the device's messages are cleared last.
void TSecaoDispositivos::desligarTodos()
{
    if (!m_contexto.VerificarComunicacao()) return;
    for (TFrameLigaDesliga* f : m_saidas)
        f->Desligar();
    m_contexto.Conector().LimparMensagens();
}

void TSecaoDispositivos::mostrarCatraca()
{
    // The report group belongs to the hidden page; the dialog only borrows it.
    QWidget* interno = m_contexto.Pagina(PaginaTestes::Interno);
    // Without the page or its group there is nothing to show, and the click has no effect.
    if (!interno) return;
    auto* grupo = interno->findChild<QGroupBox*>(QStringLiteral("grbRelatorioCatraca"));
    if (!grupo) return;
    // A page that was never shown has never laid its group out.
    grupo->resize(grupo->size().expandedTo(grupo->sizeHint()));
    TFormMostrarGrupo::showGroup(grupo);
}

// Unchecking stops the timer through continuo, but only if the box was checked, since toggled is
// not emitted otherwise; the explicit stop holds in both cases. The box stays unchecked, so
// polling does not resume by itself when the page returns.
void TSecaoDispositivos::AoDesativar()
{
    m_continuo->setChecked(false);
    m_timer->stop();
}

void TSecaoDispositivos::AoFechar()
{
    AoDesativar();
    // A frame's timer only unchecks its box, so it may run on while
    // communication is off, but not past the window.
    for (TFrameLigaDesliga* f : m_saidas)
        f->Parar();
}

void TSecaoDispositivos::AoNotificar(const TNotificacao& notificacao)
{
    // Kind 2 carries a device notification; its type 5 ends continuous reading.
    if (notificacao.kind() != 2) return;
    // The result is tested before use because objectAs can come back empty. Unchecking the box
    // runs continuo(false), which stops the timer too.
    const auto n = notificacao.objectAs<TNotificacaoVTR1>();
    if (n && n->Tipo == NOTIF_IMAGEM_PERDIDA) m_continuo->setChecked(false);
}

}  // namespace zeda
