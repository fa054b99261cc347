/*
 * Gives a label one of three looks by writing two colours into its palette, and reads the look
 * back from those colours, so no separate state is kept. The readers compare with the
 * application's palette, the same source the looks are taken from.
 */
#include "ui/tests/AspectoRotulo.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace zeda {

void AplicarAspecto(QLabel* rotulo, AspectoRotulo aspecto)
{
    // Taken from the application, because the label's own palette may already carry an earlier
    // look.
    const QPalette base = QApplication::palette(rotulo);
    QPalette p = rotulo->palette();
    switch (aspecto) {
    case AspectoRotulo::Neutro:
        p.setColor(QPalette::Window, base.color(QPalette::Window));
        p.setColor(QPalette::WindowText, Qt::gray);
        break;
    case AspectoRotulo::Ligado:
        p.setColor(QPalette::Window, base.color(QPalette::Highlight));
        p.setColor(QPalette::WindowText, base.color(QPalette::HighlightedText));
        break;
    case AspectoRotulo::Desligado:
        p.setColor(QPalette::Window, base.color(QPalette::Window));
        p.setColor(QPalette::WindowText, base.color(QPalette::WindowText));
        break;
    }
    // Without this the label would not paint its Window colour and the highlight would stay
    // invisible.
    rotulo->setAutoFillBackground(true);
    rotulo->setPalette(p);
}

void AplicarBit(QLabel* rotulo, bool ligado)
{
    AplicarAspecto(rotulo, ligado ? AspectoRotulo::Ligado : AspectoRotulo::Desligado);
}

bool RotuloLigado(const QLabel* rotulo)
{
    return rotulo->palette().color(QPalette::Window) == QApplication::palette(rotulo).color(QPalette::Highlight);
}

bool RotuloNeutro(const QLabel* rotulo)
{
    // The on state is ruled out first, since a theme's highlighted text could itself be this grey.
    return !RotuloLigado(rotulo) && rotulo->palette().color(QPalette::WindowText) == QColor(Qt::gray);
}

}  // namespace zeda
