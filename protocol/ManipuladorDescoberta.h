#pragma once

// The discovery handler: turns the answers to discovery requests into
// TInfoColetorVTR1 records, one per (sender IP, sender port), and decides when
// a record is reported. It knows no sockets: it sends the secured probe and
// resolves MAC addresses through the functions it is given, so it runs on
// crafted datagrams in tests.
//
// Not thread-safe: the communicator calls it under its discovery lock.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/InfoColetor.h"
#include "protocol/wire/Cipher.h"
#include "protocol/wire/Codec.h"
#include "protocol/wire/TComandoVTR1.h"

namespace zeda {

// Devices at or above this version answer the secured probe.
inline constexpr std::string_view VERSAO_SONDA_SEGURA = "1.00.31";

class TManipuladorDescoberta {
public:
    struct Acoes {
        // Sends the secured probe (format 4, code 3) to a device.
        std::function<void(const std::string& ip, std::uint16_t porta, const std::array<std::uint8_t, 8>& serie)>
            EnviarSonda;
        // MAC address of a device, for the boot loader's missing Complemento.
        std::function<Mac(const std::string& ip)> ResolverMac;
    };

    explicit TManipuladorDescoberta(Acoes acoes);

    // Handles one datagram received while a discovery runs and returns the
    // records to report now (copies, already marked Informado). `continuo`:
    // continuous discovery reports complete records at once. `chave` is the
    // shared key object that seals the probes.
    std::vector<TInfoColetorVTR1> Tratar(ByteSpan dados, const std::string& ip, std::uint16_t porta, bool continuo,
                                         const TDateFormatBuilder& chave);

    void Limpar();
    // Re-arms every record for a new continuous round.
    void Rearmar();
    std::vector<TInfoColetorVTR1>& Registros() { return m_registros; }
    const std::vector<TInfoColetorVTR1>& Registros() const { return m_registros; }

    // Phase 2 waits for pending records: neither a boot loader nor complete
    // with (an old version or a secured answer).
    static bool Pendente(const TInfoColetorVTR1& r);
    // Application devices new enough for the probe that never answered it.
    static bool SemRespostaSegura(const TInfoColetorVTR1& r);

    // The secured probe for a device.
    static TComandoVTR1 Sonda(const std::array<std::uint8_t, 8>& serie);

private:
    TInfoColetorVTR1& registro(const std::string& ip, std::uint16_t porta);
    bool tratarSeguro(TInfoColetorVTR1& reg, ByteSpan dados, const std::string& ip, const TDateFormatBuilder& chave);
    bool tratarClaro(TInfoColetorVTR1& reg, TRespostaVTR1& r, const std::string& ip, bool continuo);
    bool tratarBoot(TInfoColetorVTR1& reg, TRespostaVTR1& r, const std::string& ip);

    Acoes m_acoes;
    std::vector<TInfoColetorVTR1> m_registros;
    // Index of each record by address and port: a large fleet answers every
    // round many times over, and each answer must find its record quickly.
    std::unordered_map<std::string, std::size_t> m_indice;
};

}  // namespace zeda
