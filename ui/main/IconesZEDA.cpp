/*
 * Paints the console's icons with QPainter on transparent square pixmaps. Each drawing function
 * takes the side in pixels and works on a grid of 16 units, so the same numbers serve every size.
 * emDoisTamanhos calls such a function for 16 and 32 pixels and puts both pictures in one QIcon.
 * For device pictures, aspecto first turns the image index into colours and an optional badge.
 * Nothing is cached here.
 */
#include "ui/main/IconesZEDA.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zeda {
namespace {

// Body colour and badge of each row picture.
struct Aspecto {
    QColor corpo;
    QColor selo;  // invalid: no badge
    // Drawn only together with a valid `selo`.
    QChar simbolo;
};

Aspecto aspecto(int imagem)
{
    switch (imagem) {
    case IMG_BOOT_LOADER:
        return {QColor(0xE6, 0x7E, 0x22), QColor(0x6C, 0x34, 0x83), QLatin1Char('B')};
    case IMG_APLICACAO:
        return {QColor(0x27, 0xAE, 0x60), QColor(), QChar()};
    case IMG_ANTIGO:
        return {QColor(0x9E, 0x9E, 0x9E), QColor(), QChar()};
    case IMG_MANUAL:
        return {QColor(0x2E, 0x86, 0xDE), QColor(0x1B, 0x4F, 0x72), QLatin1Char('+')};
    // IMG_SEM_SONDA lands here: the application's green body with a red "!" badge. Any unknown
    // index would look the same, which is why iconeEquipamento checks the range first.
    default:
        return {QColor(0x27, 0xAE, 0x60), QColor(0xC0, 0x39, 0x2B), QLatin1Char('!')};
    }
}

// A terminal seen from the front: body, display and keypad, with an optional
// round badge at the lower right.
QPixmap desenharEquipamento(int imagem, int s)
{
    QPixmap pixmap(s, s);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const Aspecto a = aspecto(imagem);
    // One grid unit in pixels: 1 at size 16, 2 at size 32, where the body becomes 20 by 30 pixels
    // starting at (4, 1).
    const qreal u = s / 16.0;

    const QRectF corpo(2 * u, 0.5 * u, 10 * u, 15 * u);
    p.setPen(QPen(a.corpo.darker(150), u));
    p.setBrush(a.corpo);
    p.drawRoundedRect(corpo, 2 * u, 2 * u);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1C, 0x28, 0x33));
    p.drawRect(QRectF(3.5 * u, 2 * u, 7 * u, 4.5 * u));
    p.setBrush(QColor(255, 255, 255, 200));
    // Nine keys, 2.2 units apart and 1.4 wide. The last column runs from 8.4 to 9.8 and the last
    // row from 12.4 to 13.8, inside the body, which ends at 12 and 15.5.
    for (int linha = 0; linha < 3; ++linha) {
        for (int coluna = 0; coluna < 3; ++coluna)
            p.drawRect(QRectF((4 + 2.2 * coluna) * u, (8 + 2.2 * linha) * u, 1.4 * u, 1.4 * u));
    }

    // Painted last, because the badge covers part of the keypad and the body's lower right corner.
    // It ends exactly at 16 units, the picture's edge.
    if (a.selo.isValid()) {
        const QRectF selo(8.5 * u, 8.5 * u, 7.5 * u, 7.5 * u);
        p.setPen(QPen(Qt::white, 0.8 * u));
        p.setBrush(a.selo);
        p.drawEllipse(selo);
        QFont fonte = p.font();
        fonte.setBold(true);
        // The size is cut to whole pixels: 6 at size 16, 13 at size 32. The floor of 6 keeps the
        // letter from vanishing in smaller pictures.
        fonte.setPixelSize(qMax(6, static_cast<int>(6.5 * u)));
        p.setFont(fonte);
        p.setPen(Qt::white);
        p.drawText(selo, Qt::AlignCenter, QString(a.simbolo));
    }
    return pixmap;
}

QPixmap desenharColuna(int s)
{
    QPixmap pixmap(s, s);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const qreal u = s / 16.0;
    p.setPen(QPen(QColor(0x34, 0x49, 0x5E), u));
    p.setBrush(Qt::white);
    // Edges lie on half units so that the one-unit pen fills whole pixels: at size 16 the left
    // edge, centred on 1.5, covers 1 to 2.
    p.drawRect(QRectF(1.5 * u, 2.5 * u, 13 * u, 11 * u));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2E, 0x86, 0xDE));
    p.drawRect(QRectF(6 * u, 3 * u, 4 * u, 10 * u));
    p.setPen(QPen(QColor(0x34, 0x49, 0x5E), 0.8 * u));
    p.drawLine(QPointF(1.5 * u, 6 * u), QPointF(14.5 * u, 6 * u));
    return pixmap;
}

QPixmap desenharChave(int s)
{
    QPixmap pixmap(s, s);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = s / 16.0;
    const QColor ouro(0xD4, 0xA0, 0x17);
    p.setPen(QPen(ouro.darker(160), u));
    p.setBrush(ouro);
    QPainterPath haste;
    haste.addRect(QRectF(6 * u, 6.8 * u, 9 * u, 2.4 * u));
    haste.addRect(QRectF(11 * u, 9 * u, 1.8 * u, 3 * u));
    haste.addRect(QRectF(13.2 * u, 9 * u, 1.8 * u, 2.2 * u));
    // The teeth overlap the bar by 0.2 units; simplified() merges the three rectangles so that no
    // outline crosses the joints.
    p.drawPath(haste.simplified());
    // Drawn after the bar to hide its left end, which starts inside the head.
    p.drawEllipse(QRectF(0.8 * u, 3.5 * u, 9 * u, 9 * u));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(3 * u, 6.5 * u, 3 * u, 3 * u));
    return pixmap;
}

template <class F> QIcon emDoisTamanhos(F desenhar)
{
    QIcon icone;
    icone.addPixmap(desenhar(16));
    icone.addPixmap(desenhar(32));
    return icone;
}

}  // namespace

QIcon iconeEquipamento(int imagem)
{
    // An index out of range gives an empty icon.
    if (imagem < 0 || imagem >= NUM_IMAGENS) return {};
    return emDoisTamanhos([imagem](int s) { return desenharEquipamento(imagem, s); });
}

QIcon iconeColuna()
{
    return emDoisTamanhos(desenharColuna);
}

QIcon iconeChave()
{
    return emDoisTamanhos(desenharChave);
}

}  // namespace zeda
