#pragma once

// The kinds of the file-transfer notifications (type-10 notifications, the
// "VXS" messages): the first u16 of their payload. The console's receiver and
// the simulated devices speak the same numbers.

#include <cstdint>

namespace zeda {

// Kinds of transfer notifications (the first u16 of the payload).
inline constexpr std::uint16_t VXS_INICIO_TRANSFERENCIA = 1;
inline constexpr std::uint16_t VXS_PEDIDO_PEDACO_ARQUIVO = 2;
inline constexpr std::uint16_t VXS_FIM_ARQUIVO = 3;
inline constexpr std::uint16_t VXS_INICIA_ATUALIZACAO = 4;
inline constexpr std::uint16_t VXS_ERRO_ARQUIVO = 5;
inline constexpr std::uint16_t VXS_INICIO_ARQUIVO = 6;
inline constexpr std::uint16_t VXS_PEDACO_ARQUIVO = 7;
inline constexpr std::uint16_t VXS_TEMPLATE_OK = 8;
inline constexpr std::uint16_t VXS_TEMPLATE_ERRO = 9;
inline constexpr std::uint16_t VXS_COMANDO_EXECUTADO = 10;
inline constexpr std::uint16_t VXS_FIM_TRANSFERENCIA = 11;
inline constexpr std::uint16_t VXS_FIM_ATUALIZACAO = 12;
inline constexpr std::uint16_t VXS_INICIO_GERACAO = 13;

}  // namespace zeda
