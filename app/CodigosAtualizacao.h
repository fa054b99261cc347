#pragma once

// The result codes of the three firmware paths, the messages shown under the
// step that sends the firmware, and the steps and step states the firmware
// worker reports.
//
// Constants and a pure function: any thread.

#include <string>

namespace zeda {

// Result codes of the firmware paths.
inline constexpr int ERRO_OK = 0;
inline constexpr int ERRO_DESCONHECIDO = -1;
inline constexpr int ERRO_ABRIRARQUIVO = -2;
inline constexpr int ERRO_DLL = -3;
inline constexpr int ERRO_ARGUMENTOS = -4;
inline constexpr int ERRO_ABORTOREMOTO = -5;
inline constexpr int ERRO_ENDERECOIP = -6;
inline constexpr int ERRO_TIMEOUT = -7;
inline constexpr int ERRO_ARQUIVOCORROMPIDO = -8;
inline constexpr int ERRO_COMUNICACAO = -9;
inline constexpr int ERRO_ARQUIVOIMPROPRIO = -10;
inline constexpr int ERRO_CONTINUE = -11;
// The application answered where the boot loader was expected.
inline constexpr int ERRO_BOOTLOADER_INTERROMPIDO = -12;

// The message of a result code; empty for the codes that have none.
std::string MensagemErroAtualizacao(int codigo);

// Steps of an update, in the order the window shows them.
inline constexpr int ETAPA_INICIAR_COMUNICACAO = 0;
inline constexpr int ETAPA_SALVAR_CONFIGURACOES = 1;
inline constexpr int ETAPA_INVOCAR_BOOT_LOADER = 2;
inline constexpr int ETAPA_ATUALIZAR_FIRMWARE = 3;
inline constexpr int ETAPA_RESETAR = 4;
inline constexpr int ETAPA_RESTAURAR_CONFIGURACOES = 5;
inline constexpr int NUMERO_ETAPAS = 6;

// States of a step.
inline constexpr int ESTADO_EXECUTANDO = 0;
inline constexpr int ESTADO_CONCLUIDO = 1;
inline constexpr int ESTADO_FALHOU = 2;

}  // namespace zeda
