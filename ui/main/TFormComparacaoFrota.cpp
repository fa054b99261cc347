/*
 * Shows the configurations of several devices side by side and marks the values that differ from
 * the first device's. The readings are handed over once and kept, so preencher can rebuild
 * captions and grid from them at each language change, and the CSV is made from the same readings,
 * not from the cells. marcada works the other way and reads the marking back from the cells.
 */
#include "ui/main/TFormComparacaoFrota.h"

#include "support/Format.h"
#include "ui/common/TBrevanorGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace zeda {
namespace {

// The error row's colour.
constexpr Cor COR_ERRO = 0xC00000;

}  // namespace

TFormComparacaoFrota::TFormComparacaoFrota(std::vector<LeituraFrota> leituras, QWidget* parent)
    : QDialog(parent), m_leituras(std::move(leituras))
{
    setObjectName(QStringLiteral("frmComparacaoFrota"));
    setSizeGripEnabled(true);
    m_grade = new TBrevanorGrid(this);
    m_grade->setObjectName(QStringLiteral("grdComparacao"));
    m_grade->setAlternarCores(false);
    m_btnCopiar = new QPushButton(this);
    m_btnCopiar->setObjectName(QStringLiteral("btnCopiarCSV"));
    m_btnCopiar->setAutoDefault(false);
    m_btnFechar = new QPushButton(this);
    m_btnFechar->setObjectName(QStringLiteral("btnFechar"));
    connect(m_btnCopiar, &QPushButton::clicked, this, [this] { copiarCsv(); });
    connect(m_btnFechar, &QPushButton::clicked, this, &QDialog::accept);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(m_btnCopiar);
    botoes->addWidget(m_btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grade, 1);
    layout->addLayout(botoes);
    preencher();
    // The width grows by 110 per device up to 1200: three devices give 260 + 330 = 590, nine would
    // give 1250 and are capped. The height allows one row more than the header, configuration and
    // reading rows need.
    resize(std::min(1200, 260 + 110 * static_cast<int>(m_leituras.size())),
           (NUM_CONFIGURACOES_FROTA + 3) * TBrevanorGrid::ALTURA_LINHA + 70);
}

// Builds the rows in the order marcada counts on: header, configurations, then the reading row.
void TFormComparacaoFrota::preencher()
{
    setWindowTitle(tr("Comparação de configurações"));
    m_btnCopiar->setText(tr("Copiar CSV"));
    m_btnCopiar->setToolTip(tr("Copiar a tabela como CSV"));
    m_btnFechar->setText(tr("Fechar"));

    auto grade = std::make_unique<TGrade>();
    std::vector<std::string> cabecalho{tr("Configuração").toStdString()};
    for (const LeituraFrota& l : m_leituras)
        cabecalho.push_back(l.Rotulo);
    grade->addTextRow(true, cabecalho);
    for (const LinhaComparacao& linha : CompararFrota(m_leituras)) {
        TLinha& r = grade->addTextRow(false, {Format("%.02d-%s", {linha.Numero, linha.Nome})});
        for (std::size_t k = 0; k < linha.Valores.size(); ++k) {
            const auto& v = linha.Valores[k];
            // A value of 16 reads "16 (0010)", decimal and then hexadecimal; a value that was not
            // read shows "-".
            TCelula& celula = r.addText(v ? Format("%d (%.04x)", {int{*v}, int{*v}}) : "-", 1, ESTILO_DIREITA);
            if (linha.DifereDaReferencia[k]) {
                celula.setStyle(ESTILO_DIREITA | ESTILO_NEGRITO);
                celula.setFontColour(COR_DIFERENTE);
            }
        }
    }
    TLinha& erros = grade->addTextRow(false, {tr("Leitura").toStdString()});
    for (const LeituraFrota& l : m_leituras) {
        TCelula& celula = erros.addText(l.Falhou() ? Format("ERRO: %s", {l.Erro}) : tr("ok").toStdString());
        if (l.Falhou()) celula.setFontColour(COR_ERRO);
    }
    m_grade->setGrade(std::move(grade));
    m_grade->setFixedRows(1);
    // Fitting depends on the cells' contents, so it follows setGrade.
    m_grade->autoFitColumns();
}

bool TFormComparacaoFrota::marcada(int n, int dispositivo) const
{
    // Row 0 is the header and column 0 the names, so n is used as it is and the device is shifted
    // by one. A null cell counts as not marked.
    const TCelula* celula = m_grade->grade().cellAt(n, dispositivo + 1);
    // Bold is tested as well because COR_ERRO has the same value as COR_DIFERENTE: colour alone
    // would also match a failed reading's cell.
    return celula && celula->bold() && celula->fontColour() == COR_DIFERENTE;
}

void TFormComparacaoFrota::copiarCsv()
{
    QApplication::clipboard()->setText(QString::fromStdString(TextoCsvComparacao(m_leituras)));
}

void TFormComparacaoFrota::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) preencher();
    QDialog::changeEvent(event);
}

}  // namespace zeda
