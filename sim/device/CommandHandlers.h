#pragma once

// The functions behind the rows of the command table, by group. Each reads
// all its parameters before it changes anything, so a command cut short
// (which throws while reading) leaves the device as it was. Fleet thread only.

#include <cstdint>

#include "sim/device/DeviceCommands.h"

namespace zeda::sim::handlers {

// Identity and network (CommandsNetwork.cpp): formats 1, 4 and the boot loader.
std::uint16_t lerVersao(CommandCall& call);
std::uint16_t lerNumSerie(CommandCall& call);
std::uint16_t lerInformacoes(CommandCall& call);
std::uint16_t lerConfigIP(CommandCall& call);
std::uint16_t configurarIP(CommandCall& call);
std::uint16_t alterarConfiguracaoServidor(CommandCall& call);
std::uint16_t lerVersaoPorNumSerie(CommandCall& call);
std::uint16_t bootIdentificacao(CommandCall& call);
std::uint16_t bootEncerrar(CommandCall& call);

// Firmware blocks of the boot loader (CommandsBoot.cpp).
std::uint16_t bootPrimeiroBloco(CommandCall& call);
std::uint16_t bootProximoBloco(CommandCall& call);

// Display, clock and keypad (CommandsDisplay.cpp).
std::uint16_t mostrarMensagem(CommandCall& call);
std::uint16_t limparMensagens(CommandCall& call);
std::uint16_t ajustarRelogio(CommandCall& call);
std::uint16_t lerRelogio(CommandCall& call);
std::uint16_t definirCampoEdicao(CommandCall& call);
std::uint16_t enviarPin(CommandCall& call);
std::uint16_t programarPin(CommandCall& call);
std::uint16_t lerPin(CommandCall& call);
std::uint16_t resetDisplay(CommandCall& call);

// Inputs, outputs and peripherals (CommandsIo.cpp).
std::uint16_t acionar(CommandCall& call);
std::uint16_t lerSensores(CommandCall& call);
std::uint16_t lerRelatorioCatraca(CommandCall& call);
std::uint16_t enviarComandoSerial(CommandCall& call);
std::uint16_t enviarComandoMiFARE(CommandCall& call);
std::uint16_t capturarVideo(CommandCall& call);
std::uint16_t redetectarLeitores(CommandCall& call);
std::uint16_t alterarPWM(CommandCall& call);
std::uint16_t lerPWM(CommandCall& call);

// Settings and system (CommandsSystem.cpp).
std::uint16_t alterarConfiguracao(CommandCall& call);
std::uint16_t lerConfiguracao(CommandCall& call);
std::uint16_t lerStatus(CommandCall& call);
std::uint16_t invocarBootLoader(CommandCall& call);
std::uint16_t alterarTabela(CommandCall& call);
std::uint16_t chave(CommandCall& call);
std::uint16_t alterarModo(CommandCall& call);
std::uint16_t transferencia(CommandCall& call);
std::uint16_t gravarOpcao(CommandCall& call);
std::uint16_t lerOpcao(CommandCall& call);
std::uint16_t reiniciarEquipamento(CommandCall& call);

}  // namespace zeda::sim::handlers
