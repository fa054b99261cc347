/*
 * A single switch maps a firmware result code to its Portuguese message; codes without a case,
 * such as ERRO_OK, ERRO_DLL or ERRO_CONTINUE, reach the default and give an empty string, which
 * callers must expect.
 */
#include "app/CodigosAtualizacao.h"

namespace zeda {

std::string MensagemErroAtualizacao(int codigo)
{
    switch (codigo) {
    case ERRO_DESCONHECIDO:
        return "Erro desconhecido";
    case ERRO_ABRIRARQUIVO:
        return "Falha ao abrir o arquivo de firmware";
    case ERRO_TIMEOUT:
        return "Expirado o tempo de envio";
    case ERRO_ARQUIVOCORROMPIDO:
        return "Arquivo de firmware corrompido";
    case ERRO_COMUNICACAO:
        return "Erro de comunicação";
    case ERRO_ARQUIVOIMPROPRIO:
        return "Arquivo de firmware impróprio";
    case ERRO_BOOTLOADER_INTERROMPIDO:
        return "Boot loader interrompido";
    default:
        return {};
    }
}

}  // namespace zeda
