#pragma once

// Device information records shared by discovery and the device command set,
// and their readers over an answer's payload. Plain values; any thread.

#include <array>
#include <cstdint>
#include <string>

#include "protocol/wire/Codec.h"
#include "protocol/wire/TRespostaVTR1.h"

namespace zeda {

// Origem values of InfoEquipamento.
inline constexpr std::uint16_t ORIGEM_APLICACAO = 1;
inline constexpr std::uint16_t ORIGEM_BOOT_LOADER = 20;

// Device identification (answer to clear command 3 and boot-loader answer 8).
struct InfoEquipamento {
    std::uint16_t Origem = 0;
    std::uint16_t Modelo = 0;
    std::uint16_t VersaoHardware = 0;
    std::uint16_t VersaoBootLoader = 0;
    std::uint16_t CPU = 0;
    std::array<std::uint8_t, 8> NumSerie{};
    std::array<std::uint8_t, 3> Complemento{};
};

// Network settings (answer to clear command 4).
struct ConfigIP {
    Mac MAC{};
    Ipv4 IP = 0;
    Ipv4 Mascara = 0;
    Mac MACServidor{};
    Ipv4 IPServidor = 0;
    Ipv4 Gateway = 0;  // 0 when the device did not send it
};

// Server address handed to the server-setting command; Valor travels along
// but is not sent.
struct TInfoIP {
    Ipv4 IP = 0;
    std::uint32_t Valor = 0;
    Mac MAC{};
};

// RespostasRecebidas bits.
inline constexpr std::uint32_t RESPOSTA_VERSAO = 1;
inline constexpr std::uint32_t RESPOSTA_IDENTIFICACAO = 2;
inline constexpr std::uint32_t RESPOSTA_REDE = 4;
inline constexpr std::uint32_t RESPOSTAS_COMPLETAS = 7;

// One discovered device.
struct TInfoColetorVTR1 {
    std::string EnderecoIP;
    std::uint16_t Porta = 0;
    bool EmBootLoader = false;
    bool Informado = false;
    std::uint32_t RespostasRecebidas = 0;
    InfoEquipamento Info;
    ConfigIP Rede;
    std::string Versao;
    bool RespondeuSeguro = false;
    bool ChavePadrao = false;
};

// Reads the identification at the answer's read position. The serial number is
// read with LerU64Carga ("Tamanho da resposta menor que esperado" when short);
// the other fields with the silent readers. Complemento is read only when asked
// (the boot loader does not send it).
InfoEquipamento LerInfoEquipamento(TRespostaVTR1& r, bool comComplemento);

// Reads the network settings; the gateway only when comGateway and at least 4
// bytes remain.
ConfigIP LerConfigIP(TRespostaVTR1& r, bool comGateway = true);

}  // namespace zeda
