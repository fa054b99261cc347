#pragma once

// The device selection of the hardware tests window, without the window: the
// list its serial combo offers (the devices the main window handed over,
// merged with the entries stored in the settings), the canonical text of a
// typed serial number, the device's type label and which model families get
// which pages, and the row texts of the stress test's device list.
//
// Pure functions: any thread.

#include "app/ConfiguracaoZEDA.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeda {

// The selectable devices: one entry per known device, in order, each with the
// known serial number, address and port and ConsultarDireto false, keeping the
// local folder of the stored entry with the same serial number (that stored
// entry is used up); then the stored entries left over, in settings order.
TListaConfigVTR1 MesclarSelecao(const TListaConfigVTR1& conhecidos, TListaConfigVTR1 armazenados);

// The entry to store for a selectable device whose address changed: a stored
// entry of the same serial number keeps its direct-query mark, which the
// merged list does not carry.
TConfiguracaoVTR1 EntradaParaGuardar(const TConfiguracaoVTR1& entrada, const TListaConfigVTR1& armazenados);

// The decimal colon form of a serial number typed in either form; nothing
// for a text that is no serial number.
std::optional<std::string> SerieCanonica(std::string_view texto);

// Model families that decide the window's layout (model codes as the device
// reports them; the high bit is ignored).
bool ModeloConjuntoA(int modelo);  // 3, 4, 5, 7, 8
bool ModeloConjuntoB(int modelo);  // 4, 5, 7, 8

// The type label: the model name of the code's low 7 bits, "?" for 6 and for
// codes without a name.
std::string RotuloTipo(int modelo);

// Which of the model-dependent tabs the device gets.
struct AbasModelo {
    bool Imagem = true;
    bool Etc = true;
    bool Arquivos = false;
};
AbasModelo AbasDoModelo(int modelo);

// A row of the stress test's device list: serial number, address text (the
// IP alone for port 5546) and two empty cells for the counters.
using LinhaStress = std::array<std::string, 4>;
std::vector<LinhaStress> LinhasStress(const TListaConfigVTR1& conhecidos);

}  // namespace zeda
