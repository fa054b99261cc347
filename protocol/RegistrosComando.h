#pragma once

// Plain records that the device operations of the connector return or take:
// the turnstile report, the sensor words, a numeric configuration and a PWM
// channel. Plain values; any thread.

#include <array>
#include <cstdint>

namespace zeda {

// Turnstile report (format 5 code 10).
struct RelatorioCatraca {
    std::uint16_t PrimeiraPalavra = 0;  // meaning belongs to the firmware
    std::uint16_t Status = 0;           // CATRACA_* bits
    std::uint32_t Passagens1 = 0;       // passages in direction 1
    std::uint32_t Passagens2 = 0;       // passages in direction 2
    std::uint32_t NaoAutorizadas1 = 0;  // unauthorised passages in direction 1
    std::uint32_t NaoAutorizadas2 = 0;  // unauthorised passages in direction 2
    std::uint8_t Sensores = 0;          // CATRACA_SENSOR* bits

    bool operator==(const RelatorioCatraca&) const = default;
};

// Status bits of RelatorioCatraca.
inline constexpr std::uint16_t CATRACA_LIBERADA_2 = 0x0001;
inline constexpr std::uint16_t CATRACA_LIBERADA_1 = 0x0002;
inline constexpr std::uint16_t CATRACA_REGISTRADA_2 = 0x0004;
inline constexpr std::uint16_t CATRACA_REGISTRADA_1 = 0x0008;
inline constexpr std::uint16_t CATRACA_NAO_AUTORIZADA_2 = 0x0010;
inline constexpr std::uint16_t CATRACA_NAO_AUTORIZADA_1 = 0x0020;
inline constexpr std::uint16_t CATRACA_FALHA_MECANICA_2 = 0x0040;
inline constexpr std::uint16_t CATRACA_FALHA_MECANICA_1 = 0x0080;
inline constexpr std::uint16_t CATRACA_FALHA_SENSOR = 0x0100;

// Sensores bits of RelatorioCatraca.
inline constexpr std::uint8_t CATRACA_SENSOR1 = 0x01;
inline constexpr std::uint8_t CATRACA_SENSOR2 = 0x02;
inline constexpr std::uint8_t CATRACA_SENSOR_SENTIDO = 0x04;

// Reset flags of LerRelatorioCatraca.
inline constexpr std::uint16_t ZERAR_PASSAGENS_1 = 0x01;
inline constexpr std::uint16_t ZERAR_PASSAGENS_2 = 0x02;
inline constexpr std::uint16_t ZERAR_NAO_AUTORIZADAS_1 = 0x04;
inline constexpr std::uint16_t ZERAR_NAO_AUTORIZADAS_2 = 0x08;
inline constexpr std::uint16_t ZERAR_STATUS = 0x10;

// Sensor and output words (format 5 code 8): bit n of Entradas is sensor n
// (0..23), bit n of Saidas is device n (1..8).
struct LeituraSensores {
    std::uint32_t Entradas = 0;
    std::uint32_t Saidas = 0;

    bool operator==(const LeituraSensores&) const = default;
};

// A numeric configuration as the device reports it (format 5 code 12).
struct ValorConfiguracao {
    std::uint16_t Valor = 0;
    std::uint16_t Padrao = 0;

    bool operator==(const ValorConfiguracao&) const = default;
};

// One PWM channel (format 5 codes 43 and 44); times in ms. Channels: 0
// solenoid 1, 1 solenoid 2, 2 device 7, 3 device 8.
struct ParametrosPWM {
    std::uint16_t ValorAtaque = 0;
    std::uint16_t ValorSustentacao = 0;
    std::uint16_t TempoAtaque = 0;
    std::uint16_t TempoDecaimento = 0;

    bool operator==(const ParametrosPWM&) const = default;
};

// The six-byte key of a MIFARE card sector.
using ChaveMiFARE = std::array<std::uint8_t, 6>;

// Flags of AlterarConfiguracao, GravarOpcao and LerOpcao.
inline constexpr std::uint16_t FLAG_ATE_REINICIAR = 0;   // AlterarConfiguracao, GravarOpcao
inline constexpr std::uint16_t FLAG_PERMANENTE = 1;      // AlterarConfiguracao, GravarOpcao
inline constexpr std::uint16_t OPCAO_VALOR_EFETIVO = 0;  // LerOpcao
inline constexpr std::uint16_t OPCAO_VALOR_GRAVADO = 1;  // LerOpcao
inline constexpr std::uint16_t OPCAO_LISTAR_NOMES = 3;   // LerOpcao with the name "#"

// Results of GravarOpcao.
inline constexpr std::uint16_t OPCAO_ACEITA = 0;
inline constexpr std::uint16_t OPCAO_VALOR_PADRAO = 1;
inline constexpr std::uint16_t OPCAO_DESCONHECIDA = 2;

// Values of AlterarModo.
inline constexpr std::uint16_t MODO_TRANSFERENCIA = 1;
inline constexpr std::uint16_t MODO_OFF_LINE = 2;
inline constexpr std::uint16_t MODO_ON_LINE = 3;
inline constexpr std::uint16_t MODO_INDICE_2 = 4;
inline constexpr std::uint16_t MODO_INDICE_3 = 5;
inline constexpr std::uint16_t MODO_CALIBRACAO_DISPLAY = 6;

// Actions of CapturarVideo.
inline constexpr std::uint16_t VIDEO_QUADRO = 0;
inline constexpr std::uint16_t VIDEO_CONTINUO_LIGAR = 1;
inline constexpr std::uint16_t VIDEO_CONTINUO_DESLIGAR = 2;
// Reads whether continuous video is on; changes nothing.
inline constexpr std::uint16_t VIDEO_ESTADO = 3;

// MostrarMensagem time meaning "no time limit".
inline constexpr std::uint16_t MENSAGEM_SEM_LIMITE = 0xFFFF;

}  // namespace zeda
