#pragma once

// One standard output of the device (LED, backlight, buzzer, relay) on the
// devices page: its title box switches it on (for "tempo:" hundredths of a
// second when that box is checked) or off, and a one-shot timer unchecks the
// title when the device has ended the pulse by itself. The box mirrors what
// the window last commanded, or what a full sensor read found.
//
// User-interface thread only.

#include <QWidget>

#include <cstdint>
#include <functional>

class QCheckBox;
class QLineEdit;
class QTimer;

namespace zeda {

class TConectorVTR1;

class TFrameLigaDesliga : public QWidget {
    Q_OBJECT

public:
    // The window's guard: true when communication is on (or was switched on).
    using Verificar = std::function<bool()>;

    // nome: the untranslated name ("Led verde"); tempo: the time edit's start text.
    TFrameLigaDesliga(TConectorVTR1& conector, Verificar verificar, int dispositivo, const char* nome,
                      const QString& tempo, QWidget* parent = nullptr);

    int Dispositivo() const { return m_dispositivo; }
    // Sends off and unchecks the title; a failure reaches the caller.
    void Desligar();
    // Sets the title box to the device's state without sending anything.
    void MostrarEstado(bool ligado);
    void Parar();
    void Retraduzir();

private:
    void tituloMudou(bool ligado);
    void fimTempo();
    // Changes the title box without it sending anything.
    void marcarSemEnviar(bool ligado);

    TConectorVTR1& m_conector;
    Verificar m_verificar;
    int m_dispositivo;
    const char* m_nome;
    // The next change of the title box is the window's own and sends nothing.
    bool m_guarda = false;
    QCheckBox* m_titulo;
    QCheckBox* m_comTempo;
    QLineEdit* m_tempo;
    QTimer* m_timer;
};

}  // namespace zeda
