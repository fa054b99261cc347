#pragma once

// The main window's status bar: four panels side by side (monitoring,
// multi-window, firmware file, device count), panels 0 and 1 drawn raised
// when off and lowered when on, a hint per panel shown as the pointer moves,
// a click signal per panel and a double-click signal for the whole bar. Panel
// 2 takes the width the others and a 72-pixel margin leave.
//
// User-interface thread only.

#include <QFrame>
#include <QString>

#include <array>

class QLabel;

namespace zeda {

class TBarraStatus : public QFrame {
    Q_OBJECT

public:
    static constexpr int NUM_PAINEIS = 4;
    static constexpr int FOLGA = 72;

    explicit TBarraStatus(QWidget* parent = nullptr);

    void definirTexto(int painel, const QString& texto);
    QString texto(int painel) const;
    void definirRebaixado(int painel, bool rebaixado);
    bool rebaixado(int painel) const;
    // Empty: no hint over that panel.
    void definirDica(int painel, const QString& dica);
    QString dicaAtual() const { return m_dicaAtual; }

    int larguraPainel(int painel) const;
    QRect retanguloPainel(int painel) const;
    // The panel under x, or -1 past the last one.
    int painelEm(int x) const;

    QSize sizeHint() const override;

signals:
    void painelClicado(int painel);
    void duploClique();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void dispor();
    void mostrarDica(const QString& dica, const QPoint& posicaoGlobal);

    std::array<QLabel*, NUM_PAINEIS> m_paineis{};
    std::array<int, NUM_PAINEIS> m_larguras{100, 50, 0, 70};
    std::array<QString, NUM_PAINEIS> m_dicas;
    QString m_dicaAtual;
    bool m_ignorarSoltura = false;
};

}  // namespace zeda
