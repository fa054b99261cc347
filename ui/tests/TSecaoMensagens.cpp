#include "ui/tests/TSecaoMensagens.h"

#include "app/CatalogoConfiguracao.h"
#include "app/MensagensEquipamento.h"
#include "protocol/TConectorVTR1.h"
#include "ui/common/Mensagens.h"
#include "ui/common/TFormExpandeOpcoes.h"
#include "ui/tests/RotinasTestes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zeda {

namespace {

constexpr int INTERVALO_RELOGIOS_MS = 1000;

// Short numeric date and time formats: month names are never shown, seconds
// always are.
constexpr const char* DATA_CURTA = "dd/mm/yyyy";
constexpr const char* HORA_CURTA = "hh:nn";

// The parent given here owns the widget, so the raw pointers kept by the section are not deleted
// by hand. Object names are plain ASCII and go through Latin-1, while the initial text is read as
// UTF-8.
QLineEdit* edit(QWidget* pai, const char* nome, const char* texto = "")
{
    auto* e = new QLineEdit(QString::fromUtf8(texto), pai);
    e->setObjectName(QString::fromLatin1(nome));
    return e;
}

QPushButton* botao(QWidget* pai, const char* nome)
{
    auto* b = new QPushButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

// The initial state is set before the caller connects any signal, so creating a ticked box does
// not run its handler.
QCheckBox* marca(QWidget* pai, const char* nome, bool marcada)
{
    auto* c = new QCheckBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setChecked(marcada);
    return c;
}

}  // namespace

// The free function needs the zeda:: qualifier because the member FormatoRelogio() hides it inside
// the class. The resulting format is used both to show and to parse dates, so a displayed value
// can be read back.
TSecaoMensagens::TSecaoMensagens(TContextoTestes& contexto, QWidget* parent)
    : TSecaoTestes(contexto, parent), m_formato(zeda::FormatoRelogio(DATA_CURTA, HORA_CURTA))
{
    setObjectName(QStringLiteral("secMensagens"));
    criarMensagens();
    criarRelogio();
    criarCampoEdicao();
    criarPOS();

    // The criar methods have to run first, since these layouts take the groups they leave in the
    // members. The POS widgets are placed here too, although they start hidden; a hidden widget
    // takes no room in the layout.
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(m_grpMensagens);
    esquerda->addWidget(m_grpRelogio);
    esquerda->addWidget(m_grpCampo);
    esquerda->addStretch(1);
    auto* direita = new QVBoxLayout;
    direita->addWidget(m_grpImagem);
    direita->addWidget(m_grpCores);
    direita->addWidget(m_grpDisplay);
    direita->addWidget(m_calibracao);
    auto* reset = new QHBoxLayout;
    reset->addWidget(m_resetDisplay);
    reset->addWidget(m_resetMensagem);
    reset->addStretch(1);
    direita->addLayout(reset);
    direita->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(esquerda, 3);
    layout->addLayout(direita, 2);

    // Has to exist before automaticoClicado() below, which reaches it through ajustarTimer().
    m_relogios = new QTimer(this);
    m_relogios->setObjectName(QStringLiteral("tmrAtualizarRelogios"));
    m_relogios->setInterval(INTERVALO_RELOGIOS_MS);
    connect(m_relogios, &QTimer::timeout, this, [this] { tick(); });
    Retraduzir();
    // The checkbox was ticked before its signal was connected, so its handler is called by hand.
    // That starts the timer, makes the date field read-only and fills it at once. The terminal's
    // clock is not read here because its checkbox starts clear.
    automaticoClicado();
}

void TSecaoMensagens::criarMensagens()
{
    m_grpMensagens = new QGroupBox(this);
    m_grpMensagens->setObjectName(QStringLiteral("grpMensagens"));
    QWidget* g = m_grpMensagens;
    m_rotMensagemLinha = new QLabel(g);
    m_rotMensagemColuna = new QLabel(g);
    m_rotMensagemTexto = new QLabel(g);
    m_mensagemLinha = edit(g, "edtMensagemLinha", "5");
    m_mensagemColuna = edit(g, "edtMensagemColuna", "1");
    m_mensagemTexto = edit(g, "edtMensagemTexto");
    m_numCaracteres = new QLabel(QStringLiteral("---"), g);
    m_numCaracteres->setObjectName(QStringLiteral("lblMensagemNumCaracteres"));
    m_mensagemTempo = marca(g, "chkMensagemTempo", true);
    m_mensagemTempoValor = edit(g, "edtMensagemTempo", "500");
    m_escapes = marca(g, "chkEscapes", false);
    m_mostrar = botao(g, "btnMensagemMostrar");
    m_limpar = botao(g, "btnMensagemLimpar");

    auto* grade = new QGridLayout(g);
    grade->addWidget(m_rotMensagemLinha, 0, 0);
    grade->addWidget(m_mensagemLinha, 0, 1);
    grade->addWidget(m_rotMensagemColuna, 0, 2);
    grade->addWidget(m_mensagemColuna, 0, 3);
    grade->addWidget(m_mensagemTempo, 0, 4);
    grade->addWidget(m_mensagemTempoValor, 0, 5);
    grade->addWidget(m_rotMensagemTexto, 1, 0);
    grade->addWidget(m_mensagemTexto, 1, 1, 1, 5);
    grade->addWidget(m_numCaracteres, 2, 1, 1, 2);
    grade->addWidget(m_escapes, 2, 3, 1, 3);
    grade->addWidget(m_mostrar, 3, 1, 1, 2);
    grade->addWidget(m_limpar, 3, 3, 1, 3);

    // Connected after the fields are created, so the counter keeps its "---" until the text first
    // changes.
    connect(m_mensagemTexto, &QLineEdit::textChanged, this, [this] { contarCaracteres(); });
    // A refused communication check ends the click quietly: no field is converted and nothing is
    // sent.
    connect(m_mostrar, &QPushButton::clicked, this, guarded([this] {
                if (!m_contexto.VerificarComunicacao()) return;
                mostrarMensagem();
            }));
    connect(m_limpar, &QPushButton::clicked, this, guarded([this] {
                if (!m_contexto.VerificarComunicacao()) return;
                m_contexto.Conector().LimparMensagens();
            }));
}

void TSecaoMensagens::criarRelogio()
{
    m_grpRelogio = new QGroupBox(this);
    m_grpRelogio->setObjectName(QStringLiteral("grpRelogio"));
    QWidget* g = m_grpRelogio;
    m_rotTerminal = new QLabel(g);
    m_rotDataHora = new QLabel(g);
    m_relogioTerminal = edit(g, "edtRelogioTerminal");
    m_relogioTerminal->setReadOnly(true);
    m_dataHora = edit(g, "edtDataHora");
    m_automatico = marca(g, "chkRelogioComputadorAtualizar", true);
    m_atualizar = marca(g, "chkRelogioTerminalAtualizar", false);
    m_lerRelogio = botao(g, "btnRelogioLer");
    m_ajustarRelogio = botao(g, "btnRelogioAjustar");

    auto* grade = new QGridLayout(g);
    grade->addWidget(m_rotTerminal, 0, 0);
    grade->addWidget(m_relogioTerminal, 0, 1);
    grade->addWidget(m_atualizar, 0, 2);
    grade->addWidget(m_lerRelogio, 0, 3);
    grade->addWidget(m_rotDataHora, 1, 0);
    grade->addWidget(m_dataHora, 1, 1);
    grade->addWidget(m_automatico, 1, 2);
    grade->addWidget(m_ajustarRelogio, 1, 3);
    grade->setColumnStretch(1, 1);

    // Both boxes use clicked, which reports user actions, and not toggled. A setChecked() from
    // code therefore does not run these handlers, and such code has to call ajustarTimer() itself,
    // as AoDesativar() does.
    connect(m_automatico, &QCheckBox::clicked, this, [this] { automaticoClicado(); });
    connect(m_atualizar, &QCheckBox::clicked, this, [this] { atualizarClicado(); });
    connect(m_lerRelogio, &QPushButton::clicked, this, guarded([this] {
                if (!m_contexto.VerificarComunicacao()) return;
                lerRelogio();
            }));
    connect(m_ajustarRelogio, &QPushButton::clicked, this, guarded([this] {
                if (!m_contexto.VerificarComunicacao()) return;
                ajustarRelogio();
            }));
}

void TSecaoMensagens::criarCampoEdicao()
{
    m_grpCampo = new QGroupBox(this);
    m_grpCampo->setObjectName(QStringLiteral("grpCampoEdicao"));
    QWidget* g = m_grpCampo;
    for (QLabel*& rotulo : m_rotCampo)
        rotulo = new QLabel(g);
    m_campoLinha = edit(g, "edtEdicaoLinha", "5");
    m_campoColuna = edit(g, "edtEdicaoColuna", "1");
    m_campoInicial = edit(g, "edtEdicaoValorInicial");
    m_campoInicial->setMaxLength(16);
    m_campoTamanho = edit(g, "edtEdicaoTamanho", "15");
    m_campoTempo1 = edit(g, "edtEdicaoTempo1", "0");
    m_campoTempo2 = edit(g, "edtEdicaoTempo2", "0");
    m_campoOpcoes = edit(g, "edtEdicaoFlags", "0680");
    m_campoExpandir = botao(g, "btnEdicaoFlags");
    m_campoExpandir->setText(QStringLiteral("..."));
    m_campoDefinir = botao(g, "btnEdicaoDefinir");
    m_campoLerAtual = botao(g, "btnEdicaoLerAtual");
    m_campoLerDefault = botao(g, "btnEdicaoLerDefault");
    m_campoSalvar = marca(g, "chkEdicaoSalvarDefault", false);

    auto* grade = new QGridLayout(g);
    // The order here must match the label texts in Retraduzir(), because both are paired with
    // m_rotCampo by index.
    QLineEdit* const edits[] = {m_campoLinha,  m_campoColuna, m_campoInicial, m_campoTamanho,
                                m_campoTempo1, m_campoTempo2, m_campoOpcoes};
    // Two label and edit pairs per row, with the second pair starting at column 3. Index 5 goes to
    // row 2, columns 3 and 4; index 6, the options, goes to row 3, columns 0 and 1, which leaves
    // column 2 of that row for the "..." button.
    for (int i = 0; i < 7; ++i) {
        grade->addWidget(m_rotCampo[i], i / 2, (i % 2) * 3);
        grade->addWidget(edits[i], i / 2, (i % 2) * 3 + 1);
    }
    grade->addWidget(m_campoExpandir, 3, 2);
    grade->addWidget(m_campoSalvar, 3, 3, 1, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(m_campoDefinir);
    botoes->addWidget(m_campoLerAtual);
    botoes->addWidget(m_campoLerDefault);
    grade->addLayout(botoes, 4, 0, 1, 5);

    // Neither guarded() nor the communication check is used, since opening the options window
    // sends nothing from here.
    connect(m_campoExpandir, &QPushButton::clicked, this, [this] { expandirOpcoes(); });
    connect(m_campoDefinir, &QPushButton::clicked, this, guarded([this] {
                if (!m_contexto.VerificarComunicacao()) return;
                definirCampo();
            }));
    connect(m_campoLerAtual, &QPushButton::clicked, this, guarded([this] {
                if (!m_contexto.VerificarComunicacao()) return;
                lerCampo(false);
            }));
    connect(m_campoLerDefault, &QPushButton::clicked, this, guarded([this] {
                if (!m_contexto.VerificarComunicacao()) return;
                lerCampo(true);
            }));
}

// Touches widgets of every group, so it can run only after all the criar methods; the constructor
// calls it at that point.
void TSecaoMensagens::Retraduzir()
{
    m_grpMensagens->setTitle(tr("Mensagens"));
    m_rotMensagemLinha->setText(tr("Linha:"));
    m_rotMensagemColuna->setText(tr("Coluna:"));
    m_rotMensagemTexto->setText(tr("Texto:"));
    m_mensagemTempo->setText(tr("Tempo:"));
    m_escapes->setText(tr("Escapes (\\n etc.)"));
    m_mostrar->setText(tr("Mostrar mensagem"));
    m_limpar->setText(tr("Limpar mensagens"));
    // The count is itself translated text and has to be rebuilt. With an empty text it is left
    // alone, which preserves the initial "---".
    if (!m_mensagemTexto->text().isEmpty()) contarCaracteres();

    m_grpRelogio->setTitle(tr("Relógio"));
    m_rotTerminal->setText(tr("Terminal:"));
    m_rotDataHora->setText(tr("Data/hora:"));
    m_automatico->setText(tr("automát."));
    m_atualizar->setText(tr("atualizar"));
    m_lerRelogio->setText(tr("Ler"));
    m_ajustarRelogio->setText(tr("Ajustar"));

    m_grpCampo->setTitle(tr("Campo de edição"));
    const QString rotulos[] = {tr("Linha:"),   tr("Coluna:"),  tr("V. inicial:"), tr("Tamanho:"),
                               tr("Tempo 1:"), tr("Tempo 2:"), tr("Opções:")};
    for (int i = 0; i < 7; ++i)
        m_rotCampo[i]->setText(rotulos[i]);
    m_campoDefinir->setText(tr("Definir"));
    m_campoLerAtual->setText(tr("Ler atual"));
    m_campoLerDefault->setText(tr("Ler default"));
    m_campoSalvar->setText(tr("Salvar default"));
    traduzirPOS();
}

// Visibility is settled before the POS state is read, because lerEstadoPOS() looks at which groups
// are hidden to decide what to ask the device. Groups the model lacks thus cost no round trip.
void TSecaoMensagens::AoAtivar()
{
    const TEstadoTestes& estado = m_contexto.Estado();
    m_grpCampo->setVisible(TemCampoEdicao(estado.modelo, estado.versao));
    const bool pos = EquipamentoPOS(estado.modelo, estado.versao);
    m_grpImagem->setVisible(pos);
    m_calibracao->setVisible(pos);
    m_grpCores->setVisible(pos);
    m_grpDisplay->setVisible(pos);
    bool podeReset = false;
    try {
        podeReset = m_contexto.Conector().PodeResetDisplay();
    } catch (const std::exception&) {
        // A device that cannot tell its display gets no reset button.
    }
    m_resetDisplay->setVisible(podeReset);
    // Reads the POS state now only if this page is the one in front. Otherwise the reading is left
    // to AoMostrarPagina(), which spares the device the traffic for a page nobody is looking at.
    if (m_contexto.Paginas() != nullptr &&
        m_contexto.Paginas()->currentWidget() == m_contexto.Pagina(PaginaTestes::Mensagens))
        lerEstadoPOS();
}

// Unticking from code does not emit clicked, so the timer is adjusted explicitly. It keeps running
// if the automatic box is still ticked, as showing the computer's time needs no device.
void TSecaoMensagens::AoDesativar()
{
    m_atualizar->setChecked(false);
    ajustarTimer();
}

void TSecaoMensagens::AoMostrarPagina()
{
    lerEstadoPOS();
}

void TSecaoMensagens::AoFechar()
{
    // Stops whatever the checkboxes say, unlike ajustarTimer(), so no tick reaches the connector
    // from a timer left running.
    m_relogios->stop();
}

// ---------------------------------------------------------------- messages

void TSecaoMensagens::contarCaracteres()
{
    // Counts Unicode code points and not UTF-16 units: a character outside the basic plane, such
    // as an emoji, counts as 1 where text().size() would give 2. Escapes are counted as typed, so
    // "\n" written with a backslash counts as 2.
    const auto n = static_cast<long long>(m_mensagemTexto->text().toUcs4().size());
    m_numCaracteres->setText(formatMessage(tr("(%d caracteres)"), {n}));
}

void TSecaoMensagens::mostrarMensagem()
{
    const int linha = InteiroDoCampo(m_mensagemLinha);
    const int coluna = InteiroDoCampo(m_mensagemColuna);
    const int tempo = m_mensagemTempo->isChecked() ? InteiroDoCampo(m_mensagemTempoValor) : MENSAGEM_SEM_LIMITE;
    std::string texto = m_mensagemTexto->text().toStdString();
    if (m_escapes->isChecked()) texto = TextoComEscapes(texto);
    m_contexto.Conector().MostrarMensagem(static_cast<std::uint8_t>(coluna), static_cast<std::uint8_t>(linha),
                                          static_cast<std::uint16_t>(tempo & 0xFFFF), texto);
}

// ---------------------------------------------------------------- clock

void TSecaoMensagens::tick()
{
    if (m_automatico->isChecked())
        m_dataHora->setText(QString::fromStdString(FormatarPadraoDataHora(m_formato, DataHoraLocal())));
    if (m_atualizar->isChecked()) lerRelogio();
}

// Handles its own failures because tick() calls it from a plain timer connection, without
// guarded(). The error goes into the terminal field and the next tick simply tries again. A clock
// that holds no date is shown as "ZERADO" and not as a formatted zero date.
void TSecaoMensagens::lerRelogio()
{
    try {
        const DataHora d = m_contexto.Conector().LerRelogio();
        m_relogioTerminal->setText(d.zero() ? tr("ZERADO")
                                            : QString::fromStdString(FormatarPadraoDataHora(m_formato, d)));
    } catch (const std::exception& e) {
        m_relogioTerminal->setText(tr("ERRO: ") + QString::fromUtf8(e.what()));
        // Setting the text leaves the cursor at its end; moving it back shows the start of a
        // message longer than the field.
        m_relogioTerminal->setCursorPosition(0);
    }
}

void TSecaoMensagens::ajustarRelogio()
{
    // Parsed before anything is sent, so text that raises an exception leaves the device's clock
    // as it was. In automatic mode the text is the one written by the last tick.
    const DataHora valor = LerDataHoraFormato(m_dataHora->text().toStdString(), m_formato);
    m_contexto.Conector().AjustarRelogio(valor);
    // Reads the clock back so that the terminal field shows what the device holds, not what was
    // asked of it.
    lerRelogio();
}

void TSecaoMensagens::ajustarTimer()
{
    if (m_automatico->isChecked() || m_atualizar->isChecked()) {
        // Calling start() on a running timer would restart its interval, so an active one is left
        // to keep its beat.
        if (!m_relogios->isActive()) m_relogios->start();
    } else {
        m_relogios->stop();
    }
}

void TSecaoMensagens::automaticoClicado()
{
    ajustarTimer();
    const bool automatico = m_automatico->isChecked();
    m_dataHora->setReadOnly(automatico);
    QPalette paleta = m_dataHora->palette();
    // Gives the read-only field the window's background colour. Both colours come from the
    // section's own palette and not from the field's, which may already have been changed by an
    // earlier click.
    paleta.setColor(QPalette::Base, automatico ? palette().color(QPalette::Window) : palette().color(QPalette::Base));
    m_dataHora->setPalette(paleta);
    if (automatico) {
        tick();
    } else {
        m_dataHora->setFocus();
    }
}

// The immediate reading spares the user a wait of up to one second for the first tick.
void TSecaoMensagens::atualizarClicado()
{
    ajustarTimer();
    if (m_atualizar->isChecked()) lerRelogio();
}

// ---------------------------------------------------------------- input field

void TSecaoMensagens::definirCampo()
{
    CampoEdicao campo;
    campo.Linha = InteiroDoCampo(m_campoLinha);
    campo.Coluna = InteiroDoCampo(m_campoColuna);
    campo.Tamanho = InteiroDoCampo(m_campoTamanho);
    campo.Tempo1 = InteiroDoCampo(m_campoTempo1);
    campo.Tempo2 = InteiroDoCampo(m_campoTempo2);
    bool ok = false;
    const uint opcoes = m_campoOpcoes->text().trimmed().toUInt(&ok, 16);
    if (!ok || opcoes > 0xFFFF) {
        throw ETextoInvalido(
            Format("\"%s\" não é um valor hexadecimal válido.", {m_campoOpcoes->text().toStdString()}));
    }
    campo.Opcoes = static_cast<std::uint16_t>(opcoes);
    campo.ValorInicial = m_campoInicial->text().toStdString();
    DefinirCampo(m_contexto.Conector(), campo, m_campoSalvar->isChecked());
}

void TSecaoMensagens::lerCampo(bool padrao)
{
    // The whole definition is read before the first field changes, so an exception here leaves the
    // form as it was. The flag tells the device's default from its current definition.
    const CampoEdicao campo = LerCampo(m_contexto.Conector(), padrao);
    m_campoOpcoes->setText(QString::fromStdString(TextoValorHexa(campo.Opcoes)));
    m_campoLinha->setText(QString::number(campo.Linha));
    m_campoColuna->setText(QString::number(campo.Coluna));
    m_campoTamanho->setText(QString::number(campo.Tamanho));
    m_campoTempo1->setText(QString::number(campo.Tempo1));
}

void TSecaoMensagens::expandirOpcoes()
{
    TFormExpandeOpcoes::mostrar(tr("Opções de edição"), m_campoOpcoes, OpcoesEdicao());
}

}  // namespace zeda
