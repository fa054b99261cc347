#include "ui/main/TFormAtualizaFirmware.h"

#include "app/CodigosAtualizacao.h"
#include "ui/common/Mensagens.h"
#include "ui/common/TextosSistema.h"
#include "ui/common/TNotificador.h"
#include "ui/main/EsperaLocal.h"
#include "ui/main/TFormConfirmacao.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zeda {
namespace {

// What the engine reports, on its way to the window's thread.
class TNotificacaoInterface final : public TNotificacao {
public:
    // Travels as the base's integer kind and tells tratar which fields are filled and how to read
    // the object: PERGUNTA carries a TPergunta and FIM a ResultadoAtualizacao. Kind and object
    // type must stay paired.
    enum Tipo { ETAPA = 0, PROGRESSO = 1, PERGUNTA = 2, FIM = 3 };

    // The shared object keeps the question or the result alive while the notification waits in the
    // queue. Step and progress reports leave it empty.
    TNotificacaoInterface(Tipo tipo, std::string texto, std::shared_ptr<void> objeto = {})
        : TNotificacao(tipo, std::move(objeto), std::move(texto))
    {
    }

    // Etapa and Estado are filled for ETAPA only; other kinds leave them at zero.
    int Etapa = 0;
    int Estado = 0;
    // Maximo and Posicao are filled for PROGRESSO only.
    int Maximo = 0;
    int Posicao = 0;
    bool Falhou = false;
};

// The engine's observer: every report becomes a notification and the call
// returns at once (the question's answer comes later through TPergunta).
// Posts after the window is gone are dropped by the queue.
class ObservadorJanela final : public IObservadorAtualizacao {
public:
    explicit ObservadorJanela(std::shared_ptr<INotificador> fila) : m_fila(std::move(fila)) {}

    void NotificarEtapa(int etapa, int estado, const std::string& texto) override
    {
        auto n = std::make_unique<TNotificacaoInterface>(TNotificacaoInterface::ETAPA, texto);
        n->Etapa = etapa;
        n->Estado = estado;
        m_fila->notify(std::move(n));
    }
    void NotificarProgresso(int maximo, int posicao) override
    {
        auto n = std::make_unique<TNotificacaoInterface>(TNotificacaoInterface::PROGRESSO, std::string());
        n->Maximo = maximo;
        n->Posicao = posicao;
        m_fila->notify(std::move(n));
    }
    void Perguntar(std::shared_ptr<TPergunta> pergunta) override
    {
        // The text is taken out first, because pergunta is empty once it has been moved into the
        // notification.
        std::string texto = pergunta->Texto();
        m_fila->notify(std::make_unique<TNotificacaoInterface>(TNotificacaoInterface::PERGUNTA, std::move(texto),
                                                               std::move(pergunta)));
    }
    // The end is shown from the whole result, which follows at once: a
    // firmware the device kept is a warning there, not a failure.
    void NotificarFim(bool, const std::string&) override {}
    void NotificarResultado(const ResultadoAtualizacao& resultado) override
    {
        // An aborted run is closed by the window itself, which reads the result.
        if (!resultado.Concluida) return;
        // The result is copied: the reference is good only for this call, while the notification
        // is read later on the other thread.
        auto n = std::make_unique<TNotificacaoInterface>(TNotificacaoInterface::FIM, resultado.Mensagem,
                                                         std::make_shared<ResultadoAtualizacao>(resultado));
        n->Falhou = resultado.Falhou;
        m_fila->notify(std::move(n));
    }

private:
    // Shared, so the observer does not depend on the notifier object itself when it posts.
    std::shared_ptr<INotificador> m_fila;
};

// The object names of a step line's three labels and the caption's source text, which legendaEtapa
// translates when asked.
struct DefinicaoEtapa {
    const char* imagem;
    const char* rotulo;
    const char* erro;
    const char* legenda;
};

// Indexed by the engine's step number, so the order must follow its steps; a missing entry would
// leave null pointers. The context given to QT_TRANSLATE_NOOP must be the class's full name, or
// tr() would not find the translations.
const DefinicaoEtapa kEtapas[NUMERO_ETAPAS] = {
    {"imgIniciando", "lblIniciando", "lblMsgErroIniciando",
     QT_TRANSLATE_NOOP("zeda::TFormAtualizaFirmware", "Iniciando comunicação com o equipamento...")},
    {"imgSalvando", "lblSalvando", "lblMsgErroSalvando",
     QT_TRANSLATE_NOOP("zeda::TFormAtualizaFirmware", "Salvando configurações...")},
    {"imgInvocando", "lblInvocando", "lblMsgErroInvocando",
     QT_TRANSLATE_NOOP("zeda::TFormAtualizaFirmware", "Invocando bootloader...")},
    {"imgAtualizando", "lblAtualizando", "lblMsgErroAtualizando",
     QT_TRANSLATE_NOOP("zeda::TFormAtualizaFirmware", "Atualizando firmware...")},
    {"imgResetando", "lblResetando", "lblMsgErroResetando",
     QT_TRANSLATE_NOOP("zeda::TFormAtualizaFirmware", "Resetando o equipamento...")},
    {"imgRestaurando", "lblRestaurando", "lblMsgErroRestaurando",
     QT_TRANSLATE_NOOP("zeda::TFormAtualizaFirmware", "Restaurando configurações...")},
};

constexpr int kLadoIcone = 16;

// The state icons, drawn so they stay sharp: a blue disc with an arrow
// (running), a green tick (done), a red cross (failed) and an amber triangle
// with an exclamation mark (the firmware did not change).
QPixmap iconeEstado(int estado)
{
    const qreal escala = qApp->devicePixelRatio();
    // Allocated in physical pixels and then tagged with the ratio, so the drawing below stays in
    // 16-unit coordinates: at a ratio of 2 the pixmap is 32 by 32 pixels.
    QPixmap imagem(QSize(kLadoIcone, kLadoIcone) * escala);
    imagem.setDevicePixelRatio(escala);
    // A new pixmap's contents are undefined, so it is cleared before anything is drawn.
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    // One unit of margin on each side: 16 - 2 = 14, so the disc spans 1 to 15 and its smoothed
    // edge is not cut off.
    const QRectF disco(1, 1, kLadoIcone - 2, kLadoIcone - 2);
    QPen traco(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (estado) {
    case ESTADO_EXECUTANDO: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 100, 200));
        p.drawEllipse(disco);
        QPainterPath seta;
        seta.moveTo(6, 4.5);
        seta.lineTo(11.5, 8);
        seta.lineTo(6, 11.5);
        seta.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(seta);
        break;
    }
    case ESTADO_CONCLUIDO:
        p.setPen(Qt::NoPen);
        p.setBrush(kVerde);
        p.drawEllipse(disco);
        p.setPen(traco);
        p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5.5)}));
        break;
    case TFormAtualizaFirmware::ESTADO_AVISO: {
        QPainterPath triangulo;
        triangulo.moveTo(8, 1);
        triangulo.lineTo(15, 14.5);
        triangulo.lineTo(1, 14.5);
        triangulo.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 170, 0));
        p.drawPath(triangulo);
        p.setPen(QPen(Qt::black, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 5.5), QPointF(8, 9.5));
        // With a round cap, a point drawn by the 2-unit pen comes out as a dot.
        p.drawPoint(QPointF(8, 12.3));
        break;
    }
    // Every state not listed above gets the red cross, not just ESTADO_FALHOU.
    default:
        p.setPen(Qt::NoPen);
        p.setBrush(kVermelho);
        p.drawEllipse(disco);
        p.setPen(traco);
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        break;
    }
    return imagem;
}

// Makes a hidden label, in no layout, that only stores the pixmap of one state. mostrarEtapa and
// terminou copy from these labels, so each icon is drawn once per window.
QLabel* novaImagemEstado(QWidget* pai, const char* nome, int estado)
{
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setPixmap(iconeEstado(estado));
    l->hide();
    return l;
}

}  // namespace

// CustomizeWindowHint drops the default title-bar controls and only the title is asked for again,
// hence no close box. The widgets are children of the window and are deleted with it.
TFormAtualizaFirmware::TFormAtualizaFirmware(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FormAtualizaFirmware"));
    setWindowTitle(tr("Atualizando Aplicação..."));
    setModal(true);

    auto* lblEquipamento = new QLabel(tr("Equipamento"), this);
    lblEquipamento->setObjectName(QStringLiteral("lblEquipamento"));
    m_edtEquipamento = new QLineEdit(this);
    m_edtEquipamento->setObjectName(QStringLiteral("edtEquipamento"));
    m_edtEquipamento->setReadOnly(true);
    auto* lblVersaoArquivo = new QLabel(tr("Arquivo de boot loader"), this);
    lblVersaoArquivo->setObjectName(QStringLiteral("lblVersaoArquivo"));
    m_edtVersaoArquivo = new QLineEdit(this);
    m_edtVersaoArquivo->setObjectName(QStringLiteral("edtVersaoArquivo"));
    m_edtVersaoArquivo->setReadOnly(true);
    m_edtVersaoArquivo->setMinimumWidth(360);
    // Kept for the layout the technicians know; the file is chosen in the
    // main window.
    auto* btnCarregar = new QPushButton(QStringLiteral("..."), this);
    btnCarregar->setObjectName(QStringLiteral("btnCarregar"));
    btnCarregar->setToolTip(tr("Carregar arquivo de boot loader"));
    btnCarregar->setAutoDefault(false);
    btnCarregar->setFixedWidth(btnCarregar->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);

    auto* campos = new QGridLayout;
    campos->addWidget(lblEquipamento, 0, 0);
    campos->addWidget(m_edtEquipamento, 0, 1, 1, 2);
    campos->addWidget(lblVersaoArquivo, 1, 0);
    campos->addWidget(m_edtVersaoArquivo, 1, 1);
    campos->addWidget(btnCarregar, 1, 2);

    auto* linhas = new QGridLayout;
    linhas->setHorizontalSpacing(8);
    // The error text takes the spare width, so the icons and captions stay together on the left.
    linhas->setColumnStretch(2, 1);
    for (int i = 0; i < NUMERO_ETAPAS; ++i) {
        LinhaEtapa& l = m_etapas[static_cast<std::size_t>(i)];
        const DefinicaoEtapa& d = kEtapas[i];
        l.imagem = new QLabel(this);
        l.imagem->setObjectName(QString::fromLatin1(d.imagem));
        l.imagem->setFixedSize(kLadoIcone, kLadoIcone);
        l.rotulo = new QLabel(legendaEtapa(i), this);
        l.rotulo->setObjectName(QString::fromLatin1(d.rotulo));
        l.erro = new QLabel(this);
        l.erro->setObjectName(QString::fromLatin1(d.erro));
        QFont fonte = l.erro->font();
        fonte.setItalic(true);
        l.erro->setFont(fonte);
        linhas->addWidget(l.imagem, i, 0);
        linhas->addWidget(l.rotulo, i, 1);
        linhas->addWidget(l.erro, i, 2);
    }
    m_imgFazendo = novaImagemEstado(this, "imgFazendo", ESTADO_EXECUTANDO);
    m_imgChecked = novaImagemEstado(this, "imgChecked", ESTADO_CONCLUIDO);
    m_imgFailed = novaImagemEstado(this, "imgFailed", ESTADO_FALHOU);
    m_imgAviso = novaImagemEstado(this, "imgAviso", ESTADO_AVISO);

    m_prgAtualizando = new QProgressBar(this);
    m_prgAtualizando->setObjectName(QStringLiteral("prgAtualizando"));
    // A starting range only. The first report with a positive maximum replaces it, and that
    // maximum then stays through a repeat, which resets just the value.
    m_prgAtualizando->setRange(0, 40);
    m_prgAtualizando->setValue(0);
    m_prgGeral = new QProgressBar(this);
    m_prgGeral->setObjectName(QStringLiteral("prgGeral"));
    m_prgGeral->setRange(0, 6);
    m_prgGeral->setValue(0);
    // Shows counts instead of a percentage: mostrarGeral(5, 2) reads "2 / 5".
    m_prgGeral->setFormat(QStringLiteral("%v / %m"));
    m_prgGeral->hide();
    m_lblMensagemFinal = new QLabel(this);
    m_lblMensagemFinal->setObjectName(QStringLiteral("lblMensagemFinal"));
    m_lblMensagemFinal->setWordWrap(true);
    // The recovery commands are copied from here.
    m_lblMensagemFinal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lblMensagemFinal->hide();
    m_imgMensagemFinal = new QLabel(this);
    m_imgMensagemFinal->setObjectName(QStringLiteral("imgMensagemFinal"));
    m_imgMensagemFinal->setFixedSize(kLadoIcone, kLadoIcone);
    m_imgMensagemFinal->hide();
    auto* mensagemFinal = new QHBoxLayout;
    mensagemFinal->addWidget(m_imgMensagemFinal, 0, Qt::AlignTop);
    mensagemFinal->addWidget(m_lblMensagemFinal, 1);

    m_btnRepetir = new QPushButton(tr("&Repetir"), this);
    m_btnRepetir->setObjectName(QStringLiteral("btnRepetir"));
    m_btnRepetir->setToolTip(tr("Repete o processo de atualização"));
    m_btnRepetir->setAutoDefault(false);
    m_btnRepetir->hide();
    m_btnAbortar = new QPushButton(tr("Abortar"), this);
    m_btnAbortar->setObjectName(QStringLiteral("btnAbortar"));
    m_btnAbortar->setToolTip(tr("Finaliza o processo de atualização"));
    // Buttons in a dialog are auto-default unless told otherwise. With this off on all three, the
    // dialog does not pass Enter on to one of them.
    m_btnAbortar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_btnRepetir);
    botoes->addWidget(m_btnAbortar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addSpacing(6);
    layout->addLayout(linhas);
    layout->addSpacing(6);
    layout->addWidget(m_prgAtualizando);
    layout->addWidget(m_prgGeral);
    layout->addLayout(mensagemFinal);
    layout->addLayout(botoes);

    m_tmrIniciar = new QTimer(this);
    m_tmrIniciar->setObjectName(QStringLiteral("tmrIniciar"));
    m_tmrIniciar->setInterval(100);
    m_tmrIniciar->setSingleShot(true);

    // The observer takes its queue from the notifier, so the notifier has to exist first.
    m_notificador = std::make_unique<TNotificador>();
    m_notificador->setHandler([this](std::unique_ptr<TNotificacao> n) { tratar(std::move(n)); });
    m_observador = std::make_unique<ObservadorJanela>(m_notificador->sharedInterface());

    connect(m_tmrIniciar, &QTimer::timeout, this, guarded([this] { iniciar(); }));
    connect(m_btnAbortar, &QPushButton::clicked, this, guarded([this] { abortarOuFechar(); }));
    connect(m_btnRepetir, &QPushButton::clicked, this, guarded([this] { repetir(); }));
}

TFormAtualizaFirmware::~TFormAtualizaFirmware()
{
    // Reports still on their way have no window to go to.
    m_notificador->setHandler({});
}

void TFormAtualizaFirmware::definirEquipamento(const QString& serie)
{
    m_edtEquipamento->setText(serie);
}

void TFormAtualizaFirmware::definirArquivo(const QString& texto)
{
    m_edtVersaoArquivo->setText(texto);
}

// The bar stays hidden until this is called, and a run never moves it: its position is the
// opener's to set.
void TFormAtualizaFirmware::mostrarGeral(int maximo, int posicao)
{
    m_prgGeral->setRange(0, maximo);
    m_prgGeral->setValue(posicao);
    m_prgGeral->show();
}

void TFormAtualizaFirmware::abrir(const ParametrosAtualizacao& parametros)
{
    // Copied, because repetir starts again from these same inputs.
    m_parametros = parametros;
    m_tmrIniciar->start();
}

FimAtualizacaoJanela TFormAtualizaFirmware::atualizar(const ParametrosAtualizacao& parametros)
{
    // The timer is armed before exec(), but it can fire only once events are processed, so the
    // window is already shown when iniciar runs. The dialog's return code is not needed: each way
    // to fechar fills m_fim beforehand.
    abrir(parametros);
    exec();
    return m_fim;
}

QString TFormAtualizaFirmware::legendaEtapa(int etapa)
{
    // An index outside the table gives an empty caption.
    if (etapa < 0 || etapa >= NUMERO_ETAPAS) return {};
    return tr(kEtapas[etapa].legenda);
}

int TFormAtualizaFirmware::estadoEtapa(int etapa) const
{
    // An unknown step reads the same as one that has not been reported yet.
    if (etapa < 0 || etapa >= NUMERO_ETAPAS) return ESTADO_VAZIO;
    return m_etapas[static_cast<std::size_t>(etapa)].estado;
}

// Starts a run, the first or a repeated one, by undoing what terminou left on the window. The step
// lines are not touched here; repetir clears them.
void TFormAtualizaFirmware::iniciar()
{
    m_tmrIniciar->stop();
    m_lblMensagemFinal->hide();
    m_imgMensagemFinal->hide();
    m_btnAbortar->setText(tr("Abortar"));
    m_btnRepetir->hide();
    // From here on Esc and close events are refused until terminou reports a failure.
    m_podeFechar = false;
    // Back to the defaults: no failed step (-1), not concluded and failed, so a run that never
    // reports an end does not read as a success.
    m_fim = {};
    // The previous run has reported its end, so its thread is over or about to be.
    m_trabalhador.reset();
    try {
        m_trabalhador = std::make_unique<TThreadAtualizacao>(m_parametros, *m_observador);
        m_trabalhador->Iniciar();
    } catch (const std::exception& e) {
        // No thread to wait for: the run failed before it began.
        m_trabalhador.reset();
        ResultadoAtualizacao r;
        r.Concluida = true;
        r.Mensagem = e.what();
        // No worker will send a FIM, so the end is handled directly; this is already the window's
        // thread.
        terminou(r);
    }
}

// Applies one report. The cast relies on the queue being fed by ObservadorJanela alone, which
// posts nothing but TNotificacaoInterface.
void TFormAtualizaFirmware::tratar(std::unique_ptr<TNotificacao> notificacao)
{
    const auto& n = static_cast<const TNotificacaoInterface&>(*notificacao);
    if (m_encerrando) {
        // Nobody is left to answer; an abort already released the worker.
        if (n.kind() == TNotificacaoInterface::PERGUNTA) n.objectAs<TPergunta>()->Cancelar();
        return;
    }
    switch (n.kind()) {
    case TNotificacaoInterface::ETAPA:
        mostrarEtapa(n.Etapa, n.Estado, TraduzirSistema(n.text()));
        break;
    case TNotificacaoInterface::PROGRESSO:
        // Zero is skipped because a bar with both ends at 0 turns into a busy indicator; the
        // previous range is kept.
        if (n.Maximo > 0) m_prgAtualizando->setMaximum(n.Maximo);
        // QProgressBar ignores a value outside its range, so it is clipped: 45 with a maximum of
        // 40 shows 40 instead of leaving the bar where it was.
        m_prgAtualizando->setValue(std::min(n.Posicao, m_prgAtualizando->maximum()));
        break;
    case TNotificacaoInterface::PERGUNTA: {
        const auto pergunta = n.objectAs<TPergunta>();
        // m_encerrando can change while the dialog waits, so it is read again below and not taken
        // from the check at the top.
        const bool sim = TFormConfirmacao::ask(TraduzirSistema(n.text()));
        // After an abort during the question the worker has gone on without
        // this answer; Responder then changes nothing.
        pergunta->Responder(sim && !m_encerrando);
        break;
    }
    case TNotificacaoInterface::FIM:
        terminou(*n.objectAs<ResultadoAtualizacao>());
        break;
    default:
        break;
    }
}

// Updates one step's line; steps outside the table are ignored. A state that is neither running
// nor done looks failed, yet only ESTADO_FALHOU is recorded in m_fim.
void TFormAtualizaFirmware::mostrarEtapa(int etapa, int estado, const QString& texto)
{
    if (etapa < 0 || etapa >= NUMERO_ETAPAS) return;
    LinhaEtapa& l = m_etapas[static_cast<std::size_t>(etapa)];
    l.estado = estado;
    const QLabel* icone = estado == ESTADO_EXECUTANDO   ? m_imgFazendo
                          : estado == ESTADO_CONCLUIDO ? m_imgChecked
                                                       : m_imgFailed;
    l.imagem->setPixmap(icone->pixmap());
    QPalette cores = l.rotulo->palette();
    // The running colour comes from the window's palette, which removes any green or red left on
    // the caption.
    cores.setColor(QPalette::WindowText, estado == ESTADO_EXECUTANDO   ? palette().color(QPalette::WindowText)
                                         : estado == ESTADO_CONCLUIDO ? kVerde
                                                                      : kVermelho);
    l.rotulo->setPalette(cores);
    l.erro->setText(texto);
    // A later failure overwrites an earlier one, so m_fim holds the last. The text kept is the
    // translated one, as tratar passes it.
    if (estado == ESTADO_FALHOU) {
        m_fim.EtapaFalha = etapa;
        m_fim.TextoEtapa = texto.toStdString();
    }
}

// Ends a run that reached its end. A failure keeps the window open with "Repetir" and "Fechar"; a
// success closes it as Accepted. EtapaFalha and TextoEtapa are left as mostrarEtapa set them.
void TFormAtualizaFirmware::terminou(const ResultadoAtualizacao& resultado)
{
    const std::string& texto = resultado.Mensagem;
    m_fim.Concluida = true;
    m_fim.Falhou = resultado.Falhou;
    m_fim.Mensagem = texto;
    m_fim.Resultado = resultado;
    if (resultado.Falhou) {
        // A device that kept its version is a warning: the update went
        // through, the firmware did not change.
        const bool aviso = resultado.Desfecho == DesfechoAtualizacao::Inalterado;
        if (!aviso) QApplication::beep();
        QPalette cores = m_lblMensagemFinal->palette();
        cores.setColor(QPalette::WindowText, aviso ? kAmbar : kVermelho);
        m_lblMensagemFinal->setPalette(cores);
        m_imgMensagemFinal->setPixmap((aviso ? m_imgAviso : m_imgFailed)->pixmap());
        m_imgMensagemFinal->show();
        // The engine's text whole: the recovery commands are part of it.
        m_lblMensagemFinal->setText(TraduzirSistema(texto) + QLatin1Char('\n') +
                                    tr("Clique Repetir para tentar novamente."));
        m_lblMensagemFinal->show();
        m_lblMensagemFinal->raise();
        m_btnRepetir->show();
        m_btnAbortar->setText(tr("Fechar"));
        // Turns the abort button into a plain close and lets Esc and close events through.
        m_podeFechar = true;
        return;
    }
    // On success the engine's message is the new version, which fills the %s. With MostrarSucesso
    // off the window closes without a message.
    if (m_parametros.MostrarSucesso) {
        showMessage(this, tr("Atualizado com sucesso.") + QLatin1Char('\n') +
                              formatMessage(tr("Versão: %s"), {texto}));
    }
    fechar(QDialog::Accepted);
}

// One button with two roles: it closes at once after a failure, and otherwise asks before stopping
// the run.
void TFormAtualizaFirmware::abortarOuFechar()
{
    if (m_podeFechar) {
        fechar(QDialog::Rejected);
        return;
    }
    if (!TFormConfirmacao::ask(tr("Tem certeza que quer abortar a atualização?"))) return;
    // Set before the wait below, during which queued reports may be delivered. tratar then drops
    // them and cancels a pending question, so a late FIM cannot reach terminou and close the
    // window in the middle of the abort.
    m_encerrando = true;
    // An abort within the first 100 ms must not be followed by a start.
    m_tmrIniciar->stop();
    if (m_trabalhador) {
        m_trabalhador->Abortar();
        // The worker stops at its next check; the window keeps painting meanwhile.
        TThreadAtualizacao* trabalhador = m_trabalhador.get();
        // m_trabalhador still owns the worker during the wait, so the plain pointer stays valid.
        ExecutarAguardando([trabalhador] { trabalhador->AguardarFim(); });
        // Read only after the wait, when the worker no longer writes to it. Concluida is copied
        // and not assumed, since the run may have finished just before the abort.
        const ResultadoAtualizacao r = trabalhador->Resultado();
        m_fim.Concluida = r.Concluida;
        m_fim.Falhou = r.Falhou;
        m_fim.Mensagem = r.Mensagem;
        m_fim.Resultado = r;
    } else {
        // The timer had not fired, so no worker exists. The rest of m_fim keeps its defaults: not
        // concluded and failed.
        m_fim.Resultado.Desfecho = DesfechoAtualizacao::Abortado;
        m_fim.Resultado.Etapa = -1;  // before the first step
    }
    fechar(QDialog::Rejected);
}

void TFormAtualizaFirmware::repetir()
{
    // Every line is cleared before the new worker can report anything.
    for (LinhaEtapa& l : m_etapas) {
        l.estado = ESTADO_VAZIO;
        l.imagem->clear();
        l.rotulo->setPalette(palette());
        l.erro->clear();
    }
    m_prgAtualizando->setValue(0);
    // Called directly, without the 100 ms timer, as the window is already open.
    iniciar();
}

// The common way out. Both flags are set before done(), which can itself deliver a close event:
// m_fechada lets closeEvent accept it, and m_encerrando silences later reports.
void TFormAtualizaFirmware::fechar(int resultado)
{
    m_encerrando = true;
    m_fechada = true;
    done(resultado);
}

// QDialog sends Esc here, and the base version would end the dialog with the worker still running.
void TFormAtualizaFirmware::reject()
{
    // Esc: only once the run has failed and "Fechar" is offered.
    if (m_podeFechar) fechar(QDialog::Rejected);
}

void TFormAtualizaFirmware::closeEvent(QCloseEvent* event)
{
    // No close box is offered; a close from elsewhere counts as "Fechar"
    // once that is offered, and is refused while the update runs.
    if (!m_podeFechar && !m_fechada) {
        event->ignore();
        return;
    }
    // A close event that comes from done() finds m_fechada set and must not call fechar a second
    // time.
    if (!m_fechada) fechar(QDialog::Rejected);
    event->accept();
}

}  // namespace zeda
