#include "ui/tests/TSecaoNotificacoes.h"

#include "app/TextoNotificacao.h"
#include "protocol/TConectorVTR1.h"
#include "support/DataHora.h"
#include "support/TGrade.h"
#include "ui/common/Mensagens.h"
#include "ui/common/TBrevanorGrid.h"
#include "ui/common/TNotificador.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zeda {

namespace {

// The type texts of the rows (and zeda-cli's headers of the same columns),
// kept in the language file under this context.
[[maybe_unused]] const char* const kTipos[] = {
    QT_TRANSLATE_NOOP("zeda::TextoNotificacao", "Teclado"),
    QT_TRANSLATE_NOOP("zeda::TextoNotificacao", "Cartão"),
    QT_TRANSLATE_NOOP("zeda::TextoNotificacao", "Heartbeat (sincr.)"),
    QT_TRANSLATE_NOOP("zeda::TextoNotificacao", "Sensores"),
    QT_TRANSLATE_NOOP("zeda::TextoNotificacao", "Imagem perdida"),
    QT_TRANSLATE_NOOP("zeda::TextoNotificacao", "Registro"),
    QT_TRANSLATE_NOOP("zeda::TextoNotificacao", "Notificação"),
    QT_TRANSLATE_NOOP("zeda::TextoNotificacao", "Detalhe"),
};

// Creates the box without a caption, which Retraduzir supplies. The initial state is set before
// the constructor connects any signal, so it triggers no handler.
QCheckBox* caixa(QWidget* pai, const char* nome, bool marcada)
{
    auto* c = new QCheckBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setChecked(marcada);
    return c;
}

}  // namespace

TSecaoNotificacoes::TSecaoNotificacoes(TContextoTestes& contexto, QWidget* parent) : TSecaoTestes(contexto, parent)
{
    setObjectName(QStringLiteral("secaoNotificacoes"));
    m_mostrarAutomatico = caixa(this, "chkMostrarAutomatico", true);
    m_ignorarHeartbeat = caixa(this, "chkIgnorarHeartbeat", true);
    m_formatoCartaoAntigo = caixa(this, "chkFormatoCartaoAntigo", false);
    // Switches for testing the connector's delivery; never shown.
    m_repetidas = caixa(this, "chkRE", false);
    m_semConfirmacao = caixa(this, "chkNC", false);
    // Hidden explicitly, so showing the page does not bring them up, and the layout reserves no
    // room for them.
    m_repetidas->setVisible(false);
    m_semConfirmacao->setVisible(false);
    m_limpar = new QPushButton(this);
    m_limpar->setObjectName(QStringLiteral("btnLimparLista"));
    m_copiar = new QPushButton(this);
    m_copiar->setObjectName(QStringLiteral("btnCopiarLista"));

    m_grade = new TBrevanorGrid(this);
    m_grade->setObjectName(QStringLiteral("grdNotificacoes"));
    m_grade->setFixedRows(0);
    m_grade->setAlternarCores(true);

    auto* barra = new QHBoxLayout;
    barra->addWidget(m_mostrarAutomatico);
    barra->addWidget(m_ignorarHeartbeat);
    barra->addWidget(m_formatoCartaoAntigo);
    barra->addWidget(m_repetidas);
    barra->addWidget(m_semConfirmacao);
    barra->addStretch();
    barra->addWidget(m_limpar);
    barra->addWidget(m_copiar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(barra);
    layout->addWidget(m_grade, 1);

    connect(m_limpar, &QPushButton::clicked, this, guarded([this] { m_grade->grade().clear(); }));
    connect(m_copiar, &QPushButton::clicked, this, guarded([this] { copiarLista(); }));
    // The connector hears of this option only when the box changes; building the page sends it
    // nothing.
    connect(m_repetidas, &QCheckBox::toggled, this, guarded([this](bool ligado) {
                m_contexto.Conector().DefinirOpcao(OPCAO_ENTREGAR_REPETIDAS, ligado);
            }));
    connect(m_semConfirmacao, &QCheckBox::toggled, this, guarded([this](bool ligado) {
                m_contexto.Conector().DefinirOpcao(OPCAO_SEM_CONFIRMACAO, ligado);
            }));
    // Must come after the widgets are created, since it writes to each caption through its
    // pointer.
    Retraduzir();
}

void TSecaoNotificacoes::Retraduzir()
{
    m_mostrarAutomatico->setText(tr("Mostrar automatic."));
    m_ignorarHeartbeat->setText(tr("Ignorar heartbeat"));
    m_formatoCartaoAntigo->setText(tr("Formato cartão antigo"));
    m_repetidas->setText(QStringLiteral("RE"));
    m_repetidas->setToolTip(tr("Mostrar notifs. retransmitidas (para testes)"));
    m_semConfirmacao->setText(QStringLiteral("NC"));
    m_semConfirmacao->setToolTip(tr("Não confirmar notificações (para testes)"));
    m_limpar->setText(tr("Limpar lista"));
    m_copiar->setText(tr("Copiar lista"));
}

// A debug notification is handled first because it is read from its text alone and needs no
// object. Text that LerTextoDepuracao cannot turn into a datagram adds no row. Debug rows also
// return before the page switch, so traffic never pulls this page to the front.
void TSecaoNotificacoes::AoNotificar(const TNotificacao& notificacao)
{
    if (notificacao.kind() == KIND_DEPURACAO) {
        const auto d = LerTextoDepuracao(notificacao.text());
        if (d) adicionarLinha(d->IP, SentidoDepuracao(d->Enviado), DumpHex(d->Dados));
        return;
    }
    // The kind is tested before the object is read as TNotificacaoVTR1, and a notification without
    // an object stops here, because the code below dereferences it unchecked.
    if (notificacao.kind() != KIND_NOTIFICACAO || !notificacao.object()) return;
    const auto n = notificacao.objectAs<TNotificacaoVTR1>();
    // File-transfer messages belong to the file page's receiver.
    if (n->Tipo == NOTIF_TRANSFERENCIA) return;
    // Leaving here skips the page switch as well as the row; otherwise, with both boxes ticked,
    // each heartbeat would take the user away from the page in use.
    if (n->Tipo == NOTIF_VIDA && m_ignorarHeartbeat->isChecked()) return;
    OpcoesTextoNotificacao opcoes;
    opcoes.FormatoCartaoAntigo = m_formatoCartaoAntigo->isChecked();
    const TextoNotificacao texto = TextoDeNotificacao(*n, opcoes);
    // For this kind the notification's text fills the address column. The type is translated here,
    // under the same context as kTipos, and a text with no translation appears as it is. The row
    // stores the result, so a later language change does not reword it.
    adicionarLinha(notificacao.text(),
                   QCoreApplication::translate("zeda::TextoNotificacao", texto.Tipo.c_str()).toStdString(),
                   texto.Detalhe);
    if (m_mostrarAutomatico->isChecked()) {
        if (QWidget* pagina = m_contexto.Pagina(PaginaTestes::Notificacoes)) m_contexto.Paginas()->setCurrentWidget(pagina);
    }
}

// The time is this computer's local time when the row is added, not one taken from the
// notification.
void TSecaoNotificacoes::adicionarLinha(const std::string& endereco, const std::string& tipo,
                                        const std::string& detalhe)
{
    const std::string hora = FormatarPadraoDataHora("hh:nn:ss", DataHoraLocal());
    TLinha& linha = m_grade->grade().addTextRow(false, {hora, endereco, tipo, detalhe});
    // Moves the current cell to the new row, so the selection follows the latest arrival.
    m_grade->setCurrentCell(linha.number(), 0);
    m_grade->autoFitColumns();
}

// Replaces the clipboard's content with the text of the whole grid, not just the current row.
void TSecaoNotificacoes::copiarLista()
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(m_grade->grade().asText()));
}

}  // namespace zeda
