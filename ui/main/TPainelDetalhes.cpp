/*
 * Builds a form of six read-only fields, each with a label and a toggle button, and copies the
 * texts of a list row into them. Position i in COLUNAS decides which list column form row i shows
 * and which column its button reports. The panel never changes the list: it emits colunaAlternada
 * and leaves showing or hiding the column to the receiver.
 */
#include "ui/main/TPainelDetalhes.h"

#include "app/ColunasEquipamento.h"
#include "ui/main/IconesZEDA.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace zeda {

// NOMES and the captions in traduzir follow this order by position, so an entry moved here has to
// be moved there too.
const std::array<int, 6> TPainelDetalhes::COLUNAS = {COL_MAC, COL_VERSAO_HW, COL_VERSAO_BL,
                                                     COL_CPU, COL_MASCARA,   COL_GATEWAY};

namespace {

// Object names of the fields and their buttons, in the order of COLUNAS.
const char* const NOMES[] = {"MAC", "VersaoHw", "VersaoBL", "CPU", "Mascara", "Gateway"};

}  // namespace

TPainelDetalhes::TPainelDetalhes(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlDetalhes"));
    m_titulo = new QLabel(this);
    m_titulo->setObjectName(QStringLiteral("lblDetalhes"));
    // Keeps a title that happens to look like markup from being drawn as rich text.
    m_titulo->setTextFormat(Qt::PlainText);
    QFont negrito = m_titulo->font();
    negrito.setBold(true);
    m_titulo->setFont(negrito);

    auto* grade = new QGridLayout;
    const QIcon glifo = iconeColuna();
    for (std::size_t i = 0; i < COLUNAS.size(); ++i) {
        const QString nome = QString::fromLatin1(NOMES[i]);
        m_rotulos[i] = new QLabel(this);
        m_rotulos[i]->setObjectName(QStringLiteral("lbl") + nome);
        m_campos[i] = new QLineEdit(this);
        m_campos[i]->setObjectName(QStringLiteral("edt") + nome);
        m_campos[i]->setReadOnly(true);
        // Wide enough for the longest processor name and a MAC address.
        m_campos[i]->setMinimumWidth(m_campos[i]->fontMetrics().horizontalAdvance(QStringLiteral("dsPIC33FJ256GP506")) +
                                     16);
        m_rotulos[i]->setBuddy(m_campos[i]);
        m_botoes[i] = new QToolButton(this);
        m_botoes[i]->setObjectName(QStringLiteral("btnColuna") + nome);
        m_botoes[i]->setCheckable(true);
        m_botoes[i]->setIcon(glifo);
        m_botoes[i]->setAutoRaise(true);
        // Copied into a local for the lambda, which runs long after the loop and its index are
        // gone.
        const int coluna = COLUNAS[i];
        // toggled also fires when code changes the state with setChecked, so setting a button
        // obtained from botaoColuna reports the column just as a click does.
        connect(m_botoes[i], &QToolButton::toggled, this,
                [this, coluna](bool pressionado) { emit colunaAlternada(coluna, pressionado); });
        const int linha = static_cast<int>(i);
        grade->addWidget(m_rotulos[i], linha, 0);
        grade->addWidget(m_campos[i], linha, 1);
        grade->addWidget(m_botoes[i], linha, 2);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(m_titulo);
    layout->addLayout(grade);
    layout->addStretch();
    // Comes last because it writes to the labels and buttons made above. No title is set yet, as
    // m_serie is still empty.
    traduzir();
}

// The texts are copied, so later changes to the row appear only after another call.
void TPainelDetalhes::mostrar(const QTreeWidgetItem& linha)
{
    m_serie = linha.text(COL_NUM_SERIE);
    mostrarTitulo();
    for (std::size_t i = 0; i < COLUNAS.size(); ++i)
        m_campos[i]->setText(linha.text(COLUNAS[i]));
}

void TPainelDetalhes::mostrarTitulo()
{
    if (!m_serie.isEmpty()) m_titulo->setText(m_serie + tr(" - mais informações"));
}

void TPainelDetalhes::traduzir()
{
    mostrarTitulo();
    // Built at each call so that tr() uses the translation installed at that moment.
    const QString rotulos[] = {tr("MAC:"), tr("Versão do hardware:"), tr("Versão do boot loader:"),
                               tr("CPU:"), tr("Máscara de rede:"),    tr("Gateway:")};
    for (std::size_t i = 0; i < COLUNAS.size(); ++i) {
        m_rotulos[i]->setText(rotulos[i]);
        m_botoes[i]->setToolTip(tr("Mostrar coluna na lista"));
    }
}

}  // namespace zeda
