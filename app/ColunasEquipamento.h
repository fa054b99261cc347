#pragma once

// How a discovered device is shown: model and processor names, the address
// text and the eleven columns of the device list. The main window and
// zeda-cli show devices through these, so both agree. Any thread.

#include <array>
#include <cstdint>
#include <string>

#include "protocol/InfoColetor.h"

namespace zeda {

// "" for 0, the model's name for 1..8, "Desconhecido(%d)" above.
std::string NomeModelo(int codigo);
// "" for 0, the processor's name for 1..7, "Desconhecido(%d)" above.
std::string NomeCPU(int codigo);
// The IP alone when the port is 5546, else "IP:port".
std::string TextoEndereco(const std::string& ip, std::uint16_t porta);
// Dotted text; empty for 0 when vazioSeZero.
std::string TextoIPv4(Ipv4 endereco, bool vazioSeZero);

// Column indexes of the device list (the caption is column 0).
enum ColunaLista {
    COL_NUM_SERIE = 0,
    COL_TIPO,
    COL_VERSAO,
    COL_IP,
    COL_MAC,
    COL_VERSAO_HW,
    COL_VERSAO_BL,
    COL_CPU,
    COL_SERVIDOR,
    COL_MASCARA,
    COL_GATEWAY,
    NUM_COLUNAS_LISTA
};

// The row of one device: the caption (serial text) and the 11 sub-items.
struct LinhaEquipamento {
    std::string NumSerie;
    std::array<std::string, 11> SubItens;
    // The device answered from its boot loader, or its version is old
    // (below "1.00.18") or its boot-loader version is 0: the row's picture
    // marks it.
    bool Antigo = false;
};

// Fills a row from a discovery report the way the device list does: an
// Origem other than 1 and 20 gives "?" in the model column and nothing else;
// a boot-loader answer (Origem 20) shows model 1 and version "---".
LinhaEquipamento LinhaDe(const TInfoColetorVTR1& info);

}  // namespace zeda
