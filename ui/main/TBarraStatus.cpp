/*
 * Draws a status bar from labels placed side by side and turns mouse events on the bar into
 * signals and hints. One function works out the panel rectangles, and both the layout and the hit
 * test use it, so a click lands on the panel seen there. Panel numbers start at 0 and index the
 * arrays directly, so callers must stay below NUM_PAINEIS.
 */
#include "ui/main/TBarraStatus.h"

#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace zeda {

TBarraStatus::TBarraStatus(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("stbStatus"));
    setMouseTracking(true);
    for (int i = 0; i < NUM_PAINEIS; ++i) {
        auto* painel = new QLabel(this);
        painel->setObjectName(QStringLiteral("pnlStatus%1").arg(i));
        painel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        painel->setTextFormat(Qt::PlainText);
        painel->setMargin(1);
        // The bar itself takes clicks, double clicks and pointer moves.
        painel->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_paineis[static_cast<std::size_t>(i)] = painel;
    }
    // The first two panels start raised, like buttons; the others keep the sunken frame set above.
    definirRebaixado(0, false);
    definirRebaixado(1, false);
    setFixedHeight(sizeHint().height());
}

void TBarraStatus::definirTexto(int painel, const QString& texto)
{
    m_paineis[static_cast<std::size_t>(painel)]->setText(texto);
}

QString TBarraStatus::texto(int painel) const
{
    return m_paineis[static_cast<std::size_t>(painel)]->text();
}

void TBarraStatus::definirRebaixado(int painel, bool valor)
{
    m_paineis[static_cast<std::size_t>(painel)]->setFrameShadow(valor ? QFrame::Sunken : QFrame::Raised);
}

bool TBarraStatus::rebaixado(int painel) const
{
    return m_paineis[static_cast<std::size_t>(painel)]->frameShadow() == QFrame::Sunken;
}

void TBarraStatus::definirDica(int painel, const QString& dica)
{
    m_dicas[static_cast<std::size_t>(painel)] = dica;
}

int TBarraStatus::larguraPainel(int painel) const
{
    return retanguloPainel(painel).width();
}

QRect TBarraStatus::retanguloPainel(int painel) const
{
    std::array<int, NUM_PAINEIS> larguras = m_larguras;
    // Panel 2 takes what the fixed ones leave, but never less than 0. With a bar of 600, fixed
    // widths of 100 and a FOLGA of 20 it gets 280; panel 3 then starts at 480 and grows from 100
    // to 120 to reach the edge.
    larguras[2] = std::max(0, width() - m_larguras[0] - m_larguras[1] - m_larguras[3] - FOLGA);
    int x = 0;
    for (int i = 0; i < painel; ++i)
        x += larguras[static_cast<std::size_t>(i)];
    // The last panel reaches the bar's right edge, as status bars draw it.
    if (painel == NUM_PAINEIS - 1) larguras[3] = std::max(m_larguras[3], width() - x);
    return QRect(x, 0, larguras[static_cast<std::size_t>(painel)], height());
}

int TBarraStatus::painelEm(int x) const
{
    for (int i = 0; i < NUM_PAINEIS; ++i) {
        // Only x matters: each rectangle starts at y 0, so 0 serves for the whole height.
        if (retanguloPainel(i).contains(x, 0)) return i;
    }
    return -1;
}

QSize TBarraStatus::sizeHint() const
{
    return {400, fontMetrics().height() + 8};
}

// Clicks count on release. A double click therefore emits painelClicado for its first release and
// then duploClique, and its second release is dropped.
void TBarraStatus::mouseReleaseEvent(QMouseEvent* event)
{
    // The release that ends a double click is no further click.
    if (std::exchange(m_ignorarSoltura, false)) return;
    if (event->button() != Qt::LeftButton) return;
    const int painel = painelEm(event->position().toPoint().x());
    if (painel >= 0) emit painelClicado(painel);
}

void TBarraStatus::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    m_ignorarSoltura = true;
    emit duploClique();
}

void TBarraStatus::mouseMoveEvent(QMouseEvent* event)
{
    const int painel = painelEm(event->position().toPoint().x());
    // Only panels 0 to 2 have a hint; elsewhere the empty text hides the one showing.
    const QString dica = painel >= 0 && painel < 3 ? m_dicas[static_cast<std::size_t>(painel)] : QString();
    mostrarDica(dica, event->globalPosition().toPoint());
    QFrame::mouseMoveEvent(event);
}

void TBarraStatus::leaveEvent(QEvent* event)
{
    // Forgetting the text lets the same hint appear again when the pointer returns to that panel.
    m_dicaAtual.clear();
    QFrame::leaveEvent(event);
}

void TBarraStatus::mostrarDica(const QString& dica, const QPoint& posicaoGlobal)
{
    // Replaced only when the text changes, so the hint does not flicker while
    // the pointer moves inside one panel.
    if (dica == m_dicaAtual) return;
    m_dicaAtual = dica;
    setToolTip(dica);
    if (dica.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(posicaoGlobal, dica, this);
    }
}

void TBarraStatus::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    dispor();
}

// No layout manages the labels, so they are placed by hand after each resize.
void TBarraStatus::dispor()
{
    for (int i = 0; i < NUM_PAINEIS; ++i)
        m_paineis[static_cast<std::size_t>(i)]->setGeometry(retanguloPainel(i));
}

}  // namespace zeda
