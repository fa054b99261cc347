#pragma once

// Small routines the sections of the hardware tests window share: reading an
// IPv4 field, the looks of a value edit, the window's yes/no question, the MAC
// address of a neighbour.
//
// User-interface thread only.

#include "protocol/wire/Codec.h"

#include <QApplication>
#include <QString>

#include <cstdint>
#include <optional>

class QComboBox;
class QLineEdit;
class QWidget;

namespace zeda {

// The address (as TextoParaIP gives it) of a dotted IPv4 text; otherwise
// shows "IP inválido: " followed by the text and yields nothing.
std::optional<Ipv4> LerIPv4(const QString& texto, QWidget* parent);
std::optional<Ipv4> LerIPv4(QLineEdit* campo);
std::optional<Ipv4> LerIPv4(QComboBox* campo);

// The wait cursor for the length of an action, however it ends.
class CursorOcupado {
public:
    CursorOcupado() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorOcupado() { QApplication::restoreOverrideCursor(); }
    CursorOcupado(const CursorOcupado&) = delete;
    CursorOcupado& operator=(const CursorOcupado&) = delete;
};

// The devices count output times in hundredths of a second.
inline constexpr int MS_POR_CENTESIMO = 10;

// The whole number an edit holds, as InteiroEstrito reads it.
int InteiroDoCampo(const QLineEdit* campo);

// "ERRO LEITURA" in red, for a read that failed.
void MostrarErroLeitura(QLineEdit* campo);
// A value read, in the normal font and colour.
void MostrarValor(QLineEdit* campo, const QString& texto);
// True when the edit shows the read-error look.
bool MostraErroLeitura(const QLineEdit* campo);

// A yes/no question captioned "Confirmar", "No" by default; true on "Yes".
// Answered by TFormConfirmacao's hook when one is set.
bool ConfirmarTestes(const QString& pergunta);

// The hardware address of an IPv4 neighbour as "00:1A:2B:3C:4D:5E"; empty
// when it cannot be resolved.
QString MacDoEndereco(Ipv4 ip);

}  // namespace zeda
