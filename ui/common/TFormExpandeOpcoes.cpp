/*
 * Breaks a 32-bit value, read from the hexadecimal text of an edit control, into one row of
 * controls per mask entry, and turns changes in those rows back into text. The value is parsed
 * once, when the pop-up is built, and the rows are filled from it. From then on user changes lead
 * to recalcular, which reads all the rows again instead of patching the one that changed.
 * Drop-down lists take a detour: they write into the decimal field of their row, and that field's
 * change signal starts the recalculation.
 */
#include "ui/common/TFormExpandeOpcoes.h"

#include "ui/common/TextosSistema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zeda {
namespace {

constexpr int LARGURA_VALOR = 40;
constexpr int LARGURA_LISTA = 150;
constexpr int ESPACO_LINHAS = 4;

// The dotted line that leads the eye from a field's name to its value.
class LinhaPontilhada : public QWidget {
public:
    explicit LinhaPontilhada(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setMinimumWidth(16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QPen caneta(palette().color(QPalette::WindowText));
        caneta.setStyle(Qt::DotLine);
        p.setPen(caneta);
        // Half the height is the middle of the row; a third of the ascent lower is near the
        // baseline of vertically centred text. With height 22 and ascent 12, y is 11 + 4 = 15.
        const int y = height() / 2 + fontMetrics().ascent() / 3;
        // Leaves two pixels free at each end: at the minimum width of 16 the line runs from x = 2
        // to x = 13.
        p.drawLine(2, y, width() - 3, y);
    }
};

}  // namespace

TFormExpandeOpcoes* TFormExpandeOpcoes::mostrar(const QString& titulo, QLineEdit* edit,
                                                const TVetorDinParametroMascara& opcoes)
{
    auto* editor = new TFormExpandeOpcoes(titulo, edit, opcoes);
    // A pop-up is a top-level window placed in screen coordinates, so the edit's bottom left
    // corner has to be mapped first.
    editor->move(edit->mapToGlobal(QPoint(0, edit->height())));
    editor->show();
    editor->activateWindow();
    return editor;
}

// `edit` must not be null. The parent is the edit's window, not the edit, so the edit can be
// destroyed first; m_edit is a QPointer and then becomes null.
TFormExpandeOpcoes::TFormExpandeOpcoes(const QString& titulo, QLineEdit* edit, const TVetorDinParametroMascara& opcoes)
    : QFrame(edit->window(), Qt::Popup | Qt::FramelessWindowHint), m_edit(edit)
{
    setObjectName(QStringLiteral("frmExpandeOpcoes"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);

    m_grupo = new QGroupBox(titulo, this);
    m_grupo->setObjectName(QStringLiteral("grpOpcoes"));
    m_fechar = new QPushButton(tr("Fechar"), this);
    m_fechar->setObjectName(QStringLiteral("btnFechar"));
    connect(m_fechar, &QPushButton::clicked, this, &QWidget::close);

    // Kept unchanged after this: recalcular passes the same starting value to MontarValor every
    // time, so edits don't accumulate in it.
    m_valorLido = LerValorHexa(edit->text().toStdString());
    criarLinhas(m_grupo, opcoes, m_valorLido);
    // A value the user may not change is only shown.
    m_grupo->setEnabled(!edit->isReadOnly() && edit->isEnabled());

    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    // The button sits outside the group box, so it still works when the group is disabled for a
    // read-only value.
    rodape->addWidget(m_fechar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_grupo);
    layout->addLayout(rodape);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormExpandeOpcoes::criarLinhas(QWidget* pai, const TVetorDinParametroMascara& opcoes, std::uint32_t valor)
{
    auto* grade = new QGridLayout(pai);
    grade->setVerticalSpacing(ESPACO_LINHAS);
    grade->setColumnStretch(1, 1);
    // Makes recalcular return at once while m_linhas is incomplete; otherwise a value could be
    // built from only some of the rows.
    m_preenchendo = true;
    int linha = 0;
    for (const TEntradaEditor& entrada : LerEntradas(opcoes, valor)) {
        Linha l;
        l.parametro = entrada.parametro;
        if (BitUnico(entrada.parametro.mask)) {
            l.marca = new QCheckBox(TraduzirSistema(entrada.parametro.name), pai);
            l.marca->setChecked(entrada.valor != 0);
            grade->addWidget(l.marca, linha, 0, 1, 4);
            // clicked, unlike toggled, is not emitted by setChecked, so only the user's action
            // starts a recalculation.
            connect(l.marca, &QCheckBox::clicked, this, [this] { recalcular(); });
        } else {
            grade->addWidget(new QLabel(TraduzirSistema(entrada.parametro.name), pai), linha, 0);
            grade->addWidget(new LinhaPontilhada(pai), linha, 1);
            l.valor = new QLineEdit(QString::number(entrada.valor), pai);
            l.valor->setFixedWidth(LARGURA_VALOR);
            grade->addWidget(l.valor, linha, 2);
            connect(l.valor, &QLineEdit::textChanged, this, [this] { recalcular(); });
            if (!entrada.parametro.options.empty()) {
                l.lista = new QComboBox(pai);
                l.lista->setFixedWidth(LARGURA_LISTA);
                for (const std::string& texto : entrada.parametro.options)
                    l.lista->addItem(TraduzirSistema(texto));
                l.lista->setMaxVisibleItems(l.lista->count());
                l.lista->setCurrentIndex(IndiceOpcao(entrada));
                grade->addWidget(l.lista, linha, 3);
                QLineEdit* campo = l.valor;
                // The list index is itself the field's value: picking the third item writes "2".
                // activated is emitted for the user's choice only, so the setCurrentIndex call in
                // recalcular does not come back here.
                connect(l.lista, &QComboBox::activated, this,
                        [campo](int indice) { campo->setText(QString::number(indice)); });
            }
        }
        // The row number is shared by all kinds of control: a check box in row 0 is chkOpcao0, and
        // a field with a list in row 1 gives edtCampo1 and cboCampo1.
        if (l.marca) {
            l.marca->setObjectName(QStringLiteral("chkOpcao%1").arg(linha));
        } else {
            l.valor->setObjectName(QStringLiteral("edtCampo%1").arg(linha));
        }
        if (l.lista) l.lista->setObjectName(QStringLiteral("cboCampo%1").arg(linha));
        m_linhas.push_back(l);
        ++linha;
    }
    m_preenchendo = false;
}

void TFormExpandeOpcoes::recalcular()
{
    if (m_preenchendo || !m_edit) return;
    TEntradasEditor entradas;
    bool cabem = true;
    // The loop goes on after a number that doesn't fit, so every field gets its own colour and
    // hint refreshed.
    for (Linha& l : m_linhas) {
        TEntradaEditor e{l.parametro, 0};
        if (l.marca) {
            e.valor = l.marca->isChecked() ? 1 : 0;
        } else {
            e.valor = LerValorCampo(l.valor->text().toStdString());
            const bool cabe = CabeNoCampo(l.parametro.mask, e.valor);
            // The value stays as it was until the field holds a number that fits.
            l.valor->setStyleSheet(cabe ? QString() : QStringLiteral("color: red"));
            l.valor->setToolTip(cabe ? QString() : tr("Valor fora da faixa 0 a %1").arg(MaximoCampo(l.parametro.mask)));
            cabem = cabem && cabe;
            if (l.lista) {
                const int indice = IndiceOpcao(e);
                if (l.lista->currentIndex() != indice) l.lista->setCurrentIndex(indice);
            }
        }
        entradas.push_back(std::move(e));
    }
    // All or nothing: one field out of range also holds back valid changes made in other rows,
    // until it is corrected.
    if (cabem) m_edit->setText(QString::fromStdString(TextoValorHexa(MontarValor(entradas, m_valorLido))));
}

}  // namespace zeda
